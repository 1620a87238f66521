// The title card shown centred on the screen for a moment while the calculator starts.
#include "app/splash_screen.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "app/artwork.h"
#include "app/platform.h"

SplashScreen::SplashScreen()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      picture_(splash_picture())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(picture_.size());
}

void SplashScreen::flash_screen(int milliseconds, std::function<void()> then)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 640, 480);
    move(area.topLeft() + centred_origin(area.width(), area.height(), picture_.width(),
                                         picture_.height()));
    show();
    raise();
    QTimer::singleShot(milliseconds, this, [this, then = std::move(then)] {
        then();
        close();
    });
}

void SplashScreen::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, picture_);
}
