// platform/window.h: set-up shared by the game's fixed-size top-level windows.
#pragma once

#include <QColor>
#include <QSize>
#include <QWidget>

namespace platform {

// A window whose client area has exactly `clientSize` and cannot be resized,
// painted in `background`, with the title-bar buttons `titleBar` asks for
// (Qt::WindowTitleHint is always there).
void makeFixedWindow(QWidget& window, QSize clientSize, const QColor& background,
                     Qt::WindowFlags titleBar);

// Places the window's outer frame in the middle of its screen, never off its
// top-left corner: left = (screen width - frame width) / 2, raised to 0.
void centreOnScreen(QWidget& window);

}  // namespace platform
