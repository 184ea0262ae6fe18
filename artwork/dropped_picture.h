// artwork/dropped_picture.h: a picture file of the player's own, dropped on the window, cut into tile pieces.
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <optional>

#include "artwork/drop_refusal.h"
#include "artwork/pieces.h"
#include "platform/bounded_file_read.h"
#include "platform/local_path.h"

class QMimeData;

namespace artwork {

// What reading a dropped file may cost: the file is read whole into memory
// first, and only a file of at most this size is read. Decoding is bounded by
// picture_screening.h's limits, so a file costs at most about 200 MiB.
inline constexpr qint64 kMaxDroppedFileBytes = qint64(64) << 20;
// How long a drop may take to read and decode before the player is told
// "datoteka se čita predugo" (still reading) or "slika je prevelika" (still
// decoding).
inline constexpr std::chrono::milliseconds kDropTimeLimit{2000};

// What reading a dropped file gave: exactly one of `pieces` and `refusal` is set.
struct DroppedPicture {
    QString fileName;              // the file's own name, without its folder
    std::optional<Pieces> pieces;  // the picture's 48 pieces, as pieces() gives a set's
    std::optional<DropRefusal> refusal;

    // For a message box: the file's name, cut in its middle to at most 60
    // characters, and the reason, e.g. "Đurđevdan.jpg: slika je oštećena".
    // Empty when the file was read.
    [[nodiscard]] QString message() const;
};

// The board's whole picture from a dropped file, before it is cut: exactly one
// of the two is set.
struct BoardPicture {
    QImage picture;  // opaque 32-bit RGB of the target's size
    std::optional<DropRefusal> refusal;
};

// Reads the picture file at `path` into a picture of `target` device pixels
// (the board's 8 x 6 pieces at the screen's scale): scaled to cover the board
// keeping its shape, centred and cropped, turned as its orientation tag says;
// a transparent picture is laid on white. The file is read whole first,
// without waiting on it (platform::readBoundedFile), then screened before a
// decoder sees it (screenPicture): the kind is found from what the file holds,
// whatever its name says; text and other data that no piece shows are taken
// out; what decoding would cost is checked against the limits. Only as much is
// decoded as the board needs where the format allows (JPEG decodes at 1/2, 1/4
// or 1/8 of its size). The reading stops with ReadTooLong once `deadline` passes,
// or `stop` is set. Throws nothing. Uses no pixmap and starts no thread, so it
// may run on any thread.
[[nodiscard]] BoardPicture readBoardPicture(const platform::LocalPath& path, QSize target,
                                            std::chrono::steady_clock::time_point deadline,
                                            const std::atomic<bool>* stop = nullptr);

// A dropped file's bytes, read whole up to kMaxDroppedFileBytes, as
// platform::readBoundedFile reads them: the one place that bounds the reading.
[[nodiscard]] platform::FileContents readDroppedFile(const platform::LocalPath& path,
                                                     std::chrono::steady_clock::time_point deadline,
                                                     const std::atomic<bool>* stop = nullptr);

// What readBoardPicture makes of a file once it is read: the refusal for a
// file that could not be read, or its bytes made into the board's picture.
[[nodiscard]] BoardPicture boardPictureOf(platform::FileContents contents, QSize target);

// The board's size in device pixels for a screen of the given ratio.
[[nodiscard]] QSize boardPictureSize(qreal devicePixelRatio);

// readBoardPicture for a screen of the given device pixel ratio (> 0), cut
// into pieces of 60 x 60 logical and devicePieceSize(ratio) device pixels, on
// the calling thread, which must be the one of the QGuiApplication, as for any
// QPixmap. The time limit is kDropTimeLimit.
[[nodiscard]] DroppedPicture readDroppedPicture(const platform::LocalPath& path, qreal devicePixelRatio);
[[nodiscard]] DroppedPicture readDroppedPicture(const QString& path, qreal devicePixelRatio);

// The file a drag carries when it may be dropped as a picture: exactly one URL,
// a file of this machine (file:, with no host or "localhost"), not a folder,
// whose name has the extension of a kind that the game takes and Qt reads
// here (PNG, JPEG, GIF, BMP; WebP with Qt's plugin). Looks at the name and at
// whether it is a folder, and reads nothing of the file, so it is cheap
// enough for every drag event; readBoardPicture has the last word.
[[nodiscard]] std::optional<platform::LocalPath> droppablePicturePath(const QList<QUrl>& urls);
[[nodiscard]] std::optional<platform::LocalPath> droppablePicturePath(const QMimeData& data);

}  // namespace artwork
