// platform/window.h: set-up shared by the game's fixed-size top-level windows.
#pragma once

#include <QColor>
#include <QSize>
#include <QWidget>

class QStyle;

namespace platform {

// The style the game's own controls are drawn in (the chooser), or null where the
// desktop's own is theirs. On X11 and Wayland a desktop's platform theme (GTK's,
// KDE Plasma's) would give the application its style and colours; the game's two
// windows keep Fusion and its colours there, as they have without one, and only
// the boxes take the desktop's.
QStyle* ownControlStyle();

// A window whose client area has exactly `clientSize` and cannot be resized,
// painted in `background` (its other colours those of ownControlStyle(), where
// there is one), with the title-bar buttons `titleBar` asks for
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
