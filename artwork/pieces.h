// artwork/pieces.h: the board's picture as 48 square pieces: their layout, their size on a screen, the cutting.
#pragma once

#include <QImage>
#include <QPixmap>
#include <array>

namespace artwork {

inline constexpr int kPieceCount = 48;
inline constexpr int kPieceSize = 60;  // logical pixels, square
inline constexpr int kPictureColumns = 8;
inline constexpr int kPictureRows = 6;

using Pieces = std::array<QPixmap, kPieceCount>;  // [0] is piece 1

// The side of a piece in device pixels: 60 x ratio, rounded up so that no
// logical pixel is lost at ratios such as 1.25 or 1.33.
[[nodiscard]] int devicePieceSize(qreal devicePixelRatio);

// Cuts a picture of 8 x 6 squares of devicePieceSize(ratio) device pixels
// (its device pixel ratio is not looked at) into its 48 pieces: piece N is the
// square at column (N - 1) mod 8, row (N - 1) div 8, with the given ratio.
[[nodiscard]] Pieces cutPieces(const QImage& whole, qreal devicePixelRatio);

}  // namespace artwork
