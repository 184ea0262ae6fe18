// platform/bevel.cpp: a one-pixel raised or lowered box that frames a command.
#include "platform/bevel.h"

#include <QPainter>

namespace platform {

// Paints four edges in the palette's light and dark colours, which swap with the style that
// setStyle stores and paintEvent reads; the interior is left unpainted.
Bevel::Bevel(QWidget* parent, const QString& name, QRect geometry) : QWidget(parent)
{
    setObjectName(name);
    setGeometry(geometry);
    setFocusPolicy(Qt::NoFocus);
}

void Bevel::setStyle(Style style)
{
    if (style == style_)
        return;
    style_ = style;
    update();
}

void Bevel::paintEvent(QPaintEvent*)
{
    // The Active group is named outright, so the frame keeps its colours while the window is
    // inactive or the widget disabled.
    const QColor highlight = palette().color(QPalette::Active, QPalette::Light);
    const QColor shadow = palette().color(QPalette::Active, QPalette::Dark);
    const QColor topLeft = style_ == Style::Raised ? highlight : shadow;
    const QColor bottomRight = style_ == Style::Raised ? shadow : highlight;
    const int right = width() - 1;
    const int bottom = height() - 1;
    QPainter painter(this);
    painter.fillRect(0, 0, width(), 1, topLeft);
    painter.fillRect(0, 0, 1, height(), topLeft);
    // Drawn after the top and left edges, these two win the shared corners: bottom-left and
    // top-right take bottomRight.
    painter.fillRect(0, bottom, width(), 1, bottomRight);
    painter.fillRect(right, 0, 1, height(), bottomRight);
}

}  // namespace platform
