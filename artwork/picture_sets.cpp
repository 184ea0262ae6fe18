// artwork/picture_sets.cpp: the three built-in picture sets, cut into tile pieces.
#include "artwork/picture_sets.h"

#include <QPainter>
#include <map>
#include <optional>
#include <utility>

#include "artwork/covering_picture.h"
#include "artwork/numbers_set.h"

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
// seams that scaling each piece on its own would leave; on this thread alone,
// as Qt's own scaling would start threads that each need a file descriptor,
// which a low limit on them (ulimit -n) refuses with the end of the game.
QImage scaledPicture(const PictureFile& file, qreal devicePixelRatio)
{
    const int side = devicePieceSize(devicePixelRatio);
    QImage picture = coveringPicture(readPictureFile(file), QSize(side * kPictureColumns, side * kPictureRows));
    picture.setDevicePixelRatio(devicePixelRatio);
    return picture;
}

QImage assembled(const Pieces& set, qreal devicePixelRatio)
{
    const int side = devicePieceSize(devicePixelRatio);
    QImage whole(side * kPictureColumns, side * kPictureRows, QImage::Format_RGB32);
    QPainter painter(&whole);
    for (int number = 1; number <= kPieceCount; ++number) {
        const QPoint corner(side * ((number - 1) % kPictureColumns), side * ((number - 1) / kPictureColumns));
        QImage piece = set[number - 1].toImage();
        piece.setDevicePixelRatio(1);  // placed pixel for pixel, in device pixels
        painter.drawImage(corner, piece);
    }
    painter.end();
    whole.setDevicePixelRatio(devicePixelRatio);
    return whole;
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

void verifyPictures()
{
    checkPictureFile(photographFile());
    checkPictureFile(sceneFile());
}

Pieces pieces(PictureSet set, qreal devicePixelRatio)
{
    // Only the user-interface thread asks. The drawn numbers are kept for the
    // run: drawing them again in the same run can differ from the first time
    // in the last bit of a digit's smoothed edge, and a set must look the same
    // in every game. Of the two pictures only the one in play is kept; the
    // tiles share its pixels, so the other costs nothing once it is replaced.
    static std::map<qreal, Pieces> numbers;
    struct Cut {
        PictureSet set;
        qreal ratio;
        Pieces pieces;
    };
    static std::optional<Cut> picture;

    if (set == PictureSet::Numbers) {
        auto found = numbers.find(devicePixelRatio);
        if (found == numbers.end())
            found =
                numbers.emplace(devicePixelRatio, cutPieces(numbersPicture(devicePixelRatio), devicePixelRatio)).first;
        return found->second;
    }
    if (!picture || picture->set != set || picture->ratio != devicePixelRatio)
        picture = Cut{set, devicePixelRatio, cutPieces(wholePicture(set, devicePixelRatio), devicePixelRatio)};
    return picture->pieces;
}

QImage wholePicture(PictureSet set, qreal devicePixelRatio)
{
    switch (set) {
    case PictureSet::Numbers:
        // The drawn picture is its pieces: drawing it again could differ from
        // them in the last bit of a digit's smoothed edge.
        return assembled(pieces(set, devicePixelRatio), devicePixelRatio);
    case PictureSet::Photograph: return scaledPicture(photographFile(), devicePixelRatio);
    case PictureSet::Scene: return scaledPicture(sceneFile(), devicePixelRatio);
    }
    return {};
}

}  // namespace artwork
