// artwork/load_picture_set.h: putting the chosen set's pieces onto the playing tiles.
#pragma once

#include "artwork/pieces.h"

class QComboBox;
class QWidget;

namespace artwork {

// Gives tile N (the platform::Image child of `window` named "image" followed by
// N, letter case ignored) piece N of `pieces`: the one way pieces reach the
// tiles, a set's and a dropped picture's alike. Every tile 1 to 48 must exist.
void putOnTiles(const Pieces& pieces, QWidget& window);

// Puts on the tiles (putOnTiles) the pieces of the set that the chooser's
// text names exactly, at the window's device pixel ratio. Text that names no
// set changes nothing.
void LoadPictureSet(const QComboBox& chooser, QWidget& window);

}  // namespace artwork
