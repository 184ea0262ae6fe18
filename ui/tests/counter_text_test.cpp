// ui/tests/counter_text_test.cpp: the counter's texts tick by tick.
#include <gtest/gtest.h>

#include "ui/counter_text.h"

// Checks ui::nextCounterText in two ways: a table of single steps covers the edge cases, and a
// second test feeds each result back in as the next input.
TEST(CounterText, NextText)
{
    struct Case {
        const char* text;
        const char* next;
        const char* why;
    };
    const Case cases[] = {
        {"000", "1", "a new game's text turns into 1, without leading zeros"},
        {"9", "10", "grows a digit"},
        {"10", "11", "plain digits"},
        {"999", "1000", "no thousands separator"},
        {"abc", "1", "a text that is no integer counts as 0"},
        {"", "1", "an empty text counts as 0"},
        {"2147483646", "2147483647", "up to the largest 32-bit value"},
        {"2147483647", "2147483647", "the largest value stays: no overflow"},
        {"2147483648", "1", "beyond 32 bits is no valid integer"},
        {"-1", "0", "signed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // toStdString makes this compare characters, not pointers; EXPECT lets the remaining rows
        // run after a mismatch.
        EXPECT_EQ(ui::nextCounterText(QString::fromLatin1(c.text)).toStdString(), c.next);
    }
}

TEST(CounterText, CountsEveryTickFromANewGame)
{
    QString text = QStringLiteral("000");
    for (int tick = 1; tick <= 120; ++tick) {
        text = ui::nextCounterText(text);
        // Stops at the first wrong text, since later ticks build on it; 120 ticks cross 9 to 10
        // and 99 to 100.
        ASSERT_EQ(text, QString::number(tick));
    }
}
