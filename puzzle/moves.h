// puzzle/moves.h: the move rule, the completion test and the solution command.
#pragma once

#include <optional>

#include "puzzle/board.h"

namespace puzzle {

// How far (inclusive) a tile may stand from the empty cell in either coordinate.
inline constexpr int kMoveReach = 65;

// The board after `tile` (1..48) has jumped into the empty cell, or nothing when
// the tile is not beside it in its row or column, or when no game has begun.
[[nodiscard]] std::optional<Board> slide(const Board& board, int tile);

// How many tiles stand at home, judged by place.
[[nodiscard]] int tilesAtHome(const Board& board);

// True when all 48 tiles stand at home.
[[nodiscard]] bool isComplete(const Board& board);

// Every tile at home, with the bookkeeping matching: each tile's Tag is its own
// number and cell 49 is empty, exactly as if the player had finished by moves.
[[nodiscard]] Board solved(const Board& board);

}  // namespace puzzle
