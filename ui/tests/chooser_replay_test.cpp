// ui/tests/chooser_replay_test.cpp: runs of a player's keys, clicks, context menu entries and copies leave the
// chooser's field as they leave a plain QLineEdit, step by step: its text, cursor and selection, the clipboard, the
// menu's entries and the pixels.
//
// The random sessions are the same on every machine; TESSELKA_REPLAY_SESSIONS=n plays n of them from each text
// instead of the suite's 40 (10 from a text too long to be laid out whole), and TESSELKA_REPLAY_SEED=s other ones.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <limits>
#include <random>

#include "textfield/accessible_field.h"
#include "textfield/line_view.h"
#include "textfield/long_text_line_edit.h"
#include "ui/tests/chooser_pair.h"

using namespace chooser_test;

namespace {

// Whether QLineEdit has left its cursor or selection outside its text, as
// its redo can: one that goes on to where the next step began puts the
// cursor after the character that step typed first, which is not there; and
// one of a selection removed with the cursor inside it takes the marks its
// steps keep for the cursor (-1 and 1) for a selection. The field can hold no
// such state: a session is compared up to the step before. (In an empty
// text such a selection does not show, and the field follows what it does.)
bool outsideItsText(const QLineEdit& field)
{
    const int n = field.text().size();
    return field.cursorPosition() > n
           || (field.hasSelectedText()
               && (field.selectionStart() < 0 || field.selectionStart() + field.selectionLength() > n));
}

// What each step of `script` leaves, played from `start` with "Nerimo" on the
// clipboard: the field's text, cursor and selection, the clipboard, the
// context menu's entries when it was opened, and the chooser's pixels.
QStringList replay(QLineEdit* field, const Start& start, const QStringList& script)
{
    field->setMaxLength(std::numeric_limits<int>::max());  // as the field's, for a long text
    Chooser chooser(field, hintingFor(start.text));
    if (!chooser.start(start.text, start.cursor))
        return {QStringLiteral("the chooser did not take the focus")};
    QGuiApplication::clipboard()->setText(QStringLiteral("Nerimo"));
    QStringList states;
    for (const QString& step : script) {
        chooser.play(step);
        if (outsideItsText(*field))
            break;
        const QString copied = QGuiApplication::clipboard()->text();
        QString state = QStringLiteral("%1, clipboard %2 characters ending \"%3\"")
                            .arg(stateOf(*field))
                            .arg(copied.size())
                            .arg(copied.right(20));
        if (!chooser.menus.isEmpty())
            state += QStringLiteral(", menu ") + chooser.menus.join(u'|');
        // The pixels of a text short enough to be laid out whole: a longer
        // one is laid out from near the cursor, and a glyph of a fractional
        // width before that (an emoji's) moves it from where QLineEdit draws
        // it by a fraction of a pixel.
        if (field->text().size() <= textfield::LineView::kWholeText) {
            const QImage picture = chooser.picture();
            state +=
                QStringLiteral(", picture %1").arg(qHash(QByteArrayView(picture.constBits(), picture.sizeInBytes())));
        }
        states.append(state);
        chooser.menus.clear();
    }
    return states;
}

// The first step of `script` after which the two fields differ, with the steps up to it, or nothing.
QString differenceIn(const Start& start, const QStringList& script)
{
    const QStringList plain = replay(new QLineEdit, start, script);
    const QStringList ours = replay(new textfield::LongTextLineEdit, start, script);
    for (qsizetype i = 0; i < std::min(plain.size(), ours.size()); ++i) {
        if (plain[i] != ours[i])
            return QStringLiteral("after %1:\n  with QLineEdit: %2\n  with the field: %3")
                .arg(QStringList(script.mid(0, i + 1)).join(QStringLiteral(", ")), plain[i], ours[i]);
    }
    return ours.size() < plain.size() ? QStringLiteral("the field left its text after %1 steps").arg(ours.size())
                                      : QString();
}

// clang-format off
// Steps a player may take, those that edit and take back more often than the others.
const QStringList kSteps = {
    "'a'", "'b'", "'xy'", "' '", "'\u00E9'", "'\U0001F600'", "'a'", "'b'", "Backspace", "Backspace", "Delete",
    "Delete", "Ctrl+Z", "Ctrl+Z", "Ctrl+Z", "Ctrl+Shift+Z", "Ctrl+Shift+Z", "Ctrl+Y", "Alt+Backspace", "Left",
    "Right", "Home", "End", "Shift+Left", "Shift+Right", "Shift+Home", "Shift+End", "Ctrl+Left", "Ctrl+Right",
    "Ctrl+Shift+Left", "Ctrl+Shift+Right", "Ctrl+Backspace", "Ctrl+Delete", "Ctrl+A", "Ctrl+X", "Ctrl+C", "Ctrl+V",
    "Shift+Ins", "Ctrl+Ins", "Shift+Del", "Down", "Up", "Menu", "Menu Undo", "Menu Undo", "Menu Redo", "Menu Redo",
    "Menu Cut", "Menu Copy", "Menu Paste", "Menu Delete", "Menu Select All", "Click 4", "Click 30", "Click 75",
    "Shift+Click 50", "DoubleClick 20", "TripleClick 40", "Drag 10 60", "Drag 80 15", "Drag 30 30",
    "Drag 60 20 below", "Clipboard 'Zor'", "Clipboard ''", "Dropped 'Brojevi'", "Dropped 'Zorvela Nerimo'",
    "'\u0161\u0111\u010D\u0107\u017E'",
};
// clang-format on

// A session of random steps. In a text longer than the field lays out whole,
// no emoji is typed: of a fractional width, it would put what follows a
// fraction of a pixel from where QLineEdit, which lays out all of the text,
// has it, and a click could land a character off.
QStringList randomScript(std::mt19937& random, int steps, bool emoji)
{
    std::uniform_int_distribution<qsizetype> pick(0, kSteps.size() - 1);
    QStringList script;
    while (script.size() < steps) {
        const QString& step = kSteps[pick(random)];
        if (emoji || !step.contains(QString::fromUcs4(U"\U0001F600")))
            script.append(step);
    }
    return script;
}

}  // namespace

class ChooserReplayTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        shownMessages = qInstallMessageHandler(withoutPopupNotes);
        textfield::installAccessibility();    // as the game's start-up does
        QApplication::setCursorFlashTime(0);  // the caret stays drawn, so that pictures taken at any moment agree
    }

    void scriptsLeaveTheFieldAsQLineEdit_data();
    void scriptsLeaveTheFieldAsQLineEdit();
    void randomSessionsLeaveTheFieldAsQLineEdit_data();
    void randomSessionsLeaveTheFieldAsQLineEdit();
};

// clang-format off
void ChooserReplayTest::scriptsLeaveTheFieldAsQLineEdit_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QStringList>("script");
    const auto row = [](const char* name, const Start& start, const QStringList& script) {
        QTest::newRow(name) << start.text << start.cursor << script;
    };
    const Start hebrew = atEnd(kHebrewWords.trimmed());
    row("typing after a redo joins the redone run", atEnd("Brojevi"),
        {"Ctrl+A", "'ab'", "Ctrl+Z", "Ctrl+Shift+Z", "'c'", "Ctrl+Z"});
    row("the same through the menu", atEnd("Brojevi"),
        {"Ctrl+A", "'ab'", "Menu Undo", "Menu Redo", "'c'", "Menu Undo"});
    row("typing after an undo joins the run before it", atEnd("Brojevi"),
        {"'ab'", "Backspace", "Ctrl+Z", "'c'", "Ctrl+Z"});
    row("but not across a move", atEnd("Brojevi"),
        {"'ab'", "Home", "End", "Backspace", "Ctrl+Z", "'c'", "Ctrl+Z"});
    row("select all in nothing leaves the run whole", atEnd("Brojevi"),
        {"Menu Select All", "Shift+Del", "Ctrl+A", "'a'", "Ctrl+Z"});
    row("a dropped picture's name that the text already holds ends the history", atEnd("Brojevi"),
        {"'x'", "Backspace", "Dropped 'Brojevi'", "Ctrl+Z"});
    row("a selection put back by an undo leaves the caret as it was", atEnd("Zorvela Nerimo"),
        {"Shift+Home", "Menu Cut", "'Zor'", "Menu Undo", "Shift+Left", "Menu Delete", "Menu Undo"});
    row("a selection marked again as it stood shows the caret", atEnd("Zorvela Nerimo"),
        {"Shift+Home", "Menu Cut", "'Zor'", "Menu Undo", "Shift+Left"});
    row("a selection removed by a key hides the caret", atEnd("Zorvela Nerimo, Brojevi"),
        {"Menu", "Ctrl+Left", "Ctrl+Delete"});
    row("without the focus a selection shows the caret", atEnd("Zorvela Nerimo"),
        {"Menu Paste", "Ctrl+A"});
    row("an undo after a redo of a lone character's selection removed shows the caret", atEnd("Brojevi"),
        {"Ctrl+A", "'b'", "Shift+Home", "Menu Delete", "Ctrl+Z", "Menu Redo", "Ctrl+Z"});
    row("the same, cut by a key, with Backspace before the undo", atEnd("Brojevi"),
        {"Ctrl+A", "'b'", "Shift+Left", "Ctrl+X", "Ctrl+Z", "Menu Redo", "Backspace", "Ctrl+Z"});
    row("the same with a move before the undo keeps the caret as it was", atEnd("Brojevi"),
        {"Ctrl+A", "'b'", "Shift+Home", "Menu Delete", "Ctrl+Z", "Menu Redo", "Home", "Ctrl+Z"});
    row("so does select all before the undo", atEnd("Brojevi"),
        {"Ctrl+A", "'b'", "Shift+Home", "Menu Delete", "Ctrl+Z", "Menu Redo", "Ctrl+A", "Ctrl+Z"});
    row("Left over a selection, by the platform's rules", atEnd("Zorvela Nerimo"),
        {"Shift+Left", "Shift+Left", "Left", "Shift+Right", "Right"});
    row("Ctrl+Delete and Ctrl+Backspace over a selection, by the rules of the Qt that runs",
        atEnd("Zorvela Nerimo, Brojevi"), {"Ctrl+Left", "Shift+Left", "Ctrl+Delete", "Ctrl+A", "Ctrl+Backspace"});
    row("a key that changes the text's direction lays it out anew", hebrew,
        {"Menu Select All", "Home", "'b'", "Ctrl+Shift+Left", "' '"});
    row("so does an undo that puts a right-to-left text back", hebrew,
        {"'b'", "Menu Select All", "'b'", "Menu Select All", "Menu Undo"});
    row("a key leaves the field's own direction: a drag below the line selects to the end", hebrew,
        {"Left", "Drag 60 30 below"});
    row("the scroll in pixels, across a change of direction", hebrew,
        {"Left", "Left", "Left", "Ctrl+V", "Home", "Shift+Ins"});
    row("a text the field lays out whole scrolls by QLineEdit's pixels", {filler(3000), 2000},
        {"'a'", "'\u00E9'", "DoubleClick 20", "'\u00E9'", "Drag 30 30"});
    row("and a drag there lands where it lands in QLineEdit", {filler(3000), 2000},
        {"Ctrl+Ins", "'b'", "'xy'", "Drag 10 60", "Shift+Ins", "Ctrl+Shift+Right", "Ctrl+Shift+Right", "Ctrl+Right",
         "Menu Undo", "Drag 30 30"});
    row("beyond what the field lays out, a change left of the view moves the text as in QLineEdit",
        {filler(20000), 12000}, {"DoubleClick 20", "Menu Paste", "Click 30"});
    row("so in a long right-to-left text, shown at first from its left end as QLineEdit shows it",
        {filler(20000, kHebrewWords), 12000}, {"DoubleClick 20", "Menu Paste", "Click 30"});
    row("and where words selected beyond its left edge are typed over", {filler(20000, kHebrewWords), 12000},
        {"Ctrl+Shift+Left", "Ctrl+Shift+Left", "Ctrl+Shift+Left", "Ctrl+Shift+Left", "Ctrl+Shift+Left",
         "Ctrl+Shift+Left", "'b'", "Click 30"});
    row("so does a change that begins beyond the stretch laid out", {filler(3000), 2000},
        {"Shift+Home", "Ctrl+Ins", "Drag 10 60", "Ctrl+V", "Menu Undo"});
    row("and one far beyond it", {filler(100000), 60000}, {"Shift+End", "Ctrl+Backspace", "Drag 60 20 below"});
    row("a pasted text of 100,000 characters cut, pasted back and undone can be redone", atEnd(filler(100000)),
        {"Menu Select All", "Ctrl+X", "Ctrl+V", "Menu Undo", "Menu"});
}
// clang-format on

void ChooserReplayTest::scriptsLeaveTheFieldAsQLineEdit()
{
    QFETCH(QString, start);
    QFETCH(int, cursor);
    QFETCH(QStringList, script);
    const QString fault = differenceIn({start, cursor}, script);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void ChooserReplayTest::randomSessionsLeaveTheFieldAsQLineEdit_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<unsigned>("seed");
    QTest::newRow("a set's name") << QStringLiteral("Brojevi") << 7 << 1u;
    QTest::newRow("words") << QStringLiteral("Zorvela Nerimo, Brojevi") << 3 << 2u;
    QTest::newRow("nothing") << QString() << 0 << 3u;
    QTest::newRow("two-unit characters and accents") << QString::fromUtf8("a\U0001F600e\u0301b Nerimo") << 4 << 4u;
    QTest::newRow("right to left") << QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD") << 3 << 5u;
    QTest::newRow("longer than the field") << filler(3000) << 2000 << 6u;
    const QString serbian = QString::fromUtf8(
        "Slagalica \u0161\u0111\u010D\u0107\u017E \u0160\u0110\u010C\u0106\u017D, \u0110ur\u0111evak");
    QTest::newRow("Serbian letters") << serbian << 12 << 7u;
    QTest::newRow("a long pasted text") << filler(100000) << 60000 << 8u;
}

void ChooserReplayTest::randomSessionsLeaveTheFieldAsQLineEdit()
{
    // Sixteen random steps a session; each session that differs is cut down
    // to the steps that still make the difference, and all are told.
    QFETCH(QString, start);
    QFETCH(int, cursor);
    QFETCH(unsigned, seed);
    const Start from{start, cursor};
    std::mt19937 random(seed + 1000 * qEnvironmentVariableIntValue("TESSELKA_REPLAY_SEED"));
    // A text too long to be laid out whole costs QLineEdit more at each step: fewer sessions of it.
    const int sessions = qEnvironmentVariableIsSet("TESSELKA_REPLAY_SESSIONS")
                             ? qEnvironmentVariableIntValue("TESSELKA_REPLAY_SESSIONS")
                             : (start.size() <= textfield::LineView::kWholeText ? 40 : 10);
    QStringList faults;
    for (int session = 0; session < sessions; ++session) {
        QStringList script = randomScript(random, 16, start.size() <= textfield::LineView::kWholeText);
        QString fault = differenceIn(from, script);
        if (fault.isEmpty())
            continue;
        for (qsizetype i = script.size() - 1; i >= 0; --i) {
            QStringList shorter = script;
            shorter.removeAt(i);
            if (const QString still = differenceIn(from, shorter); !still.isEmpty()) {
                script = shorter;
                fault = still;
            }
        }
        faults.append(QStringLiteral("session %1, cut down to %2").arg(session).arg(fault));
    }
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 of %2 sessions differ:\n").arg(faults.size()).arg(sessions)
                                          + faults.join(u'\n')));
}

QTEST_MAIN(ChooserReplayTest)
#include "chooser_replay_test.moc"
