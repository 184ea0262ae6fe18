// platform/long_text_line_edit.cpp: a one-line text field that stays quick however long its text.
//
// What QLineEdit does for each key, mouse button and input method event is
// done here in the same order and with the same rules, on the stretch of text
// around the cursor instead of the whole of it.
#include "platform/long_text_line_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QTextCharFormat>
#include <algorithm>
#include <limits>

namespace platform {

namespace {

// QLineEdit's own margins between its contents' edge and the text.
constexpr int kHorizontalMargin = 2;
constexpr int kVerticalMargin = 1;

// Characters laid out on either side of the cursor to begin with; a stretch
// that does not fill the field on both sides (narrow or zero-width
// characters) is laid out again four times as long, up to kLongestReach.
constexpr int kReach = 256;
constexpr int kLongestReach = 1 << 16;
// Characters before a position looked at when finding the next one, so that
// a character that joins its neighbours is seen with them.
constexpr int kContext = 64;
// Input methods are shown all of a text up to this length, and this much of
// a longer one around the cursor.
constexpr int kSurroundingText = 4096;
// Characters the undo history holds at most, and the longest selection copied
// as it stands for the X11 primary selection at every key: longer ones are
// read when another program asks for them. QLineEdit held at most 32767.
constexpr qsizetype kHistoryLimit = 1 << 16;
constexpr qsizetype kSelectionCopyLimit = 1 << 16;
// Scroll positions far outside any stretch, for a view that lies beyond it,
// and the width of a text whose end lies further still.
constexpr int kFarLeft = -(1 << 28);
constexpr int kFarRight = 1 << 28;
constexpr int kBeyondFarRight = 1 << 29;

#if defined(Q_OS_WIN)
constexpr bool kWindowsKeys = true;
constexpr bool kX11Keys = false;
#elif defined(Q_OS_MACOS)
constexpr bool kWindowsKeys = false;
constexpr bool kX11Keys = false;
#else
constexpr bool kWindowsKeys = false;
constexpr bool kX11Keys = true;
#endif

// QLineEdit draws these as spaces, so as not to draw boxes for them.
bool drawnAsSpace(QChar c)
{
    return (c.unicode() < 0x20 && c.unicode() != 0x09) || c == QChar::LineSeparator || c == QChar::ParagraphSeparator
           || c == QChar::ObjectReplacementCharacter;
}

QString displayed(QStringView text)
{
    QString shown = text.toString();
    QChar* c = shown.data();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (drawnAsSpace(c[i]))
            c[i] = QChar(u' ');
    }
    return shown;
}

// A stretch [first, last) of `text` that holds no half of a surrogate pair at its ends.
void keepPairsWhole(QStringView text, int& first, int& last)
{
    if (first > 0 && text.at(first).isLowSurrogate() && text.at(first - 1).isHighSurrogate())
        --first;
    if (last < text.size() && last > 0 && text.at(last - 1).isHighSurrogate())
        ++last;
}

// The first character with a strong direction outside isolates, as
// QString::isRightToLeft looks for it; at is -1 when there is none.
struct Strong {
    qsizetype at = -1;
    bool rightToLeft = false;
    bool sawIsolate = false;
};

Strong firstStrong(QStringView text, qsizetype offset)
{
    Strong found;
    int isolates = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
        switch (QChar::direction(c)) {
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
            ++isolates;
            found.sawIsolate = true;
            break;
        case QChar::DirPDI:
            if (isolates > 0)
                --isolates;
            break;
        case QChar::DirL:
        case QChar::DirR:
        case QChar::DirAL:
            if (isolates == 0) {
                found.at = offset + i;
                found.rightToLeft = QChar::direction(c) != QChar::DirL;
                return found;
            }
            break;
        default: break;
        }
        if (c > 0xffff)
            ++i;
    }
    return found;
}

// What QLineEdit takes as typed text from a key (QInputControl's rule for a line edit).
bool isAcceptableInput(const QKeyEvent& event)
{
    const QString text = event.text();
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0);
    // Formatting characters (ZWJ, RLM, ...) come with Ctrl+Shift on Windows.
    if (c.category() == QChar::Other_Format)
        return true;
    // Ctrl and Ctrl+Shift are shortcuts; AltGr (Ctrl+Alt) types.
    if (event.modifiers() == Qt::ControlModifier || event.modifiers() == (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    if (c.isPrint() || c.category() == QChar::Other_PrivateUse)
        return true;
    return c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate();
}

// The X11 primary selection of a long selection: the selected text is read
// when another program asks for it, instead of being copied at every key.
class SelectionOffer : public QMimeData {
public:
    explicit SelectionOffer(const QLineEdit* field) : field_(field) {}

    const QLineEdit* field() const { return field_; }

    QStringList formats() const override { return {QStringLiteral("text/plain")}; }
    bool hasFormat(const QString& mimeType) const override { return mimeType == QLatin1String("text/plain"); }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType) const override
    {
        if (!field_ || mimeType != QLatin1String("text/plain"))
            return {};
        return field_->selectedText();
    }

private:
    QPointer<const QLineEdit> field_;
};

}  // namespace

// The stretch of text laid out around the cursor, and where it stands in the field.
struct LongTextLineEdit::View {
    quint64 serial = 0;
    QRect contents;  // the contents rectangle less the text margins
    int cursor = 0;  // the text cursor it was laid out around
    int first = 0;   // the stretch holds text positions [first, last)
    int last = 0;
    bool whole = false;
    bool reachesLeftEnd = false;   // it holds the end of the text drawn leftmost
    bool reachesRightEnd = false;  // and the one drawn rightmost
    std::unique_ptr<QTextLayout> layout;
    int cix = 0;        // the cursor's x in the stretch
    int widthUsed = 0;  // the stretch's width and one
    int ascent = 0;
    int textHeight = 0;
};

// One change: `removed` was at `at`, and insertedLength characters stand there
// instead; while the change is undone, `inserted` holds them for a redo.
struct LongTextLineEdit::Edit {
    int at = 0;
    QString removed;
    int insertedLength = 0;
    QString inserted;
};

// What one undo takes back: a run of typing, of Backspace or of Delete, or one other change.
struct LongTextLineEdit::Step {
    StepKind kind = StepKind::Other;
    std::vector<Edit> edits;
    int cursorBefore = 0;
    int anchorBefore = 0;
    int cursorAfter = 0;
    int anchorAfter = 0;
    // Where a redo leaves the cursor and the selection when another step
    // followed this one after a move: QLineEdit's redo goes on to the mark
    // it set between the two, which holds them as they stood when the next
    // step began.
    bool redoesToNextStart = false;
    int nextStartCursor = 0;
    int nextStartAnchor = 0;
    qsizetype held = 0;
};

LongTextLineEdit::LongTextLineEdit(QWidget* parent) : QLineEdit(parent)
{
    setMaxLength(std::numeric_limits<int>::max());  // QLineEdit would stop at 32767
    // QLineEdit keeps the text, but shows none of it and so lays none of it out.
    setEchoMode(QLineEdit::NoEcho);
    setInputMethodHints(Qt::ImhNone);  // as a field that shows its text, not as a password
    // QLineEdit's menu would act on a text it does not show (a combo box turns it off too).
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(this, &QLineEdit::textChanged, this, [this] {
        ++revision_;
        invalidateView();
        if (!editing_)
            textReplacedFromOutside();
    });
    connect(this, &QLineEdit::selectionChanged, this, &LongTextLineEdit::selectionWasChanged);
    connect(QGuiApplication::styleHints(), &QStyleHints::cursorFlashTimeChanged, this, [this] {
        if (blinking_)
            restartBlink();
    });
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
        separated_ = true;
    setCursorAndAnchor(position, mark ? anchorPosition() : position);
}

int LongTextLineEdit::nextPosition(int position, QTextLayout::CursorMode mode) const
{
    const QString all = text();
    const int n = all.size();
    if (position < 0 || position >= n)
        return position;
    for (int reach = kReach;; reach *= 4) {
        int first = std::max(0, position - kContext);
        int last = n - position <= reach ? n : position + reach;
        keepPairsWhole(all, first, last);
        QTextLayout layout(displayed(QStringView(all).mid(first, last - first)), font());
        const int next = first + layout.nextCursorPosition(position - first, mode);
        // A word that goes on to the end of the stretch may go on beyond it.
        if (next < last || last == n)
            return next;
    }
}

int LongTextLineEdit::previousPosition(int position, QTextLayout::CursorMode mode) const
{
    const QString all = text();
    const int n = all.size();
    if (position <= 0 || position > n)
        return position;
    for (int reach = kReach;; reach *= 4) {
        int first = position <= reach ? 0 : position - reach;
        int last = std::min(n, position + kContext);
        keepPairsWhole(all, first, last);
        QTextLayout layout(displayed(QStringView(all).mid(first, last - first)), font());
        const int previous = first + layout.previousCursorPosition(position - first, mode);
        if (previous > first || first == 0)
            return previous;
    }
}

void LongTextLineEdit::cursorForward(bool mark, int steps)
{
    int c = cursorPosition();
    if (cursorMoveStyle() == Qt::VisualMoveStyle) {
        // Visual order is the one drawn: the stretch on screen decides.
        const View& v = view();
        int at = layoutPosition(v, c);
        for (; steps > 0; --steps)
            at = v.layout->rightCursorPosition(at);
        for (; steps < 0; ++steps)
            at = v.layout->leftCursorPosition(at);
        c = textPosition(v.first + at);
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
    separated_ = true;
    setSelection(0, int(text().size()));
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
    const QString all = text();
    if (all.isEmpty())
        return Qt::LayoutDirectionAuto;
    if (directionRevision_ != revision_) {
        const Strong strong = firstStrong(all, 0);
        firstStrong_ = strong.at;
        sawIsolate_ = strong.sawIsolate;
        rightToLeft_ = strong.rightToLeft;
        directionRevision_ = revision_;
    }
    return rightToLeft_ ? Qt::RightToLeft : Qt::LeftToRight;
}

// --- Changes to the text -----------------------------------------------------

void LongTextLineEdit::replaceText(int from, int count, QStringView with)
{
    if (count == 0 && with.isEmpty())
        return;
    const bool directionKnown = directionRevision_ == revision_;
    QString all = text();
    editing_ = true;
    if (count == all.size() && with.isEmpty()) {
        all = QString();  // all of it goes, and its memory with it
        QLineEdit::setText(all);
    } else {
        {
            // QLineEdit lets go of the text, so that the change below is made in place.
            const QSignalBlocker quiet(this);
            QLineEdit::setText(QString());
        }
        // Removed and inserted apart: at either end of the text no character moves.
        all.remove(from, count);
        all.insert(from, with);
        QLineEdit::setText(all);
    }
    editing_ = false;

    // The text at the left edge stays there; what is typed at the edge itself shows.
    if (scrollAnchor_ > from)
        scrollAnchor_ = scrollAnchor_ >= from + count ? scrollAnchor_ + int(with.size()) - count : from;

    // Only a change before the first strong character can change the direction.
    if (directionKnown) {
        if (firstStrong_ >= 0 && from > firstStrong_) {
            directionRevision_ = revision_;
        } else if (firstStrong_ < 0 && !sawIsolate_) {
            const Strong strong = firstStrong(QStringView(all).mid(from), from);
            firstStrong_ = strong.at;
            sawIsolate_ = strong.sawIsolate;
            rightToLeft_ = strong.rightToLeft;
            directionRevision_ = revision_;
        }
    }
}

void LongTextLineEdit::edit(int from, int count, QStringView with, StepKind kind, int cursor, int anchor)
{
    const int cursorBefore = cursorPosition();
    const int anchorBefore = anchorPosition();
    const bool kept = count <= kHistoryLimit;
    Edit change{from, kept ? text().mid(from, count) : QString(), int(with.size()), {}};
    replaceText(from, count, with);
    setCursorAndAnchor(cursor, anchor);
    if (kept)
        record(std::move(change), kind, cursorBefore, anchorBefore);
    else
        clearHistory();  // too long to keep: it cannot be undone
    setModified(true);
    emit textEdited(text());
}

void LongTextLineEdit::insertText(QStringView inserted, StepKind kind)
{
    const int n = text().size();
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const int selected = selectionLength();
    const qsizetype room = std::max<qsizetype>(0, qsizetype(maxLength()) - (n - selected));
    const QStringView kept = inserted.left(std::min(room, inserted.size()));
    if (kept.size() < inserted.size())
        emit inputRejected();
    if (selected == 0 && kept.isEmpty())
        return;
    if (selected > 0)
        separated_ = true;
    const int after = start + int(kept.size());
    edit(start, selected, kept, kind, after, after);
}

void LongTextLineEdit::removeSelection(StepKind kind)
{
    if (!hasSelectedText())
        return;
    const int start = selectionStart();
    separated_ = true;
    edit(start, selectionLength(), {}, kind, start, start);
}

void LongTextLineEdit::backspace()
{
    if (hasSelectedText()) {
        removeSelection(StepKind::Backspace);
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
    edit(at, cursor - at, {}, StepKind::Backspace, at, at);
}

void LongTextLineEdit::deleteForward()
{
    if (hasSelectedText()) {
        removeSelection(StepKind::Delete);
        return;
    }
    const int cursor = cursorPosition();
    const int next = nextPosition(cursor, QTextLayout::SkipCharacters);  // the whole character as drawn
    if (next > cursor)
        edit(cursor, next - cursor, {}, StepKind::Delete, cursor, cursor);
}

void LongTextLineEdit::record(Edit change, StepKind kind, int cursorBefore, int anchorBefore)
{
    for (std::size_t i = done_; i < steps_.size(); ++i)
        held_ -= steps_[i].held;
    steps_.resize(done_);
    if (!steps_.empty())
        steps_.back().redoesToNextStart = false;

    const qsizetype held = change.removed.size();
    bool merged = false;
    if (!separated_ && done_ > 0 && steps_.back().kind == kind && kind != StepKind::Other) {
        Edit& previous = steps_.back().edits.back();
        const bool removesOnly = change.insertedLength == 0 && previous.insertedLength == 0;
        if (kind == StepKind::Typing && change.removed.isEmpty()
            && change.at == previous.at + previous.insertedLength) {
            previous.insertedLength += change.insertedLength;
            merged = true;
        } else if (kind == StepKind::Backspace && removesOnly && change.at + change.removed.size() == previous.at) {
            previous.removed.prepend(change.removed);
            previous.at = change.at;
            merged = true;
        } else if (kind == StepKind::Delete && removesOnly && change.at == previous.at) {
            previous.removed.append(change.removed);
            merged = true;
        }
    }
    if (!merged) {
        if (separated_ && !steps_.empty()) {
            // The cursor and the selection as QLineEdit noted them when the
            // new step's first character went: a selection as it stood, else
            // the cursor after the first character typed, before the one
            // Backspace takes, or where Delete takes one.
            Step& previous = steps_.back();
            previous.redoesToNextStart = true;
            if (cursorBefore != anchorBefore) {
                previous.nextStartCursor = cursorBefore;
                previous.nextStartAnchor = anchorBefore;
            } else if (!change.removed.isEmpty() && kind == StepKind::Typing) {
                previous.nextStartCursor = change.at;  // an input method's replacement, selected first
                previous.nextStartAnchor = change.at + int(change.removed.size());
            } else {
                const int at = change.removed.isEmpty()      ? change.at + 1
                               : kind == StepKind::Backspace ? cursorBefore - 1
                                                             : cursorBefore;
                previous.nextStartCursor = previous.nextStartAnchor = at;
            }
        }
        Step step;
        step.kind = kind;
        step.edits.push_back(std::move(change));
        step.cursorBefore = cursorBefore;
        step.anchorBefore = anchorBefore;
        steps_.push_back(std::move(step));
        ++done_;
    }
    Step& step = steps_.back();
    step.cursorAfter = cursorPosition();
    step.anchorAfter = anchorPosition();
    step.held += held;
    held_ += held;
    separated_ = false;

    // The oldest steps go first; a step that alone holds too much goes too.
    while (held_ > kHistoryLimit && !steps_.empty()) {
        held_ -= steps_.front().held;
        steps_.erase(steps_.begin());
        --done_;
    }
}

void LongTextLineEdit::clearHistory()
{
    steps_.clear();
    steps_.shrink_to_fit();
    done_ = 0;
    held_ = 0;
    separated_ = true;
}

void LongTextLineEdit::undoStep()
{
    if (done_ == 0)
        return;
    Step& step = steps_[done_ - 1];
    qsizetype inserted = 0;
    for (const Edit& change : step.edits)
        inserted += change.insertedLength;
    // What redo would put back is kept only while the history can hold it.
    const bool redoable = held_ + inserted <= kHistoryLimit;
    for (auto change = step.edits.rbegin(); change != step.edits.rend(); ++change) {
        if (redoable)
            change->inserted = text().mid(change->at, change->insertedLength);
        replaceText(change->at, change->insertedLength, change->removed);
    }
    --done_;
    setCursorAndAnchor(step.cursorBefore, step.anchorBefore);
    if (redoable) {
        step.held += inserted;
        held_ += inserted;
    } else {
        for (std::size_t i = done_; i < steps_.size(); ++i)
            held_ -= steps_[i].held;
        steps_.resize(done_);
    }
    separated_ = true;
    setModified(true);
    emit textEdited(text());
}

void LongTextLineEdit::redoStep()
{
    if (done_ == steps_.size())
        return;
    Step& step = steps_[done_];
    for (Edit& change : step.edits) {
        replaceText(change.at, int(change.removed.size()), change.inserted);
        step.held -= change.inserted.size();
        held_ -= change.inserted.size();
        change.inserted = QString();
    }
    ++done_;
    if (step.redoesToNextStart)
        setCursorAndAnchor(step.nextStartCursor, step.nextStartAnchor);
    else
        setCursorAndAnchor(step.cursorAfter, step.anchorAfter);
    separated_ = true;
    setModified(true);
    emit textEdited(text());
}

void LongTextLineEdit::textReplacedFromOutside()
{
    // As QLineEdit's setText: no undo past it, and no composing across it.
    clearHistory();
    if (!preedit_.isEmpty()) {
        QGuiApplication::inputMethod()->reset();
        preedit_.clear();
        preeditCursor_ = 0;
        preeditFormats_.clear();
    }
    scrollAnchor_ = 0;
    scrollOffset_ = 0;
}

// --- The clipboard -----------------------------------------------------------

void LongTextLineEdit::copySelection(QClipboard::Mode mode) const
{
    if (!hasSelectedText())
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (mode == QClipboard::Selection && selectionLength() > kSelectionCopyLimit) {
        const auto* offer = dynamic_cast<const SelectionOffer*>(clipboard->mimeData(QClipboard::Selection));
        if (!offer || offer->field() != this || !clipboard->ownsSelection())
            clipboard->setMimeData(new SelectionOffer(this), QClipboard::Selection);
        return;
    }
    clipboard->setText(selectedText(), mode);
}

void LongTextLineEdit::pasteFrom(QClipboard::Mode mode)
{
    const QString pasted = QGuiApplication::clipboard()->text(mode);
    if (pasted.isEmpty() && !hasSelectedText())
        return;
    separated_ = true;
    insertText(pasted, StepKind::Other);
    separated_ = true;
}

// --- Keys and input methods --------------------------------------------------

// The caret shows at once, unless a selection hides it in this style, and blinks from now on.
void LongTextLineEdit::startBlinking()
{
    blinking_ = true;
    QStyleOptionFrame option;
    initStyleOption(&option);
    if ((!hasSelectedText() && preedit_.isEmpty())
        || style()->styleHint(QStyle::SH_BlinkCursorWhenTextSelected, &option, this))
        showCaret(true);
    restartBlink();
}

bool LongTextLineEdit::event(QEvent* event)
{
    if (event->type() == QEvent::Show) {
        // QLineEdit would start a blink of its own here, for a field given the
        // focus before it was shown.
        if (hasFocus()) {
            startBlinking();
        }
        return QWidget::event(event);
    }
    return QLineEdit::event(event);
}

void LongTextLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return) {
        // QLineEdit's own: the input method's text committed, returnPressed()
        // and editingFinished() emitted, the key passed on to the window.
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (processKey(event))
        restartBlink();
}

bool LongTextLineEdit::processKey(QKeyEvent* event)
{
    const bool visual = cursorMoveStyle() == Qt::VisualMoveStyle;
    const bool leftToRight = textDirection() == Qt::LeftToRight;
    const int forward = visual || leftToRight ? 1 : -1;
    const int n = text().size();
    const bool writable = !isReadOnly();
    auto wordForward = [this](bool mark) {
        moveCursorTo(nextPosition(cursorPosition(), QTextLayout::SkipWords), mark);
    };
    auto wordBackward = [this](bool mark) {
        moveCursorTo(previousPosition(cursorPosition(), QTextLayout::SkipWords), mark);
    };

    bool unknown = false;
    if (event == QKeySequence::Undo) {
        if (writable)
            undoStep();
    } else if (event == QKeySequence::Redo) {
        if (writable)
            redoStep();
    } else if (event == QKeySequence::SelectAll) {
        selectAllText();
    } else if (event == QKeySequence::Copy) {
        copySelection();
    } else if (event == QKeySequence::Paste) {
        if (writable) {
            const bool fromSelection = kX11Keys && event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier)
                                       && event->key() == Qt::Key_Insert;
            pasteFrom(fromSelection ? QClipboard::Selection : QClipboard::Clipboard);
        }
    } else if (event == QKeySequence::Cut) {
        if (writable && hasSelectedText()) {
            copySelection();
            deleteForward();
        }
    } else if (event == QKeySequence::DeleteEndOfLine) {
        if (writable) {
            setCursorAndAnchor(n, cursorPosition());
            copySelection();
            deleteForward();
        }
    } else if (event == QKeySequence::MoveToStartOfLine || event == QKeySequence::MoveToStartOfBlock) {
        moveCursorTo(0, false);
    } else if (event == QKeySequence::MoveToEndOfLine || event == QKeySequence::MoveToEndOfBlock) {
        moveCursorTo(n, false);
    } else if (event == QKeySequence::SelectStartOfLine || event == QKeySequence::SelectStartOfBlock) {
        moveCursorTo(0, true);
    } else if (event == QKeySequence::SelectEndOfLine || event == QKeySequence::SelectEndOfBlock) {
        moveCursorTo(n, true);
    } else if (event == QKeySequence::MoveToNextChar) {
        if (hasSelectedText() && !kWindowsKeys)
            moveCursorTo(selectionStart() + selectionLength(), false);
        else
            cursorForward(false, forward);
    } else if (event == QKeySequence::SelectNextChar) {
        cursorForward(true, forward);
    } else if (event == QKeySequence::MoveToPreviousChar) {
        if (hasSelectedText() && !kWindowsKeys)
            moveCursorTo(selectionStart(), false);
        else
            cursorForward(false, -forward);
    } else if (event == QKeySequence::SelectPreviousChar) {
        cursorForward(true, -forward);
    } else if (event == QKeySequence::MoveToNextWord) {
        leftToRight ? wordForward(false) : wordBackward(false);
    } else if (event == QKeySequence::MoveToPreviousWord) {
        leftToRight ? wordBackward(false) : wordForward(false);
    } else if (event == QKeySequence::SelectNextWord) {
        leftToRight ? wordForward(true) : wordBackward(true);
    } else if (event == QKeySequence::SelectPreviousWord) {
        leftToRight ? wordBackward(true) : wordForward(true);
    } else if (event == QKeySequence::Delete) {
        if (writable)
            deleteForward();
    } else if (event == QKeySequence::DeleteEndOfWord) {
        if (writable) {
            wordForward(true);
            deleteForward();
        }
    } else if (event == QKeySequence::DeleteStartOfWord) {
        if (writable) {
            wordBackward(true);
            if (hasSelectedText())
                deleteForward();
        }
    } else if (event == QKeySequence::DeleteCompleteLine) {
        if (writable) {
            setCursorAndAnchor(n, 0);
            copySelection();
            deleteForward();
        }
    } else if (event->modifiers() & Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_Backspace:
            if (writable) {
                wordBackward(true);
                deleteForward();
            }
            break;
        case Qt::Key_Up:
        case Qt::Key_Down: break;  // QLineEdit's completion keys; there is no completer
        default: unknown = true;
        }
    } else if (event->key() == Qt::Key_Backspace) {
        if (writable)
            backspace();
    } else {
        unknown = true;
    }

    if (event->key() == Qt::Key_Direction_L || event->key() == Qt::Key_Direction_R) {
        forcedDirection_ = event->key() == Qt::Key_Direction_L ? Qt::LeftToRight : Qt::RightToLeft;
        invalidateView();
        update();
        unknown = false;
    }

    if (unknown && writable && isAcceptableInput(*event)) {
        insertText(event->text(), StepKind::Typing);
        event->accept();
        return true;
    }
    if (unknown) {
        event->ignore();
        return false;
    }
    if (QGuiApplication::clipboard()->supportsSelection())
        copySelection(QClipboard::Selection);
    event->accept();
    return true;
}

void LongTextLineEdit::keyReleaseEvent(QKeyEvent* event)
{
    // QLineEdit shows the caret again at every key release.
    if (blinking_)
        restartBlink();
    QWidget::keyReleaseEvent(event);
}

void LongTextLineEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (isReadOnly()) {
        event->ignore();
        return;
    }
    const bool gettingInput =
        !event->commitString().isEmpty() || event->preeditString() != preedit_ || event->replacementLength() > 0;
    if (gettingInput)
        removeSelection(StepKind::Typing);

    const QString commit = event->commitString();
    const int cursor = cursorPosition();
    // Where the cursor ends up when only a replacement is removed.
    int landing = cursor;
    if (event->replacementStart() <= 0)
        landing += int(commit.size()) - std::min(-event->replacementStart(), event->replacementLength());
    const int at = std::max(0, cursor + event->replacementStart());
    const int n = text().size();
    const int replaced = std::clamp(event->replacementLength(), 0, std::max(0, n - at));
    if (!commit.isEmpty() || replaced > 0) {
        const qsizetype room = std::max<qsizetype>(0, qsizetype(maxLength()) - (n - replaced));
        const QStringView kept = QStringView(commit).left(std::min(room, commit.size()));
        if (kept.size() < commit.size())
            emit inputRejected();
        const int after = commit.isEmpty() ? std::clamp(landing, 0, n - replaced) : at + int(kept.size());
        edit(std::min(at, n), replaced, kept, StepKind::Typing, after, after);
    }

    for (const QInputMethodEvent::Attribute& a : event->attributes()) {
        if (a.type != QInputMethodEvent::Selection)
            continue;
        const int length = text().size();
        const int position = std::clamp(a.start + a.length, 0, length);
        setCursorAndAnchor(position, a.length != 0 ? std::clamp(a.start, 0, length) : position);
    }

    const int oldPreeditCursor = preeditCursor_;
    preedit_ = event->preeditString();
    preeditCursor_ = int(preedit_.size());
    hideCaretForPreedit_ = false;
    preeditFormats_.clear();
    for (const QInputMethodEvent::Attribute& a : event->attributes()) {
        if (a.type == QInputMethodEvent::Cursor) {
            preeditCursor_ = a.start;
            hideCaretForPreedit_ = a.length == 0;
        } else if (a.type == QInputMethodEvent::TextFormat) {
            const QTextCharFormat format = qvariant_cast<QTextFormat>(a.value).toCharFormat();
            if (format.isValid())
                preeditFormats_.append({a.start, a.length, format});
        }
    }
    invalidateView();
    update();
    if (preeditCursor_ != oldPreeditCursor)
        updateMicroFocus();
}

void LongTextLineEdit::commitPreedit()
{
    if (preedit_.isEmpty())
        return;
    QGuiApplication::inputMethod()->commit();  // comes back as an input method event
    if (preedit_.isEmpty())
        return;
    preedit_.clear();
    preeditCursor_ = 0;
    preeditFormats_.clear();
    invalidateView();
    update();
}

QVariant LongTextLineEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const QString all = text();
    const int n = all.size();
    const int cursor = cursorPosition();
    // Input methods see the text around the cursor: all of it when short.
    int from = 0;
    int to = n;
    if (n > kSurroundingText) {
        from = std::clamp(cursor - kSurroundingText / 2, 0, n - kSurroundingText);
        to = from + kSurroundingText;
        keepPairsWhole(all, from, to);
    }
    switch (query) {
    case Qt::ImEnabled: return isEnabled();
    case Qt::ImCursorRectangle: return caretRect();
    case Qt::ImAnchorRectangle: return hasSelectedText() ? rectForPosition(anchorPosition()) : caretRect();
    case Qt::ImFont: return font();
    case Qt::ImAbsolutePosition: return cursor;
    case Qt::ImCursorPosition: return cursor - from;
    case Qt::ImSurroundingText: return all.mid(from, to - from);
    case Qt::ImCurrentSelection: {
        if (!hasSelectedText())
            return QString();
        const int start = std::max(from, selectionStart());
        const int end = std::min(to, selectionStart() + selectionLength());
        return start < end ? all.mid(start, end - start) : QString();
    }
    case Qt::ImMaximumTextLength: return maxLength();
    case Qt::ImAnchorPosition: return std::clamp(anchorPosition(), from, to) - from;
    case Qt::ImReadOnly: return isReadOnly();
    case Qt::ImTextBeforeCursor: return all.mid(from, cursor - from);
    case Qt::ImTextAfterCursor: return all.mid(cursor, to - cursor);
    default: return QWidget::inputMethodQuery(query);
    }
}

// --- Focus and the caret -----------------------------------------------------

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
    // caret wakes nobody.
    blink_.stop();
    caretOn_ = true;
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    if (blinking_ && caretShown_ && !isReadOnly() && flashTime >= 2)
        blink_.start(flashTime / 2, this);
    update(caretRect());
}

void LongTextLineEdit::selectionWasChanged()
{
    if (!preedit_.isEmpty())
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

// --- The mouse and drops -----------------------------------------------------

bool LongTextLineEdit::mouseToInputMethod(QMouseEvent* event)
{
    if (preedit_.isEmpty())
        return false;
    const int inPreedit = hitTest(event->position().toPoint().x()) - cursorPosition();
    if (inPreedit < 0 || inPreedit > preedit_.size())
        return false;
    if (event->type() == QEvent::MouseButtonRelease)
        QGuiApplication::inputMethod()->invokeAction(QInputMethod::Click, inPreedit);
    return true;
}

void LongTextLineEdit::mousePressEvent(QMouseEvent* event)
{
    pressAt_ = event->position().toPoint();
    if (mouseToInputMethod(event))
        return;
    if (event->button() == Qt::RightButton)
        return;
    if (tripleClick_.isActive() && (pressAt_ - tripleClickAt_).manhattanLength() < QApplication::startDragDistance()) {
        selectAllText();
        return;
    }
    moveCursorTo(hitTest(pressAt_.x()), event->modifiers() & Qt::ShiftModifier);
}

void LongTextLineEdit::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) {
        const QPoint at = event->position().toPoint();
        // Dragged well below or above the line: QLineEdit selects to an end.
        const int threshold = QGuiApplication::styleHints()->mouseQuickSelectionThreshold();
        const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
        if (threshold > 0 && at.y() > pressAt_.y() + threshold) {
            moveCursorTo(rightToLeft ? 0 : int(text().size()), true);
        } else if (threshold > 0 && at.y() + threshold < pressAt_.y()) {
            moveCursorTo(rightToLeft ? int(text().size()) : 0, true);
        } else if (!preedit_.isEmpty()) {
            const int start = hitTest(pressAt_.x());
            const int current = hitTest(at.x());
            if (start != current) {
                commitPreedit();
                const int length = text().size();
                setCursorAndAnchor(std::clamp(current, 0, length), std::clamp(start, 0, length));
            }
        } else {
            moveCursorTo(hitTest(at.x()), true);
        }
    }
    mouseToInputMethod(event);
}

void LongTextLineEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (mouseToInputMethod(event))
        return;
    if (QGuiApplication::clipboard()->supportsSelection()) {
        if (event->button() == Qt::LeftButton) {
            copySelection(QClipboard::Selection);
        } else if (!isReadOnly() && event->button() == Qt::MiddleButton) {
            setCursorPosition(cursorPosition());
            pasteFrom(QClipboard::Selection);
        }
    }
    if (!isReadOnly() && rect().contains(event->position().toPoint()) && event->button() == Qt::LeftButton
        && qApp->autoSipEnabled()) {
        const auto panel = QStyle::RequestSoftwareInputPanel(style()->styleHint(QStyle::SH_RequestSoftwareInputPanel));
        if (!clickCausedFocus_ || panel == QStyle::RSIP_OnMouseClick)
            QGuiApplication::inputMethod()->show();
    }
    clickCausedFocus_ = false;
}

void LongTextLineEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        mouseToInputMethod(event);
        return;
    }
    int position = hitTest(event->position().toPoint().x());
    if (!preedit_.isEmpty()) {
        // The word being composed is committed first, and the click's place
        // follows the text as it then stands.
        const int preeditAt = cursorPosition();
        const int inPreedit = position - preeditAt;
        const int preeditLength = preedit_.size();
        const int before = text().size();
        commitPreedit();
        const int grown = int(text().size()) - before;
        if (inPreedit >= 0 && inPreedit <= preeditLength)
            position = grown == 0 ? -1 : std::clamp(position, preeditAt, preeditAt + grown);
        else if (position > preeditAt)
            position += grown - preeditLength;
    }
    if (position >= 0)
        selectWordAt(std::min(position, int(text().size())));
    tripleClick_.start(QGuiApplication::styleHints()->mouseDoubleClickInterval(), this);
    tripleClickAt_ = event->position().toPoint();
}

void LongTextLineEdit::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
}

void LongTextLineEdit::dragMoveEvent(QDragMoveEvent* event)
{
    if (isReadOnly() || !event->mimeData()->hasFormat(QStringLiteral("text/plain")))
        return;
    event->acceptProposedAction();
    moveCursorTo(hitTest(event->position().toPoint().x()), false);
    caretShown_ = true;  // where the text would go
    update();
}

void LongTextLineEdit::dragLeaveEvent(QDragLeaveEvent*)
{
    if (caretShown_) {
        caretShown_ = false;
        update();
    }
}

void LongTextLineEdit::dropEvent(QDropEvent* event)
{
    const QString dropped = event->mimeData()->text();
    if (dropped.isNull() || isReadOnly()) {
        event->ignore();
        update();
        return;
    }
    moveCursorTo(hitTest(event->position().toPoint().x()), false);
    caretShown_ = false;
    event->acceptProposedAction();
    separated_ = true;
    insertText(dropped, StepKind::Other);
    separated_ = true;
}

void LongTextLineEdit::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange
        || event->type() == QEvent::LayoutDirectionChange)
        invalidateView();
    QLineEdit::changeEvent(event);
}

void LongTextLineEdit::resizeEvent(QResizeEvent* event)
{
    invalidateView();
    QLineEdit::resizeEvent(event);
}

// --- What the field shows ----------------------------------------------------

void LongTextLineEdit::invalidateView()
{
    ++viewSerial_;
}

bool LongTextLineEdit::showsPlaceholder() const
{
    return text().isEmpty() && preedit_.isEmpty() && !((alignment() & Qt::AlignHCenter) && hasFocus());
}

const LongTextLineEdit::View& LongTextLineEdit::view() const
{
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect contents =
        style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
    const int cursor = cursorPosition();
    const int width = contents.width() - 2 * kHorizontalMargin;
    // Enough text on either side of the cursor to fill the field, or the text's end.
    auto filled = [width](const View& v, int cix) {
        return (v.reachesLeftEnd || cix >= width) && (v.reachesRightEnd || v.widthUsed - 1 - cix >= width);
    };
    if (view_ && view_->serial == viewSerial_ && view_->contents == contents) {
        if (view_->cursor == cursor)
            return *view_;
        if (preedit_.isEmpty() && cursor >= view_->first && cursor <= view_->last) {
            // Only the cursor moved, and the stretch laid out still fills the field around it.
            const int cix = qRound(view_->layout->lineAt(0).cursorToX(cursor - view_->first));
            if (filled(*view_, cix)) {
                view_->cursor = cursor;
                view_->cix = cix;
                return *view_;
            }
        }
    }

    auto v = std::make_unique<View>();
    v->serial = viewSerial_;
    v->contents = contents;
    v->cursor = cursor;
    const QString all = text();
    const int n = all.size();
    const Qt::LayoutDirection direction = textDirection();
    const bool rightToLeft = direction == Qt::RightToLeft;
    const int preeditShift = preedit_.isEmpty() ? 0 : preeditCursor_;

    for (int reach = kReach;; reach *= 4) {
        int first = std::max(0, cursor - reach);
        int last = n - cursor <= reach ? n : cursor + reach;
        keepPairsWhole(all, first, last);
        v->first = first;
        v->last = last;
        v->whole = first == 0 && last == n;
        v->reachesLeftEnd = rightToLeft ? last == n : first == 0;
        v->reachesRightEnd = rightToLeft ? first == 0 : last == n;

        v->layout = std::make_unique<QTextLayout>(displayed(QStringView(all).mid(first, last - first)), font());
        v->layout->setCacheEnabled(true);
        QTextOption option = v->layout->textOption();
        option.setTextDirection(direction);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        v->layout->setTextOption(option);
        if (!preedit_.isEmpty()) {
            v->layout->setPreeditArea(cursor - first, preedit_);
            QList<QTextLayout::FormatRange> formats = preeditFormats_;
            for (QTextLayout::FormatRange& format : formats)
                format.start += cursor - first;
            v->layout->setFormats(formats);
        }
        v->layout->beginLayout();
        const QTextLine line = v->layout->createLine();
        v->layout->endLayout();

        v->cix = qRound(line.cursorToX(cursor - first + preeditShift));
        v->widthUsed = qRound(line.naturalTextWidth()) + 1;
        v->ascent = qRound(line.ascent());
        if (filled(*v, v->cix) || reach >= kLongestReach)
            break;
    }

    const QFontMetrics metrics = fontMetrics();
    const QString measured = showsPlaceholder() ? placeholderText() : all.mid(v->first, v->last - v->first) + preedit_;
    v->textHeight = std::max(metrics.boundingRect(measured).height(), metrics.height());
    view_ = std::move(v);
    return *view_;
}

int LongTextLineEdit::layoutPosition(const View& v, int position) const
{
    position = std::clamp(position, v.first, v.last);
    int at = position - v.first;
    if (!preedit_.isEmpty() && position > v.cursor)
        at += int(preedit_.size());
    return at;
}

int LongTextLineEdit::textPosition(int layoutPositionInText) const
{
    // A position counted with the preedit as if it stood in the text.
    if (preedit_.isEmpty())
        return layoutPositionInText;
    const int cursor = cursorPosition();
    if (layoutPositionInText <= cursor)
        return layoutPositionInText;
    if (layoutPositionInText <= cursor + preedit_.size())
        return cursor;
    return layoutPositionInText - int(preedit_.size());
}

int LongTextLineEdit::farSide(const View& v) const
{
    // The text position at the view's left edge lies outside the stretch
    // when the cursor has gone far since the last paint: the view then lies
    // wholly to one side of the stretch, which holds the field's width of
    // text on either side of the cursor.
    const bool before = scrollAnchor_ < v.first;
    if (!before && scrollAnchor_ <= v.last)
        return 0;
    const bool viewIsLeft = before != (textDirection() == Qt::RightToLeft);
    return viewIsLeft ? -1 : 1;
}

int LongTextLineEdit::scrollFor(const View& v) const
{
    // The scroll as last painted, in the stretch's coordinates; a view far
    // from the stretch as QLineEdit's next paint would scroll it: the cursor
    // to the edge it lies beyond.
    switch (farSide(v)) {
    case -1: return v.cix - (v.contents.width() - 2 * kHorizontalMargin) + 1;
    case 1: return v.cix;
    default: return qRound(v.layout->lineAt(0).cursorToX(layoutPosition(v, scrollAnchor_))) + scrollOffset_;
    }
}

void LongTextLineEdit::keepScroll(const View& v, int scroll)
{
    // Kept as the character at the left edge and how far it is cut there, so
    // that the view stays put while text is typed or removed beside it.
    const QTextLine line = v.layout->lineAt(0);
    const int at = line.xToCursor(scroll, QTextLine::CursorOnCharacter);
    scrollAnchor_ = textPosition(v.first + at);
    scrollOffset_ = scroll - qRound(line.cursorToX(layoutPosition(v, scrollAnchor_)));
}

int LongTextLineEdit::hitTest(int x, QTextLine::CursorPosition how) const
{
    const View& v = view();
    const int left = v.contents.x() - scrollFor(v) + kHorizontalMargin;
    return v.first + v.layout->lineAt(0).xToCursor(x - left, how);
}

QRect LongTextLineEdit::rectForPosition(int position) const
{
    const View& v = view();
    const QTextLine line = v.layout->lineAt(0);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const int x = qRound(line.cursorToX(layoutPosition(v, position) + (preedit_.isEmpty() ? 0 : preeditCursor_)));
    const int width = style()->pixelMetric(QStyle::PM_TextCursorWidth, &panel, this);
    const int height = int(line.height()) + 1;
    const QRect rect(x - 5, 0, width + 9, height);
    return rect.translated(v.contents.x() - scrollFor(v) + kHorizontalMargin,
                           vscroll_ - v.ascent + fontMetrics().ascent());
}

QRect LongTextLineEdit::caretRect() const
{
    return rectForPosition(cursorPosition());
}

void LongTextLineEdit::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette palette = this->palette();
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);

    const View& v = view();
    const QRect r = v.contents;
    painter.setClipRect(r);
    const QFontMetrics metrics = fontMetrics();
    const Qt::Alignment va = QStyle::visualAlignment(textDirection(), QFlag(alignment()));
    switch (va & Qt::AlignVertical_Mask) {
    case Qt::AlignBottom: vscroll_ = r.y() + r.height() - v.textHeight - kVerticalMargin; break;
    case Qt::AlignTop: vscroll_ = r.y() + kVerticalMargin; break;
    default: vscroll_ = r.y() + (r.height() - v.textHeight + 1) / 2; break;
    }
    const QRect lineRect(r.x() + kHorizontalMargin, vscroll_, r.width() - 2 * kHorizontalMargin, v.textHeight);

    if (showsPlaceholder() && !placeholderText().isEmpty()) {
        const QString placeholder = placeholderText();
        const Qt::LayoutDirection direction = placeholder.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        painter.save();
        painter.setPen(palette.placeholderText().color());
        painter.setLayoutDirection(direction);
        painter.drawText(lineRect, QStyle::visualAlignment(direction, QFlag(alignment())),
                         metrics.elidedText(placeholder, Qt::ElideRight, lineRect.width()));
        painter.restore();
    }

    // QLineEdit's scrolling, rule for rule: a text that fits is aligned; else
    // the cursor is kept in view, moving the text no more than needed; a text
    // whose end has come inside the field is moved up against its right edge.
    const int width = lineRect.width();
    const int cix = v.cix;
    const int widthUsed = v.reachesRightEnd ? v.widthUsed : kBeyondFarRight;
    const int side = farSide(v);
    int hscroll = side < 0 ? kFarLeft : side > 0 ? kFarRight : scrollFor(v);
    if (v.whole && v.widthUsed <= width) {
        switch (va & ~(Qt::AlignAbsolute | Qt::AlignVertical_Mask)) {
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
    keepScroll(v, hscroll);

    // The baseline stays where it is when a script with another ascent shows.
    const QPoint topLeft = lineRect.topLeft() - QPoint(hscroll, v.ascent - metrics.ascent());
    painter.setPen(palette.text().color());
    QList<QTextLayout::FormatRange> selections;
    if (hasSelectedText()) {
        QTextLayout::FormatRange selection;
        selection.start = layoutPosition(v, selectionStart());
        selection.length = layoutPosition(v, selectionStart() + selectionLength()) - selection.start;
        selection.format.setBackground(palette.brush(QPalette::Highlight));
        selection.format.setForeground(palette.brush(QPalette::HighlightedText));
        selections.append(selection);
    }
    v.layout->draw(&painter, topLeft, selections, r);
    if (caretShown_ && caretOn_ && !isReadOnly() && !hideCaretForPreedit_) {
        const int at = layoutPosition(v, cursorPosition()) + (preedit_.isEmpty() ? 0 : preeditCursor_);
        v.layout->drawCursor(&painter, topLeft, at, style()->pixelMetric(QStyle::PM_TextCursorWidth, &panel, this));
    }
}

}  // namespace platform
