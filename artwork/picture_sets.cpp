// artwork/picture_sets.cpp: the three built-in picture sets, cut into tile pieces.
#include "artwork/picture_sets.h"

#include <cmath>
#include <map>
#include <utility>

#include "artwork/numbers_set.h"
#include "artwork/picture_file.h"

namespace artwork {
namespace {

PictureFile photographFile()
{
    return {pictureSetName(PictureSet::Photograph), QStringLiteral(":/pictures/zorvela.png"), QSize()};
}

// The scene is rendered at twice the board's size, so at a ratio of 2 it is
// shown pixel for pixel.
PictureFile sceneFile()
{
    return {pictureSetName(PictureSet::Scene), QStringLiteral(":/pictures/nerimo.png"), QSize(960, 720)};
}

// The whole source is scaled once, so that the pieces fit together without the
// seams that scaling each piece on its own would leave.
QImage scaledPicture(const PictureFile& file, qreal devicePixelRatio)
{
    const int side = devicePieceSize(devicePixelRatio);
    QImage picture = readPictureFile(file).scaled(side * kPictureColumns, side * kPictureRows, Qt::IgnoreAspectRatio,
                                                  Qt::SmoothTransformation);
    picture.setDevicePixelRatio(devicePixelRatio);
    return picture;
}

Pieces cut(const QImage& whole, qreal devicePixelRatio)
{
    const int side = devicePieceSize(devicePixelRatio);
    Pieces result;
    for (int number = 1; number <= kPieceCount; ++number) {
        const QRect square(side * ((number - 1) % kPictureColumns), side * ((number - 1) / kPictureColumns), side, side);
        QPixmap piece = QPixmap::fromImage(whole.copy(square));
        piece.setDevicePixelRatio(devicePixelRatio);
        result[number - 1] = std::move(piece);
    }
    return result;
}

}  // namespace

QString pictureSetName(PictureSet set)
{
    switch (set) {
    case PictureSet::Numbers: return QStringLiteral("Brojevi");
    case PictureSet::Photograph: return QStringLiteral("Zorvela");
    case PictureSet::Scene: return QStringLiteral("Nerimo");
    }
    return {};
}

int devicePieceSize(qreal devicePixelRatio)
{
    // The small allowance keeps 60 x 1.1, which is a hair above 66 in binary, at 66.
    return int(std::ceil(kPieceSize * devicePixelRatio - 1e-6));
}

void verifyPictures()
{
    checkPictureFile(photographFile());
    checkPictureFile(sceneFile());
}

const Pieces& pieces(PictureSet set, qreal devicePixelRatio)
{
    // Only the user-interface thread asks, and entries are never removed, so
    // references into the map stay valid for the whole run.
    static std::map<std::pair<PictureSet, qreal>, Pieces> cache;
    const auto key = std::make_pair(set, devicePixelRatio);
    auto found = cache.find(key);
    if (found == cache.end())
        found = cache.emplace(key, cut(wholePicture(set, devicePixelRatio), devicePixelRatio)).first;
    return found->second;
}

QImage wholePicture(PictureSet set, qreal devicePixelRatio)
{
    switch (set) {
    case PictureSet::Numbers: {
        // Drawn once per ratio: the very first rasterisation of the digits in a
        // run can differ from later ones in the last bit of an edge's shading,
        // and the pieces must match this picture exactly.
        static std::map<qreal, QImage> drawn;
        auto found = drawn.find(devicePixelRatio);
        if (found == drawn.end())
            found = drawn.emplace(devicePixelRatio, numbersPicture(devicePixelRatio)).first;
        return found->second;
    }
    case PictureSet::Photograph: return scaledPicture(photographFile(), devicePixelRatio);
    case PictureSet::Scene: return scaledPicture(sceneFile(), devicePixelRatio);
    }
    return {};
}

}  // namespace artwork
