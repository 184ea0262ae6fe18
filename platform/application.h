// platform/application.h: the application object and the process set-up around it.
#pragma once

#include <QApplication>
#include <QPointer>
#include <memory>
#include <string>

namespace platform {

namespace x11 {
class DestroyedWindowWatch;
}

// The steps of start-up that a benchmark may leave out, to measure what each costs. The game
// and its tests run them all.
struct StartupSteps {
    bool holdMessages = true;          // Qt's messages held back until the platform is up
    bool choosePlatforms = true;       // only the platforms the session offers are tried
    bool socketImages = true;          // X11 images through the socket (x11::preferSocketImages)
    bool destroyedWindowWatch = true;  // the end of the game when its main window is destroyed
};

// Run before the application object exists. On X11 and Wayland desktops where
// the player has chosen no Qt platform, tries only what the session offers: X11
// where DISPLAY is set, Wayland where WAYLAND_DISPLAY is, X11 first when both are
// (XWayland under Wayland), since the game places its windows by screen position;
// elsewhere Qt's own platform is used. A failure to bring the platform up then
// ends the process with one line on standard error that names the cause, and
// exit code 1, instead of an abort; so does, on every system, an address-space
// limit that leaves the game too little room (platform/memory_limit.h). Qt's
// messages are held back until the platform is up, and those about platforms
// tried before it dropped. On X11, Qt's images go through the socket
// (x11::preferSocketImages). On X11 and Wayland GTK's accessibility bridge stays
// off (NO_AT_BRIDGE=1), should a desktop's platform theme start GTK. On every
// system a scale factor from the environment outside 0.25 to 8 is ignored, with
// one line saying so. With glibc the heap hands large freed blocks back to the
// system.
void prepareStartup(const char* programName, const StartupSteps& steps = {});

// The one line on standard error that says why the game cannot start:
// "tesselka: cannot start: <reason>".
void reportStartFailure(const std::string& reason);

// The one application object. The first window registered becomes the main
// window for the whole run, and titles the error boxes; closing it ends the
// event loop, closing any other window never does. Should another program
// destroy the main window's native window, the event loop ends with exit code 1,
// as when the display goes away. An error thrown inside an event handler is
// shown in an error box and the event loop goes on.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    ~Application() override;

    void registerWindow(QWidget& window);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void mainWindowDestroyed();

    QPointer<QWidget> mainWindow_;
    std::unique_ptr<x11::DestroyedWindowWatch> destroyedWindowWatch_;
};

}  // namespace platform
