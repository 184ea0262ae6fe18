// ui/tests/ui_test.cpp: the two windows, driven headless the way a player drives them.
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <numeric>
#include <random>
#include <set>

#include "artwork/picture_sets.h"
#include "platform/application.h"
#include "platform/bevel.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/random.h"
#include "platform/timer.h"
#include "puzzle/moves.h"
#include "puzzle/shuffle.h"
#include "tests/support/game_windows.h"
#include "tests/support/qt_test_main.h"
#include "ui/Unit1.h"

using platform::Bevel;
using platform::Label;

namespace {

using test_support::GameRandom;
using test_support::homeDraws;
using Game = test_support::GameWindows;

// A click as the window system delivers it: to whatever lies uppermost there.
void clickAt(QWidget& window, QPoint point, Qt::MouseButton button = Qt::LeftButton)
{
    // The point is in window coordinates, and Qt finds the widget under it and applies modal
    // blocking. The window must have been shown first, since windowHandle() is null until a native
    // window exists.
    QTest::mouseClick(window.windowHandle(), button, {}, point);
}

// Cells are 60 by 60, so half a side is added to the corner: cell 1 at (6, 84) gives (36, 114),
// and cell 49 at (6, 24) gives (36, 54).
QPoint centreOfCell(int cell)
{
    const puzzle::Place place = puzzle::cellPlace(cell);
    return {place.Left + 30, place.Top + 30};
}

// Goes through the window like a player's click, so the game must be shown before this is called.
void newGame(Game& game)
{
    clickAt(game.form, game.label(50)->geometry().center());
}

// The board stores a cell for each tile, so the reverse lookup scans the Tags. It returns 0, which
// is no tile's number, when no tile is on the cell.
int tileOnCell(const puzzle::Board& board, int cell)
{
    for (int tile = 1; tile <= puzzle::kTileCount; ++tile) {
        if (board.tile(tile).Tag == cell)
            return tile;
    }
    return 0;
}

// Runs `check` once the completion dialog is up, then presses its "OK".
void whenDialogShows(Game& game, std::function<void()> check)
{
    // Call this before the click that completes the board: that click does not return while the
    // dialog is up, and only a timer firing in the dialog's own loop can act then. The form owns
    // the timer, so a poll that never meets a dialog goes with the form.
    auto* poll = new QTimer(&game.form);
    // `check` is captured by copy because this function returns long before the timer fires;
    // `game` is held by reference and must outlive the poll.
    QObject::connect(poll, &QTimer::timeout, poll, [&game, poll, check] {
        if (QApplication::activeModalWidget() != &game.dialog)
            return;
        // The timer is still delivering its own signal, so it may not be deleted outright.
        // Requesting the deletion before the check also keeps the poll from surviving a check that
        // returns early.
        poll->deleteLater();
        check();
        auto* ok = game.dialog.findChild<Label*>(QStringLiteral("Label1"));
        // Closing the dialog is what lets the blocked click in the test return.
        QTest::mouseClick(game.dialog.windowHandle(), Qt::LeftButton, {}, ok->geometry().center());
    });
    poll->start(10);
}

// Answers the exit question with a key after `delayMs`.
void answerExitQuestion(int key, int delayMs = 0)
{
    // Schedule this before calling close(), which waits in the question's modal loop. The delay
    // counts from this call, not from the moment the box opens.
    QTimer::singleShot(delayMs, [key] {
        QWidget* box = QApplication::activeModalWidget();
        // These macros return from the lambda only; the test function itself runs on after a
        // failure here.
        QVERIFY(box);
        QCOMPARE(qobject_cast<QMessageBox*>(box)->text(), QString("Izlaz ?"));
        QTest::keyClick(box, Qt::Key(key));
    });
}

// Small antialiased text rarely hits its exact colour: any pixel close to it counts.
bool showsColourNear(const QImage& image, QRect area, QColor colour, int tolerance = 60)
{
    // The three channel differences are added up, so the tolerance is on a scale of 0 to 765.
    // Against pure yellow, (200, 210, 60) is off by 55 + 45 + 60 = 160: accepted at 160, refused
    // at the default 60. QRect's bottom() and right() are the last pixels inside, hence <=.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green()) + qAbs(c.blue() - colour.blue())
                <= tolerance)
                return true;
        }
    }
    return false;
}

// Collects exact colours with the alpha forced to opaque, so that they can be looked up with
// qRgb() values, which are opaque as well.
std::set<QRgb> coloursIn(const QImage& image, QRect area)
{
    std::set<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            colours.insert(image.pixel(x, y) | 0xff000000u);
    return colours;
}

// Compares position and tag of each widget with its tile in the model. It does not test whether
// the model itself is consistent.
bool widgetsShowTheBoard(const Game& game)
{
    for (int n = 1; n <= puzzle::kTileCount; ++n) {
        const puzzle::Tile& t = game.form.board().tile(n);
        if (game.tile(n)->pos() != QPoint(t.Left, t.Top) || game.tile(n)->tag() != t.Tag)
            return false;
    }
    return true;
}

}  // namespace

// Qt Test runs initTestCase() first and then the other slots in the order declared here; a slot
// ending in _data supplies the rows for its namesake. Each test builds its own Game, so no board,
// counter or timer state passes from one to the next.
class UiTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void mainWindowFrame();
    void controlsStandWhereTheyBelong_data();
    void controlsStandWhereTheyBelong();
    void controlsAreStackedInCreationOrder();
    void coloursOnScreen();
    void creationNumbersCellsAndSeedsOnce();
    void beforeTheFirstGame();
    void chooserKeepsWhatThePlayerTypes_data();
    void chooserKeepsWhatThePlayerTypes();
    void pressedLookOfNewGame_data();
    void pressedLookOfNewGame();
    void doubleClickStartsOneGame();
    void counterTicksAndNewGameKeepsTheInterval();
    void exitQuestion_data();
    void exitQuestion();
    void counterRunsWhileTheExitQuestionIsOpen();

    void newGameLaysOutAShuffledBoard();
    void clicksMoveOnlyTilesBesideTheEmptyCell();
    void completionByMovesShowsTheDialog();
    void solutionShowsTheDialogAndKeepsPlayable();
    void dialogFrame();
    void dialogLeavesTheControlsPaintedInTheirWindows();
    void eachSetLaidHomeShowsItsWholePicture_data();
    void eachSetLaidHomeShowsItsWholePicture();
    void widgetsFollowTheModelThroughRandomPlay();
};

void UiTest::mainWindowFrame()
{
    Game game;
    QCOMPARE(game.form.windowTitle(), QString("Tesselka"));
    QCOMPARE(game.form.size(), QSize(494, 451));
    // Equal minimum and maximum sizes are what fix the window's size.
    QCOMPARE(game.form.minimumSize(), QSize(494, 451));
    QCOMPARE(game.form.maximumSize(), QSize(494, 451));
    const Qt::WindowFlags flags = game.form.windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
}

void UiTest::controlsStandWhereTheyBelong_data()
{
    // Cells run in rows of eight, 60 pixels apart, from (6, 84). Cell 12 is in column 3 of row 1,
    // counted from 0, which gives (6 + 180, 84 + 60) = (186, 144). Cell 49 breaks the pattern: it
    // sits alone above cell 1.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("Bevel1") << "Bevel1" << QRect(84, 15, 103, 25);
    QTest::newRow("Bevel2") << "Bevel2" << QRect(192, 15, 103, 25);
    QTest::newRow("Nova Igra") << "Label50" << QRect(84, 15, 103, 22);
    QTest::newRow("Rešenje") << "Label51" << QRect(192, 15, 103, 25);
    QTest::newRow("chooser") << "ComboBox1" << QRect(312, 18, 139, 21);
    QTest::newRow("cell 1") << "Label1" << QRect(6, 84, 60, 60);
    QTest::newRow("cell 12") << "Label12" << QRect(186, 144, 60, 60);
    QTest::newRow("cell 41") << "Label41" << QRect(6, 384, 60, 60);
    QTest::newRow("cell 48") << "Label48" << QRect(426, 384, 60, 60);
    QTest::newRow("cell 49") << "Label49" << QRect(6, 24, 60, 60);
    // Parked means beyond the right edge: x 624 in a window 494 wide.
    QTest::newRow("tile 1, parked") << "Image1" << QRect(624, 18, 60, 60);
    QTest::newRow("tile 48, parked") << "Image48" << QRect(624, 18, 60, 60);
}

void UiTest::controlsStandWhereTheyBelong()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    Game game;
    QCOMPARE(game.control<QWidget>(name)->geometry(), geometry);
}

void UiTest::controlsAreStackedInCreationOrder()
{
    // Qt paints siblings in the order of children(), later ones on top. The Images must therefore
    // come after the cell Labels, or the cells would cover the tiles and take their clicks.
    Game game;
    QStringList expected{"Bevel2"};
    for (int n = 48; n >= 1; --n)
        expected << QStringLiteral("Label%1").arg(n);
    expected += QStringList{"Label49", "Bevel1", "Label50", "Label51", "Label52", "Label53"};
    for (int n = 1; n <= 48; ++n)
        expected << QStringLiteral("Image%1").arg(n);
    expected += QStringList{"ComboBox1", "Timer1"};
    QStringList actual;
    for (QObject* child : game.form.children()) {
        // The dialog is a child of the form but a window of its own, so it has no place in this
        // stack.
        if (!child->objectName().isEmpty() && child != &game.dialog)
            actual << child->objectName();
    }
    QCOMPARE(actual, expected);
    // Counter and caption fit their texts, from their own left edges.
    QCOMPARE(game.label(53)->pos(), QPoint(26, 5));
    QCOMPARE(game.label(52)->pos(), QPoint(356, 1));
    // The width is measured with the label's own font, so the check holds whatever font the
    // platform supplies.
    QCOMPARE(game.label(53)->width(), QFontMetrics(game.label(53)->font()).horizontalAdvance("000"));
}

void UiTest::coloursOnScreen()
{
    Game game;
    game.show();
    const QImage shot = game.form.grab().toImage();
    // qRgb() sets the alpha to 255, so every pixel read from the shot gets its alpha forced to 255
    // before comparing.
    const QRgb window = qRgb(0, 64, 128);
    const QRgb cell = qRgb(0, 49, 98);
    const QRgb lime = qRgb(0, 255, 0);
    const QRgb yellow = qRgb(255, 255, 0);
    QCOMPARE(shot.pixel(490, 447) | 0xff000000u, window);
    QCOMPARE(shot.pixel(200, 170) | 0xff000000u, cell);         // cell 12
    QCOMPARE(shot.pixel(30, 40) | 0xff000000u, cell);           // cell 49
    QCOMPARE(shot.pixel(3, 100) | 0xff000000u, window);         // left of the board
    QVERIFY(coloursIn(shot, {84, 15, 103, 22}).count(lime));    // "Nova Igra"
    QVERIFY(!coloursIn(shot, {192, 15, 103, 25}).count(lime));  // "Rešenje", disabled
    // The glyphs here are small and may have no pixel of pure yellow, so a near match with a wide
    // tolerance is used instead of coloursIn().
    QVERIFY(showsColourNear(shot, game.label(53)->geometry(), QColor(yellow), 160));
    QVERIFY(showsColourNear(shot, game.label(52)->geometry(), QColor(yellow), 160));
    // The line edit's geometry is relative to the chooser and has to be moved by the chooser's
    // position to fit the window's shot.
    const QRect field = game.chooser()->lineEdit()->geometry().translated(game.chooser()->pos());
    const std::set<QRgb> chooser = coloursIn(shot, field);
    QVERIFY(chooser.count(window));
    QVERIFY(showsColourNear(shot, field, QColor(128, 255, 0), 160));
    // The bevel's raised edges: highlight above, shadow below.
    const QPalette palette = game.form.palette();
    // Bevel1 covers y 15 to 39, so these two pixels lie on its first and last rows. Label50 lies
    // over it but ends at y 36 and leaves the lower edge visible.
    QCOMPARE(shot.pixel(130, 15) | 0xff000000u, palette.color(QPalette::Active, QPalette::Light).rgb());
    QCOMPARE(shot.pixel(130, 39) | 0xff000000u, palette.color(QPalette::Active, QPalette::Dark).rgb());
}

void UiTest::creationNumbersCellsAndSeedsOnce()
{
    Game game;
    QCOMPARE(game.random.seeds, 1);
    // Each cell label carries its own number as its tag, including cell 49.
    for (int n = 1; n <= 49; ++n)
        QCOMPARE(game.label(n)->tag(), n);
    // 0 stands for "no game yet"; a new game sets 49.
    QCOMPARE(game.form.board().EmptyCell, 0);
    // Equal keys show that the window uses the application's icon, which initTestCase() has set.
    QCOMPARE(game.form.windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    game.show();
    newGame(game);
    newGame(game);
    QCOMPARE(game.random.seeds, 1);  // games go on drawing from one sequence
}

void UiTest::beforeTheFirstGame()
{
    Game game;
    game.show();
    // The spy counts only signals sent after it is created, so it has to exist before the click.
    QSignalSpy completed(&game.form, &TForm1::completed);
    QVERIFY(!game.label(51)->isEnabled());
    QVERIFY(!game.timer()->isEnabled());
    QCOMPARE(game.label(53)->text(), QString("000"));
    const puzzle::Board before = game.form.board();
    // A click on the disabled command must neither change the board nor count as a completion.
    clickAt(game.form, game.label(51)->geometry().center());
    QCOMPARE(game.form.board(), before);
    QCOMPARE(completed.count(), 0);
    for (int n = 1; n <= 48; ++n)
        QVERIFY(!game.form.rect().intersects(game.tile(n)->geometry()));
    QVERIFY(!game.tile(1)->isVisibleTo(&game.form) || game.tile(1)->visibleRegion().isEmpty());
}

void UiTest::chooserKeepsWhatThePlayerTypes_data()
{
    QTest::addColumn<QString>("typed");
    // Each row is a text that an editable QComboBox would treat specially by default: it completes
    // a typed beginning to a whole item regardless of letter case, and Return adds an unknown text
    // to the list.
    QTest::newRow("other letter case") << "brojevi";
    QTest::newRow("the start of an item") << "Zor";
    QTest::newRow("unrelated text") << "Slika 4";
}

void UiTest::chooserKeepsWhatThePlayerTypes()
{
    QFETCH(QString, typed);
    Game game;
    game.show();
    QComboBox* chooser = game.chooser();
    QCOMPARE(chooser->currentText(), QString("Brojevi"));
    QCOMPARE(chooser->count(), 3);
    QCOMPARE(chooser->itemText(0), QString("Brojevi"));
    QCOMPARE(chooser->itemText(1), QString("Zorvela"));
    QCOMPARE(chooser->itemText(2), QString("Nerimo"));
    QVERIFY(chooser->isEditable());
    QCOMPARE(QApplication::focusWidget(), chooser);  // the one control that takes the keyboard

    // With everything selected, the typing replaces "Brojevi" instead of being added to it.
    chooser->lineEdit()->selectAll();
    QTest::keyClicks(chooser->lineEdit(), typed);
    QTest::keyClick(chooser->lineEdit(), Qt::Key_Return);
    game.label(50)->setFocus();  // a focus change must not rewrite it either
    QCOMPARE(chooser->currentText(), typed);
    QCOMPARE(chooser->count(), 3);
}

void UiTest::pressedLookOfNewGame_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("releaseAt");
    QTest::addColumn<bool>("starts");
    // The points are relative to the label, which is 103 by 22: (50, 10) is on it and (50, 200)
    // far below.
    QTest::newRow("left, released on it") << int(Qt::LeftButton) << QPoint(50, 10) << true;
    QTest::newRow("left, dragged off") << int(Qt::LeftButton) << QPoint(50, 200) << false;
    QTest::newRow("right button") << int(Qt::RightButton) << QPoint(50, 10) << false;
}

void UiTest::pressedLookOfNewGame()
{
    QFETCH(int, button);
    QFETCH(QPoint, releaseAt);
    QFETCH(bool, starts);
    Game game;
    game.show();
    Label* command = game.label(50);
    auto* bevel = game.control<Bevel>("Bevel1");
    // Press and release go straight to the label, not through the window, so the label also
    // receives the release that falls outside it.
    QTest::mousePress(command, Qt::MouseButton(button), {}, {50, 10});
    // The bevel goes down for either button; only a left press released on the label starts a
    // game.
    QCOMPARE(bevel->style(), Bevel::Style::Lowered);
    QTest::mouseRelease(command, Qt::MouseButton(button), {}, releaseAt);
    QCOMPARE(bevel->style(), Bevel::Style::Raised);
    QCOMPARE(game.form.board().EmptyCell == 49, starts);
    QCOMPARE(game.timer()->isEnabled(), starts);
}

void UiTest::doubleClickStartsOneGame()
{
    Game game(GameRandom(5));
    game.show();
    Label* command = game.label(50);
    QTest::mouseClick(command, Qt::LeftButton, {}, {50, 10});
    // The draw count serves as a count of games. The lower bound shows that the first click really
    // drew, so an unchanged count at the end means the double click started nothing.
    const int drawsForOneGame = game.random.draws;
    QVERIFY(drawsForOneGame >= 47);
    QTest::mouseDClick(command, Qt::LeftButton, {}, {50, 10});
    // The bevel is still down after mouseDClick(), so the button has to be released by a call of
    // its own.
    QCOMPARE(game.control<Bevel>("Bevel1")->style(), Bevel::Style::Lowered);
    QTest::mouseRelease(command, Qt::LeftButton, {}, {50, 10});
    QCOMPARE(game.control<Bevel>("Bevel1")->style(), Bevel::Style::Raised);
    QCOMPARE(game.random.draws, drawsForOneGame);
}

void UiTest::counterTicksAndNewGameKeepsTheInterval()
{
    Game game;
    game.show();
    Label* counter = game.label(53);
    newGame(game);
    QCOMPARE(counter->text(), QString("000"));
    QVERIFY(game.label(51)->isEnabled());
    QVERIFY(game.timer()->remainingTime() > 900);  // a full second after a stopped timer
    QTRY_COMPARE_WITH_TIMEOUT(counter->text(), QString("1"), 1500);
    QTRY_COMPARE_WITH_TIMEOUT(counter->text(), QString("2"), 1500);
    // The label shrinks with its text and is now one digit wide instead of three.
    QCOMPARE(counter->width(), QFontMetrics(counter->font()).horizontalAdvance("2"));

    // About 600 ms of the second are left after this wait. A restarted timer would show nearly
    // 1000 again, more than `remaining`, so the comparison below tells a running interval from a
    // fresh one.
    QTest::qWait(400);
    const int remaining = game.timer()->remainingTime();
    newGame(game);  // over a running game
    QCOMPARE(counter->text(), QString("000"));
    QVERIFY2(game.timer()->remainingTime() <= remaining, "the running interval goes on");
    QTRY_COMPARE_WITH_TIMEOUT(counter->text(), QString("1"), 1000);
}

void UiTest::exitQuestion_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Yes by Enter") << int(Qt::Key_Return) << true;
    QTest::newRow("Yes by Y") << int(Qt::Key_Y) << true;
    QTest::newRow("No by N") << int(Qt::Key_N) << false;
    QTest::newRow("No by Esc") << int(Qt::Key_Escape) << false;
}

void UiTest::exitQuestion()
{
    QFETCH(int, key);
    QFETCH(bool, closes);
    Game game;
    game.show();
    newGame(game);
    // A copy, so that it still holds the old position after the question has been answered.
    const puzzle::Board board = game.form.board();
    // Has to come before close(), which returns only once the question is answered.
    answerExitQuestion(key);
    QCOMPARE(game.form.close(), closes);
    QCOMPARE(game.form.isVisible(), !closes);
    if (!closes) {
        QCOMPARE(game.form.board(), board);
        QVERIFY(game.timer()->isEnabled());
    }
}

void UiTest::counterRunsWhileTheExitQuestionIsOpen()
{
    Game game;
    game.show();
    newGame(game);
    // With a tick every second, a question held open for 1300 ms spans exactly one tick, so the
    // counter must read 1 afterwards.
    answerExitQuestion(Qt::Key_N, 1300);
    QVERIFY(!game.form.close());
    QCOMPARE(game.label(53)->text(), QString("1"));
    QVERIFY(game.timer()->isEnabled());
}

void UiTest::newGameLaysOutAShuffledBoard()
{
    Game game(GameRandom(11));
    game.show();
    newGame(game);
    // A reference to the form's own board, not a snapshot.
    const puzzle::Board& board = game.form.board();
    QCOMPARE(board.EmptyCell, 49);
    QCOMPARE(game.tile(1)->pos(), QPoint(6, 84));
    QVERIFY(widgetsShowTheBoard(game));
    // Tile 1 starts at home, so zero cannot be demanded; fewer than 10 of the 48 tiles at home
    // still shows that the board was shuffled.
    QVERIFY(puzzle::tilesAtHome(board) < 10);
    for (int n = 1; n <= 48; ++n)
        QVERIFY(game.form.rect().contains(game.tile(n)->geometry()));
}

void UiTest::clicksMoveOnlyTilesBesideTheEmptyCell()
{
    Game game(GameRandom(12));
    game.show();
    newGame(game);
    const puzzle::Board start = game.form.board();

    // Cell 49 is directly above cell 1, so cell 1 is its only neighbour and cell 2 touches it just
    // at a corner.
    clickAt(game.form, centreOfCell(2));  // diagonal to the empty cell 49
    QCOMPARE(game.form.board(), start);
    clickAt(game.form, centreOfCell(49));  // an empty cell: no tile to click
    QCOMPARE(game.form.board(), start);

    clickAt(game.form, centreOfCell(1));
    QCOMPARE(game.tile(1)->pos(), QPoint(6, 24));
    QCOMPARE(game.form.board().EmptyCell, 1);

    // Look the tile up before the click, because the move changes its Tag. Cell 9 is directly
    // below cell 1, which tile 1 has just left empty.
    const int beside = tileOnCell(game.form.board(), 9);
    clickAt(game.form, centreOfCell(9));
    QCOMPARE(game.tile(beside)->pos(), QPoint(6, 84));
    QCOMPARE(game.form.board().EmptyCell, 9);
    QVERIFY(widgetsShowTheBoard(game));
}

void UiTest::completionByMovesShowsTheDialog()
{
    // The braces matter: with round brackets the line would declare a function named `game`. These
    // draws put every tile at home, so the test is two clicks away from a completion by moves.
    Game game{GameRandom(homeDraws())};
    game.show();
    newGame(game);
    QSignalSpy completed(&game.form, &TForm1::completed);
    QVERIFY(puzzle::isComplete(game.form.board()));  // a new game runs no completion test
    QCOMPARE(completed.count(), 0);
    QVERIFY(game.timer()->isEnabled());

    clickAt(game.form, centreOfCell(1));  // tile 1 up: 47 at home, nothing shows
    QCOMPARE(completed.count(), 0);
    // A value the test sets itself, so that a tick after the completion would be seen to overwrite
    // it.
    game.label(53)->setText("41");

    // Shows that the checks inside the dialog ran at all; if no dialog came, the lambda would be
    // skipped silently.
    bool checked = false;
    whenDialogShows(game, [&] {
        checked = true;
        QVERIFY(!game.timer()->isEnabled());
        QCOMPARE(game.dialog.frameGeometry().topLeft(), game.form.frameGeometry().topLeft() + QPoint(100, 150));
        QCOMPARE(game.dialog.windowTitle(), QString("Tesselka"));
        // Enter and Esc do not stand for "OK".
        QTest::keyClick(&game.dialog, Qt::Key_Return);
        QTest::keyClick(&game.dialog, Qt::Key_Escape);
        QVERIFY(game.dialog.isVisible());
        // The main window takes no clicks meanwhile.
        const puzzle::Board board = game.form.board();
        // Both clicks would change the board if they got through: the first would move tile 1, the
        // second start a new game.
        clickAt(game.form, centreOfCell(1));
        clickAt(game.form, game.label(50)->geometry().center());
        QCOMPARE(game.form.board(), board);
    });
    // This call returns only after the poll has pressed "OK", so the lines below see the state
    // after the dialog.
    clickAt(game.form, centreOfCell(49));  // tile 1 back down: complete
    QVERIFY(checked);
    QCOMPARE(completed.count(), 1);
    QVERIFY(!game.dialog.isVisible());
    QVERIFY(!game.timer()->isEnabled());
    // Longer than the one-second interval, so a timer still running would have replaced "41" by
    // now.
    QTest::qWait(1100);
    QCOMPARE(game.label(53)->text(), QString("41"));  // frozen until the next game
}

void UiTest::solutionShowsTheDialogAndKeepsPlayable()
{
    Game game(GameRandom(13));
    game.show();
    newGame(game);
    // Moves the empty cell to 1, so that finding it at 49 below is the solution's doing and not
    // left over from the new game.
    clickAt(game.form, centreOfCell(1));
    QSignalSpy completed(&game.form, &TForm1::completed);

    int shown = 0;
    whenDialogShows(game, [&] { ++shown; });
    clickAt(game.form, game.label(51)->geometry().center());
    QCOMPARE(shown, 1);
    QCOMPARE(completed.count(), 1);
    QVERIFY(puzzle::isComplete(game.form.board()));
    QCOMPARE(game.form.board().EmptyCell, 49);
    QVERIFY(widgetsShowTheBoard(game));
    QVERIFY(!game.timer()->isEnabled());
    QVERIFY(game.label(51)->isEnabled());

    // Solved is exactly won: only tile 1 can move, and coming back shows the dialog again.
    const puzzle::Board solved = game.form.board();
    clickAt(game.form, centreOfCell(2));
    QCOMPARE(game.form.board(), solved);
    clickAt(game.form, centreOfCell(1));
    // A poll serves one dialog only, so each expected dialog needs a new one.
    whenDialogShows(game, [&] { ++shown; });
    clickAt(game.form, centreOfCell(49));
    QCOMPARE(shown, 2);

    whenDialogShows(game, [&] { ++shown; });  // again on a solved board
    clickAt(game.form, game.label(51)->geometry().center());
    QCOMPARE(shown, 3);
    QCOMPARE(game.form.board(), solved);
}

void UiTest::dialogFrame()
{
    Game game;
    TForm2& dialog = game.dialog;
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.size(), QSize(287, 121));
    QCOMPARE(dialog.maximumSize(), QSize(287, 121));
    const Qt::WindowFlags flags = dialog.windowFlags();
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowSystemMenuHint));
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    auto* ok = dialog.findChild<Label*>("Label1");
    auto* message = dialog.findChild<Label*>("Label2");
    QCOMPARE(ok->text(), QString("OK"));
    QCOMPARE(ok->geometry(), QRect(90, 82, 109, 28));
    QCOMPARE(dialog.findChild<Bevel*>("Bevel1")->geometry(), QRect(90, 78, 109, 31));
    QCOMPARE(message->text(), QString("Slagalica kompletna !"));
    QCOMPARE(message->pos(), QPoint(42, 24));
    QVERIFY(message->font().bold());

    // The dialog is not shown in this test; grab() renders a hidden widget as well.
    const QImage shot = dialog.grab().toImage();
    QCOMPARE(shot.pixel(5, 5) | 0xff000000u, qRgb(0, 64, 128));
    QVERIFY(coloursIn(shot, message->geometry()).count(qRgb(255, 255, 0)));
    QVERIFY(coloursIn(shot, ok->geometry()).count(qRgb(0, 255, 0)));
}

// Every control is drawn inside its window's one native window: none gets a
// native window of its own, neither while the dialog shows nor after it.
void UiTest::dialogLeavesTheControlsPaintedInTheirWindows()
{
    Game game;
    game.show();
    newGame(game);
    const auto nativeControls = [&game] {
        QStringList native;
        for (const QWidget* window : {static_cast<QWidget*>(&game.form), static_cast<QWidget*>(&game.dialog)}) {
            for (const QWidget* control : window->findChildren<QWidget*>()) {
                // internalWinId() only reports an existing handle, where winId() would create the
                // native window this test is looking for. The dialog is skipped as a window of its
                // own when the form's children are walked.
                if (!control->isWindow() && (control->internalWinId() || control->testAttribute(Qt::WA_NativeWindow)))
                    native << control->objectName();
            }
        }
        return native;
    };
    QStringList whileShown;
    // The list is taken inside the dialog's loop and compared after the click returns, where a
    // failed comparison ends the test itself.
    whenDialogShows(game, [&] { whileShown = nativeControls(); });
    clickAt(game.form, game.label(51)->geometry().center());
    QCOMPARE(whileShown, QStringList());
    QCOMPARE(nativeControls(), QStringList());
    // A second round, for changes that only show when the dialog is opened again.
    whenDialogShows(game, [] {});
    clickAt(game.form, game.label(51)->geometry().center());
    QCOMPARE(nativeControls(), QStringList());
}

void UiTest::eachSetLaidHomeShowsItsWholePicture_data()
{
    QTest::addColumn<QString>("name");
    // The set travels through the data table as an int and is cast back to PictureSet in the test.
    QTest::addColumn<int>("set");
    QTest::newRow("Brojevi") << "Brojevi" << int(artwork::PictureSet::Numbers);
    QTest::newRow("Zorvela") << "Zorvela" << int(artwork::PictureSet::Photograph);
    QTest::newRow("Nerimo") << "Nerimo" << int(artwork::PictureSet::Scene);
}

void UiTest::eachSetLaidHomeShowsItsWholePicture()
{
    QFETCH(QString, name);
    QFETCH(int, set);
    Game game;
    game.show();
    // The name is set before the new game, which puts that set's pictures on the tiles.
    game.chooser()->setEditText(name);
    newGame(game);
    whenDialogShows(game, [] {});
    clickAt(game.form, game.label(51)->geometry().center());

    const qreal ratio = game.form.devicePixelRatioF();
    // Eight columns by six rows of 60 pixels, without cell 49. A grab has device pixels, so the
    // whole picture is requested at the same ratio, and both images get the same format so that
    // only their colours count.
    const QImage board = game.form.grab(QRect(6, 84, 480, 360)).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage whole = artwork::wholePicture(artwork::PictureSet(set), ratio).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(board.size(), whole.size());
    // Every pixel has to match, so a tile off by one pixel, a wrong tile or a gap between tiles
    // fails.
    QVERIFY(board == whole);
}

void UiTest::widgetsFollowTheModelThroughRandomPlay()
{
    Game game(GameRandom(14));
    game.show();
    std::mt19937 player(99);
    const QRect area = game.form.rect();
    for (int step = 0; step < 3000; ++step) {
        // One step in 300 asks for a new game and one for the solution; while the solution is
        // disabled, that number falls through to a plain click.
        const int what = std::uniform_int_distribution<int>(0, 299)(player);
        if (what == 0) {
            newGame(game);
        } else if (what == 1 && game.label(51)->isEnabled()) {
            whenDialogShows(game, [] {});
            clickAt(game.form, game.label(51)->geometry().center());
        } else {
            const QPoint at(std::uniform_int_distribution<int>(0, area.width() - 1)(player),
                            std::uniform_int_distribution<int>(0, area.height() - 1)(player));
            if (game.chooser()->geometry().contains(at))
                continue;  // the chooser's list would take the next clicks
            // Once a game is on, a random click can open the dialog, for instance by landing on
            // Label51, and nothing would close it without a poll.
            const bool mayComplete = game.form.board().EmptyCell != 0;
            if (mayComplete)
                whenDialogShows(game, [] {});
            clickAt(game.form, at);
            // A poll that met no dialog would live on and press "OK" in a later one.
            // findChildren() returns a list of its own, so deleting during the walk does not
            // disturb it.
            for (QTimer* poll : game.form.findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
                delete poll;  // no dialog came
        }
        QVERIFY2(widgetsShowTheBoard(game), qPrintable(QStringLiteral("step %1").arg(step)));
    }
}

// The application's icon, as start-up gives it.
void UiTest::initTestCase()
{
    // Runs once before all the tests although it is defined last; the icon comparison in
    // creationNumbersCellsAndSeedsOnce() relies on it.
    QApplication::setWindowIcon(artwork::applicationIcon());
}

TESSELKA_QT_TEST_MAIN(UiTest)

#include "ui_test.moc"
