// ui/spoken_board.cpp: what assistive tools are told about the board, in the game's own words.
#include "ui/spoken_board.h"

#include <QAccessible>
#include <QWidget>
#include <array>
#include <cstddef>

#include "accessibility/controls.h"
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

// The number of the tile or cell that the control is, 0 for none. Names are those of the
// window's composed look-up: a prefix and a number without leading zeros, case ignored.
int numberIn(const QWidget& control, QStringView prefix, int last)
{
    const QString name = control.objectName();
    if (name.size() <= prefix.size() || !QStringView(name).startsWith(prefix, Qt::CaseInsensitive))
        return 0;
    const QStringView digits = QStringView(name).mid(prefix.size());
    bool ok = false;
    const int number = digits.toInt(&ok);
    return ok && number >= 1 && number <= last && digits == QString::number(number) ? number : 0;
}

int tileNumber(const QWidget& control)
{
    return qobject_cast<const platform::Image*>(&control) ? numberIn(control, u"image", puzzle::kTileCount) : 0;
}

int cellNumber(const QWidget& control)
{
    return qobject_cast<const platform::Label*>(&control) ? numberIn(control, u"label", puzzle::kCellCount) : 0;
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

SpokenBoard::SpokenBoard(QWidget& window, const puzzle::Board& shown)
    : accessibility::AccessibleFacts(window), window_(window), shown_(shown)
{
    for (int tile = 1; tile <= puzzle::kTileCount; ++tile)
        tileOf(window_, tile).setAccessibleName(tileName(tile));
    for (int cell = 1; cell <= puzzle::kCellCount; ++cell)
        cellOf(window_, cell).setAccessibleName(cellName(cell));
}

std::optional<QString> SpokenBoard::description(const QWidget& control) const
{
    if (const int tile = tileNumber(control))
        return tileDescription(shown_, tile);
    if (const int cell = cellNumber(control))
        return cellDescription(shown_, cell);
    return std::nullopt;
}

bool SpokenBoard::pressable(const QWidget& control) const
{
    const int tile = tileNumber(control);
    return tile == 0 || canMove(shown_, tile);
}

void SpokenBoard::shown(const puzzle::Board& before, const puzzle::Board& after)
{
    if (!QAccessible::isActive())
        return;
    for (int tile = 1; tile <= puzzle::kTileCount; ++tile) {
        const bool moved = before.tile(tile) != after.tile(tile);
        const bool pressChanged = canMove(after, tile) != canMove(before, tile);
        if (!moved && !pressChanged)
            continue;
        platform::Image& image = tileOf(window_, tile);
        if (moved)
            accessibility::accessibleDescriptionChanged(image);
        if (pressChanged)
            accessibility::accessiblePressableChanged(image);
    }
    const auto coveredBefore = coveredCells(before);
    const auto coveredAfter = coveredCells(after);
    for (int cell = 1; cell <= puzzle::kCellCount; ++cell) {
        const auto at = static_cast<std::size_t>(cell);
        if (coveredAfter.at(at) != coveredBefore.at(at))
            accessibility::accessibleDescriptionChanged(cellOf(window_, cell));
    }
}

}  // namespace ui
