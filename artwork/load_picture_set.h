// artwork/load_picture_set.h: putting the chosen set's pieces onto the playing tiles.
#pragma once

class QComboBox;
class QWidget;

namespace artwork {

// Gives tile N (the platform::Image child of `window` named "image" followed by
// N, letter case ignored) piece N of the set that the chooser's text names
// exactly, at the window's device pixel ratio. Text that names no set changes
// nothing. Every tile 1 to 48 must exist.
void LoadPictureSet(const QComboBox& chooser, QWidget& window);

}  // namespace artwork
