// puzzle/board.cpp: cell geometry, neighbours and the board before any game.
#include "puzzle/board.h"

#include <cstdlib>
#include <stdexcept>

namespace puzzle {

namespace {
// Turns cell numbers into pixel places by arithmetic, and judges neighbours and tiles at home by
// comparing those places. Cells 1 to 48 fill the grid row by row from this corner; cell 49 lies
// outside that pattern and is placed apart.
constexpr int kBlockLeft = 6;  // cell 1
constexpr int kBlockTop = 84;
}  // namespace

Place cellPlace(int cell)
{
    if (cell < 1 || cell > kCellCount)
        throw std::out_of_range("cell number");
    if (cell == kTopCell)
        return {kBlockLeft, kBlockTop - kCellSize};
    // Cell 12 gives 11 % 8 = 3 and 11 / 8 = 1, so left 6 + 180 = 186 and top 84 + 60 = 144.
    const int column = (cell - 1) % kColumns;
    const int row = (cell - 1) / kColumns;
    return {kBlockLeft + kCellSize * column, kBlockTop + kCellSize * row};
}

Board initialBoard()
{
    return Board{};
}

Board withNumberedCells(Board board)
{
    for (int cell = 1; cell <= kCellCount; ++cell)
        board.cellTags.at(cell - 1) = cell;
    return board;
}

bool areNeighbours(int cellA, int cellB)
{
    const Place a = cellPlace(cellA);
    const Place b = cellPlace(cellB);
    const int dx = std::abs(a.Left - b.Left);
    const int dy = std::abs(a.Top - b.Top);
    // Pixels keep cells 8 and 9 apart (dx 420, dy 60) and join 49 to 1 without a special case.
    return (dx == kCellSize && dy == 0) || (dx == 0 && dy == kCellSize);
}

bool isAtHome(const Board& board, int tile)
{
    const Tile& t = board.tile(tile);
    return Place{t.Left, t.Top} == cellPlace(tile);
}

}  // namespace puzzle
