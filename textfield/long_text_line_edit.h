// textfield/long_text_line_edit.h: a one-line text field that stays quick however long its text.
#pragma once

#include <QBasicTimer>
#include <QClipboard>
#include <QLineEdit>
#include <QPoint>
#include <QTextLayout>

#include "textfield/line_view.h"
#include "textfield/paragraph_direction.h"
#include "textfield/undo_history.h"

namespace textfield {

// A QLineEdit with no limit on its text's length, that looks and answers the
// keyboard, the mouse, its context menu and input methods as QLineEdit does,
// at a cost per key that does not grow with the length of the text.
//
// QLineEdit lays out its whole text on every edit and keeps an undo record of
// twenty bytes for each character it ever inserted or removed: with a pasted
// megabyte a key costs a sixth of a second and the field tens of megabytes,
// kept after the text is cleared. Here QLineEdit only holds the text, the
// cursor and the selection (so text(), QComboBox::currentText() and the
// signals are QLineEdit's own) and, told to show nothing, lays out nothing.
// This field changes the text in place, lays out and draws only the stretch
// around the cursor that it can show (LineView), and keeps its own undo
// history (UndoHistory).
//
// QLineEdit's own slots that change the text or the cursor directly (setText,
// clear, selectAll, setSelection, setCursorPosition, home, end) work as ever
// (setText ends the undo history, even with the text the field holds: it
// clears the modified flag that each change here sets, as setModified(false)
// does);
// the keys, the mouse, the context menu and the input methods go through this
// field. What the chooser never uses is left out: the field is always
// editable, its length is never limited (maxLength stays at its largest,
// which QLineEdit needs to hold a long text), it shows no placeholder, and it
// takes no drops (the window plays a dropped file, whatever its field), nor
// drags its selected text out.
class LongTextLineEdit : public QLineEdit, private EditableText {
    Q_OBJECT
public:
    explicit LongTextLineEdit(QWidget* parent = nullptr);
    ~LongTextLineEdit() override;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // Where the text cursor is drawn, in the field's coordinates (QLineEdit's
    // cursorRect() knows nothing of what this field shows).
    QRect caretRect() const;
    // Where a character is drawn, in the field's coordinates; null when it is
    // not laid out (far from what the field shows).
    QRect characterRect(int position) const;
    // The text position nearest to x, in the field's coordinates.
    int positionAt(int x) const { return hitTest(x); }
    // Replaces `count` characters at `from` with `with`, as one step for
    // undo, as a paste does (assistive tools edit the text this way).
    void replaceUndoably(int from, int count, QStringView with);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    using Kind = UndoHistory::Kind;

    // The text as the undo history sees it.
    QString content() const override { return text(); }
    void replace(int from, int count, QStringView with) override;
    Selection selection() const override { return {cursorPosition(), anchorPosition()}; }
    void select(Selection selection) override { setCursorAndAnchor(selection.cursor, selection.anchor); }

    // The text and the cursor.
    int anchorPosition() const;
    void setCursorAndAnchor(int cursor, int anchor);
    void moveCursorTo(int position, bool mark);
    void tellSelectionMarked(Selection before, bool marked);
    int nextPosition(int position, QTextLayout::CursorMode mode) const;
    int previousPosition(int position, QTextLayout::CursorMode mode) const;
    void cursorForward(bool mark, int steps);
    void selectAllText();
    void selectWordAt(int position);
    Qt::LayoutDirection textDirection() const;

    // Changes to the text, each one through the undo history.
    UndoHistory& history();
    void edit(int from, int count, QStringView with, Kind kind, int cursor);
    void insertText(QStringView text, Kind kind);
    void removeSelection(Kind kind);
    void backspace();
    void deleteForward();
    void cut();
    void undoStep();
    void redoStep();
    void changed();
    void textReplacedFromOutside();

    // Assistive tools are told what changed, never the whole text again.
    void tellReplaced(int from, const QString& removed, QStringView inserted);
    void tellCursor();
    void tellSelection();

    // The clipboard.
    void copySelection(QClipboard::Mode mode = QClipboard::Clipboard) const;
    void pasteFrom(QClipboard::Mode mode);

    // Keys and input methods.
    bool processKey(QKeyEvent* event);
    void commitPreedit();
    void tellInputMethod();
    bool mouseToInputMethod(QMouseEvent* event);

    // What the field shows.
    Line line() const;
    int hitTest(int x, QTextLine::CursorPosition how = QTextLine::CursorBetweenCharacters) const;
    QRect rectForPosition(int position) const;
    void startBlinking();
    void showCaret(bool shown);
    void restartBlink();
    void selectionWasChanged();

    UndoHistory history_;
    bool editing_ = false;  // the text is being changed here, not from outside
    int toldCursor_ = -1;   // the cursor position assistive tools were last told

    // The paragraph's direction, unless a key forced one.
    Qt::LayoutDirection forcedDirection_ = Qt::LayoutDirectionAuto;
    mutable ParagraphDirection direction_;

    mutable LineView lineView_;
    int vscroll_ = 0;  // the top of the text's line, as last painted

    Preedit preedit_;
    bool hideCaretForPreedit_ = false;

    QBasicTimer blink_;
    bool blinking_ = false;  // focused: the caret blinks while it is shown
    bool caretShown_ = false;
    bool caretOn_ = true;
    bool caretKept_ = false;  // a selection changes, but the caret stays as shown
    // QLineEdit would hold a selection its empty text hides (UndoHistory::redoLeftStraySelection).
    bool straySelection_ = false;
    QBasicTimer tripleClick_;
    QPoint tripleClickAt_;
    QPoint pressAt_;
    bool clickCausedFocus_ = false;
};

}  // namespace textfield
