// platform/window.cpp: set-up shared by the game's fixed-size top-level windows.
#include "platform/window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>

namespace platform {

namespace {

const char* const kCorrectionName = "platform-frame-correction";

// On X11 the size of a window's frame is known only once the window manager
// has framed the mapped window, and a window placed before that stands off by
// the frame. This puts the frame where it belongs as soon as its size is known;
// Qt raises no event for that, so it looks a few times a second, for a while.
// Places the client area so that the frame's corner lands on `corner`. Going by
// the client area keeps the window manager's gravity rules out of it.
void moveFrameTo(QWindow& window, QPoint corner)
{
    const QMargins frame = window.frameMargins();
    window.setPosition(corner + QPoint(frame.left(), frame.top()));
}

class FrameCorrection : public QObject {
public:
    FrameCorrection(QWidget& window, std::function<QPoint()> target)
        : QObject(&window), window_(window), target_(std::move(target))
    {
        setObjectName(kCorrectionName);
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, &FrameCorrection::check);
        timer_.start();
    }

private:
    void check()
    {
        if (++checks_ > kMaxChecks) {
            deleteLater();  // no window manager frames this window
            return;
        }
        const QWindow* handle = window_.windowHandle();
        if (!window_.isVisible() || !handle || handle->frameMargins().isNull())
            return;
        timer_.stop();
        moveFrameTo(*window_.windowHandle(), target_());
        deleteLater();
    }

    static constexpr int kMaxChecks = 300;
    QWidget& window_;
    std::function<QPoint()> target_;
    QTimer timer_;
    int checks_ = 0;
};

QPoint centredFrameCorner(const QWidget& window)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return window.frameGeometry().topLeft();
    const QRect area = screen->geometry();
    const QSize outer = window.frameGeometry().size();
    return {area.left() + std::max(0, (area.width() - outer.width()) / 2),
            area.top() + std::max(0, (area.height() - outer.height()) / 2)};
}

void placeFrameAt(QWidget& window, const std::function<QPoint()>& target)
{
    window.winId();  // a native window, so that its frame can be placed
    delete window.findChild<QObject*>(kCorrectionName, Qt::FindDirectChildrenOnly);
    QWindow* handle = window.windowHandle();
    moveFrameTo(*handle, target());
    if (handle->frameMargins().isNull())
        new FrameCorrection(window, target);
}

// Centres the window as it is about to be shown for the first time.
class FirstShowCentring : public QObject {
public:
    explicit FirstShowCentring(QWidget& window) : QObject(&window), window_(window)
    {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Polish) {
            window_.removeEventFilter(this);
            centreOnScreen(window_);
            deleteLater();
        }
        return false;
    }

private:
    QWidget& window_;
};

}  // namespace

void makeFixedWindow(QWidget& window, QSize clientSize, const QColor& background,
                     Qt::WindowFlags titleBar)
{
    // Only the window's type is kept: Qt gives a new window every title-bar
    // button until told otherwise, and a fixed-size window has no maximise.
    window.setWindowFlags(window.windowType() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | titleBar);
    window.setFixedSize(clientSize);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, background);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
}

void placeFrame(QWidget& window, QPoint topLeft)
{
    placeFrameAt(window, [topLeft] { return topLeft; });
}

void centreOnScreen(QWidget& window)
{
    QWidget* target = &window;
    placeFrameAt(window, [target] { return centredFrameCorner(*target); });
}

void centreOnFirstShow(QWidget& window)
{
    new FirstShowCentring(window);
}

}  // namespace platform
