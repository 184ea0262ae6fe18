// puzzle/tests/invariants_test.cpp: a long random game keeps the board's books straight.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "puzzle/moves.h"
#include "puzzle/shuffle.h"
#include "puzzle/tests/board_printer.h"
#include "tests/support/random_sources.h"

namespace puzzle {
namespace {

using test_support::SeededRandom;

// The Tags and EmptyCell are exactly 1..49, and each tile stands on its Tag's cell.
::testing::AssertionResult booksAgree(const Board& board)
{
    // EmptyCell and the 48 Tags make 49 numbers. Sorted, they equal 1..49 only if none is missing,
    // repeated or out of range.
    std::vector<int> numbers{board.EmptyCell};
    for (const Tile& t : board.tiles)
        numbers.push_back(t.Tag);
    std::sort(numbers.begin(), numbers.end());
    std::vector<int> all(kCellCount);
    std::iota(all.begin(), all.end(), 1);
    if (numbers != all)
        return ::testing::AssertionFailure() << "Tags and EmptyCell are not 1..49";
    // This must follow the check above, because cellPlace throws for a Tag outside 1..49.
    for (int tile = 1; tile <= kTileCount; ++tile) {
        const Tile& t = board.tile(tile);
        if (cellPlace(t.Tag) != Place{t.Left, t.Top})
            return ::testing::AssertionFailure() << "tile " << tile << " is not on cell " << t.Tag;
    }
    return ::testing::AssertionSuccess();
}

TEST(Invariants, HoldAfterEveryStepOfALongRandomGame)
{
    // The player has a separate generator, so its choices do not shift with the number of draws a
    // shuffle rejects.
    SeededRandom random(2024);
    SeededRandom player(77);
    Board board = newGame(withNumberedCells(initialBoard()), random);
    int moves = 0;
    int completions = 0;
    for (int step = 0; step < 200000; ++step) {
        // Values 0 and 1 each come about once in a thousand steps, so roughly 200 new games and
        // 200 solutions are mixed into the moves.
        const int action = player.below(1000);
        if (action == 0) {
            board = newGame(board, random);
        } else if (action == 1) {
            board = solved(board);
        } else if (const auto next = slide(board, player.below(kTileCount) + 1)) {
            // A refused slide leaves the board alone, and that step is checked all the same.
            board = *next;
            ++moves;
        }
        completions += isComplete(board) ? 1 : 0;
        // Stops at the first broken step, so the printed board shows where the books first went
        // wrong.
        ASSERT_TRUE(booksAgree(board)) << "step " << step << ::testing::PrintToString(board);
    }
    EXPECT_GT(moves, 10000) << "the random player really played";
    EXPECT_GT(completions, 0);
}

}  // namespace
}  // namespace puzzle
