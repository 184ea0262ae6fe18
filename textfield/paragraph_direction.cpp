// textfield/paragraph_direction.cpp: the direction of a one-line text, found once and kept up to date as it is edited.
#include "textfield/paragraph_direction.h"

#include <QChar>
#include <algorithm>

namespace textfield {

namespace {

// Characters between two marks of the isolate depth.
constexpr qsizetype kSpacing = 4096;

}  // namespace

ParagraphDirection::Scan ParagraphDirection::scan(QStringView text, qsizetype from, qsizetype to, int depth,
                                                  std::vector<Mark>& marks)
{
    Scan found;
    qsizetype i = from;
    for (; i < to; ++i) {
        if (i - marks.back().at >= kSpacing)
            marks.push_back({i, depth});
        char32_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
        switch (QChar::direction(c)) {
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI: ++depth; break;
        case QChar::DirPDI:
            if (depth > 0)
                --depth;
            break;
        case QChar::DirL:
        case QChar::DirR:
        case QChar::DirAL:
            if (depth == 0) {
                read_ += i + 1 - from;
                found.strong = i;
                found.rightToLeft = QChar::direction(c) != QChar::DirL;
                return found;
            }
            break;
        default: break;
        }
        if (c > 0xffff)
            ++i;
    }
    read_ += std::max<qsizetype>(0, i - from);
    found.depth = depth;
    return found;
}

int ParagraphDirection::depthAt(QStringView text, qsizetype position)
{
    // From the last mark at or before the position; no strong character lies between.
    const auto after = std::upper_bound(marks_.begin(), marks_.end(), position,
                                        [](qsizetype at, const Mark& mark) { return at < mark.at; });
    const Mark mark = *(after - 1);
    std::vector<Mark> none{mark};
    return scan(text, mark.at, position, mark.depth, none).depth;
}

Qt::LayoutDirection ParagraphDirection::of(QStringView text)
{
    if (text.isEmpty())
        return Qt::LayoutDirectionAuto;
    if (!known_) {
        marks_.assign(1, Mark{});
        const Scan found = scan(text, 0, text.size(), 0, marks_);
        firstStrong_ = found.strong;
        rightToLeft_ = found.rightToLeft;
        known_ = true;
    }
    return rightToLeft_ ? Qt::RightToLeft : Qt::LeftToRight;
}

void ParagraphDirection::replacing(QStringView text, int from, int count)
{
    // Only a change up to the first strong character can change the direction.
    unaffected_ = !known_ || (firstStrong_ >= 0 && from > firstStrong_);
    if (unaffected_)
        return;
    const qsizetype end = qsizetype(from) + count;
    depthAfterKnown_ = firstStrong_ < 0 || end <= firstStrong_;
    if (depthAfterKnown_)
        depthAfter_ = depthAt(text, end);
}

void ParagraphDirection::replaced(QStringView text, int from, int count, int inserted)
{
    if (unaffected_ || !known_)
        return;
    unaffected_ = true;  // until told of the next change
    const qsizetype end = qsizetype(from) + count;
    const qsizetype shift = qsizetype(inserted) - count;

    // The marks before the change hold; those after it are kept, moved, if the text after it reads as before.
    const auto firstAfter = std::upper_bound(marks_.begin(), marks_.end(), qsizetype(from),
                                             [](qsizetype at, const Mark& mark) { return at < mark.at; });
    std::vector<Mark> later;
    for (auto mark = firstAfter; mark != marks_.end(); ++mark) {
        if (mark->at >= end)
            later.push_back({mark->at + shift, mark->depth});
    }
    marks_.erase(firstAfter, marks_.end());

    const Scan changed = scan(text, from, qsizetype(from) + inserted, depthAt(text, from), marks_);
    if (changed.strong >= 0) {
        firstStrong_ = changed.strong;
        rightToLeft_ = changed.rightToLeft;
        return;
    }
    if (depthAfterKnown_ && changed.depth == depthAfter_) {
        if (firstStrong_ >= 0)
            firstStrong_ += shift;
        else
            rightToLeft_ = false;
        for (const Mark& mark : later) {
            if (mark.at > marks_.back().at)
                marks_.push_back(mark);
        }
        return;
    }
    const Scan rest = scan(text, qsizetype(from) + inserted, text.size(), changed.depth, marks_);
    firstStrong_ = rest.strong;
    rightToLeft_ = rest.rightToLeft;
}

}  // namespace textfield
