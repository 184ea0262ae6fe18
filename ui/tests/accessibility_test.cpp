// ui/tests/accessibility_test.cpp: what assistive tools are told about the two windows, and their Press.
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLineEdit>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "accessibility/controls.h"
#include "puzzle/moves.h"
#include "tests/support/game_windows.h"

namespace {

using Game = test_support::GameWindows;

QAccessibleInterface* accessibleOf(QObject* object)
{
    QAccessibleInterface* found = QAccessible::queryAccessibleInterface(object);
    if (!found)
        qFatal("no accessible interface for %s", qPrintable(object->objectName()));
    return found;
}

QWidget* control(const Game& game, const QString& name)
{
    if (name.startsWith(QLatin1String("dialog ")))
        return game.dialog.findChild<QWidget*>(name.mid(7));
    if (name == QLatin1String("Form1"))
        return const_cast<TForm1*>(&game.form);
    if (name == QLatin1String("Form2"))
        return const_cast<TForm2*>(&game.dialog);
    return game.control<QWidget>(name);
}

void press(QWidget* widget)
{
    QAccessibleActionInterface* action = accessibleOf(widget)->actionInterface();
    QVERIFY(action);
    action->doAction(QAccessibleActionInterface::pressAction());
}

void clickAt(QWidget& window, QPoint point)
{
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, point);
}

// The tiles that stand beside the empty cell, by the bookkeeping of their Tags.
std::vector<int> besideTheEmptyCell(const puzzle::Board& board)
{
    std::vector<int> tiles;
    for (int tile = 1; tile <= puzzle::kTileCount; ++tile) {
        if (board.EmptyCell != 0 && puzzle::areNeighbours(board.tile(tile).Tag, board.EmptyCell))
            tiles.push_back(tile);
    }
    return tiles;
}

// The tile on the cell, by the bookkeeping of the Tags; 0 for none.
int tileOnCell(const puzzle::Board& board, int cell)
{
    for (int tile = 1; tile <= puzzle::kTileCount; ++tile) {
        if (board.tile(tile).Tag == cell)
            return tile;
    }
    return 0;
}

bool offersPress(QWidget* control)
{
    return !accessibleOf(control)->state().disabled;
}

// What a screen reader reads of the control as its text.
QString textOf(QWidget* control)
{
    QAccessibleTextInterface* text = accessibleOf(control)->textInterface();
    return text ? text->text(0, text->characterCount()) : QString();
}

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void controlsSayWhatTheyAre_data();
    void controlsSayWhatTheyAre();
    void captionLabelsTheChooser();
    void pressDoesWhatAClickDoes_data();
    void pressDoesWhatAClickDoes();
    void pressReturnsBeforeTheDialogAndNotUnderIt();
    void theBoardIsReadCellByCell();
    void counterValueFollowsTheTicks();
    void nothingTakesTheFocus();
};

void AccessibilityTest::initTestCase()
{
    // Headless, no bridge is on, so no event is sent: the end-to-end tests follow the events.
    accessibility::installAccessibleControls();
}

void AccessibilityTest::controlsSayWhatTheyAre_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("press");
    QTest::addColumn<bool>("disabled");
    QTest::addColumn<bool>("shown");  // neither invisible nor off screen
    const int button = QAccessible::Button;
    const int text = QAccessible::StaticText;
    QTest::newRow("Nova Igra") << "Label50" << button << "Nova Igra"
                               << "" << true << false << true;
    QTest::newRow("Rešenje, disabled until a game") << "Label51" << button << "Rešenje"
                                                    << "" << true << true << true;
    QTest::newRow("the caption") << "Label52" << text << "Slagalica:"
                                 << "" << false << false << true;
    QTest::newRow("the counter") << "Label53" << text << "000"
                                 << "proteklo vreme u sekundama" << false << false << true;
    // Before the first game every cell is empty, so no cell has a tile to move.
    QTest::newRow("a cell") << "Label12" << button << "Polje 12"
                            << "prazno" << true << true << true;
    QTest::newRow("the cell above the board") << "Label49" << button << "Polje 49"
                                              << "prazno" << true << true << true;
    QTest::newRow("a bevel") << "Bevel1" << int(QAccessible::Separator) << ""
                             << "" << false << false << false;
    QTest::newRow("the main window") << "Form1" << int(QAccessible::Window) << "Tesselka"
                                     << "" << false << false << true;
    QTest::newRow("the completion dialog") << "Form2" << int(QAccessible::AlertMessage) << "Slagalica kompletna !"
                                           << "" << false << false << false;
    QTest::newRow("its message") << "dialog Label2" << text << "Slagalica kompletna !"
                                 << "" << false << false << false;
    QTest::newRow("its OK") << "dialog Label1" << button << "OK"
                            << "" << true << false << false;
}

void AccessibilityTest::controlsSayWhatTheyAre()
{
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(bool, press);
    QFETCH(bool, disabled);
    QFETCH(bool, shown);
    Game game;
    game.show();
    QAccessibleInterface* accessible = accessibleOf(::control(game, control));
    QCOMPARE(int(accessible->role()), role);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->text(QAccessible::Description), description);
    QCOMPARE(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()), press);
    const QAccessible::State state = accessible->state();
    QCOMPARE(bool(state.disabled), disabled);
    QCOMPARE(!state.invisible && !state.offscreen, shown);
}

void AccessibilityTest::captionLabelsTheChooser()
{
    Game game;
    QAccessibleInterface* chooser = accessibleOf(game.chooser());
    QAccessibleInterface* caption = accessibleOf(game.label(52));
    QCOMPARE(chooser->role(), QAccessible::ComboBox);
    const auto labels = chooser->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first().first, caption);
    const auto fields = caption->relations(QAccessible::Labelled);
    QCOMPARE(fields.size(), 1);
    QCOMPARE(fields.first().first, chooser);
    // The chooser stays the combo box it was: its list and its field, and Press opens the list.
    QCOMPARE(chooser->childCount(), 2);
    QCOMPARE(chooser->child(0)->object(), game.chooser()->view());
    QCOMPARE(chooser->child(1)->object(), game.chooser()->lineEdit());
    QCOMPARE(chooser->text(QAccessible::Value), QString("Brojevi"));
}

// Each row acts on twin games, one by a real click and one by Press; both must end alike.
void AccessibilityTest::pressDoesWhatAClickDoes_data()
{
    QTest::addColumn<bool>("gameFirst");
    QTest::addColumn<QString>("control");
    QTest::newRow("Nova Igra") << false << "Label50";
    QTest::newRow("Nova Igra in a game") << true << "Label50";
    QTest::newRow("Rešenje before a game") << false << "Label51";
    QTest::newRow("a cell before a game") << false << "Label48";
    // A new game leaves cell 49 empty, so only tile 1, on cell 1 below it, can move.
    QTest::newRow("a cell whose tile can move") << true << "Label1";
    QTest::newRow("a cell whose tile cannot move") << true << "Label2";
    QTest::newRow("the empty cell") << true << "Label49";
}

void AccessibilityTest::pressDoesWhatAClickDoes()
{
    QFETCH(bool, gameFirst);
    QFETCH(QString, control);
    Game clicked;
    Game pressed;
    for (Game* game : {&clicked, &pressed}) {
        game->show();
        if (gameFirst)
            clickAt(game->form, game->label(50)->geometry().center());
    }
    QCOMPARE(pressed.form.board(), clicked.form.board());
    const puzzle::Board before = pressed.form.board();
    // A click where the control stands; beyond the window's client area no click can land.
    const QPoint where = ::control(clicked, control)->geometry().center();
    if (clicked.form.rect().contains(where))
        clickAt(clicked.form, where);
    // None of these clicks opens a dialog; one that a Press would open is closed and reported.
    bool dialogOpened = false;
    QTimer::singleShot(300, &pressed.form, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            dialogOpened = true;
            modal->close();
        }
    });
    press(::control(pressed, control));
    QCOMPARE(pressed.form.board(), before);  // queued: nothing yet
    QTest::qWait(400);
    QVERIFY(!dialogOpened);
    QCOMPARE(pressed.form.board(), clicked.form.board());
    QCOMPARE(pressed.label(51)->isEnabled(), clicked.label(51)->isEnabled());
    QCOMPARE(pressed.label(53)->text(), clicked.label(53)->text());
    QCOMPARE(pressed.timer()->isEnabled(), clicked.timer()->isEnabled());
}

void AccessibilityTest::pressReturnsBeforeTheDialogAndNotUnderIt()
{
    Game game;
    game.show();
    press(game.label(50));
    QTRY_VERIFY(game.label(51)->isEnabled());
    bool checked = false;
    bool shown = false;
    auto* poll = new QTimer(&game.form);
    QObject::connect(poll, &QTimer::timeout, poll, [&] {
        if (QApplication::activeModalWidget() != &game.dialog)
            return;
        poll->stop();
        shown = true;
        // Neither a command nor a tile of the main window takes a Press while the dialog shows.
        const puzzle::Board solved = game.form.board();
        press(game.label(50));
        press(game.label(1));
        QTest::qWait(50);
        checked = game.form.board() == solved;
        press(game.dialog.findChild<QWidget*>(QStringLiteral("Label1")));
    });
    poll->start(10);
    press(game.label(51));
    QVERIFY(!shown);  // the tool's call returned before the dialog opened
    QTRY_VERIFY(checked);
    QTRY_VERIFY(!game.dialog.isVisible());
    QVERIFY(puzzle::isComplete(game.form.board()));
}

void AccessibilityTest::theBoardIsReadCellByCell()
{
    Game game(test_support::GameRandom(5));
    game.show();
    QSet<QObject*> cells;
    for (int cell = 1; cell <= puzzle::kCellCount; ++cell)
        cells.insert(game.label(cell));
    QAccessibleInterface* window = accessibleOf(&game.form);
    QSet<QObject*> shownCells;
    for (int child = 0; child < window->childCount(); ++child) {
        QObject* control = window->child(child)->object();
        QVERIFY2(!qobject_cast<platform::Image*>(control), "the tiles are read through their cells");
        QCOMPARE(window->indexOfChild(window->child(child)), child);
        if (cells.contains(control))
            shownCells.insert(control);
    }
    QCOMPARE(shownCells, cells);
    for (int cell = 1; cell <= puzzle::kCellCount; ++cell)
        QVERIFY(!offersPress(game.label(cell)));
    clickAt(game.form, game.label(50)->geometry().center());
    const int textLength = textOf(game.label(1)).size();
    QVERIFY(textLength >= 6);  // "prazno" whole
    for (std::size_t move = 0; move < 20; ++move) {
        const puzzle::Board board = game.form.board();
        const std::vector<int> beside = besideTheEmptyCell(board);
        std::vector<int> offered;  // the tiles on the cells that offer Press
        for (int cell = 1; cell <= puzzle::kCellCount; ++cell) {
            const int tile = tileOnCell(board, cell);
            const QString text = textOf(game.label(cell));
            QCOMPARE(text.size(), textLength);
            QCOMPARE(text.trimmed(), tile ? QString::number(tile) : QStringLiteral("prazno"));
            const QString home = tile == cell ? QStringLiteral("Pločica %1, na svom mestu").arg(tile)
                                              : QStringLiteral("Pločica %1, pripada polju %1").arg(tile);
            QCOMPARE(accessibleOf(game.label(cell))->text(QAccessible::Description),
                     tile ? home : QStringLiteral("prazno"));
            if (offersPress(game.label(cell)))
                offered.push_back(tile);
        }
        std::sort(offered.begin(), offered.end());
        QCOMPARE(offered, beside);
        const int tile = beside.at(move % beside.size());
        press(game.label(board.tile(tile).Tag));
        QTRY_COMPARE(game.form.board().EmptyCell, board.tile(tile).Tag);
        QCOMPARE(game.form.board().tile(tile).Tag, board.EmptyCell);
    }
}

void AccessibilityTest::counterValueFollowsTheTicks()
{
    Game game;
    game.show();
    QAccessibleValueInterface* value = accessibleOf(game.label(53))->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->currentValue().toInt(), 0);
    clickAt(game.form, game.label(50)->geometry().center());
    for (int tick = 1; tick <= 3; ++tick) {
        emit game.timer()->ticked();
        QCOMPARE(value->currentValue().toInt(), tick);
        QCOMPARE(accessibleOf(game.label(53))->text(QAccessible::Name), QString::number(tick));
    }
    value->setCurrentValue(100);  // read only
    QCOMPARE(game.label(53)->text(), QString("3"));
    QVERIFY(accessibleOf(game.label(53))->state().readOnly);
}

void AccessibilityTest::nothingTakesTheFocus()
{
    Game game;
    game.show();
    for (QWidget* widget : game.form.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const bool chooser = widget == game.chooser();
        QCOMPARE(bool(accessibleOf(widget)->state().focusable), chooser);
    }
    QVERIFY(!accessibleOf(&game.dialog)->state().focusable);
    for (QWidget* widget : game.dialog.findChildren<QWidget*>())
        QVERIFY(!accessibleOf(widget)->state().focusable);
}

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
