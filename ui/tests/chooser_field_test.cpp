// ui/tests/chooser_field_test.cpp: the chooser's field edits, looks and scrolls as QLineEdit does, at any length.
//
// Most checks play the same keys, clicks, context menu entries or input
// method events on two choosers (chooser_pair.h), one with a plain QLineEdit
// and one with LongTextLineEdit, and compare the text, the cursor, the
// selection, the menu's entries, the clipboard and the pixels.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QStyleHints>
#include <QTest>
#include <QTextCharFormat>
#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <vector>

#include "tests/support/measure.h"
#include "textfield/accessible_field.h"
#include "textfield/long_text_line_edit.h"
#include "ui/tests/chooser_pair.h"

using namespace chooser_test;

namespace {

// Counts the timer events that reach each object.
class TimerCounter : public QObject {
public:
    TimerCounter() { qApp->installEventFilter(this); }
    ~TimerCounter() override { qApp->removeEventFilter(this); }
    std::map<QObject*, int> counts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Timer)
            ++counts[watched];
        return false;
    }
};

}  // namespace

class LongTextLineEditTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        shownMessages = qInstallMessageHandler(withoutPopupNotes);
        textfield::installAccessibility();  // as the game's start-up does
    }
    void init();

    void editsAsQLineEditDoes_data();
    void editsAsQLineEditDoes();
    void farIntoAHugeTextEditsAsQLineEditDoesItsEnd_data();
    void farIntoAHugeTextEditsAsQLineEditDoesItsEnd();
    void mouseSelectsAsQLineEditDoes_data();
    void mouseSelectsAsQLineEditDoes();
    void inputMethodsComposeAsInQLineEdit_data();
    void inputMethodsComposeAsInQLineEdit();
    void inputMethodsHearOfEachChangeInTheComposition();

    void undoHoldsNoLongTexts_data();
    void undoHoldsNoLongTexts();

    void caretFollowsTheTextAtAnyLength_data();
    void caretFollowsTheTextAtAnyLength();
    void aKeyCostsTheSameAtAnyLength();
    void aKeyStaysQuickWhateverTheText_data();
    void aKeyStaysQuickWhateverTheText();
    void onlyTheCaretWakesWhileIdle();
    void showsTheTextAtItsCursorAlone();
    void assistiveToolsReadItAsQLineEditsText_data();
    void assistiveToolsReadItAsQLineEditsText();
};

void LongTextLineEditTest::init()
{
    // The caret stays drawn, so that pictures taken at any moment agree.
    QApplication::setCursorFlashTime(0);
}

// clang-format off
void LongTextLineEditTest::editsAsQLineEditDoes_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("script");
    struct Row {
        const char* name;
        const char* start;
        QStringList script;
        const QString& words;
    };
    const Row rows[] = {
        {"typing", "Brojevi", {"'Zorvela'"}, kWords},
        {"a run of Backspace is undone at once", "Brojevi", {"Backspace", "Backspace", "Backspace", "Ctrl+Z"}, kWords},
        {"typing, a move, typing: two undo steps, then redo", "Nerimo",
         {"'ab'", "Left", "'c'", "Ctrl+Z", "Ctrl+Z", "Ctrl+Shift+Z"}, kWords},
        {"redo after a move and Backspace", "Nerimo",
         {"'abc'", "Left", "Backspace", "Ctrl+Z", "Ctrl+Z", "Ctrl+Shift+Z", "Ctrl+Shift+Z"}, kWords},
        {"a selection typed over, then undone", "Brojevi", {"Shift+Left", "Shift+Left", "'X'", "'Y'", "Ctrl+Z"}, kWords},
        {"Home and End, with and without Shift", "Brojevi",
         {"Shift+Home", "End", "Shift+Left", "Right", "Home", "Shift+End"}, kWords},
        {"words", "Zorvela Nerimo, Brojevi",
         {"Ctrl+Left", "Ctrl+Left", "Ctrl+Shift+Right", "Backspace", "Ctrl+Backspace", "Ctrl+Right"}, kWords},
        {"Delete, and a run of it undone", "Brojevi",
         {"Home", "Delete", "Delete", "Right", "Delete", "Delete", "Ctrl+Z"}, kWords},
        {"select all and type", "Brojevi", {"Ctrl+A", "'Nerimo'"}, kWords},
        {"cut and paste", "Zorvela", {"Shift+Home", "Ctrl+X", "'Zor'", "Ctrl+V", "Ctrl+V", "Ctrl+Z"}, kWords},
        {"copy and paste", "Zorvela", {"Ctrl+A", "Ctrl+C", "End", "Ctrl+V"}, kWords},
        {"surrogate pairs and combining marks", "a\U0001F600e\u0301b",
         {"Left", "Left", "Backspace", "Left", "Delete", "Left", "Shift+Right"}, kWords},
        {"right to left", "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD",
         {"Left", "Left", "'x'", "Home", "Shift+Right", "Ctrl+Right"}, kHebrewWords},
        {"control characters", "Broj\x01\tevi", {"Left", "Left", "Left", "Backspace", "Ctrl+Left"}, kWords},
        {"Ctrl+Backspace and Ctrl+Delete at the start", "Zorvela Nerimo", {"Home", "Ctrl+Backspace", "Ctrl+Delete"}, kWords},
        {"Ctrl+K deletes to the end", "Zorvela Nerimo", {"Home", "Ctrl+Right", "Ctrl+K", "Ctrl+Z"}, kWords},
        {"typed over all, then undone and redone", "Brojevi", {"Ctrl+A", "'abc'", "Ctrl+Z", "Ctrl+Shift+Z"}, kWords},
        {"cleared with Backspace and brought back", "Brojevi", {"Ctrl+A", "Backspace", "Ctrl+Z"}, kWords},
        {"Up and Down pick the chooser's items", "Zorvela", {"Down", "Down", "Up"}, kWords},
        {"undo with nothing to undo", "Brojevi", {"Ctrl+Z", "Ctrl+Shift+Z", "'x'"}, kWords},
        {"the menu after typing, and its Undo", "Brojevi", {"'ab'", "Menu", "Menu Undo", "Menu Redo", "Menu"}, kWords},
        {"the menu with a selection", "Brojevi", {"Shift+Left", "Shift+Left", "Menu"}, kWords},
        {"Paste from the menu is undone, then the typing", "Brojevi",
         {"'xy'", "Shift+Left", "Ctrl+C", "End", "'z'", "Menu Paste", "Ctrl+Z", "Menu", "Ctrl+Z", "Menu"}, kWords},
        {"Cut and Delete from the menu, undone", "Zorvela Nerimo",
         {"Shift+Home", "Menu Cut", "'Zor'", "Menu Undo", "Shift+Left", "Menu Delete", "Menu Undo", "Menu"}, kWords},
        {"a cut and the typing after it are undone at once", "Zorvela Nerimo",
         {"Shift+Home", "Ctrl+X", "'Zor'", "Ctrl+Z", "Shift+Left", "Delete", "'x'", "Backspace", "Ctrl+Z", "Ctrl+Z"},
         kWords},
        {"Select All and Copy from the menu", "Zorvela", {"Menu Select All", "Menu Copy", "End", "Menu Paste"}, kWords},
    };
    for (const Row& row : rows) {
        const QString start = QString::fromUtf8(row.start);
        QTest::newRow(row.name) << start << row.script;
        // The same after a text long enough to be laid out only in part.
        QTest::newRow(qPrintable(QStringLiteral("%1, after 20000 characters").arg(QLatin1String(row.name))))
            << filler(20000, row.words) + start << row.script;
    }
}
// clang-format on

void LongTextLineEditTest::editsAsQLineEditDoes()
{
    QFETCH(QString, start);
    QFETCH(QStringList, script);
    const QString fault = differenceFromQLineEdit(atEnd(start), atEnd(start), playing(script), {hintingFor(start)});
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void LongTextLineEditTest::farIntoAHugeTextEditsAsQLineEditDoesItsEnd_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::newRow("typing and Backspace") << QStringList{"'Zorvela'", "Backspace", "Backspace", "'x'"};
    QTest::newRow("arrows and words") << QStringList{"Left", "Left", "Ctrl+Left", "Shift+Right", "'y'"};
    QTest::newRow("Delete in the middle") << QStringList{"Ctrl+Left", "Ctrl+Left", "Delete", "Delete"};
    QTest::newRow("undo and redo") << QStringList{"'abc'", "Left", "Backspace", "Ctrl+Z", "Ctrl+Z", "Ctrl+Shift+Z"};
    QTest::newRow("cut and paste") << QStringList{"Ctrl+Shift+Left", "Ctrl+X", "Ctrl+V", "Ctrl+V"};
}

void LongTextLineEditTest::farIntoAHugeTextEditsAsQLineEditDoesItsEnd()
{
    // Two million characters, then the words the keys act on: the field does
    // to its end what QLineEdit does to those words alone, and shows it so.
    QFETCH(QStringList, script);
    const QString words = QStringLiteral("Slagalica Zorvela Nerimo Brojevi");
    const QString huge = filler(2 << 20);
    const QString fault = differenceFromQLineEdit(atEnd(words), atEnd(huge + words), playing(script),
                                                  {hintingFor(huge), int(huge.size())});
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void LongTextLineEditTest::mouseSelectsAsQLineEditDoes_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("gesture");
    for (const QString& start : {QStringLiteral("Zorvela Nerimo Brojevi"), filler(20000) + QStringLiteral("Zorvela")}) {
        const QString length = start.size() > 100 ? QStringLiteral(", long") : QString();
        for (const char* gesture : {"click", "shift-click", "double-click", "triple-click", "drag", "drag below"})
            QTest::newRow(qPrintable(QLatin1String(gesture) + length)) << start << QString::fromLatin1(gesture);
    }
}

void LongTextLineEditTest::mouseSelectsAsQLineEditDoes()
{
    QFETCH(QString, start);
    QFETCH(QString, gesture);
    const Act perform = [gesture](Chooser& chooser, const std::function<void()>&) {
        QLineEdit* field = chooser.field();
        const int y = field->height() / 2;
        const QPoint a(field->width() / 4, y);
        const QPoint b(field->width() * 3 / 4, y);
        if (gesture == QLatin1String("click")) {
            QTest::mouseClick(field, Qt::LeftButton, {}, a);
        } else if (gesture == QLatin1String("shift-click")) {
            QTest::mouseClick(field, Qt::LeftButton, Qt::ShiftModifier, a);
        } else if (gesture == QLatin1String("double-click") || gesture == QLatin1String("triple-click")) {
            QTest::mouseClick(field, Qt::LeftButton, {}, a);
            QTest::mouseDClick(field, Qt::LeftButton, {}, a);
            if (gesture == QLatin1String("triple-click"))
                QTest::mouseClick(field, Qt::LeftButton, {}, a);
        } else {
            // Dragged along the line, or well below it (which selects to the end).
            const QPoint end = gesture == QLatin1String("drag") ? b : b + QPoint(0, 20);
            QTest::mousePress(field, Qt::LeftButton, {}, a);
            QTest::mouseMove(field, (a + end) / 2);
            QTest::mouseMove(field, end);
            QTest::mouseRelease(field, Qt::LeftButton, {}, end);
        }
        QCoreApplication::processEvents();
    };
    const Start at{start, int(start.size()) - 3};
    const QString fault = differenceFromQLineEdit(at, at, perform, {hintingFor(start)});
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void LongTextLineEditTest::inputMethodsComposeAsInQLineEdit_data()
{
    QTest::addColumn<QString>("start");
    QTest::newRow("short") << QStringLiteral("Brojevi ");
    QTest::newRow("long") << filler(20000);
}

void LongTextLineEditTest::inputMethodsComposeAsInQLineEdit()
{
    // A word composed, shown underlined at the cursor with the composing
    // cursor inside it, then committed over the two characters before it;
    // and where each field tells the input method its cursor is.
    QFETCH(QString, start);
    QRect plainCaret;
    QRect ourCaret;
    const Act compose = [&](Chooser& chooser, const std::function<void()>& snapshot) {
        QTextCharFormat underlined;
        underlined.setFontUnderline(true);
        QInputMethodEvent composing(QStringLiteral("zor"), {{QInputMethodEvent::TextFormat, 0, 3, underlined},
                                                            {QInputMethodEvent::Cursor, 2, 1, QVariant()}});
        QCoreApplication::sendEvent(chooser.combo(), &composing);
        QCoreApplication::processEvents();
        snapshot();
        (plainCaret.isNull() ? plainCaret : ourCaret) =
            chooser.combo()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        QInputMethodEvent committed(QString(), {});
        committed.setCommitString(QStringLiteral("Zorvela"), -2, 2);
        QCoreApplication::sendEvent(chooser.combo(), &committed);
        QCoreApplication::processEvents();
    };
    const QString fault = differenceFromQLineEdit(atEnd(start), atEnd(start), compose, {hintingFor(start)});
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(!plainCaret.isNull());
    QCOMPARE(ourCaret, plainCaret);
}

void LongTextLineEditTest::inputMethodsHearOfEachChangeInTheComposition()
{
    // An input method (ibus, fcitx) places its candidate window where it is
    // told the cursor is. Inside the chooser, at each change of the text being
    // composed, the platform's input context is told of it as with QLineEdit:
    // QInputMethod::update(), which tells the context, then also tells its
    // own listeners that the cursor rectangle may have moved. What each event
    // left: whether it was told, and the rectangle it was told last.
    auto told = [](QLineEdit* field) {
        Chooser chooser(field, QFont::PreferDefaultHinting);
        if (!chooser.start(QStringLiteral("Brojevi "), 8))
            return QStringList{QStringLiteral("no focus")};
        int updates = 0;
        QRect rectangle;
        QInputMethod* inputMethod = QGuiApplication::inputMethod();
        const QMetaObject::Connection listening =
            QObject::connect(inputMethod, &QInputMethod::cursorRectangleChanged, [&] {
                ++updates;
                rectangle = inputMethod->cursorRectangle().toRect();
            });
        using Attribute = QInputMethodEvent::Attribute;
        auto cursorAt = [](int at) { return Attribute(QInputMethodEvent::Cursor, at, 1, QVariant()); };
        struct Step {
            const char* name;
            QString preedit;
            QList<Attribute> attributes;
            QString commit;
        };
        const Step steps[] = {
            {"z", QStringLiteral("z"), {cursorAt(1)}, {}},
            {"zo", QStringLiteral("zo"), {cursorAt(2)}, {}},
            {"the composing cursor moved back", QStringLiteral("zo"), {cursorAt(1)}, {}},
            {"another text, the cursor where it was", QStringLiteral("zr"), {cursorAt(1)}, {}},
            {"committed", QString(), {}, QStringLiteral("Zor")},
        };
        QStringList seen;
        for (const Step& step : steps) {
            QInputMethodEvent event(step.preedit, step.attributes);
            if (!step.commit.isEmpty())
                event.setCommitString(step.commit);
            updates = 0;
            QCoreApplication::sendEvent(chooser.combo(), &event);
            QCoreApplication::processEvents();
            seen << QStringLiteral("%1: told %2, the cursor at %3,%4")
                        .arg(QLatin1String(step.name))
                        .arg(updates > 0)
                        .arg(rectangle.x())
                        .arg(rectangle.y());
        }
        QObject::disconnect(listening);
        return seen;
    };
    const QStringList want = told(new QLineEdit);
    QVERIFY(want.first().contains(QLatin1String("told 1")));
    QCOMPARE(told(new textfield::LongTextLineEdit), want);
}

// clang-format off
void LongTextLineEditTest::undoHoldsNoLongTexts_data()
{
    // The history keeps what it takes to undo each step, up to 65536
    // characters (QLineEdit never held more than 32767): a pasted megabyte can
    // be taken out again, but is not kept for a redo, and a megabyte removed
    // is gone for good, so that clearing the text gives its memory back.
    enum Left { Nothing, TheStart, TheStartAndThePaste };
    QTest::addColumn<int>("pasted");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<int>("left");
    QTest::newRow("a short paste undone and redone") << 20 << QStringList{"Ctrl+Z", "Ctrl+Shift+Z"} << int(TheStartAndThePaste);
    QTest::newRow("a megabyte pasted, then undone") << (1 << 20) << QStringList{"Ctrl+Z"} << int(TheStart);
    QTest::newRow("a megabyte undone is not redone") << (1 << 20) << QStringList{"Ctrl+Z", "Ctrl+Shift+Z"} << int(TheStart);
    QTest::newRow("a short text cleared, then brought back") << 20 << QStringList{"Ctrl+A", "Backspace", "Ctrl+Z"}
                                                              << int(TheStartAndThePaste);
    QTest::newRow("a megabyte cleared stays cleared") << (1 << 20) << QStringList{"Ctrl+A", "Backspace", "Ctrl+Z"}
                                                       << int(Nothing);
}
// clang-format on

void LongTextLineEditTest::undoHoldsNoLongTexts()
{
    QFETCH(int, pasted);
    QFETCH(QStringList, script);
    QFETCH(int, left);
    const QString start = QStringLiteral("Brojevi");
    const QString text = filler(pasted).left(pasted);
    Chooser chooser(new textfield::LongTextLineEdit, QFont::PreferDefaultHinting);
    QVERIFY(chooser.start(start, int(start.size())));
    QGuiApplication::clipboard()->setText(text);
    chooser.play(QStringLiteral("Ctrl+V"));
    QGuiApplication::clipboard()->clear();
    QVERIFY(chooser.field()->text() == start + text);
    chooser.play(script);
    const QString expected[] = {QString(), start, start + text};
    const QString now = chooser.field()->text();
    QVERIFY2(now == expected[left],
             qPrintable(QStringLiteral("%1 characters, %2 expected").arg(now.size()).arg(expected[left].size())));
}

void LongTextLineEditTest::caretFollowsTheTextAtAnyLength_data()
{
    QTest::addColumn<int>("length");
    for (int length : {100, 4095, 4097, 30000, 1 << 20, 8 << 20})
        QTest::newRow(qPrintable(QString::number(length))) << length;
}

void LongTextLineEditTest::caretFollowsTheTextAtAnyLength()
{
    // Pasted, a text shows its end with the caret after it; thirty presses of
    // Left take the caret across the field, the text scrolling only once the
    // caret has reached the left edge; Home shows the text's beginning.
    // QLineEdit, holding only as much of the text as shows, draws the same at
    // every step.
    QFETCH(int, length);
    const QString text = filler(length).left(length);
    const int shown = std::min(length, 3000);
    std::vector<int> caretX;
    const Act pasteAndGoLeft = [&](Chooser& chooser, const std::function<void()>& snapshot) {
        const auto* ours = qobject_cast<textfield::LongTextLineEdit*>(chooser.field());
        QGuiApplication::clipboard()->setText(ours ? text : text.right(shown));
        chooser.play(QStringLiteral("Ctrl+V"));
        QGuiApplication::clipboard()->clear();
        for (int i = 0; i <= 30; ++i) {
            if (i > 0)
                chooser.play(QStringLiteral("Left"));
            snapshot();
            if (ours)
                caretX.push_back(ours->caretRect().center().x());
        }
    };
    QString fault = differenceFromQLineEdit({}, {}, pasteAndGoLeft, {hintingFor(text), length - shown});
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(int(caretX.size()), 31);
    QVERIFY2(caretX.front() > 100 && caretX.back() < caretX.front() - 60,
             qPrintable(QStringLiteral("the caret went from x %1 to %2").arg(caretX.front()).arg(caretX.back())));

    fault =
        differenceFromQLineEdit(atEnd(text.left(shown)), atEnd(text), playing({"Home"}), {hintingFor(text), 0, true});
    QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("after Home: %1").arg(fault)));
}

void LongTextLineEditTest::aKeyCostsTheSameAtAnyLength()
{
    // The fastest of a run of keys, with its repaint, in a short text and in
    // one of four million characters: the long one may cost up to ten times
    // the short (QLineEdit: several thousand times).
    auto fastestKey = [](const QString& text, const QString& key) {
        Chooser chooser(new textfield::LongTextLineEdit, QFont::PreferDefaultHinting);
        if (!chooser.start(text, int(text.size())))
            return -1.0;
        chooser.play(QStringLiteral("'x'"));
        double fastest = std::numeric_limits<double>::max();
        for (int i = 0; i < 15; ++i) {
            const double start = test_support::cpuSeconds() * 1e6;
            chooser.play(key);
            fastest = std::min(fastest, test_support::cpuSeconds() * 1e6 - start);
        }
        return fastest;
    };
    const QString huge = filler(4 << 20);
    for (const QString& key : {QStringLiteral("'x'"), QStringLiteral("Backspace"), QStringLiteral("Left")}) {
        const double shortText = fastestKey(QStringLiteral("Brojevi"), key);
        const double longText = fastestKey(huge, key);
        QVERIFY(shortText > 0 && longText > 0);
        QVERIFY2(longText < 10 * shortText, qPrintable(QStringLiteral("%1: %2 µs with 4 Mi characters, %3 µs with 7")
                                                           .arg(key)
                                                           .arg(longText, 0, 'f', 0)
                                                           .arg(shortText, 0, 'f', 0)));
    }
}

void LongTextLineEditTest::aKeyStaysQuickWhateverTheText_data()
{
    // Texts that no player types but one may paste, of 8 MiB: one letter
    // under four million accents (a single cluster), and zero-width and
    // bidirectional controls with no letter among them. Laid out whole, as
    // QLineEdit would, a key in either costs a second or more.
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("start");
    QTest::newRow("one letter under accents") << QStringLiteral("\u0301\u0300\u0302\u0308") << QStringLiteral("e");
    QTest::newRow("controls") << QStringLiteral(
        "\u200B\u200C\u200D\u2060\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069\uFEFF")
                              << QString();
}

void LongTextLineEditTest::aKeyStaysQuickWhateverTheText()
{
    // Each key pressed with the cursor half way along the text, in the
    // cluster: the fastest of three presses, with its repaint, stays under
    // 40 ms of CPU time (it costs a few).
    QFETCH(QString, unit);
    QFETCH(QString, start);
    QString text = start;
    text.reserve(4 << 20);
    while (text.size() < (4 << 20))
        text += unit;
    Chooser chooser(new textfield::LongTextLineEdit, QFont::PreferDefaultHinting);
    QVERIFY(chooser.start(text, int(text.size())));
    for (const char* key : {"'x'", "Backspace", "Delete", "Left", "Right", "Ctrl+Left", "Home", "End", "Ctrl+A"}) {
        double fastest = std::numeric_limits<double>::max();
        for (int i = 0; i < 3; ++i) {
            chooser.field()->setCursorPosition(int(chooser.field()->text().size()) / 2);
            QCoreApplication::processEvents();
            const double before = test_support::cpuSeconds() * 1e6;
            chooser.play(QString::fromLatin1(key));
            fastest = std::min(fastest, test_support::cpuSeconds() * 1e6 - before);
        }
        QVERIFY2(fastest < 40000, qPrintable(QStringLiteral("%1: %2 ms").arg(key).arg(fastest / 1000, 0, 'f', 1)));
    }
}

void LongTextLineEditTest::onlyTheCaretWakesWhileIdle()
{
    // While nothing happens, the caret's blink is the one timer that runs;
    // with the focus elsewhere, none runs at all.
    QApplication::setCursorFlashTime(400);
    Chooser chooser(new textfield::LongTextLineEdit, QFont::PreferDefaultHinting);
    QVERIFY(chooser.start(QStringLiteral("Brojevi"), 7));
    {
        TimerCounter counter;
        QTest::qWait(1100);  // five or six blinks of 200 ms
        QCOMPARE(counter.counts.size(), std::size_t(1));
        QCOMPARE(counter.counts.begin()->first, chooser.field());
        QVERIFY2(counter.counts.begin()->second >= 4 && counter.counts.begin()->second <= 6,
                 qPrintable(QStringLiteral("%1 blinks").arg(counter.counts.begin()->second)));
    }
    chooser.combo()->clearFocus();
    {
        TimerCounter counter;
        QTest::qWait(700);
        QVERIFY2(counter.counts.empty(), "a timer ran without the focus");
    }
}

void LongTextLineEditTest::showsTheTextAtItsCursorAlone()
{
    // A field of its own, outside any chooser: the same visible end of a
    // line, once short and once after a megabyte, shows text at the cursor
    // in the field's text colour.
    auto textPixels = [](const QString& text) {
        textfield::LongTextLineEdit field;
        field.resize(139, 21);
        QPalette palette = field.palette();
        palette.setColor(QPalette::Base, Qt::black);
        palette.setColor(QPalette::Text, Qt::green);
        field.setPalette(palette);
        field.setText(text);
        field.setCursorPosition(text.size());
        if (field.text() != text)
            return -1;  // cut short
        const QImage image = field.grab().toImage();
        int green = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                green += qGreen(image.pixel(x, y)) > 128 && qRed(image.pixel(x, y)) < 100 ? 1 : 0;
        return green;
    };
    const int shortText = textPixels(QStringLiteral("Zorvela Nerimo"));
    const int longText = textPixels(QString(1 << 20, QLatin1Char(' ')) + QStringLiteral("Zorvela Nerimo"));
    QVERIFY(shortText > 20);
    QVERIFY(qAbs(longText - shortText) < shortText / 2);
}

void LongTextLineEditTest::assistiveToolsReadItAsQLineEditsText_data()
{
    // A long text is compared with QLineEdit holding just its end, which
    // begins a word: Qt's own reading of a QLineEdit's text takes minutes
    // for a long one.
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("text");
    QTest::newRow("short") << QString() << QStringLiteral("Zorvela Nerimo, Brojevi. Slagalica");
    QTest::newRow("after a megabyte") << filler(1 << 20) << QStringLiteral("Zorvela Nerimo, Brojevi. Slagalica");
}

void LongTextLineEditTest::assistiveToolsReadItAsQLineEditsText()
{
    // What an assistive tool reads of the field, entry by entry, as it reads
    // a plain QLineEdit showing the same text (not a password field, as
    // QLineEdit with nothing to show would say): its role and states, its
    // value, its text in parts, the caret, the selection, and the
    // character, word, sentence and line at, before and after offsets.
    QFETCH(QString, prefix);
    QFETCH(QString, text);
    auto read = [&](QLineEdit* field, const QString& before) {
        Chooser chooser(field, QFont::PreferDefaultHinting);
        const int shift = before.size();
        const int n = text.size();
        if (!chooser.start(before + text, shift + n - 4))
            return QStringList{QStringLiteral("no focus")};
        field->setSelection(shift + n - 6, 2);
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(field);
        if (!node || !node->textInterface())
            return QStringList{QStringLiteral("no text interface")};
        QStringList seen;
        const QAccessible::State state = node->state();
        seen << QStringLiteral("role %1, editable %2, password %3, selectable %4, focusable %5")
                    .arg(node->role())
                    .arg(state.editable)
                    .arg(state.passwordEdit)
                    .arg(state.selectableText)
                    .arg(state.focusable);
        QAccessibleTextInterface* t = node->textInterface();
        seen << QStringLiteral("value is the text: %1").arg(node->text(QAccessible::Value) == before + text);
        seen << QStringLiteral("%1 characters; the last ten \"%2\"")
                    .arg(t->characterCount() - shift)
                    .arg(t->text(t->characterCount() - 10, t->characterCount()));
        seen << QStringLiteral("caret %1").arg(t->cursorPosition() - shift);
        int start = 0;
        int end = 0;
        t->selection(0, &start, &end);
        seen << QStringLiteral("%1 selection %2-%3").arg(t->selectionCount()).arg(start - shift).arg(end - shift);
        for (const int offset : {1, 8, n - 5, n - 1, n, -2}) {
            // Before the second word, a long text has the end of the words before it.
            if (!prefix.isEmpty() && offset == 1)
                continue;
            for (const auto boundary : {QAccessible::CharBoundary, QAccessible::WordBoundary,
                                        QAccessible::SentenceBoundary, QAccessible::LineBoundary}) {
                // A sentence or line of a long text is the stretch around the offset.
                if (!prefix.isEmpty()
                    && (boundary == QAccessible::SentenceBoundary || boundary == QAccessible::LineBoundary))
                    continue;
                for (int side = 0; side < 3; ++side) {
                    // At the end, Qt's own search for the word or line there never ends: see below.
                    if (side == 1 && (offset == n || offset == -2))
                        continue;
                    const int at = offset < 0 ? offset : offset + shift;
                    start = end = -1;
                    const QString found = side == 0   ? t->textBeforeOffset(at, boundary, &start, &end)
                                          : side == 1 ? t->textAtOffset(at, boundary, &start, &end)
                                                      : t->textAfterOffset(at, boundary, &start, &end);
                    seen << QStringLiteral("%1 %2 of %3: \"%4\" %5-%6")
                                .arg(side)
                                .arg(boundary)
                                .arg(offset)
                                .arg(found)
                                .arg(start < 0 ? start : start - shift)
                                .arg(end < 0 ? end : end - shift);
                }
            }
        }
        return seen;
    };
    const QStringList want = read(new QLineEdit, QString());
    const QStringList got = read(new textfield::LongTextLineEdit, prefix);
    QCOMPARE(got, want);

    // At the text's end, with the caret there, nothing is at the caret.
    Chooser chooser(new textfield::LongTextLineEdit, QFont::PreferDefaultHinting);
    const QString all = prefix + text;
    QVERIFY(chooser.start(all, int(all.size())));
    QAccessibleTextInterface* t = QAccessible::queryAccessibleInterface(chooser.field())->textInterface();
    for (const int offset : {int(all.size()), -2}) {
        int start = -1;
        int end = -1;
        QCOMPARE(t->textAtOffset(offset, QAccessible::WordBoundary, &start, &end), QString());
        QCOMPARE(start, int(all.size()));
        QCOMPARE(end, int(all.size()));
    }
}

QTEST_MAIN(LongTextLineEditTest)
#include "chooser_field_test.moc"
