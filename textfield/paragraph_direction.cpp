// textfield/paragraph_direction.cpp: the direction of a one-line text, found once and kept up to date as it is edited.
#include "textfield/paragraph_direction.h"

#include <QChar>

namespace textfield {

namespace {

// The first character with a strong direction outside isolates; at is -1 when there is none.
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

}  // namespace

Qt::LayoutDirection ParagraphDirection::of(QStringView text)
{
    if (text.isEmpty())
        return Qt::LayoutDirectionAuto;
    if (!known_) {
        const Strong strong = firstStrong(text, 0);
        firstStrong_ = strong.at;
        sawIsolate_ = strong.sawIsolate;
        rightToLeft_ = strong.rightToLeft;
        known_ = true;
    }
    return rightToLeft_ ? Qt::RightToLeft : Qt::LeftToRight;
}

void ParagraphDirection::replaced(QStringView text, int from)
{
    if (!known_)
        return;
    // Only a change before the first strong character can change the direction.
    if (firstStrong_ >= 0 && from > firstStrong_)
        return;
    if (firstStrong_ < 0 && !sawIsolate_) {
        const Strong strong = firstStrong(text.mid(from), from);
        firstStrong_ = strong.at;
        sawIsolate_ = strong.sawIsolate;
        rightToLeft_ = strong.rightToLeft;
        return;
    }
    known_ = false;
}

}  // namespace textfield
