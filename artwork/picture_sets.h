// artwork/picture_sets.h: the three built-in picture sets, cut into tile pieces, and the icon.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <array>
#include <stdexcept>

namespace artwork {

enum class PictureSet { Numbers, Photograph, Scene };

inline constexpr int kPieceCount = 48;
inline constexpr int kPieceSize = 60;  // logical pixels, square
inline constexpr int kPictureColumns = 8;
inline constexpr int kPictureRows = 6;

using Pieces = std::array<QPixmap, kPieceCount>;  // [0] is piece 1

// A built-in picture is missing, unreadable or of the wrong size.
class PictureLoadError : public std::runtime_error {
public:
    using runtime_error::runtime_error;
};

// The name the chooser shows for a set: "Brojevi", "Zorvela" or "Nerimo".
[[nodiscard]] QString pictureSetName(PictureSet set);

// The side of a piece in device pixels: 60 x ratio, rounded up so that no
// logical pixel is lost at ratios such as 1.25 or 1.33.
[[nodiscard]] int devicePieceSize(qreal devicePixelRatio);

// Cuts a picture of 8 x 6 squares of devicePieceSize(ratio) device pixels
// (its device pixel ratio is not looked at) into its 48 pieces: piece N is the
// square at column (N - 1) mod 8, row (N - 1) div 8, with the given ratio.
[[nodiscard]] Pieces cutPieces(const QImage& whole, qreal devicePixelRatio);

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
