// textfield/text_steps.cpp: where the cursor steps to, by character or by word, in a text too long to lay out whole.
#include "textfield/text_steps.h"

#include <algorithm>

namespace textfield {

namespace {

// Characters looked at first on the side the cursor goes to; the stretch
// grows four times while that is too few, up to kLongestReach: a character
// or word that goes on further (a letter under a million accents) is taken
// to end there, so that no step looks at more than that.
constexpr int kReach = 256;
constexpr int kLongestReach = 1 << 14;
// Characters on the other side, so that a character that joins its neighbours is seen with them.
constexpr int kContext = 64;

bool drawnAsSpace(QChar c)
{
    return (c.unicode() < 0x20 && c.unicode() != 0x09) || c == QChar::LineSeparator || c == QChar::ParagraphSeparator
           || c == QChar::ObjectReplacementCharacter;
}

}  // namespace

QString shownForm(QStringView text)
{
    QString shown = text.toString();
    QChar* c = shown.data();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (drawnAsSpace(c[i]))
            c[i] = QChar(u' ');
    }
    return shown;
}

void keepPairsWhole(QStringView text, int& first, int& last)
{
    if (first > 0 && text.at(first).isLowSurrogate() && text.at(first - 1).isHighSurrogate())
        --first;
    if (last < text.size() && last > 0 && text.at(last - 1).isHighSurrogate())
        ++last;
}

int nextCursorPosition(QStringView text, int position, QTextLayout::CursorMode mode, const QFont& font)
{
    const int n = text.size();
    if (position < 0 || position >= n)
        return position;
    for (int reach = kReach;; reach *= 4) {
        int first = std::max(0, position - kContext);
        int last = n - position <= reach ? n : position + reach;
        keepPairsWhole(text, first, last);
        QTextLayout layout(shownForm(text.mid(first, last - first)), font);
        const int next = first + layout.nextCursorPosition(position - first, mode);
        // A word that goes on to the end of the stretch may go on beyond it.
        if (next < last || last == n || reach >= kLongestReach)
            return next;
    }
}

int previousCursorPosition(QStringView text, int position, QTextLayout::CursorMode mode, const QFont& font)
{
    const int n = text.size();
    if (position <= 0 || position > n)
        return position;
    for (int reach = kReach;; reach *= 4) {
        int first = position <= reach ? 0 : position - reach;
        int last = std::min(n, position + kContext);
        keepPairsWhole(text, first, last);
        QTextLayout layout(shownForm(text.mid(first, last - first)), font);
        const int previous = first + layout.previousCursorPosition(position - first, mode);
        if (previous > first || first == 0 || reach >= kLongestReach)
            return previous;
    }
}

}  // namespace textfield
