// platform/image.cpp: a control that shows one picture and can be clicked.
#include "platform/image.h"

#include <QPaintEvent>
#include <QPainter>

namespace platform {

Image::Image(QWidget* parent, const QString& name, QRect geometry) : PaintedControl(parent, name)
{
    setGeometry(geometry);
    setCursor(Qt::PointingHandCursor);
    // Opaque once it has a picture; Qt then skips painting what lies beneath.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void Image::setPicture(const QPixmap& picture)
{
    if (picture_.cacheKey() == picture.cacheKey() && !picture.isNull())
        return;
    picture_ = picture;
    setAttribute(Qt::WA_OpaquePaintEvent, !picture_.isNull() && !picture_.hasAlphaChannel());
    update();
}

void Image::paintEvent(QPaintEvent* event)
{
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawPixmap(QPoint(0, 0), picture_);
}

}  // namespace platform
