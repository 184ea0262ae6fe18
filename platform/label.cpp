// platform/label.cpp: a one-line text control drawn on its window's surface.
#include "platform/label.h"

#include <QEvent>
#include <QPainter>

namespace platform {

Label::Label(QWidget* parent, const QString& name, QRect geometry) : PaintedControl(parent, name)
{
    setGeometry(geometry);
}

void Label::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    fitToText();
    update();
    if (textChanged_)
        textChanged_(*this);
}

void Label::setTextChangedHook(void (*hook)(Label& label))
{
    textChanged_ = hook;
}

void Label::setTextColour(const QColor& colour)
{
    colour_ = colour;
    update();
}

void Label::setAlignment(Alignment alignment)
{
    alignment_ = alignment;
    update();
}

void Label::setTransparent(bool transparent)
{
    transparent_ = transparent;
    setAttribute(Qt::WA_OpaquePaintEvent, !transparent_);
    update();
}

void Label::setFillColour(const QColor& colour)
{
    fill_ = colour;
    update();
}

void Label::setAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    fitToText();
}

void Label::setHandPointer(bool hand)
{
    if (hand)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void Label::fitToText()
{
    if (!autoSize_)
        return;
    const QFontMetrics metrics(font());
    resize(metrics.horizontalAdvance(text_), metrics.height());
}

void Label::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!transparent_)
        painter.fillRect(rect(), fill_);
    if (text_.isEmpty())
        return;
    const int flags =
        Qt::AlignTop | Qt::TextSingleLine | (alignment_ == Alignment::Centre ? Qt::AlignHCenter : Qt::AlignLeft);
    if (isEnabled()) {
        painter.setPen(colour_);
        painter.drawText(rect(), flags, text_);
        return;
    }
    // Engraved: a highlight one pixel down and right, the shadow in place.
    painter.setPen(palette().color(QPalette::Active, QPalette::Light));
    painter.drawText(rect().translated(1, 1), flags, text_);
    painter.setPen(palette().color(QPalette::Active, QPalette::Dark));
    painter.drawText(rect(), flags, text_);
}

void Label::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        setAttribute(Qt::WA_TransparentForMouseEvents, !isEnabled());
    if (event->type() == QEvent::FontChange)
        fitToText();
    PaintedControl::changeEvent(event);
}

}  // namespace platform
