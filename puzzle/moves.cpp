// puzzle/moves.cpp: the move rule, the completion test and the solution command.
#include "puzzle/moves.h"

#include <cstdlib>

namespace puzzle {

std::optional<Board> slide(const Board& board, int tile)
{
    if (board.EmptyCell < 1 || board.EmptyCell > kCellCount)
        return std::nullopt;  // before the first game no cell is empty

    const Place empty = cellPlace(board.EmptyCell);
    const Tile& clicked = board.tile(tile);
    // The bounds are generous (65, not 60) but the grid is 60 apart, so they
    // admit exactly the row and column neighbours of the empty cell.
    if (std::abs(empty.Top - clicked.Top) > kMoveReach)
        return std::nullopt;
    if (std::abs(empty.Left - clicked.Left) > kMoveReach)
        return std::nullopt;
    if (empty.Top != clicked.Top && empty.Left != clicked.Left)
        return std::nullopt;  // diagonal

    Board next = board;
    Tile& moved = next.tile(tile);
    const int oldEmptyCell = next.EmptyCell;
    next.EmptyCell = moved.Tag;  // the cell the tile leaves
    moved.Top = empty.Top;
    moved.Left = empty.Left;
    moved.Tag = oldEmptyCell;
    return next;
}

int tilesAtHome(const Board& board)
{
    int count = 0;
    for (int tile = 1; tile <= kTileCount; ++tile) {
        if (isAtHome(board, tile))
            ++count;
    }
    return count;
}

bool isComplete(const Board& board)
{
    return tilesAtHome(board) == kTileCount;
}

Board solved(const Board& board)
{
    Board next = board;
    for (int tile = 1; tile <= kTileCount; ++tile) {
        const Place home = cellPlace(tile);
        Tile& t = next.tile(tile);
        t.Top = home.Top;
        t.Left = home.Left;
        // Keeping the old Tags here would let later clicks stack tiles onto
        // tiles at home; a solved board keeps the same books as a won one.
        t.Tag = tile;
    }
    next.EmptyCell = kTopCell;
    return next;
}

}  // namespace puzzle
