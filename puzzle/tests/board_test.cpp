// puzzle/tests/board_test.cpp: cell geometry, neighbours and the board before any game.
#include <gtest/gtest.h>

#include "puzzle/board.h"
#include "puzzle/tests/board_printer.h"

namespace puzzle {
namespace {

// Checks the board's fixed geometry and its state before a game. This first test compares
// cellPlace with literal pixels; later ones use cellPlace itself as the measure, so they rely on
// this one. Tables carry a reason for each case, which the trace prints when an expectation fails.
TEST(Board, CellPlaces)
{
    struct Case {
        int cell;
        int left;
        int top;
        const char* why;
    };
    const Case cases[] = {
        {1, 6, 84, "top-left of the block"},
        {8, 426, 84, "end of the first row"},
        {9, 6, 144, "start of the second row"},
        {12, 186, 144, "inside the block"},
        {41, 6, 384, "start of the last row"},
        {48, 426, 384, "bottom-right of the block"},
        {49, 6, 24, "the extra cell, one step above cell 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(cellPlace(c.cell), (Place{c.left, c.top}));
    }
    // These are the numbers just outside 1 to 49. The cast to void discards a result marked
    // nodiscard without a warning.
    EXPECT_THROW((void)cellPlace(0), std::out_of_range);
    EXPECT_THROW((void)cellPlace(50), std::out_of_range);
}

TEST(Board, EveryCellHasItsOwnPlace)
{
    // Starting b after a takes each pair once, 49 * 48 / 2 = 1176 comparisons, and never a cell
    // with itself.
    for (int a = 1; a <= kCellCount; ++a) {
        for (int b = a + 1; b <= kCellCount; ++b)
            EXPECT_NE(cellPlace(a), cellPlace(b)) << "cells " << a << " and " << b;
    }
}

TEST(Board, Neighbours)
{
    struct Case {
        int a;
        int b;
        bool expected;
        const char* why;
    };
    // The pairs concentrate on row ends and on cell 49, where arithmetic on cell numbers alone
    // would go wrong: 8 and 9 differ by 1 but are not neighbours, while 1 and 49 are.
    const Case cases[] = {
        {1, 2, true, "same row"},
        {1, 9, true, "same column"},
        {1, 49, true, "the extra cell sits above cell 1"},
        {49, 1, true, "neighbourhood is symmetric"},
        {49, 2, false, "cell 2 is diagonal to the extra cell"},
        {8, 7, true, "row end, left"},
        {8, 16, true, "row end, down"},
        {8, 9, false, "the end of a row does not wrap to the next"},
        {9, 10, true, "row start, right"},
        {9, 17, true, "row start, down"},
        {1, 10, false, "diagonal"},
        {1, 3, false, "two cells away"},
        {1, 1, false, "a cell is not its own neighbour"},
        {40, 48, true, "last column, last rows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(areNeighbours(c.a, c.b), c.expected) << c.a << " and " << c.b;
    }
}

TEST(Board, NeighbourCounts)
{
    // Corners of the block have two neighbours, edges three, inside four; cell 1
    // gains the extra cell, which has cell 1 alone.
    auto countOf = [](int cell) {
        int n = 0;
        // The loop may include the cell itself, since both of its distances are 0 and it adds
        // nothing.
        for (int other = 1; other <= kCellCount; ++other)
            n += areNeighbours(cell, other) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(countOf(49), 1);
    // Cells 2, 9 and 49.
    EXPECT_EQ(countOf(1), 3);
    EXPECT_EQ(countOf(8), 2);
    EXPECT_EQ(countOf(41), 2);
    EXPECT_EQ(countOf(48), 2);
    // Cell 4 is on the top edge: cells 3, 5 and 12.
    EXPECT_EQ(countOf(4), 3);
    // Cell 20 is inside the block: cells 12, 19, 21 and 28.
    EXPECT_EQ(countOf(20), 4);
}

TEST(Board, BeforeAnyGame)
{
    const Board board = initialBoard();
    EXPECT_EQ(board.EmptyCell, 0);
    for (int tile = 1; tile <= kTileCount; ++tile) {
        SCOPED_TRACE(tile);
        EXPECT_EQ(board.tile(tile), (Tile{kParkedLeft, kParkedTop, 0}));
        EXPECT_FALSE(isAtHome(board, tile));
    }
    // The cells stay un-numbered until withNumberedCells runs.
    for (int cell = 1; cell <= kCellCount; ++cell)
        EXPECT_EQ(board.cellTag(cell), 0);
    // Parked tiles lie wholly right of the 494-pixel-wide client area.
    EXPECT_GE(kParkedLeft, 494);
}

TEST(Board, NumberingGivesEachCellItsNumberAndNothingElse)
{
    const Board before = initialBoard();
    const Board after = withNumberedCells(before);
    for (int cell = 1; cell <= kCellCount; ++cell)
        EXPECT_EQ(after.cellTag(cell), cell);
    // Compares all 48 tiles, with place and Tag, in one step.
    EXPECT_EQ(after.tiles, before.tiles);
    EXPECT_EQ(after.EmptyCell, before.EmptyCell);
}

TEST(Board, AtHomeIsJudgedByPlaceNotTag)
{
    Board board = withNumberedCells(initialBoard());
    Tile& t = board.tile(5);
    // Cell 5 is at left 246, top 84; only the place is set right here.
    t.Left = cellPlace(5).Left;
    t.Top = cellPlace(5).Top;
    t.Tag = 17;  // wrong bookkeeping does not matter
    EXPECT_TRUE(isAtHome(board, 5));
    t.Tag = 5;
    // The comparison is exact, so a single pixel off counts as not at home even though the Tag is
    // now right.
    t.Left += 1;
    EXPECT_FALSE(isAtHome(board, 5));
}

}  // namespace
}  // namespace puzzle
