// The report window inside the main window: a caption, the report lines on light grey,
// both scroll bars, the scrolling keys and copying the report.
#pragma once

#include <QWidget>

#include "calvorin.h"
#include "reports/display_scroll.h"

class QAction;
class QLabel;
class QScrollBar;

class DisplayWindow : public QWidget {
    Q_OBJECT
public:
    DisplayWindow(const report_buffer& report, QWidget* parent);

    void set_caption(const QString& caption);
    QString caption() const;
    // Size notification: new scroll ranges, view back to the first line and column.
    void size_notification(int width, int height);
    // A scroll request as from the bars or the keys.
    void vscroll(int code, int thumb = 0);
    void hscroll(int code, int thumb = 0);
    // The shown report as text, each line ended by a newline, trailing blanks kept.
    QString report_text() const;
    // Ctrl+C and the context menu's "Copy": the report text to the clipboard.
    void copy_report();
    QAction* copy_action() const { return copy_; }

    const display_scroll& scroll_state() const { return w_; }
    QScrollBar* vertical_bar() const { return vbar_; }
    QScrollBar* horizontal_bar() const { return hbar_; }
    QWidget* client() const { return client_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void arrange();
    void paint_client(QPaintEvent* event);
    void vertical_action(int action);
    void horizontal_action(int action);

    const report_buffer& report_;
    display_scroll w_;
    QLabel* caption_;
    QWidget* client_;
    QScrollBar* vbar_;
    QScrollBar* hbar_;
    QWidget* corner_;
    QAction* copy_;
};

// The window's place and size in the main window's client area.
constexpr int display_x = 10;
constexpr int display_y = 10;
constexpr int display_width = 450;
constexpr int display_height = 300;
constexpr int display_frame = 2;   // the window's raised border
