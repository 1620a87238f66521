// The windowing layer under the desktop calculator: dialog units, fonts, message boxes
// and the check for a display.
#pragma once

#include <QFont>
#include <QRect>

#include "calvorin.h"

class QWidget;
class QRadioButton;

// Dialog units of a dialog's font: a quarter of the average letter width across, an eighth
// of the character height down, as dialog templates are laid out.
struct dialog_units {
    int base_x = 0;
    int base_y = 0;
};

dialog_units dialog_base_units(const QFont& font);
QRect dialog_rect(const dialog_units& u, int x, int y, int width, int height);

// The dialog font (Liberation Sans, the metric twin of Arial) and the report font.
QFont dialog_font(int point_size);
QFont report_font(int point_size);

class QMessageBox;

// The width a window needs for its whole caption in a title bar: the caption in the bold
// application font, and room for the window menu and the title bar's buttons.
constexpr int title_bar_allowance = 130;
int caption_width(const QString& caption);
// Widens a message box to show its whole caption.
void fit_caption(QMessageBox& box);

// Message boxes and the beep through Qt; every box has no owner window.
class qt_notices : public notices {
public:
    void message_box(const std::string& text, const std::string& caption,
                     notice_icon icon) override;
    bool ask_yes_no(const std::string& text, const std::string& caption) override;
    void beep() override;
};

// Whether a windowing system is reachable: a display, a Wayland socket or a platform
// chosen by hand.
bool display_available();

// Upper left corner that centres a picture on a screen, each half rounded down.
QPoint centred_origin(int screen_width, int screen_height, int width, int height);
