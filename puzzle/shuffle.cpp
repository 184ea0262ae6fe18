// puzzle/shuffle.cpp: the shuffle that lays out a new game.
#include "puzzle/shuffle.h"

#include <algorithm>
#include <utility>

namespace puzzle {

namespace {
// Lays out a new game in three steps: draw a random order of cells 2 to 48, make its parity even,
// then stand the tiles on those cells. Tile 1 and cell 1 stay out of the draw.
constexpr int kFirstShuffledCell = 2;
constexpr int kSlotCount = kTileCount - 1;

void placeOnCell(Board& board, int tile, int cell)
{
    const Place place = cellPlace(cell);
    Tile& t = board.tile(tile);
    t.Top = place.Top;
    t.Left = place.Left;
    // The Tag comes from the board, so its cells must be numbered beforehand; with Tags of 0, the
    // first slide would set EmptyCell to 0 and end all movement.
    t.Tag = board.cellTag(cell);
}
}  // namespace

SlotTable drawSlotTable(RandomSource& random)
{
    SlotTable slots{};
    for (int i = 0; i < kSlotCount; ++i) {
        const auto earlier = slots.begin() + i;
        do {
            // The search ends before slot i, so the new value is never compared with itself.
            slots[i] = random.below(kSlotCount) + kFirstShuffledCell;
        } while (std::find(slots.begin(), earlier, slots[i]) != earlier);
    }
    return slots;
}

bool isOddPermutation(const SlotTable& slots)
{
    // Parity is the number of elements minus the number of cycles.
    std::array<bool, kSlotCount> seen{};
    int cycles = 0;
    for (int start = 0; start < kSlotCount; ++start) {
        if (seen[start])
            continue;
        ++cycles;
        // Goes from a tile to the tile whose home it occupies, until the cycle closes.
        for (int i = start; !seen[i]; i = slots[i] - kFirstShuffledCell)
            seen[i] = true;
    }
    // One exchanged pair leaves 46 cycles among 47 elements: 47 - 46 = 1, odd.
    return (kSlotCount - cycles) % 2 != 0;
}

SlotTable solvableSlotTable(RandomSource& random)
{
    SlotTable slots = drawSlotTable(random);
    // Exchanging two entries flips the parity, so one swap is enough.
    if (isOddPermutation(slots))
        std::swap(slots[kSlotCount - 2], slots[kSlotCount - 1]);
    return slots;
}

Board newGame(const Board& board, RandomSource& random)
{
    const SlotTable slots = solvableSlotTable(random);
    Board next = board;
    for (int tile = kFirstShuffledCell; tile <= kTileCount; ++tile)
        placeOnCell(next, tile, slots[tile - kFirstShuffledCell]);
    placeOnCell(next, 1, 1);
    next.EmptyCell = kTopCell;
    return next;
}

}  // namespace puzzle
