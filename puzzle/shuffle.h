// puzzle/shuffle.h: the shuffle that lays out a new game.
#pragma once

#include <array>

#include "puzzle/board.h"
#include "puzzle/random_source.h"

namespace puzzle {

// Slot i holds the cell (2..48) on which tile i + 2 starts.
using SlotTable = std::array<int, kTileCount - 1>;

// Fills the slots by rejection sampling: one draw below 47 per try, and a value
// already taken by an earlier slot is drawn again for the same slot.
[[nodiscard]] SlotTable drawSlotTable(RandomSource& random);

// Whether the slots put tiles 2..48 in an odd permutation of their home order.
[[nodiscard]] bool isOddPermutation(const SlotTable& slots);

// The drawn slots, with the last two exchanged when the draw is odd: an odd
// arrangement can never be solved by moves, since the empty cell must come back
// to cell 49 and so every game is an even number of exchanges.
[[nodiscard]] SlotTable solvableSlotTable(RandomSource& random);

// A new game's board: tiles 2..48 on their slots' cells, tile 1 on cell 1,
// cell 49 empty. Each tile takes the place and the Tag of its cell.
[[nodiscard]] Board newGame(const Board& board, RandomSource& random);

}  // namespace puzzle
