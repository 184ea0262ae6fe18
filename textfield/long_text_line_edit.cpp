// textfield/long_text_line_edit.cpp: a one-line text field that stays quick however long its text.
//
// What QLineEdit does for each change, focus change and paint is done here in
// the same order and with the same rules, on the stretch of text around the
// cursor instead of the whole of it; the keys, the mouse, the clipboard, the
// context menu and the input methods are in long_text_line_edit_input.cpp.
#include "textfield/long_text_line_edit.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputMethod>
#include <QPainter>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <algorithm>
#include <limits>

#include "textfield/field_reports.h"
#include "textfield/text_steps.h"

namespace textfield {

LongTextLineEdit::LongTextLineEdit(QWidget* parent) : QLineEdit(parent)
{
    setMaxLength(std::numeric_limits<int>::max());  // QLineEdit would stop at 32767
    // QLineEdit keeps the text, but shows none of it and so lays none of it out.
    setEchoMode(QLineEdit::NoEcho);
    setInputMethodHints(Qt::ImhNone);  // as a field that shows its text, not as a password
    setAcceptDrops(false);
    connect(this, &QLineEdit::textChanged, this, [this] {
        lineView_.invalidate();
        if (!editing_)
            textReplacedFromOutside();
    });
    connect(this, &QLineEdit::selectionChanged, this, &LongTextLineEdit::selectionWasChanged);
    connect(this, &QLineEdit::selectionChanged, this, [this] {
        if (!editing_)
            tellSelection();
    });
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] {
        if (!editing_)
            tellCursor();
    });
    connect(QGuiApplication::styleHints(), &QStyleHints::cursorFlashTimeChanged, this, [this] {
        if (blinking_)
            restartBlink();
    });
    forgetInterfaceOfItsMaking(*this);
}

LongTextLineEdit::~LongTextLineEdit() = default;

// --- The text and the cursor -------------------------------------------------

int LongTextLineEdit::anchorPosition() const
{
    const int cursor = cursorPosition();
    if (!hasSelectedText())
        return cursor;
    const int start = selectionStart();
    const int end = start + selectionLength();
    if (cursor == start)
        return end;
    return cursor == end ? start : cursor;
}

void LongTextLineEdit::setCursorAndAnchor(int cursor, int anchor)
{
    if (cursor == anchor)
        setCursorPosition(cursor);
    else
        setSelection(anchor, cursor - anchor);
}

void LongTextLineEdit::moveCursorTo(int position, bool mark)
{
    commitPreedit();
    position = std::clamp(position, 0, int(text().size()));
    if (position != cursorPosition())
        history().separate();
    const Selection before = selection();
    setCursorAndAnchor(position, mark ? anchorPosition() : position);
    straySelection_ = false;
    tellSelectionMarked(before, mark);
}

void LongTextLineEdit::tellSelectionMarked(Selection before, bool marked)
{
    // QLineEdit tells of a selection a key or the mouse has marked even where
    // it stands as it stood (and shows or hides the caret again for it).
    if (marked && selection() == before)
        emit selectionChanged();
}

int LongTextLineEdit::nextPosition(int position, QTextLayout::CursorMode mode) const
{
    return nextCursorPosition(text(), position, mode, font());
}

int LongTextLineEdit::previousPosition(int position, QTextLayout::CursorMode mode) const
{
    return previousCursorPosition(text(), position, mode, font());
}

void LongTextLineEdit::cursorForward(bool mark, int steps)
{
    int c = cursorPosition();
    if (cursorMoveStyle() == Qt::VisualMoveStyle) {
        // Visual order is the one drawn: the stretch on screen decides.
        const Line l = line();
        const LineWindow& v = lineView_.window(l);
        int at = LineView::layoutPosition(v, l, c);
        for (; steps > 0; --steps)
            at = v.layout->rightCursorPosition(at);
        for (; steps < 0; ++steps)
            at = v.layout->leftCursorPosition(at);
        c = LineView::textPosition(l, v.first + at);
    } else {
        for (; steps > 0; --steps)
            c = nextPosition(c, QTextLayout::SkipCharacters);
        for (; steps < 0; ++steps)
            c = previousPosition(c, QTextLayout::SkipCharacters);
    }
    moveCursorTo(c, mark);
}

void LongTextLineEdit::selectAllText()
{
    commitPreedit();
    // As QLineEdit, which moves the cursor from the start to the end.
    if (!text().isEmpty())
        history().separate();
    straySelection_ = false;
    const Selection before = selection();
    setSelection(0, int(text().size()));
    tellSelectionMarked(before, true);
}

void LongTextLineEdit::selectWordAt(int position)
{
    const QString all = text();
    const int next = std::min(position + 1, int(all.size()));
    const int start = previousPosition(next, QTextLayout::SkipWords);
    moveCursorTo(start, false);
    int end = nextPosition(start, QTextLayout::SkipWords);
    while (end > position && all.at(end - 1).isSpace())
        --end;
    moveCursorTo(end, true);
}

Qt::LayoutDirection LongTextLineEdit::textDirection() const
{
    if (forcedDirection_ != Qt::LayoutDirectionAuto)
        return forcedDirection_;
    return direction_.of(text());
}

// --- Changes to the text -----------------------------------------------------

void LongTextLineEdit::replace(int from, int count, QStringView with)
{
    if (count == 0 && with.isEmpty())
        return;
    straySelection_ = false;  // QLineEdit's, if any, is undone or shows in the text
    QString all = text();
    direction_.replacing(all, from, count);
    const QString removed = QAccessible::isActive() ? all.mid(from, count) : QString();
    const bool allGoes = count == all.size() && with.isEmpty();
    // A selection that goes with all of the text QLineEdit tells of; one that goes with a part, this field.
    const bool tellSelectionGone = hasSelectedText() && !allGoes;
    if (allGoes) {
        all = QString();  // all of it goes, and its memory with it
    } else {
        {
            // QLineEdit lets go of the text, so that the change below is made in place.
            const QSignalBlocker quiet(this);
            QLineEdit::setText(QString());
        }
        // Removed and inserted apart: at either end of the text no character moves.
        all.remove(from, count);
        all.insert(from, with);
    }
    // The direction and the scroll follow the new text before QLineEdit's
    // signals, whose handlers may lay it out (for the caret's place, say).
    direction_.replaced(all, from, count, int(with.size()));
    lineView_.textReplaced(from, count, int(with.size()));
    editing_ = true;
    QLineEdit::setText(all);
    if (tellSelectionGone)
        emit selectionChanged();
    editing_ = false;
    if (QAccessible::isActive())
        tellReplaced(from, removed, with);
}

void LongTextLineEdit::tellReplaced(int from, const QString& removed, QStringView inserted)
{
    const int cursor = from + int(inserted.size());
    if (removed.isEmpty()) {
        QAccessibleTextInsertEvent event(this, from, inserted.toString());
        event.setCursorPosition(cursor);
        tellAssistiveTools(event);
    } else if (inserted.isEmpty()) {
        QAccessibleTextRemoveEvent event(this, from, removed);
        event.setCursorPosition(cursor);
        tellAssistiveTools(event);
    } else {
        QAccessibleTextUpdateEvent event(this, from, removed, inserted.toString());
        event.setCursorPosition(cursor);
        tellAssistiveTools(event);
    }
}

void LongTextLineEdit::tellCursor()
{
    if (!QAccessible::isActive() || cursorPosition() == toldCursor_)
        return;
    toldCursor_ = cursorPosition();
    QAccessibleTextCursorEvent event(this, toldCursor_);
    tellAssistiveTools(event);
}

void LongTextLineEdit::tellSelection()
{
    if (!QAccessible::isActive())
        return;
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    QAccessibleTextSelectionEvent event(this, start, start + selectionLength());
    event.setCursorPosition(cursorPosition());
    tellAssistiveTools(event);
    toldCursor_ = cursorPosition();
}

void LongTextLineEdit::changed()
{
    setModified(true);
    emit textEdited(text());
    tellCursor();
}

void LongTextLineEdit::replaceUndoably(int from, int count, QStringView with)
{
    history().separate();
    edit(from, count, with, Kind::Other, from + int(with.size()));
    history().separate();
}

void LongTextLineEdit::edit(int from, int count, QStringView with, Kind kind, int cursor)
{
    history().change(*this, from, count, with, kind, {cursor, cursor});
    changed();
}

void LongTextLineEdit::insertText(QStringView inserted, Kind kind)
{
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const int selected = selectionLength();
    if (selected == 0 && inserted.isEmpty())
        return;
    if (selected > 0)
        history().separate();
    edit(start, selected, inserted, kind, start + int(inserted.size()));
}

void LongTextLineEdit::removeSelection(Kind kind)
{
    // A key's removal is undone with the typing that follows it, the menu's on its own.
    if (!hasSelectedText())
        return;
    const int start = selectionStart();
    history().separate();
    edit(start, selectionLength(), {}, kind, start);
}

void LongTextLineEdit::backspace()
{
    if (hasSelectedText()) {
        removeSelection(Kind::Selection);
        return;
    }
    const int cursor = cursorPosition();
    if (cursor == 0)
        return;
    // One character, or both halves of a surrogate pair.
    int at = cursor - 1;
    {
        const QString all = text();  // let go of before the edit, which would copy it otherwise
        if (at > 0 && all.at(at).isLowSurrogate() && all.at(at - 1).isHighSurrogate())
            --at;
    }
    edit(at, cursor - at, {}, Kind::Backspace, at);
}

void LongTextLineEdit::deleteForward()
{
    if (hasSelectedText()) {
        removeSelection(Kind::Selection);
        return;
    }
    const int cursor = cursorPosition();
    const int next = nextPosition(cursor, QTextLayout::SkipCharacters);  // the whole character as drawn
    if (next > cursor)
        edit(cursor, next - cursor, {}, Kind::Delete, cursor);
}

void LongTextLineEdit::cut()
{
    if (hasSelectedText()) {
        copySelection();
        deleteForward();
    }
}

UndoHistory& LongTextLineEdit::history()
{
    // QLineEdit's setText() clears the modified flag that each change here
    // sets: a text set so, even the one the field held, ends the history.
    if (!isModified())
        history_.clear();
    return history_;
}

// QLineEdit's undo and redo put a selection back without telling of it: the
// caret is shown or hidden again only where a selection stood before (or a
// stray one that QLineEdit would hold).
void LongTextLineEdit::undoStep()
{
    const QScopedValueRollback keep(caretKept_, !hasSelectedText() && !straySelection_);
    if (history().undo(*this))
        changed();
}

void LongTextLineEdit::redoStep()
{
    const QScopedValueRollback keep(caretKept_, !hasSelectedText());
    if (history().redo(*this)) {
        changed();
        // Where text is left, QLineEdit's stray selection shows, as no selection can here.
        straySelection_ = history().redoLeftStraySelection() && text().isEmpty();
    }
}

void LongTextLineEdit::textReplacedFromOutside()
{
    // As QLineEdit's setText: no undo past it, and no composing across it.
    history_.clear();
    direction_.forget();
    if (!preedit_.text.isEmpty()) {
        QGuiApplication::inputMethod()->reset();
        preedit_ = {};
    }
    lineView_.resetScroll(textDirection() == Qt::RightToLeft ? int(text().size()) : 0);
}

// --- Focus and the caret -----------------------------------------------------

// The caret shows at once, unless a selection hides it in this style, and blinks from now on.
void LongTextLineEdit::startBlinking()
{
    blinking_ = true;
    QStyleOptionFrame option;
    initStyleOption(&option);
    if ((!hasSelectedText() && preedit_.text.isEmpty())
        || style()->styleHint(QStyle::SH_BlinkCursorWhenTextSelected, &option, this))
        showCaret(true);
    restartBlink();
}

bool LongTextLineEdit::event(QEvent* event)
{
    if (event->type() == QEvent::Show) {
        // QLineEdit would start a blink of its own here, for a field given the
        // focus before it was shown.
        if (hasFocus())
            startBlinking();
        return QWidget::event(event);
    }
    return QLineEdit::event(event);
}

void LongTextLineEdit::focusInEvent(QFocusEvent* event)
{
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason
        || event->reason() == Qt::ShortcutFocusReason) {
        if (!hasSelectedText())
            selectAllText();
        else
            updateMicroFocus();
    } else if (event->reason() == Qt::MouseFocusReason) {
        clickCausedFocus_ = true;
        updateMicroFocus();
    }
    startBlinking();
    update();
}

void LongTextLineEdit::focusOutEvent(QFocusEvent* event)
{
    // QLineEdit's own: the selection dropped and editingFinished() emitted as it would.
    QLineEdit::focusOutEvent(event);
    blinking_ = false;
    showCaret(false);
    blink_.stop();
}

void LongTextLineEdit::showCaret(bool shown)
{
    if (caretShown_ == shown)
        return;
    caretShown_ = shown;
    restartBlink();
}

void LongTextLineEdit::restartBlink()
{
    // The caret shows at once, and blinks only while it can be seen: a hidden
    // caret wakes nobody. Without the focus it is hidden, but a selection
    // made then shows it, still, as in QLineEdit.
    blink_.stop();
    caretOn_ = true;
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    if (blinking_ && caretShown_ && flashTime >= 2)
        blink_.start(flashTime / 2, this);
    update(caretRect());
}

void LongTextLineEdit::selectionWasChanged()
{
    if (!preedit_.text.isEmpty() || caretKept_)
        return;
    QStyleOptionFrame option;
    initStyleOption(&option);
    showCaret(hasSelectedText() ? style()->styleHint(QStyle::SH_BlinkCursorWhenTextSelected, &option, this)
                                : hasFocus());
}

void LongTextLineEdit::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == blink_.timerId()) {
        caretOn_ = !caretOn_;
        // Painted at once rather than through a posted update: one wakeup per blink.
        if (isVisible())
            repaint(caretRect());
        return;
    }
    if (event->timerId() == tripleClick_.timerId()) {
        tripleClick_.stop();
        return;
    }
    QLineEdit::timerEvent(event);
}

void LongTextLineEdit::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange
        || event->type() == QEvent::LayoutDirectionChange)
        lineView_.invalidate();
    QLineEdit::changeEvent(event);
}

void LongTextLineEdit::resizeEvent(QResizeEvent* event)
{
    lineView_.invalidate();
    QLineEdit::resizeEvent(event);
}

// --- What the field shows ----------------------------------------------------

Line LongTextLineEdit::line() const
{
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect contents =
        style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
    return {text(), cursorPosition(), preedit_, font(), textDirection(), contents};
}

int LongTextLineEdit::hitTest(int x, QTextLine::CursorPosition how) const
{
    const Line l = line();
    const LineWindow& v = lineView_.window(l);
    const int left = v.contents.x() - lineView_.scroll(v, l) + LineView::kHorizontalMargin;
    return v.first + v.layout->lineAt(0).xToCursor(x - left, how);
}

QRect LongTextLineEdit::rectForPosition(int position) const
{
    const Line l = line();
    const LineWindow& v = lineView_.window(l);
    const QTextLine textLine = v.layout->lineAt(0);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const int preeditShift = preedit_.text.isEmpty() ? 0 : preedit_.cursor;
    const int x = qRound(textLine.cursorToX(LineView::layoutPosition(v, l, position) + preeditShift));
    const int width = style()->pixelMetric(QStyle::PM_TextCursorWidth, &panel, this);
    const int height = int(textLine.height()) + 1;
    const QRect rect(x - 5, 0, width + 9, height);
    return rect.translated(v.contents.x() - lineView_.scroll(v, l) + LineView::kHorizontalMargin,
                           vscroll_ - v.ascent + fontMetrics().ascent());
}

QRect LongTextLineEdit::caretRect() const
{
    return rectForPosition(cursorPosition());
}

QRect LongTextLineEdit::characterRect(int position) const
{
    const Line l = line();
    const LineWindow& v = lineView_.window(l);
    if (position < v.first || position >= v.last)
        return {};
    const QTextLine textLine = v.layout->lineAt(0);
    const int left = v.contents.x() - lineView_.scroll(v, l) + LineView::kHorizontalMargin;
    const int x = qRound(textLine.cursorToX(LineView::layoutPosition(v, l, position)));
    const int next = qRound(textLine.cursorToX(LineView::layoutPosition(v, l, position + 1)));
    const int top = vscroll_ - v.ascent + fontMetrics().ascent();
    return QRect(left + std::min(x, next), top, std::max(1, std::abs(next - x)), int(textLine.height()));
}

void LongTextLineEdit::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette palette = this->palette();
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);

    const Line l = line();
    const LineWindow& v = lineView_.window(l);
    const QRect r = v.contents;
    painter.setClipRect(r);
    const QFontMetrics metrics = fontMetrics();
    const Qt::Alignment va = QStyle::visualAlignment(l.direction, QFlag(alignment()));
    switch (va & Qt::AlignVertical_Mask) {
    case Qt::AlignBottom: vscroll_ = r.y() + r.height() - v.textHeight - LineView::kVerticalMargin; break;
    case Qt::AlignTop: vscroll_ = r.y() + LineView::kVerticalMargin; break;
    default: vscroll_ = r.y() + (r.height() - v.textHeight + 1) / 2; break;
    }
    const QRect lineRect(r.x() + LineView::kHorizontalMargin, vscroll_, r.width() - 2 * LineView::kHorizontalMargin,
                         v.textHeight);
    const int hscroll = lineView_.scrollForPaint(v, l, va);

    // The baseline stays where it is when a script with another ascent shows.
    const QPoint topLeft = lineRect.topLeft() - QPoint(hscroll, v.ascent - metrics.ascent());
    painter.setPen(palette.text().color());
    QList<QTextLayout::FormatRange> selections;
    if (hasSelectedText()) {
        QTextLayout::FormatRange selection;
        selection.start = LineView::layoutPosition(v, l, selectionStart());
        selection.length = LineView::layoutPosition(v, l, selectionStart() + selectionLength()) - selection.start;
        selection.format.setBackground(palette.brush(QPalette::Highlight));
        selection.format.setForeground(palette.brush(QPalette::HighlightedText));
        selections.append(selection);
    }
    v.layout->draw(&painter, topLeft, selections, r);
    if (caretShown_ && caretOn_ && !hideCaretForPreedit_) {
        const int at =
            LineView::layoutPosition(v, l, cursorPosition()) + (preedit_.text.isEmpty() ? 0 : preedit_.cursor);
        v.layout->drawCursor(&painter, topLeft, at, style()->pixelMetric(QStyle::PM_TextCursorWidth, &panel, this));
    }
}

}  // namespace textfield
