// The title card shown centred on the screen for a moment while the calculator starts.
#pragma once

#include <QWidget>
#include <functional>

class SplashScreen : public QWidget {
    Q_OBJECT
public:
    SplashScreen();
    // Shows the card centred on the primary screen and calls `then` after `milliseconds`,
    // with the event loop running meanwhile.
    void flash_screen(int milliseconds, std::function<void()> then);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};

// How long the card stays: the clock must advance three whole seconds, which takes two
// to three seconds; we wait two and a half.
constexpr int splash_milliseconds = 2500;
