// puzzle/tests/shuffle_test.cpp: the rejection-sampled, always solvable shuffle.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>

#include "puzzle/moves.h"
#include "puzzle/shuffle.h"
#include "puzzle/tests/board_printer.h"
#include "tests/support/random_sources.h"

namespace puzzle {
namespace {

using test_support::homeDraws;
using test_support::ScriptedRandom;
using test_support::SeededRandom;

const Board kNumbered = withNumberedCells(initialBoard());

SlotTable slotsOf(const Board& board)
{
    SlotTable slots{};
    for (int tile = 2; tile <= kTileCount; ++tile)
        slots[tile - 2] = board.tile(tile).Tag;
    return slots;
}

void expectAGameLayout(const Board& board)
{
    EXPECT_EQ(board.EmptyCell, 49);
    EXPECT_EQ(board.tile(1), (Tile{6, 84, 1})) << "tile 1 starts at home";
    std::vector<int> cells;
    for (int tile = 1; tile <= kTileCount; ++tile) {
        const Tile& t = board.tile(tile);
        ASSERT_GE(t.Tag, 1);
        ASSERT_LE(t.Tag, 48) << "no tile starts on cell 49";
        EXPECT_EQ(cellPlace(t.Tag), (Place{t.Left, t.Top})) << "tile " << tile << " stands on its cell";
        cells.push_back(t.Tag);
    }
    std::sort(cells.begin(), cells.end());
    std::vector<int> all(48);
    std::iota(all.begin(), all.end(), 1);
    EXPECT_EQ(cells, all) << "every cell of the block holds exactly one tile";
}

// The tiles 2 to 48 read cell by cell, from cell 2 to cell 48, found by where they
// stand: a layout can be played home exactly when this order has an even number of
// inversions. Tile 1 goes up into cell 49 and back down, and in between the empty cell
// wanders the block and comes back to cell 1, so every layout it reaches is an even
// number of exchanges away.
int inversionsOverCells(const Board& board)
{
    std::vector<int> order;
    for (int cell = 2; cell <= kTileCount; ++cell) {
        for (int tile = 2; tile <= kTileCount; ++tile) {
            const Tile& t = board.tile(tile);
            if (Place{t.Left, t.Top} == cellPlace(cell))
                order.push_back(tile);
        }
    }
    EXPECT_EQ(order.size(), 47u) << "one tile on each of cells 2 to 48";
    int inversions = 0;
    for (std::size_t i = 0; i < order.size(); ++i)
        for (std::size_t j = i + 1; j < order.size(); ++j)
            inversions += order[i] > order[j];
    return inversions;
}

TEST(Shuffle, DrawsInOrderLeaveEveryTileAtHome)
{
    ScriptedRandom random(homeDraws());
    const Board board = newGame(kNumbered, random);
    EXPECT_EQ(random.used(), 47u);
    expectAGameLayout(board);
    EXPECT_TRUE(isComplete(board));
}

TEST(Shuffle, ARepeatedValueIsDrawnAgainForTheSameSlot)
{
    // Slot 0 takes cell 5; slot 1 draws cell 5 twice more before it takes
    // cell 2; the remaining cells follow in order.
    std::vector<int> draws = {3, 3, 3, 0};
    for (int v = 1; v <= 46; ++v) {
        if (v == 3)
            continue;
        draws.push_back(v);
    }
    ScriptedRandom random(draws);
    const SlotTable slots = drawSlotTable(random);
    EXPECT_EQ(random.used(), draws.size());
    EXPECT_EQ(slots[0], 5);
    EXPECT_EQ(slots[1], 2);
    EXPECT_EQ(slots[2], 3);
    EXPECT_EQ(slots[3], 4);
    EXPECT_EQ(slots[4], 6);
}

TEST(Shuffle, ParityOfSlotTables)
{
    SlotTable identity{};
    std::iota(identity.begin(), identity.end(), 2);
    SlotTable oneSwap = identity;
    std::swap(oneSwap[0], oneSwap[1]);
    SlotTable threeCycle = identity;
    std::rotate(threeCycle.begin(), threeCycle.begin() + 1, threeCycle.begin() + 3);
    SlotTable reversed = identity;
    std::reverse(reversed.begin(), reversed.end());  // 23 exchanges
    EXPECT_FALSE(isOddPermutation(identity));
    EXPECT_TRUE(isOddPermutation(oneSwap));
    EXPECT_FALSE(isOddPermutation(threeCycle));
    EXPECT_TRUE(isOddPermutation(reversed));
}

TEST(Shuffle, AnOddDrawHasItsLastTwoTilesExchanged)
{
    // Draws that give cells 2..48 in order but with the first two swapped: odd.
    std::vector<int> draws = homeDraws();
    std::swap(draws[0], draws[1]);
    ScriptedRandom random(draws);
    const Board board = newGame(kNumbered, random);
    EXPECT_EQ(board.tile(2).Tag, 3);
    EXPECT_EQ(board.tile(3).Tag, 2);
    EXPECT_EQ(board.tile(47).Tag, 48);
    EXPECT_EQ(board.tile(48).Tag, 47);
    EXPECT_EQ(inversionsOverCells(board) % 2, 0);
}

TEST(Shuffle, EveryGameIsASolvableLayout)
{
    int tilesOffHome = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        SeededRandom random(seed);
        const Board board = newGame(kNumbered, random);
        expectAGameLayout(board);
        EXPECT_EQ(inversionsOverCells(board) % 2, 0);
        tilesOffHome += kTileCount - tilesAtHome(board);
    }
    EXPECT_GT(tilesOffHome, 300 * 40) << "a shuffle moves nearly every tile";
}

TEST(Shuffle, TwoGamesContinueOneSequence)
{
    SeededRandom random(42);
    const Board first = newGame(kNumbered, random);
    const Board second = newGame(first, random);
    EXPECT_NE(slotsOf(first), slotsOf(second));

    // The second game is what the continuing sequence gives, not a fresh start.
    SeededRandom replay(42);
    (void)drawSlotTable(replay);
    EXPECT_EQ(slotsOf(second), solvableSlotTable(replay));
}

TEST(Shuffle, EveryTileLandsOnEveryCellAlike)
{
    // Tile 2's starting cell over many games: each of the 47 cells about as often.
    std::map<int, int> counts;
    SeededRandom random(7);
    const int games = 47 * 400;
    for (int i = 0; i < games; ++i)
        ++counts[newGame(kNumbered, random).tile(2).Tag];
    ASSERT_EQ(counts.size(), 47u);
    for (const auto& [cell, count] : counts)
        EXPECT_NEAR(count, 400, 100) << "cell " << cell;
}

TEST(Shuffle, ANewGameAfterTheSolutionRestoresTheBooks)
{
    SeededRandom random(9);
    const Board game = newGame(kNumbered, random);
    const Board again = newGame(solved(*slide(game, 1)), random);
    expectAGameLayout(again);
}

}  // namespace
}  // namespace puzzle
