// puzzle/tests/board_printer.h: readable boards in failing expectations.
#pragma once

#include <ostream>
#include <string>

#include "puzzle/board.h"

namespace puzzle {

// Prints the tile number standing on each cell as a grid, cell 49 on its own
// line above, "." for an empty place, then every tile's Tag and EmptyCell.
inline void PrintTo(const Board& board, std::ostream* os)
{
    auto tileAt = [&](int cell) {
        const Place place = cellPlace(cell);
        for (int tile = kTileCount; tile >= 1; --tile) {  // the uppermost tile shows
            const Tile& t = board.tile(tile);
            if (t.Left == place.Left && t.Top == place.Top)
                return tile;
        }
        return 0;
    };
    auto cellText = [&](int cell) {
        const int tile = tileAt(cell);
        return tile == 0 ? std::string(" .") : (tile < 10 ? " " : "") + std::to_string(tile);
    };
    *os << "\n" << cellText(kTopCell) << "\n";
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column)
            *os << cellText(row * kColumns + column + 1) << ' ';
        *os << "\n";
    }
    *os << "Tags:";
    for (const Tile& t : board.tiles)
        *os << ' ' << t.Tag;
    *os << "  EmptyCell " << board.EmptyCell << "\n";
}

}  // namespace puzzle
