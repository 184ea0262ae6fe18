// artwork/pieces.cpp: the board's picture as 48 square pieces: their layout, their size on a screen, the cutting.
#include "artwork/pieces.h"

#include <cmath>
#include <utility>

namespace artwork {

int devicePieceSize(qreal devicePixelRatio)
{
    // The small allowance keeps 60 x 1.1, which is a hair above 66 in binary, at 66.
    return int(std::ceil(kPieceSize * devicePixelRatio - 1e-6));
}

Pieces cutPieces(const QImage& whole, qreal devicePixelRatio)
{
    const int side = devicePieceSize(devicePixelRatio);
    Pieces result;
    for (int number = 1; number <= kPieceCount; ++number) {
        const QRect square(side * ((number - 1) % kPictureColumns), side * ((number - 1) / kPictureColumns), side,
                           side);
        QPixmap piece = QPixmap::fromImage(whole.copy(square));
        piece.setDevicePixelRatio(devicePixelRatio);
        result[number - 1] = std::move(piece);
    }
    return result;
}

}  // namespace artwork
