// textfield/tests/paragraph_direction_test.cpp: the direction kept through edits is QString's, and costs little per
// edit.
#include <gtest/gtest.h>

#include <QString>
#include <random>

#include "textfield/paragraph_direction.h"

namespace {

// Neutral characters, isolates and their ends, then letters of both directions.
const char16_t kNeutrals[] = u" 1.\u200D \u2066\u2067\u2068\u2069\u2069";
const char16_t kLetters[] = u"a\u05D0\u0627";

// A letter about once in `letterEvery` characters.
QString randomText(std::mt19937& random, int length, int letterEvery)
{
    std::uniform_int_distribution<int> neutral(0, 9);
    std::uniform_int_distribution<int> letter(0, 2);
    std::uniform_int_distribution<int> which(1, letterEvery);
    QString text;
    for (int i = 0; i < length; ++i)
        text += QChar(which(random) == 1 ? kLetters[letter(random)] : kNeutrals[neutral(random)]);
    return text;
}

Qt::LayoutDirection expected(const QString& text)
{
    if (text.isEmpty())
        return Qt::LayoutDirectionAuto;
    return text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

TEST(ParagraphDirection, FollowsEveryEditAsQStringReadsTheWholeText)
{
    // Texts mostly of neutrals and isolates, where the first strong
    // character lies far in and moves with the edits, and texts of letters.
    for (const int letterEvery : {300, 3}) {
        for (unsigned seed = 1; seed <= 40; ++seed) {
            std::mt19937 random(seed);
            QString text = randomText(random, 20000, letterEvery);
            textfield::ParagraphDirection direction;
            ASSERT_EQ(direction.of(text), expected(text));
            for (int edit = 0; edit < 200; ++edit) {
                const int from = std::uniform_int_distribution<int>(0, int(text.size()))(random);
                const int count = std::min<int>(std::uniform_int_distribution<int>(0, 3)(random) == 0 ? 6000 : 3,
                                                int(text.size()) - from);
                const QString with = randomText(random, std::uniform_int_distribution<int>(0, 5)(random), letterEvery);
                direction.replacing(text, from, count);
                text.replace(from, count, with);
                direction.replaced(text, from, count, int(with.size()));
                ASSERT_EQ(direction.of(text), expected(text)) << "seed " << seed << ", edit " << edit;
            }
        }
    }
}

TEST(ParagraphDirection, AnEditReadsOnlyTheCharactersNearIt)
{
    // Four million neutrals and isolates, with no strong character: typing
    // at the start, in the middle and at the end reads a few thousand
    // characters each, not the text.
    QString text;
    while (text.size() < (4 << 20))
        text += QStringLiteral("\u2066 \u2069\u200D.");
    textfield::ParagraphDirection direction;
    ASSERT_EQ(direction.of(text), Qt::LeftToRight);
    for (const qsizetype at : {qsizetype(0), text.size() / 2, text.size()}) {
        for (int key = 0; key < 10; ++key) {
            const qsizetype before = direction.charactersRead();
            direction.replacing(text, int(at), 0);
            text.insert(at, u'1');
            direction.replaced(text, int(at), 0, 1);
            EXPECT_EQ(direction.of(text), Qt::LeftToRight);
            EXPECT_LT(direction.charactersRead() - before, 20000) << "typing at " << at;
        }
    }
}

}  // namespace
