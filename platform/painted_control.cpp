// platform/painted_control.cpp: the press, release and click rules shared by labels and images.
#include "platform/painted_control.h"

#include <QMouseEvent>
#include <QPointer>

namespace platform {

PaintedControl::PaintedControl(QWidget* parent, const QString& name) : QWidget(parent)
{
    setObjectName(name);
    setFocusPolicy(Qt::NoFocus);
}

void PaintedControl::click()
{
    QPointer<PaintedControl> self(this);
    emit mousePressed(Qt::LeftButton);
    if (self)
        emit clicked();  // may run a modal dialog before it returns
    if (self)
        emit mouseReleased(Qt::LeftButton);
}

void PaintedControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        clickPending_ = true;
    emit mousePressed(event->button());
    event->accept();
}

void PaintedControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt delivers the second press of a double click here instead of as a
    // press: it lowers and raises like any press but must not click again.
    if (event->button() == Qt::LeftButton)
        clickPending_ = false;
    emit mousePressed(event->button());
    event->accept();
}

void PaintedControl::mouseReleaseEvent(QMouseEvent* event)
{
    const Qt::MouseButton button = event->button();
    const bool over = rect().contains(event->position().toPoint());
    QPointer<PaintedControl> self(this);
    if (button == Qt::LeftButton && clickPending_) {
        clickPending_ = false;
        if (over)
            emit clicked();  // may run a modal dialog before it returns
    }
    if (self)
        emit mouseReleased(button);
    event->accept();
}

}  // namespace platform
