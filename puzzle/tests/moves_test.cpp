// puzzle/tests/moves_test.cpp: the move rule, the completion test and the solution command.
#include <gtest/gtest.h>

#include <set>

#include "puzzle/moves.h"
#include "puzzle/shuffle.h"
#include "puzzle/tests/board_printer.h"
#include "tests/support/random_sources.h"

namespace puzzle {
namespace {

using test_support::homeDraws;
using test_support::ScriptedRandom;
using test_support::SeededRandom;

// Checks the move rule, the completion test and the solution on boards made by newGame. The
// helpers build a board that is home from the start or a shuffled one, find tiles through their
// Tags, and steer the empty cell by real slides, so the tests can name cells without knowing which
// tiles the shuffle put there.
Board homeGame()
{
    ScriptedRandom random(homeDraws());
    return newGame(withNumberedCells(initialBoard()), random);
}

// Whatever the seed, tile 1 starts on cell 1 and cell 49 is empty, which is why the paths below
// begin with cell 1.
Board shuffledGame(unsigned seed)
{
    SeededRandom random(seed);
    return newGame(withNumberedCells(initialBoard()), random);
}

// Searches by Tag, not place, so it still finds a tile whose Left and Top a test has changed.
// Gives 0 for the empty cell, which is no valid tile number.
int tileOnCell(const Board& board, int cell)
{
    for (int tile = 1; tile <= kTileCount; ++tile) {
        if (board.tile(tile).Tag == cell)
            return tile;
    }
    return 0;
}

// Asks slide about every tile and drops the resulting boards; slide works on a copy, so the board
// given stays as it was.
std::set<int> movableTiles(const Board& board)
{
    std::set<int> movable;
    for (int tile = 1; tile <= kTileCount; ++tile) {
        if (slide(board, tile))
            movable.insert(tile);
    }
    return movable;
}

// Walks the empty cell along a path of neighbouring cells, one move per step.
Board moveEmptyAlong(Board board, std::initializer_list<int> cells)
{
    // Each number is the cell that becomes empty next. From a new game, {1, 9} moves the tile on
    // cell 1 up to 49, then the tile on cell 9 up to 1.
    for (int cell : cells) {
        const auto next = slide(board, tileOnCell(board, cell));
        // A fatal ASSERT cannot be used in a function that returns a value, so a refused step is
        // reported and the walk goes on from the same board.
        EXPECT_TRUE(next) << "no move from cell " << cell;
        if (next)
            board = *next;
    }
    return board;
}

TEST(Moves, WhichTilesMayMove)
{
    const Board start = shuffledGame(3);
    const Board oneUp = moveEmptyAlong(start, {1});
    // Goes down the first column to cell 17, then right to cell 20, which has a neighbour on all
    // four sides.
    const Board middle = moveEmptyAlong(start, {1, 9, 17, 18, 19, 20});
    struct Case {
        const Board* board;
        std::set<int> cells;
        const char* why;
    };
    const Case cases[] = {
        {&start, {1}, "a new game: only the tile on cell 1 may go up into cell 49"},
        {&oneUp, {49, 2, 9}, "tile 1 up: it may come back, and the tiles on cells 2 and 9 may move"},
        {&middle, {12, 19, 21, 28}, "empty in the middle: its four row and column neighbours"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The cases name cells, but slide takes tiles, so each cell is translated on the board it
        // belongs to.
        std::set<int> expected;
        for (int cell : c.cells)
            expected.insert(tileOnCell(*c.board, cell));
        EXPECT_EQ(movableTiles(*c.board), expected);
    }
}

TEST(Moves, AMoveExchangesTheBookkeeping)
{
    // Cell 1 is now empty, so the tile on cell 2 can move left into it.
    const Board before = moveEmptyAlong(shuffledGame(5), {1});
    const int tile = tileOnCell(before, 2);
    const auto after = slide(before, tile);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->EmptyCell, 2);       // the cell the tile left
    EXPECT_EQ(after->tile(tile).Tag, 1);  // the cell that was empty
    EXPECT_EQ(after->tile(tile).Left, cellPlace(1).Left);
    EXPECT_EQ(after->tile(tile).Top, cellPlace(1).Top);
    for (int other = 1; other <= kTileCount; ++other) {
        if (other != tile) {
            EXPECT_EQ(after->tile(other), before.tile(other)) << "tile " << other;
        }
    }
}

TEST(Moves, ReachBoundsAreInclusive)
{
    // Off-grid places cannot arise in play, but they pin down the rule itself.
    struct Case {
        int dLeft;
        int dTop;
        bool moves;
        const char* why;
    };
    const Case cases[] = {
        {0, 65, true, "65 below still passes"},
        {-65, 0, true, "65 to the left still passes"},
        {0, 66, false, "66 is too far"},
        {66, 0, false, "66 is too far sideways"},
        {60, 60, false, "diagonal"},
        {5, 60, false, "neither in the row nor in the column"},
        {0, 0, true, "a tile standing on the empty cell itself"},
        {0, 120, false, "two cells away in the column"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Built afresh for each case, since the tile is then put off the grid.
        Board board = moveEmptyAlong(shuffledGame(11), {1, 9, 17, 18, 19, 20});  // empty: 20
        const Place empty = cellPlace(20);
        const int tile = tileOnCell(board, 21);
        // Only the place changes; the Tag stays 21. The rule measures places, so {5, 60} fails
        // although both distances are within 65.
        board.tile(tile).Left = empty.Left + c.dLeft;
        board.tile(tile).Top = empty.Top + c.dTop;
        EXPECT_EQ(slide(board, tile).has_value(), c.moves);
    }
}

TEST(Moves, NothingMovesBeforeTheFirstGame)
{
    const Board board = withNumberedCells(initialBoard());
    // EmptyCell is 0, so slide refuses before it looks at any place.
    EXPECT_TRUE(movableTiles(board).empty());
}

TEST(Completion, CountsTilesAtHomeByPlace)
{
    const Board home = homeGame();
    EXPECT_EQ(tilesAtHome(home), 48);
    EXPECT_TRUE(isComplete(home));

    // Cell 1 lies directly under the empty cell 49, so this slide has a result to dereference.
    const Board oneUp = *slide(home, 1);  // tile 1 in cell 49
    EXPECT_EQ(tilesAtHome(oneUp), 47);
    EXPECT_FALSE(isComplete(oneUp));

    const Board back = *slide(oneUp, 1);
    EXPECT_TRUE(isComplete(back));
    // Equality covers Tags and EmptyCell too, so a move and its reverse must restore the books as
    // well as the places.
    EXPECT_EQ(back, home);
}

TEST(Completion, ABoardSolvedByMoves)
{
    // From a home board, walk the empty cell around a loop and back the same
    // way: every tile comes home again and the books agree with the places.
    const Board home = homeGame();
    // Tile 1 goes to cell 49, 2 to 1, 10 to 2 and 9 to 10, leaving cell 9 empty and four tiles
    // away from home.
    const Board away = moveEmptyAlong(home, {1, 2, 10, 9});
    EXPECT_FALSE(isComplete(away));
    // The same cells in reverse: tile 9 returns first and tile 1 last, from cell 49.
    const Board back = moveEmptyAlong(away, {10, 2, 1, 49});
    EXPECT_TRUE(isComplete(back));
    EXPECT_EQ(back.EmptyCell, 49);
    for (int tile = 1; tile <= kTileCount; ++tile)
        EXPECT_EQ(back.tile(tile).Tag, tile);
}

TEST(Solution, PutsEveryTileHomeWithMatchingBooks)
{
    struct Case {
        Board board;
        const char* why;
    };
    const Case cases[] = {
        {shuffledGame(21), "a shuffled board"},
        {moveEmptyAlong(shuffledGame(22), {1, 9, 10}), "a board in play"},
        {homeGame(), "a board already solved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Board after = solved(c.board);
        EXPECT_TRUE(isComplete(after));
        // Compares the whole board, so a Tag left over from before the solution would show here.
        EXPECT_EQ(after, homeGame()) << "exactly a board completed by moves";
        // Solving a solved board changes nothing.
        EXPECT_EQ(solved(after), after);
    }
}

TEST(Solution, PlayAfterItNeverStacksTiles)
{
    // Left as they were, the books would let a tile jump onto one at home.
    const Board after = solved(moveEmptyAlong(shuffledGame(8), {1, 9, 10, 18}));
    // With cell 49 empty, only the tile on cell 1 is in reach.
    EXPECT_EQ(movableTiles(after), std::set<int>{1});
    const Board up = *slide(after, 1);
    // Cell 1 is empty now: tile 1 can return from cell 49, and tiles 2 and 9 stand beside the gap.
    EXPECT_EQ(movableTiles(up), (std::set<int>{1, 2, 9}));
    EXPECT_TRUE(isComplete(*slide(up, 1)));
}

}  // namespace
}  // namespace puzzle
