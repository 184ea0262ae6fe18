// platform/window.cpp: set-up shared by the game's fixed-size top-level windows.
#include "platform/window.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace platform {

void makeFixedWindow(QWidget& window, QSize clientSize, const QColor& background,
                     Qt::WindowFlags titleBar)
{
    window.setWindowFlags(window.windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | titleBar);
    window.setFixedSize(clientSize);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, background);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
}

void centreOnScreen(QWidget& window)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize outer = window.frameGeometry().size();
    const int left = std::max(0, (area.width() - outer.width()) / 2);
    const int top = std::max(0, (area.height() - outer.height()) / 2);
    window.move(area.left() + left, area.top() + top);
}

}  // namespace platform
