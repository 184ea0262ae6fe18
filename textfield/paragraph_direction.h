// textfield/paragraph_direction.h: the direction of a one-line text, found once and kept up to date as it is edited.
#pragma once

#include <QStringView>
#include <Qt>

namespace textfield {

// A text runs right to left when its first character with a strong
// direction outside isolates is right to left, as QString::isRightToLeft
// decides. The answer is kept and, after a change, looked for again only in
// the part of the text that can change it.
class ParagraphDirection {
public:
    // Auto for an empty text.
    Qt::LayoutDirection of(QStringView text);
    // `text` as it now stands, after a change at `from` and nowhere before it.
    void replaced(QStringView text, int from);
    // The text changed in a way not told.
    void forget() { known_ = false; }

private:
    bool known_ = false;
    bool rightToLeft_ = false;
    qsizetype firstStrong_ = -1;  // none
    bool sawIsolate_ = false;     // before the first strong character, or anywhere when none
};

}  // namespace textfield
