// puzzle/tests/board_printer.h: readable boards in failing expectations, and test helpers.
#pragma once

#include <ostream>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

#include "puzzle/board.h"
#include "puzzle/random_source.h"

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

namespace testing_support {

// Exact draws give an exact board.
class ScriptedRandom final : public RandomSource {
public:
    explicit ScriptedRandom(std::vector<int> draws) : draws_(std::move(draws)) {}
    int below(int n) override
    {
        const int v = draws_.at(next_++);
        if (v < 0 || v >= n)
            throw std::out_of_range("scripted draw");
        return v;
    }
    [[nodiscard]] std::size_t used() const { return next_; }

private:
    std::vector<int> draws_;
    std::size_t next_ = 0;
};

class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(unsigned seed) : engine_(seed) {}
    int below(int n) override { return std::uniform_int_distribution<int>(0, n - 1)(engine_); }

private:
    std::mt19937 engine_;
};

// Draws 0, 1, ..., 46: every slot keeps its first draw and every tile starts at home.
inline std::vector<int> homeDraws()
{
    std::vector<int> draws;
    for (int i = 0; i < kTileCount - 1; ++i)
        draws.push_back(i);
    return draws;
}

}  // namespace testing_support
}  // namespace puzzle
