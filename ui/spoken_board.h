// ui/spoken_board.h: what assistive tools are told about the board, in the game's own words.
#pragma once

#include <QString>
#include <array>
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

// The tile that stands on each cell, 0 for none; [0] is unused.
[[nodiscard]] std::array<int, puzzle::kCellCount + 1> tilesOnCells(const puzzle::Board& board);

// Where the tile stands now: "na polju 30, pripada polju 12", or "na polju
// 12, na svom mestu" at home; empty while it stands on no cell.
[[nodiscard]] QString tileDescription(const puzzle::Board& board, int tile);

// What stands on a cell: "Pločica 12, pripada polju 12", "Pločica 12, na svom mestu" at home,
// or "prazno".
[[nodiscard]] QString cellDescription(const puzzle::Board& board, int cell);

// The same in one word, as a screen reader reads the board cell by cell: "12" or "prazno", with
// spaces after it up to the length of "prazno", so that every cell's text keeps one length.
[[nodiscard]] QString cellContent(const puzzle::Board& board, int cell);

// What a screen reader says when a game starts, and after a move: the empty cell and the tiles
// that may move into it now, by where they stand from it: "Nova igra, prazno je polje 49: dole
// 1", "Pločica 12 na polju 31, pripada polju 12, prazno je polje 30: gore 22, levo 29, dole 38".
[[nodiscard]] QString newGameAnnouncement(const puzzle::Board& board);
[[nodiscard]] QString moveAnnouncement(const puzzle::Board& board, int tile);

// The board as assistive tools read it: cell by cell. Each of the window's cells ("label" followed
// by 1 to 49) is a command named "Polje N" that holds the tile on it, reads it as its text and
// its description, and moves it when pressed; it takes a Press only while that tile may move. The
// tiles themselves ("image" followed by a number) are read through their cells, whose places stay
// while the tiles move, so that a screen reader's review of the window never goes stale. Names
// are set once; the rest is read off the board that the window shows whenever a tool asks.
class SpokenBoard final : public accessibility::AccessibleFacts {
    Q_OBJECT
public:
    // `shown` is the board as the window shows it; it must outlive this object.
    SpokenBoard(QWidget& window, const puzzle::Board& shown);

    [[nodiscard]] std::optional<QString> description(const QWidget& control) const override;
    [[nodiscard]] bool pressable(const QWidget& control) const override;
    [[nodiscard]] std::optional<QString> content(const QWidget& control) const override;
    [[nodiscard]] bool readThroughAnother(const QWidget& control) const override;
    [[nodiscard]] platform::PaintedControl* pressTarget(QWidget& control) const override;

    // Once the window shows `after` in place of `before`: tells listening tools about each cell
    // whose tile or Press changed. With no tool listening it does nothing, so a move costs
    // nothing more.
    void shown(const puzzle::Board& before, const puzzle::Board& after);

private:
    QWidget& window_;
    const puzzle::Board& shown_;
};

}  // namespace ui
