// platform/x11.h: what the game does on X11 behind Qt's back, all in one place. The window hints
// and the watch go through libxcb, which the build requires wherever X11 can run (a build made
// with TESSELKA_X11=OFF on purpose has none); without it, and on other window systems, they do
// nothing and the game lacks what they give. preferSocketImages() only sets Qt's own variable.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

class QWindow;

namespace platform::x11 {

// The five words of _MOTIF_WM_HINTS (flags, functions, decorations, input mode, status) that
// ask for a frame with the caption and a border only, which can be moved and nothing else.
[[nodiscard]] std::array<std::uint32_t, 5> captionOnlyHints();

// Writes captionOnlyHints() as the window's _MOTIF_WM_HINTS, after Qt's own. Qt cannot say
// this on X11: for a title bar without buttons it sends functions and no decorations, and
// window managers then draw every button. Call it once the native window exists and before it
// is mapped; window managers that honour the hints read them then. Does nothing on other
// window systems, where the window's flags already say it.
void askForCaptionOnly(QWindow& window);

// Once Qt has been asked to minimise a window, it leaves the window marked to start minimised
// (the initial state of its WM_HINTS), also after it has been restored, and a window manager
// maps it minimised the next time it is shown: a dialog shown again would come up out of sight.
// Call before showing a window again, to mark it to start in the normal state.
void startNotMinimised(QWindow& window);

// Before the application object exists: Qt's X11 images go through the socket rather than
// shared memory, unless the player set QT_XCB_NO_MITSHM. With shared-memory images Qt waits
// for the X server's answer before each repaint, which wakes the game twice more for every
// blink of the caret; the window is small enough for its pixels to go through the socket.
void preferSocketImages();

// With no window manager, another program can destroy the main window's X11 window (xdotool
// windowclose does); Qt raises no event for that and would run on without a window. Once it
// is gone this calls `destroyed` once, and from then on keeps the errors of Qt's requests to
// the window it still believes in away from Qt. Install it on the application object where
// the platform is X11.
class DestroyedWindowWatch final : public QAbstractNativeEventFilter {
public:
    explicit DestroyedWindowWatch(std::function<void()> destroyed) : destroyed_(std::move(destroyed)) {}

    // The window to watch; until one is set, nothing is watched.
    void watch(QWidget& window) { window_ = &window; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::function<void()> destroyed_;
    QPointer<QWidget> window_;
    std::uint32_t gone_ = 0;  // the destroyed window's id
};

}  // namespace platform::x11
