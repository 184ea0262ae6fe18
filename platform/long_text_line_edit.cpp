// platform/long_text_line_edit.cpp: a one-line text field that stays quick however long its text.
#include "platform/long_text_line_edit.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <limits>

namespace platform {

namespace {
// Far more characters on either side of the cursor than the widest field shows.
constexpr int kStretch = 512;
}  // namespace

LongTextLineEdit::LongTextLineEdit(QWidget* parent) : QLineEdit(parent)
{
    setMaxLength(std::numeric_limits<int>::max());  // QLineEdit would stop at 32767
}

void LongTextLineEdit::paintEvent(QPaintEvent* event)
{
    if (text().size() <= kLongText) {
        QLineEdit::paintEvent(event);
        return;
    }
    paintStretchAroundCursor();
}

void LongTextLineEdit::paintStretchAroundCursor()
{
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);

    const QMargins margins = textMargins();
    const QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(margins);
    painter.setClipRect(area);

    const QString all = text();
    const int cursor = cursorPosition();
    const int first = std::max(0, cursor - kStretch);
    const int last = std::min<int>(all.size(), cursor + kStretch);
    const QString stretch = all.mid(first, last - first);
    const QFontMetricsF metrics(font());
    auto xOf = [&](int position) {  // from the stretch's start, in pixels
        return metrics.horizontalAdvance(stretch.left(std::clamp(position - first, 0, last - first)));
    };

    // Scrolled so that the cursor is just inside the right edge, as a field
    // shows a long line that has been typed or pasted up to its cursor.
    const qreal scroll = std::max<qreal>(0, xOf(cursor) - area.width() + 2);
    const qreal left = area.left() - scroll;
    const qreal baseline = area.top() + (area.height() - metrics.height()) / 2.0 + metrics.ascent();

    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(QPointF(left, baseline), stretch);
    if (hasSelectedText()) {
        const qreal from = left + xOf(selectionStart());
        const qreal to = left + xOf(selectionEnd());
        const QRectF band(from, area.top(), to - from, area.height());
        painter.fillRect(band, palette().brush(QPalette::Highlight));
        painter.save();
        painter.setClipRect(band, Qt::IntersectClip);
        painter.setPen(palette().color(QPalette::HighlightedText));
        painter.drawText(QPointF(left, baseline), stretch);
        painter.restore();
    }
    if (hasFocus()) {
        const qreal x = left + xOf(cursor);
        painter.fillRect(QRectF(x, baseline - metrics.ascent(), 1, metrics.height()), palette().color(QPalette::Text));
    }
}

}  // namespace platform
