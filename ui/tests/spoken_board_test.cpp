// ui/tests/spoken_board_test.cpp: the board in words: where each tile stands, the empty cell, the messages.
#include <gtest/gtest.h>

#include <initializer_list>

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

// The board after the moves, one tile after another, from a solved board (cell 49 empty).
puzzle::Board solvedThenMoved(std::initializer_list<int> tiles)
{
    puzzle::Board board = puzzle::solved(puzzle::withNumberedCells(puzzle::initialBoard()));
    for (int tile : tiles)
        board = puzzle::slide(board, tile).value();
    return board;
}

TEST(SpokenBoard, WhatStandsOnACell)
{
    // Tile 1 moved up into cell 49: cell 1 is empty, everything else at home.
    const puzzle::Board board = solvedThenMoved({1});
    struct Case {
        int cell;
        const char* description;
        const char* content;
    };
    const Case cases[] = {
        {49, "Pločica 1, pripada polju 1", "1"},
        {1, "prazno", "prazno"},
        {2, "Pločica 2, na svom mestu", "2"},
        {48, "Pločica 48, na svom mestu", "48"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(ui::cellDescription(board, c.cell).toStdString(), c.description);
        EXPECT_EQ(ui::cellContent(board, c.cell).trimmed().toStdString(), c.content);
    }
    // Before the first game every cell is empty.
    EXPECT_EQ(ui::cellDescription(puzzle::initialBoard(), 12).toStdString(), "prazno");
}

TEST(SpokenBoard, EveryCellReadsOneLength)
{
    const puzzle::Board boards[] = {puzzle::initialBoard(), solvedThenMoved({1, 2, 10})};
    const auto length = ui::cellContent(boards[0], 1).size();
    for (const puzzle::Board& board : boards) {
        for (int cell = 1; cell <= puzzle::kCellCount; ++cell)
            EXPECT_EQ(ui::cellContent(board, cell).size(), length) << cell;
    }
}

TEST(SpokenBoard, Messages)
{
    test_support::SeededRandom random(3);
    const puzzle::Board game = puzzle::newGame(puzzle::withNumberedCells(puzzle::initialBoard()), random);
    // Every new game leaves cell 49 empty with tile 1 below it, the only tile that can move.
    EXPECT_EQ(ui::newGameAnnouncement(game).toStdString(), "Nova igra, prazno je polje 49: dole 1");
    EXPECT_EQ(ui::tileName(48).toStdString(), "Pločica 48");
    EXPECT_EQ(ui::cellName(49).toStdString(), "Polje 49");

    struct Case {
        puzzle::Board board;
        int moved;
        const char* said;
        const char* why;
    };
    // A board with cell 8, at the end of the first row, empty: tile 8 stands on cell 49.
    puzzle::Board rowEnd = solvedThenMoved({});
    rowEnd.tile(8) = {puzzle::cellPlace(49).Left, puzzle::cellPlace(49).Top, 49};
    rowEnd.EmptyCell = 8;
    const Case cases[] = {
        {solvedThenMoved({1}), 1, "Pločica 1 na polju 49, pripada polju 1, prazno je polje 1: gore 1, desno 2, dole 9",
         "the cell above the board lies above cell 1"},
        {solvedThenMoved({1, 2, 10}), 10,
         "Pločica 10 na polju 2, pripada polju 10, prazno je polje 10: gore 10, levo 9, desno 11, dole 18",
         "all four sides, from the top down and from left to right"},
        {rowEnd, 8, "Pločica 8 na polju 49, pripada polju 8, prazno je polje 8: levo 7, dole 16",
         "nothing right of the last column: cell 9 begins the next row"},
        {solvedThenMoved({1, 1}), 1, "Pločica 1 na polju 1, na svom mestu, prazno je polje 49: dole 1", "back home"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ui::moveAnnouncement(c.board, c.moved).toStdString(), c.said);
    }
}
