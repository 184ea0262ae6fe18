// platform/window.cpp: set-up shared by the game's fixed-size top-level windows.
#include "platform/window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "platform/x11.h"

namespace platform {

namespace {

const char* const kCorrectionName = "platform-frame-correction";

// Where a window's frame must stand, given the frame's outer size.
using FrameTarget = std::function<QPoint(QSize outer)>;

QSize outerSize(const QWidget& window, const QMargins& frame)
{
    return window.size().grownBy(frame);
}

// Places the client area so that the frame's corner lands on `corner`. Going by
// the client area keeps the window manager's gravity rules out of it.
void moveFrameTo(QWindow& window, QPoint corner, const QMargins& frame)
{
    window.setPosition(corner + QPoint(frame.left(), frame.top()));
}

// On X11 the size of a window's frame is known only once the window manager
// has framed the mapped window, and a window placed before that stands off by
// the frame; a window manager may also place the window anew as it maps it
// (openbox keeps a dialog on the screen), and one still busy framing it may
// move it once more. This looks a hundred times a second, from the time the
// window is mapped and shown, until the window system reports its frame where
// it belongs, for half a second at most once framed, and then leaves the
// window to the player. What Qt says of the window's own place is what was
// last asked for, which the window manager may not have carried out (a window
// shown again keeps its frame from before, so the frame alone tells nothing):
// the widget's place is the one the window system reported.
class FrameCorrection : public QObject {
public:
    FrameCorrection(QWidget& window, FrameTarget target) : QObject(&window), window_(window), target_(std::move(target))
    {
        setObjectName(kCorrectionName);
        if (QWindow* handle = window.windowHandle())
            handle->installEventFilter(this);
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, &FrameCorrection::check);
        timer_.start();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The window manager places a window before it maps it: once shown, its place has been reported.
        if (event->type() == QEvent::Expose)
            shown_ = static_cast<QWindow*>(watched)->isExposed();
        return false;
    }

private:
    void check()
    {
        if (++checks_ > kMaxChecks || framedChecks_ > kMaxFramedChecks) {
            deleteLater();  // no window manager frames this window, or it will not move
            return;
        }
        QWindow* handle = window_.windowHandle();
        if (!window_.isVisible() || !handle || !shown_)
            return;
        const QMargins frame = handle->frameMargins();
        if (frame.isNull())
            return;
        ++framedChecks_;
        const QPoint corner = target_(outerSize(window_, frame));
        const QPoint reported = window_.geometry().topLeft();
        if (reported - QPoint(frame.left(), frame.top()) == corner) {
            timer_.stop();
            deleteLater();
            return;
        }
        // Asked once more only when the window manager has moved it, or framed it anew, since.
        if (const std::pair asking{reported, corner}; asking != asked_) {
            moveFrameTo(*handle, corner, frame);
            asked_ = asking;
        }
    }

    static constexpr int kMaxChecks = 300;       // three seconds for the window to be shown and framed
    static constexpr int kMaxFramedChecks = 50;  // half a second for it to settle
    QWidget& window_;
    FrameTarget target_;
    QTimer timer_;
    bool shown_ = false;
    std::optional<std::pair<QPoint, QPoint>> asked_;  // the place reported, and the corner then asked for
    int checks_ = 0;
    int framedChecks_ = 0;
};

QPoint centredFrameCorner(const QWidget& window, QSize outer)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return window.frameGeometry().topLeft();
    const QRect area = screen->geometry();
    return {area.left() + std::max(0, (area.width() - outer.width()) / 2),
            area.top() + std::max(0, (area.height() - outer.height()) / 2)};
}

// A window not yet framed will most likely get the frame that the window
// manager gave the program's other windows: placing it by that frame saves it
// a visible jump once its own frame is known.
QMargins expectedFrame(const QWindow& window)
{
    if (const QMargins own = window.frameMargins(); !own.isNull())
        return own;
    for (const QWindow* other : QGuiApplication::topLevelWindows()) {
        if (other != &window && other->isVisible() && !other->frameMargins().isNull())
            return other->frameMargins();
    }
    return {};
}

// Wayland gives a program no say over where its windows stand: the compositor places them,
// and asking for a place only sends requests that it never grants.
bool platformPlacesWindows()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Gives a top-level window its native window ahead of its first show, so that
// its frame can be placed. winId() alone would also turn every child of the
// window's parent widget into a native window of its own, for good (Qt keeps
// the siblings of a native widget native to stack them): for the completion
// dialog, the 104 cells, tiles and controls of the main window, after which
// every move of a tile waits on the display server.
void createNativeWindow(QWidget& window)
{
    const bool siblingsKept = QCoreApplication::testAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, true);
    window.winId();
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, siblingsKept);
}

void placeFrameAt(QWidget& window, const FrameTarget& target)
{
    if (!platformPlacesWindows())
        return;
    createNativeWindow(window);
    delete window.findChild<QObject*>(kCorrectionName, Qt::FindDirectChildrenOnly);
    QWindow* handle = window.windowHandle();
    const QMargins frame = expectedFrame(*handle);
    moveFrameTo(*handle, target(outerSize(window, frame)), frame);
    new FrameCorrection(window, target);
}

// Centres the window as it is about to be shown for the first time.
class FirstShowCentring : public QObject {
public:
    explicit FirstShowCentring(QWidget& window) : QObject(&window), window_(window) { window.installEventFilter(this); }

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

// Writes the caption-only frame hints each time the window is about to be
// mapped: Qt writes its own when it makes the native window, which may happen
// again, and the window manager reads them when the window is mapped.
class CaptionOnly : public QObject {
public:
    explicit CaptionOnly(QWidget& window) : QObject(&window) { window.installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The show event comes after the native window is made and before it is mapped.
        if (event->type() == QEvent::Show) {
            if (QWindow* handle = static_cast<QWidget*>(watched)->windowHandle())
                x11::askForCaptionOnly(*handle);
        }
        return false;
    }
};

}  // namespace

QStyle* ownControlStyle()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // One for the application, which owns it: a later application makes its own.
    static QPointer<QStyle> style;
    if (!style) {
        style = QStyleFactory::create(QStringLiteral("Fusion"));
        style->setParent(QCoreApplication::instance());
    }
    return style;
#else
    return nullptr;
#endif
}

void makeFixedWindow(QWidget& window, QSize clientSize, const QColor& background, Qt::WindowFlags titleBar)
{
    // Only the window's type is kept: Qt gives a new window every title-bar
    // button until told otherwise, and a fixed-size window has no maximise.
    // On Windows a fixed size alone still leaves a sizing border that the system
    // lets the user drag; the fixed-size dialog frame has none.
    window.setWindowFlags(window.windowType() | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::MSWindowsFixedSizeDialogHint | titleBar);
    window.setFixedSize(clientSize);
    const QStyle* style = ownControlStyle();
    QPalette palette = style ? style->standardPalette() : window.palette();
    palette.setColor(QPalette::Window, background);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    constexpr Qt::WindowFlags kButtons =
        Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    if (!(titleBar & kButtons))
        new CaptionOnly(window);
}

void placeFrame(QWidget& window, QPoint topLeft)
{
    placeFrameAt(window, [topLeft](QSize) { return topLeft; });
}

void centreOnScreen(QWidget& window)
{
    const QWidget* target = &window;
    placeFrameAt(window, [target](QSize outer) { return centredFrameCorner(*target, outer); });
}

void centreOnFirstShow(QWidget& window)
{
    new FirstShowCentring(window);
}

}  // namespace platform
