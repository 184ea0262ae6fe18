// ui/spoken_board.cpp: what assistive tools are told about the board, in the game's own words.
#include "ui/spoken_board.h"

#include <QWidget>
#include <array>
#include <cstddef>

#include "platform/accessible_controls.h"
#include "platform/component_lookup.h"
#include "platform/image.h"
#include "platform/label.h"
#include "puzzle/moves.h"

namespace ui {

namespace {

bool canMove(const puzzle::Board& board, int tile)
{
    return puzzle::slide(board, tile).has_value();
}

void setDescription(QWidget& control, const QString& description)
{
    if (control.accessibleDescription() != description)
        control.setAccessibleDescription(description);  // sends its change event
}

// Which cells a tile stands on; [0] is unused.
std::array<bool, puzzle::kCellCount + 1> coveredCells(const puzzle::Board& board)
{
    std::array<bool, puzzle::kCellCount + 1> covered{};
    for (int tile = 1; tile <= puzzle::kTileCount; ++tile)
        covered.at(static_cast<std::size_t>(cellUnder(board, tile))) = true;
    return covered;
}

QString emptyCellDescription(bool covered)
{
    return covered ? QString() : QStringLiteral("prazno");
}

platform::Image& tileOf(QWidget& window, int tile)
{
    return platform::requireComponent<platform::Image>(window, u"image", tile);
}

platform::Label& cellOf(QWidget& window, int cell)
{
    return platform::requireComponent<platform::Label>(window, u"label", cell);
}

}  // namespace

QString tileName(int tile)
{
    return QStringLiteral("Pločica %1").arg(tile);
}

QString cellName(int cell)
{
    return QStringLiteral("Polje %1").arg(cell);
}

int cellUnder(const puzzle::Board& board, int tile)
{
    const puzzle::Tile& t = board.tile(tile);
    for (int cell = 1; cell <= puzzle::kCellCount; ++cell) {
        if (puzzle::cellPlace(cell) == puzzle::Place{t.Left, t.Top})
            return cell;
    }
    return 0;
}

QString tileDescription(const puzzle::Board& board, int tile)
{
    const int cell = cellUnder(board, tile);
    if (cell == 0)
        return {};
    if (cell == tile)
        return QStringLiteral("na polju %1, na svom mestu").arg(cell);
    return QStringLiteral("na polju %1, pripada polju %2").arg(cell).arg(tile);
}

QString cellDescription(const puzzle::Board& board, int cell)
{
    return emptyCellDescription(coveredCells(board).at(static_cast<std::size_t>(cell)));
}

QString newGameAnnouncement(const puzzle::Board& board)
{
    return QStringLiteral("Nova igra, prazno je polje %1").arg(board.EmptyCell);
}

QString moveAnnouncement(const puzzle::Board& board, int tile)
{
    return QStringLiteral("%1 %2, prazno je polje %3")
        .arg(tileName(tile), tileDescription(board, tile))
        .arg(board.EmptyCell);
}

void nameBoard(QWidget& window, const puzzle::Board& board)
{
    for (int tile = 1; tile <= puzzle::kTileCount; ++tile) {
        platform::Image& image = tileOf(window, tile);
        image.setAccessibleName(tileName(tile));
        setDescription(image, tileDescription(board, tile));
        platform::setAccessiblePressable(image, canMove(board, tile));
    }
    for (int cell = 1; cell <= puzzle::kCellCount; ++cell) {
        platform::Label& label = cellOf(window, cell);
        label.setAccessibleName(cellName(cell));
        setDescription(label, cellDescription(board, cell));
    }
}

void describeBoardChange(QWidget& window, const puzzle::Board& before, const puzzle::Board& after)
{
    for (int tile = 1; tile <= puzzle::kTileCount; ++tile) {
        const bool moved = before.tile(tile) != after.tile(tile);
        const bool movable = canMove(after, tile);
        if (!moved && movable == canMove(before, tile))
            continue;
        platform::Image& image = tileOf(window, tile);
        setDescription(image, tileDescription(after, tile));
        platform::setAccessiblePressable(image, movable);
    }
    const auto coveredBefore = coveredCells(before);
    const auto coveredAfter = coveredCells(after);
    for (int cell = 1; cell <= puzzle::kCellCount; ++cell) {
        const auto at = static_cast<std::size_t>(cell);
        if (coveredAfter.at(at) != coveredBefore.at(at))
            setDescription(cellOf(window, cell), emptyCellDescription(coveredAfter.at(at)));
    }
}

}  // namespace ui
