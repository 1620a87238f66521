// Start-up of the desktop calculator: the check for a display, the title card, then the
// main window maximised.
#include <QApplication>

#include <cstdio>

#include "app/artwork.h"
#include "app/main_window.h"
#include "app/platform.h"
#include "app/splash_screen.h"

int main(int argc, char* argv[])
{
    if (!display_available()) {
        std::fprintf(stderr,
                     "calvorin: no graphical display (DISPLAY and WAYLAND_DISPLAY are not set); "
                     "use calvorin-cli to calculate without one\n");
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("CALVORIN"));
    QApplication::setDesktopFileName(QStringLiteral("calvorin"));
    QApplication::setWindowIcon(app_icon());

    qt_notices note;
    MainWindow window(note, {});
    auto* splash = new SplashScreen;
    // The main window opens maximised whatever show state the program was started with.
    splash->flash_screen(splash_milliseconds, [&window] { window.showMaximized(); });
    try {
        return app.exec();
    } catch (const fatal_error& error) {
        note.message_box(error.what(), "Fatal Program Error", notice_icon::hand);
        return 1;
    }
}
