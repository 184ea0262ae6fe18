// artwork/picture_sets.h: the three built-in picture sets, cut into tile pieces, and the icon.
#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

#include "artwork/picture_file.h"
#include "artwork/pieces.h"

namespace artwork {

enum class PictureSet { Numbers, Photograph, Scene };

// The name the chooser shows for a set: "Brojevi", "Zorvela" or "Nerimo".
[[nodiscard]] QString pictureSetName(PictureSet set);

// Reads only the picture files' headers, so it is cheap enough for start-up;
// throws PictureLoadError naming the first picture that is not as expected.
void verifyPictures();

// The set's 48 pieces for a screen of the given device pixel ratio (> 0): each
// 60 x 60 logical pixels, ceil(60 x ratio) device pixels square. A set is
// made when first asked for; the drawn numbers are kept for the run, and of
// the two pictures the one asked for last, so asking again for it gives the
// same pixmaps. Throws PictureLoadError when the picture cannot be read.
[[nodiscard]] Pieces pieces(PictureSet set, qreal devicePixelRatio);

// The 480 x 360 (logical) picture the pieces are cut from, made afresh: piece N
// is its square at column (N - 1) mod 8, row (N - 1) div 8.
[[nodiscard]] QImage wholePicture(PictureSet set, qreal devicePixelRatio);

// The sizes of the window's own icon, from artwork/icon/sizes.txt.
inline constexpr int kWindowIconSizes[] = {TESSELKA_WINDOW_ICON_SIZES};

// The program's icon in the window's sizes.
[[nodiscard]] QIcon applicationIcon();

}  // namespace artwork
