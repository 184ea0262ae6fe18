// ui/spoken_board.h: what assistive tools are told about the board, in the game's own words.
#pragma once

#include <QString>

#include "puzzle/board.h"

class QWidget;

namespace ui {

// Tile 12 is "Pločica 12" and cell 12 "Polje 12", in every picture set: tile
// N belongs on cell N, whether it shows the number N or piece N of a picture.
[[nodiscard]] QString tileName(int tile);
[[nodiscard]] QString cellName(int cell);

// The cell that the tile stands on, judged by place; 0 while it stands on none
// (before the first game).
[[nodiscard]] int cellUnder(const puzzle::Board& board, int tile);

// Where the tile stands now: "na polju 30, pripada polju 12", or "na polju
// 12, na svom mestu" at home; empty while it stands on no cell.
[[nodiscard]] QString tileDescription(const puzzle::Board& board, int tile);

// "prazno" for a cell that no tile covers, empty otherwise.
[[nodiscard]] QString cellDescription(const puzzle::Board& board, int cell);

// What a screen reader says when a game starts, and after a move.
[[nodiscard]] QString newGameAnnouncement(const puzzle::Board& board);
[[nodiscard]] QString moveAnnouncement(const puzzle::Board& board, int tile);

// Names the tiles and cells of `window` (its children "image" and "label"
// followed by a number) and describes them for `board`.
void nameBoard(QWidget& window, const puzzle::Board& board);

// After the board went from `before` to `after`: new descriptions for the
// tiles and cells whose description changed, and a Press offered exactly on
// the tiles that can move now. Only the tiles and cells that change are
// touched, so each sends its change events and nothing else does.
void describeBoardChange(QWidget& window, const puzzle::Board& before, const puzzle::Board& after);

}  // namespace ui
