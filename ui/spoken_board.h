// ui/spoken_board.h: what assistive tools are told about the board, in the game's own words.
#pragma once

#include <QString>
#include <optional>

#include "accessibility/controls.h"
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

// The board as assistive tools read it on the window's tiles ("image" followed by a number) and
// cells ("label" followed by 1 to 49): their names, set once, and their descriptions and Press,
// read off the board that the window shows whenever a tool asks.
class SpokenBoard final : public accessibility::AccessibleFacts {
    Q_OBJECT
public:
    // `shown` is the board as the window shows it; it must outlive this object.
    SpokenBoard(QWidget& window, const puzzle::Board& shown);

    [[nodiscard]] std::optional<QString> description(const QWidget& control) const override;
    [[nodiscard]] bool pressable(const QWidget& control) const override;

    // Once the window shows `after` in place of `before`: tells listening tools about each tile
    // and cell whose description or Press changed. With no tool listening it does nothing, so a
    // move costs nothing more.
    void shown(const puzzle::Board& before, const puzzle::Board& after);

private:
    QWidget& window_;
    const puzzle::Board& shown_;
};

}  // namespace ui
