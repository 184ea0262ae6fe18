// bench/in_process.cpp: in-process timings of a new game, a move with its repaint, and the completion test.
//
// Runs headless on Qt's offscreen platform (set here unless the caller chose
// one). The window benchmarks use a real, shown TForm1; a move's repaint is
// included by letting the event loop deliver the paint that the move asked for.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "accessibility/controls.h"
#include "artwork/numbers_set.h"
#include "artwork/picture_sets.h"
#include "platform/application.h"
#include "platform/random.h"
#include "puzzle/board.h"
#include "puzzle/moves.h"
#include "puzzle/shuffle.h"
#include "tests/support/game_windows.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

namespace {

constexpr std::array kSetNames{"Brojevi", "Zorvela", "Nerimo"};
constexpr std::array kSets{artwork::PictureSet::Numbers, artwork::PictureSet::Photograph, artwork::PictureSet::Scene};

puzzle::Board numberedBoard()
{
    return puzzle::withNumberedCells(puzzle::initialBoard());
}

// A tile that may jump into the empty cell, picked at random among those beside
// it, so that a run of moves wanders over the whole board.
int movableTile(const puzzle::Board& board, std::mt19937& pick)
{
    std::array<int, 4> candidates{};
    int count = 0;
    for (int number = 1; number <= puzzle::kTileCount; ++number) {
        if (puzzle::areNeighbours(board.tile(number).Tag, board.EmptyCell))
            candidates[count++] = number;
    }
    return candidates[std::uniform_int_distribution<int>(0, count - 1)(pick)];
}

QRect squareAt(puzzle::Place place)
{
    return {place.Left, place.Top, puzzle::kCellSize, puzzle::kCellSize};
}

long long area(const QRegion& region)
{
    long long pixels = 0;
    for (const QRect& rect : region)
        pixels += static_cast<long long>(rect.width()) * rect.height();
    return pixels;
}

// A shown main window with a game under way, its events settled, built as the tests build it
// (tests/support/game_windows.h). The counter's timer is held still, so its once-a-second
// repaint neither costs nor counts as part of a move. Its completion dialog is left out until
// throughCompletionDialog, so that a random walk that completes the board goes on.
class ShownWindow {
public:
    explicit ShownWindow(const char* setName = kSetNames[0])
    {
        game_.form.setCompletionDialog(nullptr);
        game_.form.show();
        if (!QTest::qWaitForWindowExposed(&game_.form))
            std::fprintf(stderr, "tesselka_bench: the window was never exposed\n");
        game_.chooser()->setEditText(QString::fromUtf8(setName));
        game_.form.Label50Click();
        settle();
    }

    // Shows the completion dialog once and answers it, as a player's window has
    // after the first completed puzzle, then starts a new game. The dialog's
    // own native window must leave the board's controls painted inside the
    // main window, so that moves cost what they cost before it.
    void throughCompletionDialog()
    {
        game_.form.setCompletionDialog(&game_.dialog);
        QTimer::singleShot(0, &game_.dialog, &TForm2::Label1Click);
        game_.form.Label51Click();                // returns once the dialog is answered
        game_.form.setCompletionDialog(nullptr);  // a random walk that completes the board goes on
        game_.form.Label50Click();
        settle();
    }

    TForm1& form() { return game_.form; }

    void settle()
    {
        game_.timer()->setEnabled(false);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

private:
    test_support::GameWindows game_;
};

// Sees every paint event of the window's widgets and gathers what they covered,
// in the window's own coordinates.
class PaintMeter : public QObject {
public:
    explicit PaintMeter(QWidget& window) : window_(window) { qApp->installEventFilter(this); }
    ~PaintMeter() override { qApp->removeEventFilter(this); }

    void reset()
    {
        events_ = 0;
        region_ = QRegion();
    }
    [[nodiscard]] int events() const { return events_; }
    [[nodiscard]] const QRegion& region() const { return region_; }
    [[nodiscard]] const std::map<std::string, long long>& eventsByKind() const { return byKind_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->window() != &window_)
            return false;
        ++events_;
        region_ += static_cast<QPaintEvent*>(event)->region().translated(widget->mapTo(&window_, QPoint(0, 0)));
        ++byKind_[kindOf(*widget)];
        return false;
    }

private:
    static std::string kindOf(const QWidget& widget)
    {
        const QString name = widget.objectName();
        if (name.startsWith(QLatin1String("Image")))
            return "tile";
        if (name.startsWith(QLatin1String("Label"))) {
            bool number = false;
            const int n = name.mid(5).toInt(&number);
            if (number && n >= 1 && n <= puzzle::kCellCount)
                return "cell";
        }
        if (&widget == widget.window())
            return "window";
        return "other:" + std::string(widget.metaObject()->className()) + ":" + name.toStdString();
    }

    QWidget& window_;
    int events_ = 0;
    QRegion region_;
    std::map<std::string, long long> byKind_;
};

// --- New game -----------------------------------------------------------------

// The board model alone: the shuffle and the placing of all 48 tiles.
void BM_NewGame_Model(benchmark::State& state)
{
    platform::ClockRandom random;
    random.seedFromClock();
    const puzzle::Board start = numberedBoard();
    for (auto _ : state) {
        puzzle::Board board = puzzle::newGame(start, random);
        benchmark::DoNotOptimize(board);
    }
}
BENCHMARK(BM_NewGame_Model);

// The whole "Nova Igra" handler on the real window: the chosen set onto the
// tiles (already cut, as from the second game of a run on), the counter, the
// shuffle and the moving of the 48 tiles. The repaint that follows is left out.
void BM_NewGame_Window_Handler(benchmark::State& state)
{
    ShownWindow shown(kSetNames[state.range(0)]);
    for (auto _ : state) {
        shown.form().Label50Click();
        state.PauseTiming();
        shown.settle();
        state.ResumeTiming();
    }
    state.SetLabel(kSetNames[state.range(0)]);
}
BENCHMARK(BM_NewGame_Window_Handler)->DenseRange(0, 2);

// The same handler followed by the repaint of the window it leads to.
void BM_NewGame_Window_WithRepaint(benchmark::State& state)
{
    ShownWindow shown(kSetNames[state.range(0)]);
    for (auto _ : state) {
        shown.form().Label50Click();
        shown.settle();
    }
    state.SetLabel(kSetNames[state.range(0)]);
}
BENCHMARK(BM_NewGame_Window_WithRepaint)->DenseRange(0, 2);

// What a set's first use costs before it is kept: the whole picture drawn (the
// numbers) or decoded and scaled to the board (the two pictures), made afresh
// on every call. wholePicture keeps the drawn numbers, so they are drawn here
// with numbersPicture itself.
void BM_PictureSet_Make(benchmark::State& state)
{
    const artwork::PictureSet set = kSets[state.range(0)];
    for (auto _ : state) {
        QImage picture =
            set == artwork::PictureSet::Numbers ? artwork::numbersPicture(1.0) : artwork::wholePicture(set, 1.0);
        benchmark::DoNotOptimize(picture);
    }
    state.SetLabel(kSetNames[state.range(0)]);
}
BENCHMARK(BM_PictureSet_Make)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// --- One move ---------------------------------------------------------------

// The move rule on the model alone.
void BM_Move_Model(benchmark::State& state)
{
    platform::ClockRandom random;
    random.seedFromClock();
    puzzle::Board board = puzzle::newGame(numberedBoard(), random);
    std::mt19937 pick(1);
    for (auto _ : state) {
        const int tile = movableTile(board, pick);
        board = *puzzle::slide(board, tile);
        benchmark::DoNotOptimize(board);
    }
}
BENCHMARK(BM_Move_Model);

// A click's handler on a shown window, then the event loop until the paint it
// asked for has been delivered and flushed.
// Moves a random movable tile and lets the window repaint, once per iteration.
void timeMovesWithRepaint(benchmark::State& state, ShownWindow& shown)
{
    std::mt19937 pick(1);
    for (auto _ : state) {
        shown.form().zor1Click(movableTile(shown.form().board(), pick));
        QCoreApplication::processEvents();
    }
}

void BM_Move_WithRepaint(benchmark::State& state)
{
    ShownWindow shown;
    timeMovesWithRepaint(state, shown);
}
BENCHMARK(BM_Move_WithRepaint);

// The handler alone, the paint left to the event loop outside the timing.
void BM_Move_Handler(benchmark::State& state)
{
    ShownWindow shown;
    std::mt19937 pick(1);
    for (auto _ : state) {
        shown.form().zor1Click(movableTile(shown.form().board(), pick));
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Move_Handler);

// What a move repaints, measured from the paint events themselves (the meter's
// bookkeeping makes this one's time meaningless). Reported per move:
// paint events, pixels painted, and pixels painted outside the moved tile's
// old and new squares, which should be none.
void measureRepaintedArea(benchmark::State& state, ShownWindow& shown)
{
    PaintMeter meter(shown.form());
    std::mt19937 pick(1);
    long long events = 0;
    long long painted = 0;
    long long outside = 0;
    long long movesWithoutPaint = 0;
    for (auto _ : state) {
        const puzzle::Board& before = shown.form().board();
        const int tile = movableTile(before, pick);
        const QRegion expected = QRegion(squareAt({before.tile(tile).Left, before.tile(tile).Top}))
                                 + QRegion(squareAt(puzzle::cellPlace(before.EmptyCell)));
        meter.reset();
        shown.form().zor1Click(tile);
        QCoreApplication::processEvents();
        events += meter.events();
        painted += area(meter.region());
        outside += area(meter.region() - expected);
        movesWithoutPaint += meter.events() == 0 ? 1 : 0;
    }
    using benchmark::Counter;
    state.counters["paints"] = Counter(double(events), Counter::kAvgIterations);
    state.counters["painted_px"] = Counter(double(painted), Counter::kAvgIterations);
    state.counters["outside_px"] = Counter(double(outside), Counter::kAvgIterations);
    state.counters["unpainted_moves"] = Counter(double(movesWithoutPaint));
    std::string kinds;
    for (const auto& [kind, count] : meter.eventsByKind())
        kinds += kind + "=" + std::to_string(count) + " ";
    state.SetLabel(kinds);
}

void BM_Move_RepaintedArea(benchmark::State& state)
{
    ShownWindow shown;
    measureRepaintedArea(state, shown);
}
BENCHMARK(BM_Move_RepaintedArea)->Iterations(2000);

// The same two after a completion dialog has been shown and answered once.
void BM_Move_WithRepaint_AfterDialog(benchmark::State& state)
{
    ShownWindow shown;
    shown.throughCompletionDialog();
    timeMovesWithRepaint(state, shown);
}
BENCHMARK(BM_Move_WithRepaint_AfterDialog);

void BM_Move_RepaintedArea_AfterDialog(benchmark::State& state)
{
    ShownWindow shown;
    shown.throughCompletionDialog();
    measureRepaintedArea(state, shown);
}
BENCHMARK(BM_Move_RepaintedArea_AfterDialog)->Iterations(2000);

// --- Completion test ----------------------------------------------------------

// Arg 0: a shuffled board (the test stops at the first tile away from home);
// arg 1: a solved board (all 48 tiles looked at).
void BM_IsComplete(benchmark::State& state)
{
    platform::ClockRandom random;
    random.seedFromClock();
    puzzle::Board board = puzzle::newGame(numberedBoard(), random);
    if (state.range(0) == 1)
        board = puzzle::solved(board);
    for (auto _ : state) {
        benchmark::DoNotOptimize(board);
        bool complete = puzzle::isComplete(board);
        benchmark::DoNotOptimize(complete);
    }
    state.SetLabel(state.range(0) == 1 ? "solved board" : "shuffled board");
}
BENCHMARK(BM_IsComplete)->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Application app(argc, argv);
    accessibility::installAccessibleControls();  // as the game's start-up does
    // The chooser's text cursor would otherwise blink into the move's paints.
    QApplication::setCursorFlashTime(0);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
