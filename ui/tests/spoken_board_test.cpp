// ui/tests/spoken_board_test.cpp: the board in words: where each tile stands, the empty cell, the messages.
#include <gtest/gtest.h>

#include "puzzle/moves.h"
#include "puzzle/shuffle.h"
#include "tests/support/random_sources.h"
#include "ui/spoken_board.h"

namespace {

// A board whose tile `tile` stands at the place of `cell`, everything else as after a solve.
puzzle::Board withTileOn(int tile, int cell)
{
    puzzle::Board board = puzzle::solved(puzzle::withNumberedCells(puzzle::initialBoard()));
    const puzzle::Place place = puzzle::cellPlace(cell);
    board.tile(tile).Left = place.Left;
    board.tile(tile).Top = place.Top;
    return board;
}

}  // namespace

TEST(SpokenBoard, WhereATileStands)
{
    struct Case {
        puzzle::Board board;
        int tile;
        int cell;
        const char* description;
        const char* why;
    };
    const Case cases[] = {
        {puzzle::initialBoard(), 12, 0, "", "before the first game a tile stands on no cell"},
        {withTileOn(12, 12), 12, 12, "na polju 12, na svom mestu", "at home"},
        {withTileOn(12, 30), 12, 30, "na polju 30, pripada polju 12", "away from home: the cell, then its home"},
        {withTileOn(1, 49), 1, 49, "na polju 49, pripada polju 1", "the cell above the board"},
        {withTileOn(8, 9), 8, 9, "na polju 9, pripada polju 8",
         "the first cell of the next row, not the last of its own"},
        {withTileOn(3, 48), 3, 48, "na polju 48, pripada polju 3", "the last cell"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ui::cellUnder(c.board, c.tile), c.cell);
        EXPECT_EQ(ui::tileDescription(c.board, c.tile).toStdString(), c.description);
    }
}

TEST(SpokenBoard, OnlyTheCellsNoTileCoversAreEmpty)
{
    // Tile 5 moved onto cell 6, on tile 6: cells 5 and 49 are empty, 6 is covered twice.
    const puzzle::Board board = withTileOn(5, 6);
    for (int cell = 1; cell <= puzzle::kCellCount; ++cell) {
        SCOPED_TRACE(cell);
        const bool empty = cell == 5 || cell == 49;
        EXPECT_EQ(ui::cellDescription(board, cell).toStdString(), empty ? "prazno" : "");
    }
}

TEST(SpokenBoard, Messages)
{
    test_support::SeededRandom random(3);
    const puzzle::Board game = puzzle::newGame(puzzle::withNumberedCells(puzzle::initialBoard()), random);
    EXPECT_EQ(ui::newGameAnnouncement(game).toStdString(), "Nova igra, prazno je polje 49");
    // Tile 1 stands on cell 1 in every new game; it moves up into cell 49.
    const puzzle::Board moved = *puzzle::slide(game, 1);
    EXPECT_EQ(ui::moveAnnouncement(moved, 1).toStdString(),
              "Pločica 1 na polju 49, pripada polju 1, prazno je polje 1");
    EXPECT_EQ(ui::tileName(48).toStdString(), "Pločica 48");
    EXPECT_EQ(ui::cellName(49).toStdString(), "Polje 49");
}
