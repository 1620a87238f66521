// The windowing layer under the desktop calculator: dialog units, fonts, message boxes
// and the check for a display.
#include "app/platform.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QScreen>

#include <cstdlib>

dialog_units dialog_base_units(const QFont& font)
{
    // The average width of the 52 letters, rounded; the height of the font.
    QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(letters / 26 + 1) / 2, metrics.height()};
}

QRect dialog_rect(const dialog_units& u, int x, int y, int width, int height)
{
    return QRect(x * u.base_x / 4, y * u.base_y / 8, width * u.base_x / 4,
                 height * u.base_y / 8);
}

QFont dialog_font(int point_size)
{
    // Points become whole pixels as dialog templates have them: 8 points at 96 dots per
    // inch is an 11 pixel font.
    QFont font(QStringLiteral("Liberation Sans"));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    font.setPixelSize(qMax(1, qRound(point_size * dpi / 72.0)));
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont report_font(int point_size)
{
    QFont font(QStringLiteral("Liberation Mono"), point_size);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

static QMessageBox::Icon qt_icon(notice_icon icon)
{
    switch (icon) {
    case notice_icon::hand: return QMessageBox::Critical;
    case notice_icon::exclamation: return QMessageBox::Warning;
    case notice_icon::question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

int caption_width(const QString& caption)
{
    QFont title = QApplication::font();
    title.setBold(true);
    return QFontMetrics(title).horizontalAdvance(caption) + title_bar_allowance;
}

void fit_caption(QMessageBox& box)
{
    // A message box is as wide as its text; a row of the caption's width below everything
    // widens it. The box lays itself out again when shown and keeps the row.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(caption_width(box.windowTitle()), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

void qt_notices::message_box(const std::string& text, const std::string& caption,
                             notice_icon icon)
{
    QMessageBox box(qt_icon(icon), QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Ok);
    fit_caption(box);
    box.exec();
}

bool qt_notices::ask_yes_no(const std::string& text, const std::string& caption)
{
    QMessageBox box(QMessageBox::Question, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No);
    fit_caption(box);
    return box.exec() == QMessageBox::Yes;
}

void qt_notices::beep()
{
    QApplication::beep();
}

bool display_available()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

QPoint centred_origin(int screen_width, int screen_height, int width, int height)
{
    return QPoint(screen_width / 2 - width / 2, screen_height / 2 - height / 2);
}
