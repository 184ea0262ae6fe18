// textfield/paragraph_direction.h: the direction of a one-line text, found once and kept up to date as it is edited.
#pragma once

#include <QStringView>
#include <Qt>
#include <vector>

namespace textfield {

// A text runs right to left when its first character with a strong
// direction outside isolates is right to left, as QString::isRightToLeft
// decides. The text is read once; after that a change is read with the few
// thousand characters before it, and the rest of the text only when the
// change opens or closes an isolate ahead of the first strong character.
class ParagraphDirection {
public:
    // Auto for an empty text.
    Qt::LayoutDirection of(QStringView text);
    // Before and after `count` characters at `from` are replaced by `inserted` others.
    void replacing(QStringView text, int from, int count);
    void replaced(QStringView text, int from, int count, int inserted);
    // The text changed in a way not told.
    void forget() { known_ = false; }

    // Characters read since the start, for the tests that bound it.
    qsizetype charactersRead() const { return read_; }

private:
    // How deep in isolates the text is before position `at`, no strong character lying before it.
    struct Mark {
        qsizetype at = 0;
        int depth = 0;
    };
    struct Scan {
        qsizetype strong = -1;  // the first strong character outside isolates, if any
        bool rightToLeft = false;
        int depth = 0;  // at the end, when there is none
    };
    Scan scan(QStringView text, qsizetype from, qsizetype to, int depth, std::vector<Mark>& marks);
    int depthAt(QStringView text, qsizetype position);

    bool known_ = false;
    bool rightToLeft_ = false;
    qsizetype firstStrong_ = -1;
    // From the text's start to its first strong character, a few thousand characters apart.
    std::vector<Mark> marks_;
    // Found before a change: whether it leaves the direction as it is, and
    // else the depth just after what it replaces, if the text's first strong
    // character lies beyond it.
    bool unaffected_ = false;
    bool depthAfterKnown_ = false;
    int depthAfter_ = 0;
    qsizetype read_ = 0;
};

}  // namespace textfield
