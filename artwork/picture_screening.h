// artwork/picture_screening.h: a dropped file's bytes looked at before any decoder sees them: the kind, among those
// the game takes; what decoding would cost, from the header; and what no decoder needs, taken out.
#pragma once

#include <QByteArray>
#include <QSize>
#include <QStringView>
#include <optional>
#include <variant>

#include "artwork/drop_refusal.h"

namespace artwork {

// The kinds of picture a drop may hold: raster pictures whose header tells
// what decoding them costs, each decoded by one reader that Qt names. SVG and
// the other drawings a plugin may add are left out, as their cost shows only
// once they are drawn and they may pull in other files; so are TIFF (a
// container of pages, each coded in any of many ways, JPEG among them),
// icons (a container of PNGs and bitmaps), and the text bitmaps and little
// used kinds Qt also reads (XBM, XPM, PBM, PGM, PPM, TGA, WBMP, ICNS).
enum class PictureKind { Png, Jpeg, Gif, Bmp, WebP };

// What decoding may cost: the decoded picture, or what a decoder holds of it,
// in bytes; for JPEG the pixels of the frame (decoded at a fraction of its
// size, the picture itself costs little), its scans, and its scans times its
// pixels, which is the work libjpeg does for a picture in many scans.
inline constexpr qint64 kMaxDecodingBytes = qint64(128) << 20;
inline constexpr qint64 kMaxJpegPixels = qint64(64) << 20;
inline constexpr int kMaxJpegScans = 500;
inline constexpr qint64 kMaxJpegScanPixels = qint64(1) << 30;

// The name Qt's image reader knows the kind by: "png", "jpeg", "gif", "bmp", "webp".
[[nodiscard]] QByteArray readerFormat(PictureKind kind);

// The kind a file's name says by its extension, when the game takes it and an
// image reader for it is here (WebP needs Qt's plugin).
[[nodiscard]] std::optional<PictureKind> kindOfName(QStringView fileName);

struct ScreenedPicture {
    PictureKind kind = PictureKind::Png;
    QSize size;                // as stored, before any orientation tag turns it
    qint64 decodingBytes = 0;  // what decoding holds, as the limits above count it
};

// The kind `bytes` hold by their first bytes, whatever the file's name, and
// the size their header gives, once its cost is found within the limits
// above; PNG and JPEG files are kept to what draws the picture (see
// keepPictureChunks and keepPictureMarkers), in place. Otherwise why not:
// NotAPicture or UnsupportedKind for bytes of no kind the game takes (by what
// they hold, as Qt's MIME database tells it), Damaged for a header that is not
// sound, TooLarge past a limit. Safe on any thread.
[[nodiscard]] std::variant<ScreenedPicture, DropRefusal> screenPicture(QByteArray& bytes);

}  // namespace artwork
