// accessibility/read_only_text.h: a control's text as assistive tools read it, with no caret and no selection.
#pragma once

#include <QAccessible>
#include <QRect>
#include <QString>

namespace accessibility {

// The text interface of a control that is read and never edited. Every character lies over the
// whole control: the text says what the control holds, and a click on any character lands on it.
class ReadOnlyText : public QAccessibleTextInterface {
public:
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}

    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}

    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;

    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

protected:
    ~ReadOnlyText() override = default;

    [[nodiscard]] virtual QString readOnlyText() const = 0;
    [[nodiscard]] virtual QRect readOnlyTextRect() const = 0;  // the control's, in screen coordinates
};

// `text` with spaces after it up to `width` characters. A screen reader's review of a window keeps
// the length that each text had when it first read it, and reads no further: a text that may change
// while it is reviewed keeps one length, so that every later text is read whole.
[[nodiscard]] QString withReviewedWidth(const QString& text, int width);

}  // namespace accessibility
