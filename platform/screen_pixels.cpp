// platform/screen_pixels.cpp: where a widget lies in the pixels that assistive tools count in.
#include "platform/screen_pixels.h"

#include <QRect>
#include <QScreen>
#include <QWidget>

namespace platform {

namespace {

// The factor from Qt's pixels to the tools' pixels; the screen's top left corner lies at the same
// place in both, as Qt scales each screen from its corner.
qreal toolScale(const QWidget& widget)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    const QScreen* screen = widget.screen();
    return screen ? screen->devicePixelRatio() : 1.0;
#else
    Q_UNUSED(widget);
    return 1.0;
#endif
}

QPoint screenCorner(const QWidget& widget)
{
    const QScreen* screen = widget.screen();
    return screen ? screen->geometry().topLeft() : QPoint();
}

}  // namespace

QRect toAssistivePixels(const QRect& rect, const QWidget& widget)
{
    const qreal scale = toolScale(widget);
    if (scale == 1.0)
        return rect;
    const QPointF corner = screenCorner(widget);
    const QPointF topLeft = corner + (QPointF(rect.topLeft()) - corner) * scale;
    return QRectF(topLeft, QSizeF(rect.size()) * scale).toAlignedRect();
}

QPoint fromAssistivePixels(const QPoint& point, const QWidget& widget)
{
    const qreal scale = toolScale(widget);
    if (scale == 1.0)
        return point;
    const QPointF corner = screenCorner(widget);
    return (corner + (QPointF(point) - corner) / scale).toPoint();
}

}  // namespace platform
