// ui/tests/robustness_test.cpp: a long random session of clicks, keys and commands cannot break the game.
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <numeric>
#include <random>

#include "artwork/picture_sets.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/random.h"
#include "puzzle/board.h"
#include "tests/support/game_windows.h"
#include "tests/support/qt_test_main.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

namespace {

// The model's books agree (Tags and EmptyCell are 1..49, each tile on its Tag's
// cell), and every tile widget stands where the model says.
QString disagreement(const TForm1& form)
{
    const puzzle::Board& board = form.board();
    if (board.EmptyCell == 0)
        return {};  // no game yet: nothing to keep
    // The 48 Tags and EmptyCell make 49 numbers. Sorted, they must equal 1..49, which rules out
    // duplicates, gaps and out-of-range values in one comparison: two tiles claiming cell 6 would
    // give 6, 6 and leave another cell out.
    std::vector<int> numbers{board.EmptyCell};
    for (const puzzle::Tile& t : board.tiles)
        numbers.push_back(t.Tag);
    std::sort(numbers.begin(), numbers.end());
    std::vector<int> all(puzzle::kCellCount);
    std::iota(all.begin(), all.end(), 1);
    if (numbers != all)
        return QStringLiteral("Tags and EmptyCell are not 1..49");
    // The permutation check has already passed here, so each Tag handed to cellPlace() lies in
    // 1..49.
    for (int n = 1; n <= puzzle::kTileCount; ++n) {
        const puzzle::Tile& t = board.tile(n);
        const puzzle::Place cell = puzzle::cellPlace(t.Tag);
        if (cell.Left != t.Left || cell.Top != t.Top)
            return QStringLiteral("tile %1 is not on cell %2").arg(n).arg(t.Tag);
        const auto* image = form.findChild<platform::Image*>(QStringLiteral("Image%1").arg(n));
        if (image->pos() != QPoint(t.Left, t.Top) || image->tag() != t.Tag)
            return QStringLiteral("tile %1's widget is not where the board has it").arg(n);
    }
    return {};
}

}  // namespace

class RobustnessTest : public QObject {
    Q_OBJECT
private slots:
    void aLongRandomSessionKeepsBoardAndWindowInStep();
    void hugeAndOddChooserTextsStillStartAGame_data();
    void hugeAndOddChooserTextsStillStartAGame();
};

void RobustnessTest::aLongRandomSessionKeepsBoardAndWindowInStep()
{
    // The game draws from its own seeded generator and the player from another, so the player's
    // choices do not shift with the number of draws a new game takes.
    test_support::GameWindows game(test_support::GameRandom(31));
    game.show();
    TForm1& form = game.form;
    TForm2& dialog = game.dialog;
    QWindow* window = form.windowHandle();
    auto* chooser = form.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    const QRect chooserArea = chooser->geometry();
    const QPoint newGame = form.findChild<platform::Label*>(QStringLiteral("Label50"))->geometry().center();
    const QPoint solve = form.findChild<platform::Label*>(QStringLiteral("Label51"))->geometry().center();
    const QPoint ok = dialog.findChild<platform::Label*>(QStringLiteral("Label1"))->geometry().center();

    // Each completion dialog is answered from inside its own modal loop.
    int completions = 0;
    // A click made straight in this handler would run before control returned to the emitter. The
    // zero timer holds it back until an event loop next runs.
    connect(&form, &TForm1::completed, &form, [&] {
        ++completions;
        QTimer::singleShot(0, &dialog, [&] { QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, {}, ok); });
    });

    // Exact set names mixed with near misses in letter case and leading space.
    const QStringList names{"Brojevi", "Zorvela", "Nerimo", "nerimo", " Zorvela", ""};
    const Qt::Key keys[] = {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Tab, Qt::Key_Space, Qt::Key_Up,
                            Qt::Key_Down,   Qt::Key_A,      Qt::Key_Y,   Qt::Key_N,     Qt::Key_Backspace};
    std::mt19937 player(2718);
    // Gives 0..n-1, both ends included, so n must be at least 1.
    auto pick = [&player](int n) { return std::uniform_int_distribution<int>(0, n - 1)(player); };

    int clicks = 0;
    int changes = 0;
    for (int step = 0; step < 110000; ++step) {
        const puzzle::Board before = form.board();
        // Out of 1000: 0-14 new game, 15-19 solution, 20-24 chooser text, 25-34 a key, and the
        // remaining 965 a click at a random point, of which 35-39 are double and 40-44 use the
        // right button.
        const int action = pick(1000);
        if (action < 15) {
            QTest::mouseClick(window, Qt::LeftButton, {}, newGame);
        } else if (action < 20) {
            QTest::mouseClick(window, Qt::LeftButton, {}, solve);
        } else if (action < 25) {
            chooser->setEditText(names[pick(names.size())]);
        } else if (action < 35) {
            QTest::keyClick(window, keys[pick(std::size(keys))]);
        } else {
            const QPoint at(pick(form.width()), pick(form.height()));
            // Nothing has been sent to the window in such a step, so skipping the check below
            // loses nothing.
            if (chooserArea.contains(at))
                continue;  // its list would take the following clicks
            if (action < 40)
                QTest::mouseDClick(window, Qt::LeftButton, {}, at);
            else
                QTest::mouseClick(window, action < 45 ? Qt::RightButton : Qt::LeftButton, {}, at);
            ++clicks;
        }
        // Checked after every action, so a failure names the first step that broke the agreement.
        const QString fault = disagreement(form);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("step %1: %2").arg(step).arg(fault)));
        changes += form.board() == before ? 0 : 1;
    }
    // Without these lower bounds the loop could pass by hitting nothing. About 106150 of the
    // 110000 steps pick a point, and the chooser covers little more than 1% of the window, so
    // 100000 clicks leave some room.
    QVERIFY2(changes > 5000, "the session really played");
    QVERIFY(clicks >= 100000);
    QVERIFY(completions > 0);
    QVERIFY(!dialog.isVisible());
}

// clang-format off
void RobustnessTest::hugeAndOddChooserTextsStillStartAGame_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("a megabyte") << QString(1 << 20, QLatin1Char('x'));
    // 6 + 1048576 characters: a real name followed by spaces must not be taken for that name.
    QTest::newRow("a megabyte that begins with a set's name") << QStringLiteral("Nerimo") + QString(1 << 20, QLatin1Char(' '));
    QTest::newRow("non-Latin letters") << QString::fromUtf8("Слагалица 拼图 ﷺ");
    QTest::newRow("control characters") << QString::fromUtf8("Broj\x01\x1b\tevi\x7f");
    QTest::newRow("right-to-left marks") << QString::fromUtf8("\u202eBrojevi");
}
// clang-format on

void RobustnessTest::hugeAndOddChooserTextsStillStartAGame()
{
    QFETCH(QString, text);
    test_support::GameRandom random(5);
    TForm1 form(random);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* chooser = form.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    auto* newGame = form.findChild<platform::Label*>(QStringLiteral("Label50"));
    auto* tile = form.findChild<platform::Image*>(QStringLiteral("Image7"));

    // This first game gives tile 7 a picture to compare with later. The cache key identifies the
    // pixmap's content and is 0 for a null one, so an equal key afterwards means the picture was
    // not replaced.
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, newGame->geometry().center());
    const qint64 picture = tile->picture().cacheKey();
    QVERIFY(picture != 0);

    chooser->setEditText(text);
    QCoreApplication::processEvents();
    // Only the length is compared with the text that was set; the new game is then checked against
    // what the field really held.
    const QString held = chooser->currentText();
    {
        // The field repaints at every blink of its cursor.
        QElapsedTimer paint;
        paint.start();
        // repaint() paints before it returns, unlike update(), so the clock measures the painting
        // itself.
        chooser->lineEdit()->repaint();
        QVERIFY2(paint.elapsed() < 30, qPrintable(QStringLiteral("a repaint took %1 ms").arg(paint.elapsed())));
    }
    QCOMPARE(held.size(), text.size());  // the chooser keeps it all

    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, newGame->geometry().center());
    QCoreApplication::processEvents();
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(elapsed < 250, qPrintable(QStringLiteral("a new game took %1 ms").arg(elapsed)));

    QCOMPARE(form.board().EmptyCell, 49);
    QCOMPARE(tile->picture().cacheKey(), picture);  // names no set: pictures stay
    QCOMPARE(chooser->currentText(), held);
    // The typed text has not become a fourth item.
    QCOMPARE(chooser->count(), 3);
}

TESSELKA_QT_TEST_MAIN(RobustnessTest)

#include "robustness_test.moc"
