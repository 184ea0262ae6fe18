// ui/tests/accessibility_events_test.cpp: every change that the game's controls report reaches
// assistive tools as an event, as a screen reader's cache learns of changes from events alone.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QTest>
#include <QTimer>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <functional>
#include <vector>

#include "accessibility/controls.h"
#include "puzzle/moves.h"
#include "tests/support/game_windows.h"

namespace {

using Game = test_support::GameWindows;

// What a tool was told, in order.
struct Told {
    QAccessible::Event type;
    QObject* object;
    QAccessible::State changed;  // for a state change
    QString message;             // for an announcement
};

std::vector<Told>* told = nullptr;

void record(QAccessibleEvent* event)
{
    if (!told)
        return;
    Told t{event->type(), event->object(), {}, {}};
    if (event->type() == QAccessible::StateChanged)
        t.changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (event->type() == QAccessible::Announcement)
        t.message = static_cast<QAccessibleAnnouncementEvent*>(event)->message();
#endif
    // Before Qt 6.8 a message is a notification shown anew, named by the message: hidden and then
    // shown, so that a tool takes each message as news.
    const bool shownAnew =
        !told->empty() && told->back().type == QAccessible::ObjectHide && told->back().object == event->object();
    if (event->type() == QAccessible::ObjectShow && shownAnew && event->object()
        && event->object()->objectName() == QLatin1String("Announcement")) {
        if (QAccessibleInterface* note = QAccessible::queryAccessibleInterface(event->object()))
            t.message = note->text(QAccessible::Name);
    }
    told->push_back(t);
}

// What one control reports, as a screen reader's cache keeps it.
struct Report {
    QString name;
    QString description;
    bool disabled = false;
    bool showing = false;
    bool focused = false;
    QString value;
};

Report reportOf(QObject* object)
{
    QAccessibleInterface* control = QAccessible::queryAccessibleInterface(object);
    if (!control)
        qFatal("no accessible interface for %s", qPrintable(object->objectName()));
    const QAccessible::State state = control->state();
    QAccessibleValueInterface* value = control->valueInterface();
    return {control->text(QAccessible::Name),
            control->text(QAccessible::Description),
            bool(state.disabled),
            !state.invisible && !state.offscreen,
            bool(state.focused),
            value ? value->currentValue().toString() : QString()};
}

// Every control that a tool can reach in the two windows, and the windows themselves: what the
// main window shows tools, and the dialog with all of its controls, shown or not.
std::vector<QObject*> controlsOf(const Game& game)
{
    std::vector<QObject*> controls{const_cast<TForm1*>(&game.form), const_cast<TForm2*>(&game.dialog)};
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(const_cast<TForm1*>(&game.form));
    for (int child = 0; child < window->childCount(); ++child)
        controls.push_back(window->child(child)->object());
    for (QWidget* control : game.dialog.findChildren<QWidget*>())
        controls.push_back(control);
    return controls;
}

using Reports = QMap<QObject*, Report>;

Reports reportsOf(const Game& game)
{
    Reports reports;
    for (QObject* control : controlsOf(game))
        reports.insert(control, reportOf(control));
    return reports;
}

bool wasTold(const std::vector<Told>& events, QObject* object, const std::function<bool(const Told&)>& match)
{
    for (const Told& t : events) {
        if (t.object == object && match(t))
            return true;
    }
    return false;
}

// Each change between the two reports came with its event: a tool that keeps what it read
// and follows the events holds what the controls report now. Returns what went untold.
QStringList untold(const Reports& before, const Reports& after, const std::vector<Told>& events)
{
    QStringList missing;
    for (auto it = after.begin(); it != after.end(); ++it) {
        QObject* object = it.key();
        const Report& was = before.value(object);
        const Report& now = it.value();
        const QString who = QStringLiteral("%1 (%2)").arg(object->objectName(), now.name);
        auto expect = [&](bool changed, const char* what, const std::function<bool(const Told&)>& match) {
            if (changed && !wasTold(events, object, match))
                missing << QStringLiteral("%1: %2").arg(who, QLatin1String(what));
        };
        expect(was.name != now.name, "name", [](const Told& t) { return t.type == QAccessible::NameChanged; });
        expect(was.description != now.description, "description",
               [](const Told& t) { return t.type == QAccessible::DescriptionChanged; });
        expect(was.disabled != now.disabled, "enabled",
               [](const Told& t) { return t.type == QAccessible::StateChanged && t.changed.disabled; });
        expect(was.showing != now.showing, now.showing ? "shown" : "hidden", [&](const Told& t) {
            return t.type == (now.showing ? QAccessible::ObjectShow : QAccessible::ObjectHide);
        });
        expect(!was.focused && now.focused, "focused", [](const Told& t) { return t.type == QAccessible::Focus; });
        expect(was.value != now.value, "value", [](const Told& t) { return t.type == QAccessible::ValueChanged; });
    }
    return missing;
}

QStringList messagesOf(const std::vector<Told>& events)
{
    QStringList messages;
    for (const Told& t : events) {
        if (!t.message.isEmpty())
            messages << t.message;
    }
    return messages;
}

// The tiles that may move into the empty cell, by the bookkeeping of their Tags.
std::vector<int> besideTheEmptyCell(const puzzle::Board& board)
{
    std::vector<int> tiles;
    for (int tile = 1; tile <= puzzle::kTileCount; ++tile) {
        if (puzzle::areNeighbours(board.tile(tile).Tag, board.EmptyCell))
            tiles.push_back(tile);
    }
    return tiles;
}

void clickAt(QWidget& window, QPoint point)
{
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, point);
}

bool listsWindow(QObject* window)
{
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    for (int child = 0; child < application->childCount(); ++child) {
        if (application->child(child)->object() == window)
            return application->indexOfChild(application->child(child)) == child;
    }
    return false;
}

}  // namespace

class AccessibilityEventsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void aNewGameAndMovesAreTold();
    void theDialogIsToldAndTakesTheFocus();
    void theCounterIsTold();

private:
    // Runs the action, and checks that every change it made to what the controls report was told.
    std::vector<Told> tellsEveryChange(const Game& game, const std::function<void()>& action);

    std::vector<Told> events_;
};

void AccessibilityEventsTest::initTestCase()
{
    accessibility::installAccessibleControls();
    QAccessible::installUpdateHandler(record);
    // On as when a screen reader listens, with no bridge: every event comes to `record` alone.
    // Qt offers this only through its platform layer, as its own tests use it.
    QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
    QVERIFY(platform);
    platform->setActive(true);
    QVERIFY(QAccessible::isActive());
}

void AccessibilityEventsTest::init()
{
    events_.clear();
    told = &events_;
}

void AccessibilityEventsTest::cleanup()
{
    told = nullptr;
}

std::vector<Told> AccessibilityEventsTest::tellsEveryChange(const Game& game, const std::function<void()>& action)
{
    const Reports before = reportsOf(game);
    events_.clear();
    action();
    std::vector<Told> events = events_;
    const QStringList missing = untold(before, reportsOf(game), events);
    [&] { QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral("; ")))); }();
    return events;
}

void AccessibilityEventsTest::aNewGameAndMovesAreTold()
{
    Game game(test_support::GameRandom(11));
    game.show();
    // The new game's message names the empty cell and the one tile that may move, tile 1 below it.
    std::vector<Told> events = tellsEveryChange(game, [&] { clickAt(game.form, game.label(50)->geometry().center()); });
    QCOMPARE(messagesOf(events), QStringList{QStringLiteral("Nova igra, prazno je polje 49: dole 1")});
    for (int move = 0; move < 12; ++move) {
        const puzzle::Board board = game.form.board();
        const std::vector<int> beside = besideTheEmptyCell(board);
        const int tile = beside.at(static_cast<std::size_t>(move) % beside.size());
        events = tellsEveryChange(game, [&] { clickAt(game.form, game.tile(tile)->geometry().center()); });
        QCOMPARE(game.form.board().tile(tile).Tag, board.EmptyCell);
        // One message, for this move: the tile, and every tile that may move next by its number.
        const QStringList messages = messagesOf(events);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(QStringLiteral("Pločica %1 na polju %2,").arg(tile).arg(board.EmptyCell)),
                 qPrintable(messages.first()));
        QVERIFY(messages.first().contains(QStringLiteral("prazno je polje %1:").arg(game.form.board().EmptyCell)));
        for (int next : besideTheEmptyCell(game.form.board()))
            QVERIFY2(messages.first().contains(QStringLiteral(" %1").arg(next)), qPrintable(messages.first()));
    }
}

void AccessibilityEventsTest::theDialogIsToldAndTakesTheFocus()
{
    Game game;
    game.show();
    clickAt(game.form, game.label(50)->geometry().center());
    QVERIFY(!listsWindow(&game.dialog));
    for (int round = 0; round < 2; ++round) {  // shown, hidden and shown again
        bool checked = false;
        Reports beforeShowing;
        Reports beforeHiding;
        QTimer::singleShot(0, &game.form, [&] {
            [&] {
                QTRY_VERIFY(game.dialog.isActiveWindow());
                const QStringList missing = untold(beforeShowing, reportsOf(game), events_);
                QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral("; "))));
                // The dialog, with no control to take the focus, holds it itself, so that a
                // screen reader's focus follows it there; none of its controls takes it.
                QVERIFY(reportOf(&game.dialog).focused);
                for (QWidget* control : game.dialog.findChildren<QWidget*>())
                    QVERIFY(!QAccessible::queryAccessibleInterface(control)->state().focusable);
                QVERIFY(listsWindow(&game.dialog) && listsWindow(&game.form));
                // Its message is also told, once it holds the focus, for a tool that took in the dialog before.
                QTRY_COMPARE(messagesOf(events_), QStringList{QStringLiteral("Slagalica kompletna !")});
                checked = true;
            }();
            beforeHiding = reportsOf(game);
            events_.clear();
            QTest::mouseClick(game.dialog.windowHandle(), Qt::LeftButton, {},
                              game.dialog.findChild<QWidget*>(QStringLiteral("Label1"))->geometry().center());
        });
        beforeShowing = reportsOf(game);
        events_.clear();
        // "Rešenje": the dialog shows, and the click returns once its OK has closed it.
        clickAt(game.form, game.label(51)->geometry().center());
        QVERIFY(checked);
        QVERIFY(!game.dialog.isVisible() && !listsWindow(&game.dialog));
        const QStringList missing = untold(beforeHiding, reportsOf(game), events_);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral("; "))));
    }
}

void AccessibilityEventsTest::theCounterIsTold()
{
    Game game;
    game.show();
    clickAt(game.form, game.label(50)->geometry().center());
    for (int tick = 1; tick <= 3; ++tick)
        tellsEveryChange(game, [&] { emit game.timer()->ticked(); });
    QCOMPARE(game.label(53)->text(), QString("3"));
}

QTEST_MAIN(AccessibilityEventsTest)
#include "accessibility_events_test.moc"
