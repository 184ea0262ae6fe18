// textfield/line_view.cpp: the stretch of a long one-line text that is laid out around the cursor, and how it scrolls.
#include "textfield/line_view.h"

#include <QFontMetrics>
#include <QTextOption>
#include <algorithm>

#include "textfield/text_steps.h"

namespace textfield {

namespace {

// A text of up to kWholeText characters is laid out whole, as QLineEdit lays
// it out, so that each character and the scroll fall on the pixels where
// QLineEdit has them (a stretch begins a fraction of a pixel apart from
// where the text's left end would put it). Of a longer text, a stretch is
// laid out with kReach characters on either side of the cursor to begin
// with; one that does not fill the field on both sides (narrow or
// zero-width characters) is laid out again four times as long, up to
// kLongestReach, and not at all once it holds kMostMarks combining marks:
// Qt's layout of a run of marks costs the square of its length (one of
// kWholeText marks some 40 ms). What lies beyond the stretch, a cluster
// cut at its edge among it, is not drawn.
constexpr int kReach = 256;
constexpr int kLongestReach = 1 << 10;
constexpr int kMostMarks = 256;
// Scroll positions far outside any stretch, for a view that lies beyond it,
// and the width of a text whose end lies further still.
constexpr int kFarLeft = -(1 << 28);
constexpr int kFarRight = 1 << 28;
constexpr int kBeyondFarRight = 1 << 29;

int textWidth(const QRect& contents)
{
    return contents.width() - 2 * LineView::kHorizontalMargin;
}

int marksIn(QStringView text)
{
    int marks = 0;
    for (const QChar c : text) {
        const QChar::Category category = c.category();
        marks += category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing
                 || category == QChar::Mark_SpacingCombining;
    }
    return marks;
}

// Enough text on either side of the cursor to fill the field, or the text's end.
bool filled(const LineWindow& window, int cix)
{
    const int width = textWidth(window.contents);
    return (window.reachesLeftEnd || cix >= width) && (window.reachesRightEnd || window.widthUsed - 1 - cix >= width);
}

}  // namespace

const LineWindow& LineView::window(const Line& line)
{
    const int cursor = line.cursor;
    const Preedit& preedit = line.preedit;
    if (window_ && window_->contents == line.contents) {
        if (window_->cursor == cursor)
            return *window_;
        if (preedit.text.isEmpty() && cursor >= window_->first && cursor <= window_->last) {
            // Only the cursor moved, and the stretch laid out still fills the field around it.
            const int cix = qRound(window_->layout->lineAt(0).cursorToX(cursor - window_->first));
            if (filled(*window_, cix)) {
                window_->cursor = cursor;
                window_->cix = cix;
                return *window_;
            }
        }
    }

    auto v = std::make_unique<LineWindow>();
    v->contents = line.contents;
    v->cursor = cursor;
    const QStringView all = line.text;
    const int n = all.size();
    const bool rightToLeft = line.direction == Qt::RightToLeft;
    const int preeditShift = preedit.text.isEmpty() ? 0 : preedit.cursor;

    const bool whole = n <= LineView::kWholeText;
    for (int reach = kReach;; reach *= 4) {
        int first = whole ? 0 : std::max(0, cursor - reach);
        int last = whole || n - cursor <= reach ? n : cursor + reach;
        keepPairsWhole(all, first, last);
        v->first = first;
        v->last = last;
        v->whole = first == 0 && last == n;
        v->reachesLeftEnd = rightToLeft ? last == n : first == 0;
        v->reachesRightEnd = rightToLeft ? first == 0 : last == n;

        v->layout = std::make_unique<QTextLayout>(shownForm(all.mid(first, last - first)), line.font);
        v->layout->setCacheEnabled(true);
        QTextOption option = v->layout->textOption();
        option.setTextDirection(line.direction);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        v->layout->setTextOption(option);
        if (!preedit.text.isEmpty()) {
            v->layout->setPreeditArea(cursor - first, preedit.text);
            QList<QTextLayout::FormatRange> formats = preedit.formats;
            for (QTextLayout::FormatRange& format : formats)
                format.start += cursor - first;
            v->layout->setFormats(formats);
        }
        v->layout->beginLayout();
        const QTextLine textLine = v->layout->createLine();
        v->layout->endLayout();

        v->cix = qRound(textLine.cursorToX(cursor - first + preeditShift));
        v->widthUsed = qRound(textLine.naturalTextWidth()) + 1;
        v->ascent = qRound(textLine.ascent());
        if (whole || filled(*v, v->cix) || reach >= kLongestReach || marksIn(all.mid(first, last - first)) > kMostMarks)
            break;
    }

    const QFontMetrics metrics(line.font);
    const QString measured = all.mid(v->first, v->last - v->first).toString() + preedit.text;
    v->textHeight = std::max(metrics.boundingRect(measured).height(), metrics.height());
    window_ = std::move(v);
    return *window_;
}

void LineView::textReplaced(int from, int count, int inserted)
{
    // QLineEdit keeps its scroll in pixels from the text's left end: the
    // characters on the change's left stay where they are, those on its
    // right move by the width it adds. So the left edge is kept at the same
    // distance from the side of the change that stays put (its start in a
    // left-to-right text, its end in a right-to-left one), measured in the
    // stretch laid out last: from the stretch's end towards it when it lies
    // beyond (what lies between is not laid out; a change that far off
    // moves the view to the cursor or to the text's end all the same, but
    // where QLineEdit leaves the cursor out of view until its next paint).
    const int end = from + count;
    const bool rightToLeft = window_ && window_->layout->textOption().textDirection() == Qt::RightToLeft;
    const bool anchorMoves = rightToLeft ? scrollAnchor_ < end : scrollAnchor_ > from;
    if (anchorMoves && window_ && window_->layout->preeditAreaText().isEmpty() && scrollAnchor_ >= window_->first
        && scrollAnchor_ <= window_->last) {
        const LineWindow& v = *window_;
        const QTextLine textLine = v.layout->lineAt(0);
        const auto x = [&](int position) { return qRound(textLine.cursorToX(position - v.first)); };
        scrollOffset_ += x(scrollAnchor_) - x(std::clamp(rightToLeft ? end : from, v.first, v.last));
        scrollAnchor_ = rightToLeft ? from + inserted : from;
        return;
    }
    // Else the text at the left edge stays there; what is typed at the edge itself shows.
    if (scrollAnchor_ > from)
        scrollAnchor_ = scrollAnchor_ >= end ? scrollAnchor_ + inserted - count : from;
}

void LineView::resetScroll(int leftEnd)
{
    scrollAnchor_ = leftEnd;
    scrollOffset_ = 0;
}

int LineView::layoutPosition(const LineWindow& window, const Line& line, int position)
{
    position = std::clamp(position, window.first, window.last);
    int at = position - window.first;
    if (!line.preedit.text.isEmpty() && position > window.cursor)
        at += int(line.preedit.text.size());
    return at;
}

int LineView::textPosition(const Line& line, int layoutPositionInText)
{
    // A position counted with the preedit as if it stood in the text.
    const int preedit = line.preedit.text.size();
    if (preedit == 0 || layoutPositionInText <= line.cursor)
        return layoutPositionInText;
    if (layoutPositionInText <= line.cursor + preedit)
        return line.cursor;
    return layoutPositionInText - preedit;
}

int LineView::farSide(const LineWindow& window, const Line& line) const
{
    // The text position at the view's left edge lies outside the stretch
    // when the cursor has gone far since the last paint: the view then lies
    // wholly to one side of the stretch, which holds the field's width of
    // text on either side of the cursor.
    const bool before = scrollAnchor_ < window.first;
    if (!before && scrollAnchor_ <= window.last)
        return 0;
    const bool viewIsLeft = before != (line.direction == Qt::RightToLeft);
    return viewIsLeft ? -1 : 1;
}

int LineView::scroll(const LineWindow& window, const Line& line) const
{
    // A stretch from the text's left end scrolls as QLineEdit's whole text
    // does, by the pixels it was scrolled last, whatever came in or went.
    if (window.reachesLeftEnd && fromLeftEnd_)
        return *fromLeftEnd_;
    // A view far from the stretch as QLineEdit's next paint would scroll it:
    // the cursor to the edge it lies beyond.
    switch (farSide(window, line)) {
    case -1: return window.cix - textWidth(window.contents) + 1;
    case 1: return window.cix;
    default:
        return qRound(window.layout->lineAt(0).cursorToX(layoutPosition(window, line, scrollAnchor_))) + scrollOffset_;
    }
}

void LineView::keepScroll(const LineWindow& window, const Line& line, int scroll)
{
    fromLeftEnd_ = window.reachesLeftEnd ? std::optional<int>(scroll) : std::nullopt;
    const QTextLine textLine = window.layout->lineAt(0);
    const int at = textLine.xToCursor(scroll, QTextLine::CursorOnCharacter);
    scrollAnchor_ = textPosition(line, window.first + at);
    scrollOffset_ = scroll - qRound(textLine.cursorToX(layoutPosition(window, line, scrollAnchor_)));
}

int LineView::scrollForPaint(const LineWindow& v, const Line& line, Qt::Alignment alignment)
{
    // QLineEdit's scrolling, rule for rule: a text that fits is aligned; else
    // the cursor is kept in view, moving the text no more than needed; a text
    // whose end has come inside the field is moved up against its right edge.
    const int width = textWidth(v.contents);
    const int cix = v.cix;
    const int widthUsed = v.reachesRightEnd ? v.widthUsed : kBeyondFarRight;
    const int side = farSide(v, line);
    int hscroll = side < 0 ? kFarLeft : side > 0 ? kFarRight : scroll(v, line);
    if (v.whole && v.widthUsed <= width) {
        switch (alignment & ~(Qt::AlignAbsolute | Qt::AlignVertical_Mask)) {
        case Qt::AlignRight: hscroll = v.widthUsed - width + 1; break;
        case Qt::AlignHCenter: hscroll = (v.widthUsed - width) / 2; break;
        default: hscroll = 0; break;
        }
    } else if (cix - hscroll >= width) {
        hscroll = cix - width + 1;
    } else if (cix - hscroll < 0 && hscroll < widthUsed) {
        hscroll = cix;
    } else if (widthUsed - hscroll < width) {
        hscroll = widthUsed - width + 1;
    } else if (v.reachesLeftEnd) {
        hscroll = std::max(0, hscroll);
    }
    keepScroll(v, line, hscroll);
    return hscroll;
}

}  // namespace textfield
