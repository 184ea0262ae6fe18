// textfield/accessible_field.cpp: the long text field as assistive tools see it: an editable text with its real text.
#include "textfield/accessible_field.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <algorithm>

#include "textfield/field_reports.h"
#include "textfield/long_text_line_edit.h"
#include "textfield/text_steps.h"

namespace textfield {

namespace {

// Characters on either side of an offset that a character, word or line
// around it is looked for in: a line of a longer text is this stretch of it.
constexpr int kStretch = 4096;

// A stretch of a text, for QAccessibleTextInterface's own way of finding the
// character, word, sentence or line at an offset.
class Stretch final : public QAccessibleTextInterface {
public:
    explicit Stretch(QString text) : text_(std::move(text)) {}

    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        return text_.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(text_.size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    QString text_;
};

class AccessibleField final : public QAccessibleWidget,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface {
public:
    explicit AccessibleField(LongTextLineEdit* field) : QAccessibleWidget(field, QAccessible::EditableText) {}

    LongTextLineEdit* field() const { return static_cast<LongTextLineEdit*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.selectableText = true;
        state.passwordEdit = false;
        return state;
    }

    QString text(QAccessible::Text which) const override
    {
        if (which == QAccessible::Value)
            return field()->text();
        return QAccessibleWidget::text(which);
    }

    // --- Text ---

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && field()->hasSelectedText()) {
            *startOffset = field()->selectionStart();
            *endOffset = *startOffset + field()->selectionLength();
        }
    }
    int selectionCount() const override { return field()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            field()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        const int n = characterCount();
        if (selectionIndex == 0)
            field()->setSelection(std::clamp(startOffset, 0, n), std::clamp(endOffset, 0, n) - startOffset);
    }
    int cursorPosition() const override { return field()->cursorPosition(); }
    void setCursorPosition(int position) override { field()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override
    {
        const QString all = field()->text();
        const int from = std::clamp(startOffset, 0, int(all.size()));
        const int to = endOffset < 0 ? int(all.size()) : std::clamp(endOffset, from, int(all.size()));
        return all.mid(from, to - from);
    }
    int characterCount() const override { return int(field()->text().size()); }
    // Qt's GetRangeExtents asks for the rectangle of every offset up to the
    // end a client gives, past the text's end too and without bound: each
    // offset off the text is answered at once, so that such a range costs the
    // game no more than Qt's own loop over it.
    QRect characterRect(int offset) const override
    {
        if (offset < 0 || offset >= characterCount())
            return {};
        const QRect rect = field()->characterRect(offset);
        return rect.isNull() ? rect : QRect(field()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint at = field()->mapFromGlobal(point);
        return field()->rect().contains(at) ? field()->positionAt(at.x()) : -1;
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        field()->setCursorPosition(endIndex);
        field()->setCursorPosition(startIndex);
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

    // The character, word, sentence or line before, at or after an offset,
    // found in the stretch around it as Qt finds it in a whole text.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                             int* endOffset) const override
    {
        return inStretch(offset, startOffset, endOffset, [&](const Stretch& s, int at, int* from, int* to) {
            return s.textBeforeOffset(at, boundary, from, to);
        });
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override
    {
        // At the text's end there is nothing (Qt's own search would look for the next boundary for ever).
        const int n = characterCount();
        if (offset >= n || (offset == -2 && cursorPosition() == n)) {
            *startOffset = *endOffset = n;
            return {};
        }
        return inStretch(offset, startOffset, endOffset, [&](const Stretch& s, int at, int* from, int* to) {
            return s.textAtOffset(at, boundary, from, to);
        });
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                            int* endOffset) const override
    {
        return inStretch(offset, startOffset, endOffset, [&](const Stretch& s, int at, int* from, int* to) {
            return s.textAfterOffset(at, boundary, from, to);
        });
    }

    // --- Editable text, each change one step for undo ---

    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, {}); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        const int n = characterCount();
        const int from = std::clamp(startOffset, 0, n);
        const int to = std::clamp(endOffset, from, n);
        field()->replaceUndoably(from, to - from, text);
    }

private:
    template <typename Find>
    QString inStretch(int offset, int* startOffset, int* endOffset, const Find& find) const
    {
        const QString all = field()->text();
        const int n = all.size();
        if (offset == -2)  // the caret
            offset = field()->cursorPosition();
        offset = std::clamp(offset, 0, n);
        int first = std::max(0, offset - kStretch);
        int last = std::min(n, offset + kStretch);
        keepPairsWhole(all, first, last);
        const Stretch stretch(all.mid(first, last - first));
        const QString found = find(stretch, offset - first, startOffset, endOffset);
        if (*startOffset >= 0)  // else nothing was found
            *startOffset += first;
        if (*endOffset >= 0)
            *endOffset += first;
        return found;
    }
};

QAccessibleInterface* accessibleField(const QString& className, QObject* object)
{
    if (className != QLatin1String(LongTextLineEdit::staticMetaObject.className()))
        return nullptr;
    auto* field = qobject_cast<LongTextLineEdit*>(object);
    return field ? new AccessibleField(field) : nullptr;
}

}  // namespace

void installAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(accessibleField);
    keepQLineEditsReportsAway();
}

}  // namespace textfield
