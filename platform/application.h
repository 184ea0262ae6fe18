// platform/application.h: the application object and the process set-up around it.
#pragma once

#include <QApplication>
#include <QPointer>

namespace platform {

// Run before the application object exists. On X11 and Wayland desktops where
// the player has chosen no Qt platform, prefers X11 (XWayland under Wayland),
// since the game places its windows by screen position; elsewhere Qt's own
// platform is used. A failure to bring the platform up then ends the
// process with one line on standard error and exit code 1, instead of an abort.
void prepareStartup(const char* programName);

// The one application object. The first window registered becomes the main
// window for the whole run; closing it ends the event loop, closing any other
// window never does. An error thrown inside an event handler is shown in an
// error box and the event loop goes on.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    ~Application() override;

    void registerWindow(QWidget& window);

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows an error box with the platform's error icon.
    static void showError(const QString& message);

private:
    QPointer<QWidget> mainWindow_;
};

}  // namespace platform
