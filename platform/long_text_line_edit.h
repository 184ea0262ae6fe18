// platform/long_text_line_edit.h: a one-line text field that stays quick however long its text.
#pragma once

#include <QBasicTimer>
#include <QClipboard>
#include <QLineEdit>
#include <QList>
#include <QPoint>
#include <QTextLayout>
#include <memory>
#include <vector>

namespace platform {

// A QLineEdit with no limit on its text's length, that looks and answers the
// keyboard, the mouse and input methods as QLineEdit does, at a cost per key
// that does not grow with the length of the text.
//
// QLineEdit lays out its whole text on every edit and keeps an undo record of
// twenty bytes for each character it ever inserted or removed: with a pasted
// megabyte a key costs a sixth of a second and the field tens of megabytes,
// kept after the text is cleared. Here QLineEdit only holds the text, the
// cursor and the selection (so text(), QComboBox::currentText() and the
// signals are QLineEdit's own) and, told to show nothing, lays out nothing.
// This field changes the text in place, lays out and draws only the stretch
// around the cursor that it can show, and keeps its own undo history: up to
// 65536 characters of it (QLineEdit held no more than 32767), so that a
// removed megabyte cannot be undone and its memory goes with it.
//
// QLineEdit's own slots that change the text or the cursor directly (setText,
// clear, selectAll, setSelection, setCursorPosition, home, end) work as ever;
// the keys, the mouse and the input methods go through this field. Dragging
// selected text out of the field is not offered, nor a context menu (the
// combo box turns it off).
class LongTextLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit LongTextLineEdit(QWidget* parent = nullptr);
    ~LongTextLineEdit() override;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // Where the text cursor is drawn, in the field's coordinates (QLineEdit's
    // cursorRect() knows nothing of what this field shows).
    QRect caretRect() const;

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
    void inputMethodEvent(QInputMethodEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct View;
    struct Edit;
    struct Step;
    enum class StepKind { Typing, Backspace, Delete, Other };

    // The text and the cursor.
    int anchorPosition() const;
    void setCursorAndAnchor(int cursor, int anchor);
    void moveCursorTo(int position, bool mark);
    int nextPosition(int position, QTextLayout::CursorMode mode) const;
    int previousPosition(int position, QTextLayout::CursorMode mode) const;
    void cursorForward(bool mark, int steps);
    void selectAllText();
    void selectWordAt(int position);
    Qt::LayoutDirection textDirection() const;

    // Changes to the text, each one recorded for undo.
    void replaceText(int from, int count, QStringView with);
    void edit(int from, int count, QStringView with, StepKind kind, int cursor, int anchor);
    void insertText(QStringView text, StepKind kind);
    void removeSelection(StepKind kind);
    void backspace();
    void deleteForward();
    void undoStep();
    void redoStep();
    void record(Edit change, StepKind kind, int cursorBefore, int anchorBefore);
    void clearHistory();
    void textReplacedFromOutside();

    // The clipboard.
    void copySelection(QClipboard::Mode mode = QClipboard::Clipboard) const;
    void pasteFrom(QClipboard::Mode mode);

    // Keys and input methods.
    bool processKey(QKeyEvent* event);
    void commitPreedit();
    bool mouseToInputMethod(QMouseEvent* event);

    // What the field shows.
    const View& view() const;
    int farSide(const View& view) const;
    int scrollFor(const View& view) const;
    void keepScroll(const View& view, int scroll);
    int layoutPosition(const View& view, int position) const;
    int textPosition(int layoutPositionInText) const;
    int hitTest(int x, QTextLine::CursorPosition how = QTextLine::CursorBetweenCharacters) const;
    QRect rectForPosition(int position) const;
    bool showsPlaceholder() const;
    void startBlinking();
    void showCaret(bool shown);
    void restartBlink();
    void selectionWasChanged();
    void invalidateView();

    // Undo history: the steps done, then those undone that redo may take again.
    std::vector<Step> steps_;
    std::size_t done_ = 0;
    qsizetype held_ = 0;     // characters the history holds
    bool separated_ = true;  // the next change starts a step of its own
    bool editing_ = false;   // the text is being changed here, not from outside

    // The scroll, as QLineEdit keeps it between paints: the text's x at the
    // left edge is that of text position scrollAnchor_ plus scrollOffset_
    // pixels.
    int scrollAnchor_ = 0;
    int scrollOffset_ = 0;
    int vscroll_ = 0;

    // The input method's text being composed, shown at the cursor.
    QString preedit_;
    int preeditCursor_ = 0;
    bool hideCaretForPreedit_ = false;
    QList<QTextLayout::FormatRange> preeditFormats_;

    // The paragraph's direction, found once per text.
    Qt::LayoutDirection forcedDirection_ = Qt::LayoutDirectionAuto;
    mutable quint64 directionRevision_ = ~quint64(0);
    mutable bool rightToLeft_ = false;
    mutable qsizetype firstStrong_ = -1;
    mutable bool sawIsolate_ = false;
    quint64 revision_ = 0;

    mutable std::unique_ptr<View> view_;
    quint64 viewSerial_ = 0;

    QBasicTimer blink_;
    bool blinking_ = false;  // focused: the caret blinks while it is shown
    bool caretShown_ = false;
    bool caretOn_ = true;
    QBasicTimer tripleClick_;
    QPoint tripleClickAt_;
    QPoint pressAt_;
    bool clickCausedFocus_ = false;
};

}  // namespace platform
