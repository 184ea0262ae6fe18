// puzzle/board.h: the board's cells, tiles and empty cell, as a plain value.
#pragma once

#include <array>

namespace puzzle {

inline constexpr int kColumns = 8;
inline constexpr int kRows = 6;
inline constexpr int kTileCount = kColumns * kRows;  // 48; tile N's home is cell N
inline constexpr int kCellCount = kTileCount + 1;    // 49, the extra cell included
inline constexpr int kTopCell = kCellCount;          // cell 49, one step above cell 1
inline constexpr int kCellSize = 60;                 // cells and tiles are 60 x 60
// One cell more than tiles: the one free cell is what lets a tile move, and
// cell 49 above cell 1 is that extra cell.
static_assert(kCellCount == kTileCount + 1 && kTopCell == kCellCount, "one extra cell, numbered last");
static_assert(kTileCount == kColumns * kRows, "the tiles fill the board's grid");

// Where every tile waits before the first game: right of the 494-pixel-wide
// client area, so that none is seen and none can be clicked.
inline constexpr int kParkedLeft = 624;
inline constexpr int kParkedTop = 18;

// A top-left corner in the main window's client coordinates, in layout pixels.
struct Place {
    int Left = 0;
    int Top = 0;
    bool operator==(const Place&) const = default;
};

// Tag is the number of the cell the tile stands on (0 until the first game).
struct Tile {
    int Left = kParkedLeft;
    int Top = kParkedTop;
    int Tag = 0;
    bool operator==(const Tile&) const = default;
};

struct Board {
    std::array<Tile, kTileCount> tiles{};    // tiles[0] is tile 1
    std::array<int, kCellCount> cellTags{};  // cellTags[0] is cell 1's Tag
    int EmptyCell = 0;                       // the cell that holds no tile; 0 names none

    // Numbers are 1-based, as the player and the window count them.
    [[nodiscard]] Tile& tile(int number) { return tiles.at(number - 1); }
    [[nodiscard]] const Tile& tile(int number) const { return tiles.at(number - 1); }
    [[nodiscard]] int cellTag(int cell) const { return cellTags.at(cell - 1); }

    bool operator==(const Board&) const = default;
};

// Fixed geometry of cell 1..49; out-of-range numbers throw std::out_of_range.
[[nodiscard]] Place cellPlace(int cell);

// The board as the window is loaded: cells un-numbered, tiles parked, no empty cell.
[[nodiscard]] Board initialBoard();

// Gives every cell its own number as Tag; done once, when the main window is created.
[[nodiscard]] Board withNumberedCells(Board board);

// Cells 60 pixels apart in one coordinate and level in the other.
[[nodiscard]] bool areNeighbours(int cellA, int cellB);

// Judged by place alone, never by the tile's Tag.
[[nodiscard]] bool isAtHome(const Board& board, int tile);

}  // namespace puzzle
