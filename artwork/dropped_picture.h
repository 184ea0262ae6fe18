// artwork/dropped_picture.h: a picture file of the player's own, dropped on the window, cut into tile pieces.
#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

#include "artwork/picture_sets.h"

class QMimeData;

namespace artwork {

// Why a dropped file gives no picture.
enum class DropRefusal {
    Missing,          // "datoteka ne postoji"
    Folder,           // "fascikla nije slika"
    Unreadable,       // "datoteka se ne može pročitati"
    NotAPicture,      // "nije slika": also an empty file, a device or a pipe
    UnsupportedKind,  // "ova vrsta slike nije podržana": a picture that no image plugin here reads
    TooLarge,         // "slika je prevelika": decoding it would pass Qt's allocation limit
    Damaged,          // "slika je oštećena": cut short or broken past its header
};

// The reason as the player reads it, in the game's language.
[[nodiscard]] QString refusalText(DropRefusal refusal);

// What reading a dropped file gave: exactly one of `pieces` and `refusal` is set.
struct DroppedPicture {
    QString fileName;              // the file's own name, without its folder
    std::optional<Pieces> pieces;  // the picture's 48 pieces, as pieces() gives a set's
    std::optional<DropRefusal> refusal;

    // For a message box: the file's name and the reason, e.g.
    // "Đurđevdan.jpg: slika je oštećena". Empty when the file was read.
    [[nodiscard]] QString message() const;
};

// Reads the picture file at `path` (a local path, any letters) and cuts it for a
// screen of the given device pixel ratio (> 0): scaled to cover the 480 x 360
// board keeping its shape, centred and cropped, turned as its orientation tag
// says, and cut from the source at the screen's scale, so that each piece is
// 60 x 60 logical and devicePieceSize(ratio) device pixels. A transparent
// picture is laid on white. Only as much of the file is decoded as the pieces
// need where the format allows (JPEG decodes at 1/2, 1/4 or 1/8 of its size).
// Refuses, before decoding, a picture whose full size would pass Qt's
// allocation limit (QImageReader::allocationLimit()). Throws nothing; needs a
// QGuiApplication and runs on its thread, as any QPixmap does.
[[nodiscard]] DroppedPicture readDroppedPicture(const QString& path, qreal devicePixelRatio);

// The local path of the file a drag carries when it may be dropped as a
// picture: exactly one URL, a local file and not a folder, whose name has the
// extension of an image kind that Qt's plugins read here. Looks at the name
// and at whether it is a folder, and reads nothing of the file, so it is cheap
// enough for every drag event; readDroppedPicture() has the last word.
[[nodiscard]] std::optional<QString> droppablePicturePath(const QList<QUrl>& urls);
[[nodiscard]] std::optional<QString> droppablePicturePath(const QMimeData& data);

}  // namespace artwork
