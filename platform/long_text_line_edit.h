// platform/long_text_line_edit.h: a one-line text field that stays quick however long its text.
#pragma once

#include <QLineEdit>

namespace platform {

// QLineEdit lays out and measures its whole text on every paint, so a pasted
// megabyte costs a sixth of a second per cursor blink and the window stutters.
// This field edits exactly like QLineEdit, with no limit on the text's length; only when the text is long does it
// paint just the stretch around the cursor, which is all a field can show.
class LongTextLineEdit : public QLineEdit {
    Q_OBJECT
public:
    // Texts longer than this are painted by the quick path.
    static constexpr int kLongText = 4096;

    explicit LongTextLineEdit(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintStretchAroundCursor();
};

}  // namespace platform
