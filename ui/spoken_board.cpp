// ui/spoken_board.cpp: what assistive tools are told about the board, in the game's own words.
#include "ui/spoken_board.h"

#include <QAccessible>
#include <QStringList>
#include <QWidget>
#include <cstddef>

#include "accessibility/controls.h"
#include "accessibility/read_only_text.h"
#include "platform/component_lookup.h"
#include "platform/image.h"
#include "platform/label.h"
#include "puzzle/moves.h"

namespace ui {

namespace {

const QString kEmpty = QStringLiteral("prazno");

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

QString describeCell(const puzzle::Board& board, int tile)
{
    if (tile == 0)
        return kEmpty;
    if (puzzle::isAtHome(board, tile))
        return QStringLiteral("%1, na svom mestu").arg(tileName(tile));
    return QStringLiteral("%1, pripada polju %2").arg(tileName(tile)).arg(tile);
}

QString cellText(int tile)
{
    return accessibility::withReviewedWidth(tile == 0 ? kEmpty : QString::number(tile),
                                            static_cast<int>(kEmpty.size()));
}

// The tiles that may move into the empty cell, each with where it stands from it: "gore 22,
// levo 29, dole 38".
QString movableTiles(const puzzle::Board& board)
{
    const puzzle::Place empty = puzzle::cellPlace(board.EmptyCell);
    // Read from the top down and from left to right, as the board is read.
    const struct {
        int dx;
        int dy;
        const char* where;
    } sides[] = {{0, -1, "gore"}, {-1, 0, "levo"}, {1, 0, "desno"}, {0, 1, "dole"}};
    QStringList beside;
    for (const auto& side : sides) {
        for (int tile = 1; tile <= puzzle::kTileCount; ++tile) {
            const puzzle::Tile& t = board.tile(tile);
            const bool onThatSide = (t.Left - empty.Left) * side.dx > 0 || (t.Top - empty.Top) * side.dy > 0;
            if (onThatSide && canMove(board, tile))
                beside.append(QStringLiteral("%1 %2").arg(QLatin1String(side.where)).arg(tile));
        }
    }
    return beside.join(QStringLiteral(", "));
}

QString emptyCellAndMovableTiles(const puzzle::Board& board)
{
    return QStringLiteral("prazno je polje %1: %2").arg(board.EmptyCell).arg(movableTiles(board));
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

std::array<int, puzzle::kCellCount + 1> tilesOnCells(const puzzle::Board& board)
{
    std::array<int, puzzle::kCellCount + 1> on{};
    for (int tile = 1; tile <= puzzle::kTileCount; ++tile)
        on.at(static_cast<std::size_t>(cellUnder(board, tile))) = tile;
    on[0] = 0;  // where the tiles that stand on no cell were counted
    return on;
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
    return describeCell(board, tilesOnCells(board).at(static_cast<std::size_t>(cell)));
}

QString cellContent(const puzzle::Board& board, int cell)
{
    return cellText(tilesOnCells(board).at(static_cast<std::size_t>(cell)));
}

QString newGameAnnouncement(const puzzle::Board& board)
{
    return QStringLiteral("Nova igra, %1").arg(emptyCellAndMovableTiles(board));
}

QString moveAnnouncement(const puzzle::Board& board, int tile)
{
    return QStringLiteral("%1 %2, %3")
        .arg(tileName(tile), tileDescription(board, tile), emptyCellAndMovableTiles(board));
}

SpokenBoard::SpokenBoard(QWidget& window, const puzzle::Board& shown)
    : accessibility::AccessibleFacts(window), window_(window), shown_(shown)
{
    for (int cell = 1; cell <= puzzle::kCellCount; ++cell) {
        platform::Label& label = cellOf(window_, cell);
        accessibility::setAccessibleRole(label, accessibility::AccessibleRole::Command);
        label.setAccessibleName(cellName(cell));
    }
}

std::optional<QString> SpokenBoard::description(const QWidget& control) const
{
    if (const int cell = cellNumber(control))
        return cellDescription(shown_, cell);
    return std::nullopt;
}

std::optional<QString> SpokenBoard::content(const QWidget& control) const
{
    if (const int cell = cellNumber(control))
        return cellContent(shown_, cell);
    return std::nullopt;
}

bool SpokenBoard::pressable(const QWidget& control) const
{
    if (const int cell = cellNumber(control)) {
        const int tile = tilesOnCells(shown_).at(static_cast<std::size_t>(cell));
        return tile != 0 && canMove(shown_, tile);
    }
    const int tile = tileNumber(control);
    return tile == 0 || canMove(shown_, tile);
}

bool SpokenBoard::readThroughAnother(const QWidget& control) const
{
    return tileNumber(control) != 0;
}

platform::PaintedControl* SpokenBoard::pressTarget(QWidget& control) const
{
    const int cell = cellNumber(control);
    if (cell == 0)
        return AccessibleFacts::pressTarget(control);
    const int tile = tilesOnCells(shown_).at(static_cast<std::size_t>(cell));
    return tile == 0 ? nullptr : &platform::requireComponent<platform::Image>(window_, u"image", tile);
}

void SpokenBoard::shown(const puzzle::Board& before, const puzzle::Board& after)
{
    if (!QAccessible::isActive())
        return;
    const auto onBefore = tilesOnCells(before);
    const auto onAfter = tilesOnCells(after);
    for (int cell = 1; cell <= puzzle::kCellCount; ++cell) {
        const auto at = static_cast<std::size_t>(cell);
        const bool pressBefore = onBefore.at(at) != 0 && canMove(before, onBefore.at(at));
        const bool pressAfter = onAfter.at(at) != 0 && canMove(after, onAfter.at(at));
        platform::Label& label = cellOf(window_, cell);
        if (onBefore.at(at) != onAfter.at(at))
            accessibility::accessibleDescriptionChanged(label);
        if (pressBefore != pressAfter)
            accessibility::accessiblePressableChanged(label);
    }
}

}  // namespace ui
