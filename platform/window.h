// platform/window.h: set-up shared by the game's fixed-size top-level windows.
#pragma once

#include <QColor>
#include <QSize>
#include <QWidget>

namespace platform {

// A window whose client area has exactly `clientSize` and cannot be resized,
// painted in `background`, with the title-bar buttons `titleBar` asks for
// (Qt::WindowTitleHint is always there). With no button at all the window asks
// for its caption alone, without a window menu, also on X11 (see
// x11::askForCaptionOnly).
void makeFixedWindow(QWidget& window, QSize clientSize, const QColor& background, Qt::WindowFlags titleBar);

// Puts the top-left corner of the window's outer frame at `topLeft` on the screen.
void placeFrame(QWidget& window, QPoint topLeft);

// Places the window's outer frame in the middle of its screen, never off its
// top-left corner: left = (screen width - frame width) / 2, raised to 0.
void centreOnScreen(QWidget& window);

// Centres the window when it is first shown; afterwards it stays wherever the
// player moves it.
void centreOnFirstShow(QWidget& window);

}  // namespace platform
