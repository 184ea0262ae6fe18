// textfield/tests/text_steps_test.cpp: a step by character or by word lands where a layout of the whole text puts it,
// with one- and two-unit characters and long clusters, wherever the stretch looked at ends.
#include <QTest>
#include <QTextLayout>

#include "textfield/text_steps.h"

namespace {

using Mode = QTextLayout::CursorMode;

QString repeated(const QString& unit, int times)
{
    QString text;
    text.reserve(unit.size() * times);
    for (int i = 0; i < times; ++i)
        text += unit;
    return text;
}

const QString kAcute = QStringLiteral("\u0301");
// A combining mark of two units (MUSICAL SYMBOL COMBINING TREMOLO-1), a letter of two (DESERET CAPITAL LONG I) and
// a character of two that stands alone (GRINNING FACE).
const QString kTwoUnitMark = QString::fromUcs4(U"\U0001D167");
const QString kTwoUnitLetter = QString::fromUcs4(U"\U00010400");
const QString kTwoUnitCharacter = QString::fromUcs4(U"\U0001F600");

bool cutsAPair(const QString& text, int position)
{
    return position > 0 && position < text.size() && text.at(position).isLowSurrogate()
           && text.at(position - 1).isHighSurrogate();
}

}  // namespace

class TextStepsTest : public QObject {
    Q_OBJECT
private slots:
    void stepsAsAWholeLayoutDoes_data();
    void stepsAsAWholeLayoutDoes();
    void aLongerClusterIsCrossedInParts_data();
    void aLongerClusterIsCrossedInParts();
};

void TextStepsTest::stepsAsAWholeLayoutDoes_data()
{
    // Each text is stepped from `position` both ways, and from every one of
    // `every` positions; the stretch looked at first reaches 256 characters
    // the way the cursor goes and 64 the other way, and grows from there.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("every");
    const QString words = QStringLiteral("Zorvela Nerimo, Brojevi");
    QTest::newRow("one-unit letters") << words << 9 << true;
    // Regional indicators pair into flags counted from the start of their run, so where a step
    // lands depends on the indicators before it: three flags, each two indicators of two units.
    QTest::newRow("flags") << QString::fromUcs4(U"\U0001F1F7\U0001F1F8\U0001F1EA\U0001F1FA\U0001F1EF\U0001F1F5") << 2
                           << true;
    QTest::newRow("two-unit characters and accents")
        << QStringLiteral("a") + kTwoUnitCharacter + kTwoUnitCharacter + QStringLiteral("e") + kAcute + kTwoUnitMark
               + QStringLiteral(" ") + kTwoUnitLetter + kTwoUnitLetter
        << 3 << true;
    // 200 two-unit marks on one letter: the first stretch ends half way
    // through the pair at 255..256, and starts in the pair at 145..146 when
    // stepping back from the end (an accent of one unit shifts the pairs).
    const QString marked = QStringLiteral("e") + repeated(kTwoUnitMark, 200) + kAcute;
    QTest::newRow("the first stretch ends in a pair") << marked << 0 << false;
    QTest::newRow("stepping back, it starts in one") << marked << int(marked.size()) << false;
    // 100 faces, then a word: the other side's 64 characters from 201 start in the pair at 136..137.
    QTest::newRow("the other side starts in a pair") << repeated(kTwoUnitCharacter, 100) + words << 201 << false;
    for (const int accents : {1000, 10000}) {
        const QString accented = QStringLiteral("e") + repeated(kAcute, accents) + QStringLiteral("z");
        const QString name = QStringLiteral("a letter under %1 accents").arg(accents);
        QTest::newRow(qPrintable(name + QStringLiteral(", from its start"))) << accented << 0 << false;
        QTest::newRow(qPrintable(name + QStringLiteral(", from its end"))) << accented << accents + 1 << false;
        QTest::newRow(qPrintable(name + QStringLiteral(", from inside"))) << accented << accents / 2 << false;
    }
    // 300 letters of two units each, then words: a word longer than the first stretch.
    const QString longWord = repeated(kTwoUnitLetter, 300) + QStringLiteral(" ") + words;
    QTest::newRow("a word of two-unit letters, from its start") << longWord << 0 << false;
    QTest::newRow("a word of two-unit letters, from after it") << longWord << 601 << false;
    QTest::newRow("a word of two-unit letters, from inside") << longWord << 301 << false;
}

void TextStepsTest::stepsAsAWholeLayoutDoes()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(bool, every);
    const QFont font;
    QTextLayout whole(text, font);
    QList<int> starts{position};
    if (every) {
        starts.clear();
        for (int at = 0; at <= text.size(); ++at)
            if (!cutsAPair(text, at))
                starts.append(at);
    }
    for (const int at : starts) {
        for (const Mode mode : {QTextLayout::SkipCharacters, QTextLayout::SkipWords}) {
            const char* how = mode == QTextLayout::SkipCharacters ? "by character" : "by word";
            const int next = textfield::nextCursorPosition(text, at, mode, font);
            const int previous = textfield::previousCursorPosition(text, at, mode, font);
            QVERIFY2(next == whole.nextCursorPosition(at, mode),
                     qPrintable(QStringLiteral("from %1 %2, the next position is %3, a whole layout's %4")
                                    .arg(at)
                                    .arg(QLatin1String(how))
                                    .arg(next)
                                    .arg(whole.nextCursorPosition(at, mode))));
            QVERIFY2(previous == whole.previousCursorPosition(at, mode),
                     qPrintable(QStringLiteral("from %1 %2, the previous position is %3, a whole layout's %4")
                                    .arg(at)
                                    .arg(QLatin1String(how))
                                    .arg(previous)
                                    .arg(whole.previousCursorPosition(at, mode))));
        }
    }
}

void TextStepsTest::aLongerClusterIsCrossedInParts_data()
{
    // Two-unit marks with an accent of one unit after them: each way, the
    // widest stretch from the end would cut a pair.
    QTest::addColumn<QString>("text");
    QTest::newRow("one-unit accents") << QStringLiteral("e") + repeated(kAcute, 100000);
    QTest::newRow("two-unit marks") << QStringLiteral("e") + repeated(kTwoUnitMark, 50000) + kAcute;
}

void TextStepsTest::aLongerClusterIsCrossedInParts()
{
    // A letter under 100,000 units of accents (no player types it, one may
    // paste it) is crossed in steps of at most 32,768 characters each way,
    // so that no step lays out all of it, each on no half of a pair.
    QFETCH(QString, text);
    const int n = text.size();
    const QFont font;
    for (const bool forward : {true, false}) {
        for (int at = forward ? 0 : n; forward ? at < n : at > 0;) {
            const int to = forward ? textfield::nextCursorPosition(text, at, QTextLayout::SkipCharacters, font)
                                   : textfield::previousCursorPosition(text, at, QTextLayout::SkipCharacters, font);
            const int moved = forward ? to - at : at - to;
            QVERIFY2(moved >= 1 && moved <= 32768 && !cutsAPair(text, to),
                     qPrintable(QStringLiteral("%1 from %2 to %3").arg(forward ? "forward" : "back").arg(at).arg(to)));
            at = to;
        }
    }
}

QTEST_MAIN(TextStepsTest)
#include "text_steps_test.moc"
