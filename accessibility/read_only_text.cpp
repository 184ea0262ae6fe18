// accessibility/read_only_text.cpp: a control's text as assistive tools read it, with no caret and no selection.
#include "accessibility/read_only_text.h"

#include <algorithm>

namespace accessibility {

void ReadOnlyText::selection(int, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

QString ReadOnlyText::text(int startOffset, int endOffset) const
{
    const QString whole = readOnlyText();
    const auto start = std::clamp<qsizetype>(startOffset, 0, whole.size());
    const auto end = std::clamp<qsizetype>(endOffset, start, whole.size());
    return whole.mid(start, end - start);
}

int ReadOnlyText::characterCount() const
{
    return static_cast<int>(readOnlyText().size());
}

QRect ReadOnlyText::characterRect(int offset) const
{
    return offset >= 0 && offset < characterCount() ? readOnlyTextRect() : QRect();
}

int ReadOnlyText::offsetAtPoint(const QPoint& point) const
{
    return characterCount() > 0 && readOnlyTextRect().contains(point) ? 0 : -1;
}

QString ReadOnlyText::attributes(int, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

QString withReviewedWidth(const QString& text, int width)
{
    return text.leftJustified(width, QLatin1Char(' '));
}

}  // namespace accessibility
