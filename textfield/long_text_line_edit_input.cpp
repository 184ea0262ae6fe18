// textfield/long_text_line_edit_input.cpp: what the keys, the mouse, the clipboard, the context menu and the input
// methods do in the long text field.
//
// Each follows QLineEdit's own rules, in the same order.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLibraryInfo>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QStyleHints>
#include <QTextCharFormat>
#include <QVersionNumber>
#include <algorithm>
#include <functional>

#include "textfield/long_text_line_edit.h"
#include "textfield/text_steps.h"

namespace textfield {

namespace {

// Input methods are shown all of a text up to this length, and this much of
// a longer one around the cursor.
constexpr int kSurroundingText = 4096;

// The platform's keyboard rules, as QLineEdit follows them: Windows' alone
// undo with Alt+Backspace, and X11's alone (KDE's and GNOME's are X11's)
// delete the whole line with Ctrl+U.
bool windowsKeys()
{
    return QKeySequence::keyBindings(QKeySequence::Undo).contains(QKeySequence(Qt::AltModifier | Qt::Key_Backspace));
}

bool x11Keys()
{
    return !QKeySequence::keyBindings(QKeySequence::DeleteCompleteLine).isEmpty();
}

// QLineEdit's rule for Ctrl+Delete and Ctrl+Backspace over a selection:
// from Qt 6.7 on they remove the selection alone (Debian 13's Qt 6.8);
// before, they first move its cursor end by a word (Qt 6.4, Debian 12's
// and the Windows build's).
bool wordKeysRemoveASelectionAlone()
{
    static const bool alone = QLibraryInfo::version() >= QVersionNumber(6, 7);
    return alone;
}

// What QLineEdit takes as typed text from a key (QInputControl's rule for a line edit).
bool isAcceptableInput(const QKeyEvent& event)
{
    const QString text = event.text();
    if (text.isEmpty())
        return false;
    // Only the first character is judged, but the caller then inserts the event's whole text.
    const QChar c = text.at(0);
    // Formatting characters (ZWJ, RLM, ...) come with Ctrl+Shift on Windows.
    if (c.category() == QChar::Other_Format)
        return true;
    // Ctrl and Ctrl+Shift are shortcuts; AltGr (Ctrl+Alt) types.
    if (event.modifiers() == Qt::ControlModifier || event.modifiers() == (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    if (c.isPrint() || c.category() == QChar::Other_PrivateUse)
        return true;
    // A character outside the basic plane arrives as two UTF-16 units, for example D83D DE00 for
    // U+1F600, so a high half counts only when its low half follows.
    return c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate();
}

// The longest selection copied as it stands for the X11 primary selection at
// every key: longer ones are read when another program asks for them.
constexpr qsizetype kSelectionCopyLimit = 1 << 16;

// The X11 primary selection of a long selection: the selected text is read
// when another program asks for it, instead of being copied at every key.
class SelectionOffer : public QMimeData {
public:
    explicit SelectionOffer(const QLineEdit* field) : field_(field) {}

    // Lets copySelection() recognise an offer this field has already made and leave it in place.
    const QLineEdit* field() const { return field_; }

    QStringList formats() const override { return {QStringLiteral("text/plain")}; }
    bool hasFormat(const QString& mimeType) const override { return mimeType == QLatin1String("text/plain"); }

protected:
    // Runs when a reader asks, so it gives what is selected at that moment, not what was selected
    // when the offer was made. Once the field is destroyed it gives an invalid variant.
    QVariant retrieveData(const QString& mimeType, QMetaType) const override
    {
        if (!field_ || mimeType != QLatin1String("text/plain"))
            return {};
        return field_->selectedText();
    }

private:
    // The clipboard owns the offer and may keep it longer than the field lives; the QPointer then
    // turns null instead of dangling.
    QPointer<const QLineEdit> field_;
};

// An entry of QLineEdit's own context menu, told by its text without the shortcut.
bool isEntry(const QAction* action, const char* text)
{
    // An entry may read "&Undo", a tab, then the shortcut; the part before the tab is compared
    // with the translation from QLineEdit's own context. The text passed in must therefore match
    // QLineEdit's source string exactly, ampersand included.
    return action->text().section(u'\t', 0, 0) == QCoreApplication::translate("QLineEdit", text);
}

}  // namespace

// --- Keys and input methods --------------------------------------------------

void LongTextLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return) {
        // QLineEdit's own: the input method's text committed, returnPressed()
        // and editingFinished() emitted, the key passed on to the window.
        QLineEdit::keyPressEvent(event);
        return;
    }
    // A key that was not used leaves the blinking as it is.
    if (processKey(event))
        restartBlink();
}

bool LongTextLineEdit::processKey(QKeyEvent* event)
{
    const bool visual = cursorMoveStyle() == Qt::VisualMoveStyle;
    const bool leftToRight = textDirection() == Qt::LeftToRight;
    const int forward = visual || leftToRight ? 1 : -1;
    const int n = text().size();
    auto wordForward = [this](bool mark) {
        moveCursorTo(nextPosition(cursorPosition(), QTextLayout::SkipWords), mark);
    };
    auto wordBackward = [this](bool mark) {
        moveCursorTo(previousPosition(cursorPosition(), QTextLayout::SkipWords), mark);
    };

    bool unknown = false;
    if (event == QKeySequence::Undo) {
        undoStep();
    } else if (event == QKeySequence::Redo) {
        redoStep();
    } else if (event == QKeySequence::SelectAll) {
        selectAllText();
    } else if (event == QKeySequence::Copy) {
        copySelection();
    } else if (event == QKeySequence::Paste) {
        const bool fromSelection = x11Keys() && event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier)
                                   && event->key() == Qt::Key_Insert;
        pasteFrom(fromSelection ? QClipboard::Selection : QClipboard::Clipboard);
    } else if (event == QKeySequence::Cut) {
        cut();
    } else if (event == QKeySequence::DeleteEndOfLine) {
        setCursorAndAnchor(n, cursorPosition());
        copySelection();
        deleteForward();
    } else if (event == QKeySequence::MoveToStartOfLine || event == QKeySequence::MoveToStartOfBlock) {
        moveCursorTo(0, false);
    } else if (event == QKeySequence::MoveToEndOfLine || event == QKeySequence::MoveToEndOfBlock) {
        moveCursorTo(n, false);
    } else if (event == QKeySequence::SelectStartOfLine || event == QKeySequence::SelectStartOfBlock) {
        moveCursorTo(0, true);
    } else if (event == QKeySequence::SelectEndOfLine || event == QKeySequence::SelectEndOfBlock) {
        moveCursorTo(n, true);
    } else if (event == QKeySequence::MoveToNextChar) {
        if (hasSelectedText() && !windowsKeys())
            moveCursorTo(selectionStart() + selectionLength(), false);
        else
            cursorForward(false, forward);
    } else if (event == QKeySequence::SelectNextChar) {
        cursorForward(true, forward);
    } else if (event == QKeySequence::MoveToPreviousChar) {
        if (hasSelectedText() && !windowsKeys())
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
        deleteForward();
    } else if (event == QKeySequence::DeleteEndOfWord) {
        const bool alone = wordKeysRemoveASelectionAlone();
        if (!alone || !hasSelectedText())
            wordForward(true);
        if (!alone || hasSelectedText())
            deleteForward();
    } else if (event == QKeySequence::DeleteStartOfWord) {
        if (!wordKeysRemoveASelectionAlone() || !hasSelectedText())
            wordBackward(true);
        if (hasSelectedText())
            deleteForward();
    } else if (event == QKeySequence::DeleteCompleteLine) {
        setCursorAndAnchor(n, 0);
        copySelection();
        deleteForward();
    } else if (event->modifiers() & Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_Backspace:
            wordBackward(true);
            deleteForward();
            break;
        case Qt::Key_Up:
        case Qt::Key_Down: break;  // QLineEdit's completion keys; there is no completer
        default: unknown = true;
        }
    } else if (event->key() == Qt::Key_Backspace) {
        backspace();
    } else {
        unknown = true;
    }

    if (event->key() == Qt::Key_Direction_L || event->key() == Qt::Key_Direction_R) {
        forcedDirection_ = event->key() == Qt::Key_Direction_L ? Qt::LeftToRight : Qt::RightToLeft;
        lineView_.invalidate();
        update();
        unknown = false;
    }

    if (unknown && isAcceptableInput(*event)) {
        insertText(event->text(), Kind::Typing);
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
    const bool gettingInput =
        !event->commitString().isEmpty() || event->preeditString() != preedit_.text || event->replacementLength() > 0;
    if (gettingInput)
        removeSelection(Kind::Typing);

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
        const int after = commit.isEmpty() ? std::clamp(landing, 0, n - replaced) : at + int(commit.size());
        edit(std::min(at, n), replaced, commit, Kind::Typing, after);
    }

    for (const QInputMethodEvent::Attribute& a : event->attributes()) {
        if (a.type != QInputMethodEvent::Selection)
            continue;
        const int length = text().size();
        const int position = std::clamp(a.start + a.length, 0, length);
        setCursorAndAnchor(position, a.length != 0 ? std::clamp(a.start, 0, length) : position);
    }

    const int oldPreeditCursor = preedit_.cursor;
    preedit_.text = event->preeditString();
    preedit_.cursor = int(preedit_.text.size());
    hideCaretForPreedit_ = false;
    preedit_.formats.clear();
    for (const QInputMethodEvent::Attribute& a : event->attributes()) {
        if (a.type == QInputMethodEvent::Cursor) {
            preedit_.cursor = a.start;
            hideCaretForPreedit_ = a.length == 0;
        } else if (a.type == QInputMethodEvent::TextFormat) {
            const QTextCharFormat format = qvariant_cast<QTextFormat>(a.value).toCharFormat();
            if (format.isValid())
                preedit_.formats.append({a.start, a.length, format});
        }
    }
    lineView_.invalidate();
    update();
    if (gettingInput || preedit_.cursor != oldPreeditCursor)
        tellInputMethod();
}

void LongTextLineEdit::tellInputMethod()
{
    // Input methods hear of a change from the focus object: inside a chooser,
    // the chooser, which hears of one only from QLineEdit's own workings, and
    // they know nothing of the text being composed here. So the input method
    // is told by the field itself, as QLineEdit tells it, and its candidate
    // window follows the composition.
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
}

void LongTextLineEdit::commitPreedit()
{
    if (preedit_.text.isEmpty())
        return;
    QGuiApplication::inputMethod()->commit();  // comes back as an input method event
    // If the input method's answer has already emptied the preedit there is nothing left to do.
    // Otherwise it is dropped here without entering the text, so callers can count on an empty
    // preedit afterwards but must not assume that the text grew.
    if (preedit_.text.isEmpty())
        return;
    preedit_.text.clear();
    preedit_.cursor = 0;
    preedit_.formats.clear();
    lineView_.invalidate();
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
        // Half the window lies before the cursor, shifted where the text ends. With 10000
        // characters, a cursor at 5000 gives 2952 to 7048, one at 100 gives 0 to 4096, and one at
        // 9900 gives 5904 to 10000.
        from = std::clamp(cursor - kSurroundingText / 2, 0, n - kSurroundingText);
        to = from + kSurroundingText;
        // A window edge may fall between the two halves of a surrogate pair.
        keepPairsWhole(all, from, to);
    }
    switch (query) {
    case Qt::ImEnabled: return isEnabled();
    case Qt::ImCursorRectangle: return caretRect();
    case Qt::ImAnchorRectangle: return hasSelectedText() ? rectForPosition(anchorPosition()) : caretRect();
    case Qt::ImFont: return font();
    case Qt::ImAbsolutePosition: return cursor;
    // Counted from the window's start, to agree with the surrounding text below; only the absolute
    // position above counts from the start of the whole text.
    case Qt::ImCursorPosition: return cursor - from;
    case Qt::ImSurroundingText: return all.mid(from, to - from);
    case Qt::ImCurrentSelection: {
        if (!hasSelectedText())
            return QString();
        // Cut to the window: with 2952 to 7048 shown and 1000 to 5000 selected, the answer is 2952
        // to 5000. The anchor position below is clamped likewise, so it becomes 0 here.
        const int start = std::max(from, selectionStart());
        const int end = std::min(to, selectionStart() + selectionLength());
        return start < end ? all.mid(start, end - start) : QString();
    }
    case Qt::ImMaximumTextLength: return maxLength();
    case Qt::ImAnchorPosition: return std::clamp(anchorPosition(), from, to) - from;
    case Qt::ImReadOnly: return false;
    case Qt::ImTextBeforeCursor: return all.mid(from, cursor - from);
    case Qt::ImTextAfterCursor: return all.mid(cursor, to - cursor);
    default: return QWidget::inputMethodQuery(query);
    }
}

// --- The mouse -----------------------------------------------------------------

bool LongTextLineEdit::mouseToInputMethod(QMouseEvent* event)
{
    if (preedit_.text.isEmpty())
        return false;
    // Hit positions count the preedit as if it were inserted at the cursor. With the cursor at 5
    // and four characters being composed, hits 5 to 9 become offsets 0 to 4, and anything else
    // belongs to the ordinary text.
    const int inPreedit = hitTest(event->position().toPoint().x()) - cursorPosition();
    if (inPreedit < 0 || inPreedit > preedit_.text.size())
        return false;
    // Presses and moves inside the preedit are claimed too, so they do not move the cursor, but
    // only the release is reported as a click.
    if (event->type() == QEvent::MouseButtonRelease)
        QGuiApplication::inputMethod()->invokeAction(QInputMethod::Click, inPreedit);
    return true;
}

void LongTextLineEdit::mousePressEvent(QMouseEvent* event)
{
    // Stored before any early return, because mouseMoveEvent() measures every drag from this
    // point.
    pressAt_ = event->position().toPoint();
    if (mouseToInputMethod(event))
        return;
    // The right button leaves the cursor and the selection alone, so the context menu can act on
    // what is selected.
    if (event->button() == Qt::RightButton)
        return;
    // The timer was started by a double click, so a press while it runs, and near the same place,
    // is the third click.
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
        // With a press at y 10 and a threshold of 40, the selection runs to an end once the
        // pointer passes y 50. A threshold of zero or less turns this off.
        if (threshold > 0 && at.y() > pressAt_.y() + threshold) {
            moveCursorTo(rightToLeft ? 0 : int(text().size()), true);
        } else if (threshold > 0 && at.y() + threshold < pressAt_.y()) {
            moveCursorTo(rightToLeft ? int(text().size()) : 0, true);
        } else if (!preedit_.text.isEmpty()) {
            // Both ends are found before the commit, while the layout still contains the preedit
            // they were aimed at. They are clamped afterwards because the text can turn out
            // shorter than that layout. A move that stays on one position does not end the
            // composition.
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
        } else if (event->button() == Qt::MiddleButton) {
            // Setting the same position drops any selection, so the middle button inserts at the
            // cursor and replaces nothing.
            setCursorPosition(cursorPosition());
            pasteFrom(QClipboard::Selection);
        }
    }
    if (rect().contains(event->position().toPoint()) && event->button() == Qt::LeftButton && qApp->autoSipEnabled()) {
        const auto panel = QStyle::RequestSoftwareInputPanel(style()->styleHint(QStyle::SH_RequestSoftwareInputPanel));
        // A click that also gave the field focus opens the software keyboard only if the style
        // asks for that on the first click; a later click opens it in either case.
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
    if (!preedit_.text.isEmpty()) {
        // The word being composed is committed first, and the click's place
        // follows the text as it then stands.
        const int preeditAt = cursorPosition();
        const int inPreedit = position - preeditAt;
        const int preeditLength = preedit_.text.size();
        const int before = text().size();
        commitPreedit();
        const int grown = int(text().size()) - before;
        // Take the cursor at 5 and four composed characters committed as two, so grown is 2. A
        // click at 8, inside the preedit, is held to 5 to 7 and becomes 7; a click at 12 shifts by
        // 2 - 4 to 10; a click at 3 stays. If the commit added nothing, a click inside the preedit
        // has no place left, and -1 selects no word.
        if (inPreedit >= 0 && inPreedit <= preeditLength)
            position = grown == 0 ? -1 : std::clamp(position, preeditAt, preeditAt + grown);
        else if (position > preeditAt)
            position += grown - preeditLength;
    }
    if (position >= 0)
        selectWordAt(std::min(position, int(text().size())));
    // Opens the interval in which mousePressEvent() takes another press nearby as a triple click.
    tripleClick_.start(QGuiApplication::styleHints()->mouseDoubleClickInterval(), this);
    tripleClickAt_ = event->position().toPoint();
}

// --- The clipboard and the context menu --------------------------------------

void LongTextLineEdit::copySelection(QClipboard::Mode mode) const
{
    if (!hasSelectedText())
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (mode == QClipboard::Selection && selectionLength() > kSelectionCopyLimit) {
        const auto* offer = dynamic_cast<const SelectionOffer*>(clipboard->mimeData(QClipboard::Selection));
        // An offer of this field that still owns the selection is kept, since it reads the
        // selected text on demand and so already follows later changes. A new one, which the
        // clipboard takes over, is needed only when another field or program has claimed the
        // selection since.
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
    history().separate();
    insertText(pasted, Kind::Other);
    history().separate();
}

void LongTextLineEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // QLineEdit's own menu, with its words, shortcuts and icons; its entries
    // act on this field's text and history instead of QLineEdit's, which has
    // no history and, showing nothing, would copy nothing. Paste, Delete and
    // Select All are enabled as QLineEdit enables them, from the text and
    // the selection it holds.
    QMenu* menu = createStandardContextMenu();
    for (QAction* action : menu->actions()) {
        std::function<void()> act;
        if (isEntry(action, "&Undo")) {
            action->setEnabled(history().canUndo());
            act = [this] { undoStep(); };
        } else if (isEntry(action, "&Redo")) {
            action->setEnabled(history().canRedo());
            act = [this] { redoStep(); };
        } else if (isEntry(action, "Cu&t")) {
            action->setEnabled(hasSelectedText());
            act = [this] { cut(); };
        } else if (isEntry(action, "&Copy")) {
            action->setEnabled(hasSelectedText());
            act = [this] { copySelection(); };
        } else if (isEntry(action, "&Paste")) {
            act = [this] { pasteFrom(QClipboard::Clipboard); };
        } else if (isEntry(action, "Delete")) {
            act = [this] {
                removeSelection(Kind::Other);
                history().separate();
            };
        } else if (isEntry(action, "Select All")) {
            act = [this] { selectAllText(); };
        } else if (!action->isSeparator()) {
            menu->removeAction(action);  // one that would change QLineEdit's text behind this field
            continue;
        }
        if (act) {
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, act);
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

}  // namespace textfield
