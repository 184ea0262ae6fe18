// artwork/dropped_picture.cpp: a picture file of the player's own, dropped on the window, cut into tile pieces.
#include "artwork/dropped_picture.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPainter>
#include <algorithm>
#include <exception>
#include <new>
#include <variant>

namespace artwork {
namespace {

// A file that notes when its reader asks for more than it holds. Qt's JPEG
// reader, cut short, hands libjpeg a made-up end marker, fills the missing
// rows with grey and calls the picture good; a read at the end is the one sign.
class EndWatchingFile final : public QFile {
public:
    using QFile::QFile;
    void watchFromHere() { askedPastEnd_ = false; }  // guessing the format peeks too
    [[nodiscard]] bool askedPastEnd() const { return askedPastEnd_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 got = QFile::readData(data, maxSize);
        if (got == 0 && maxSize > 0)
            askedPastEnd_ = true;
        return got;
    }

private:
    bool askedPastEnd_ = false;
};

// libjpeg stops at the picture's end marker, so a read past the file's end
// means the file was cut short. Other readers fail on a file cut short (PNG,
// GIF), or read to the end whatever it holds (WebP), or read exact rows and
// keep quiet about missing ones (BMP), so this sign tells nothing there.
bool endsAtItsEndMarker(const QByteArray& format)
{
    return format == "jpeg";
}

QString fileNameOf(const QString& path)
{
    const QString name = QFileInfo(QDir::cleanPath(path)).fileName();
    return name.isEmpty() ? path : name;
}

// Qt's own test for an image it may allocate (QImageIOHandler::allocateImage):
// at least 32 bits a pixel, within the limit in whole megabytes; 0 is no limit.
bool fitsAllocationLimit(QSize size, QImage::Format format)
{
    const qint64 limit = qint64(QImageReader::allocationLimit()) << 20;
    if (limit == 0)
        return true;
    const int bits =
        format == QImage::Format_Invalid ? 32 : std::max(32, int(QImage::toPixelFormat(format).bitsPerPixel()));
    return qint64(size.width()) * size.height() <= limit / (bits / 8);
}

// The largest centred part of a picture of `size` that has the shape of
// `target`: what covering `target` with the picture keeps of it.
QRect coverClip(QSize size, QSize target)
{
    const qint64 w = size.width(), h = size.height(), tw = target.width(), th = target.height();
    if (w * th > h * tw) {  // wider than the board: the sides go
        const int width = int(std::clamp<qint64>((2 * h * tw + th) / (2 * th), 1, w));
        return {int((w - width) / 2), 0, width, int(h)};
    }
    const int height = int(std::clamp<qint64>((2 * w * th + tw) / (2 * tw), 1, h));
    return {0, int((h - height) / 2), int(w), height};
}

// Qt's JPEG reader decodes a clipped picture at 1/2, 1/4 or 1/8 of its size
// only when the clip's edges lie on multiples of that step, and at full size
// otherwise. Moving each edge by at most 4 pixels, on a picture that is made
// at least twice smaller anyway, changes nothing one can see.
QRect alignedForReducedDecoding(QRect clip, QSize stored, QSize decoded)
{
    if (clip.width() < 2 * decoded.width() || clip.height() < 2 * decoded.height())
        return clip;  // decoded at full size whatever the clip
    const auto align = [](int start, int length, int limit) -> std::optional<std::pair<int, int>> {
        constexpr int kStep = 8;
        int first = (start + kStep / 2) / kStep * kStep;
        int count = std::max(kStep, (length + kStep / 2) / kStep * kStep);
        while (first + count > limit) {
            if (first >= kStep)
                first -= kStep;
            else
                count -= kStep;
        }
        if (count <= 0)
            return std::nullopt;
        return std::pair{first, count};
    };
    const auto x = align(clip.x(), clip.width(), stored.width());
    const auto y = align(clip.y(), clip.height(), stored.height());
    if (!x || !y)
        return clip;
    return {x->first, y->first, x->second, y->second};
}

// The centre of `picture` that covers `target`, scaled to it.
QImage covering(const QImage& picture, QSize target)
{
    return picture.copy(coverClip(picture.size(), target))
        .scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Opaque 32-bit RGB in sRGB, as the built-in sets are.
QImage opaqueRgb(QImage picture)
{
    if (picture.colorSpace().isValid() && picture.colorSpace() != QColorSpace::SRgb)
        picture.convertToColorSpace(QColorSpace::SRgb);
    if (!picture.hasAlphaChannel())
        return picture.convertToFormat(QImage::Format_RGB32);
    QImage opaque(picture.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter painter(&opaque);
    painter.drawImage(0, 0, picture);
    painter.end();
    return opaque;
}

// Why a file that no reader here takes is refused: a picture of a kind that
// no plugin reads, or no picture at all.
DropRefusal unreadableKind(const QString& path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchContent);
    return type.name().startsWith(QLatin1String("image/")) ? DropRefusal::UnsupportedKind : DropRefusal::NotAPicture;
}

// The picture at `path` covering `target` (device pixels), or why not.
std::variant<QImage, DropRefusal> coverPicture(const QString& path, QSize target)
{
    const QFileInfo info(path);
    if (!info.exists())  // also a link to nothing
        return DropRefusal::Missing;
    if (info.isDir())
        return DropRefusal::Folder;
    if (!info.isFile())  // a device or a pipe, which opening could wait on for ever
        return DropRefusal::NotAPicture;

    EndWatchingFile file(path);
    // Unbuffered, so that each read of the decoder reaches the file as it asked.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return DropRefusal::Unreadable;
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);  // what the file holds, whatever its name says
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return unreadableKind(path);
    const QByteArray format = reader.format();  // asked now: after reading, a handler may no longer say

    const QSize stored = reader.size();  // from the header: nothing is decoded yet
    if (stored.isValid()) {
        if (stored.isEmpty())
            return DropRefusal::Damaged;
        if (!fitsAllocationLimit(stored, reader.imageFormat()))
            return DropRefusal::TooLarge;
        // The clip and the scaled size apply to the picture as stored, before
        // its orientation tag turns it. Being centred, the clip is the same
        // whether the picture is mirrored or not; a quarter turn only swaps
        // the board's width and height.
        const bool quarterTurn = reader.transformation() & QImageIOHandler::TransformationRotate90;
        const QSize decoded = quarterTurn ? target.transposed() : target;
        QRect clip = coverClip(stored, decoded);
        if (reader.supportsOption(QImageIOHandler::ClipRect) && reader.supportsOption(QImageIOHandler::ScaledSize))
            clip = alignedForReducedDecoding(clip, stored, decoded);
        reader.setClipRect(clip);
        reader.setScaledSize(decoded);
    }
    // Without a size in the header the whole picture is decoded, and the
    // reader's own allocation limit guards it.
    file.watchFromHere();
    QImage picture = reader.read();
    if (picture.isNull() || (file.askedPastEnd() && endsAtItsEndMarker(format)))
        return DropRefusal::Damaged;
    picture.setDevicePixelRatio(1);  // a "@2x" in the file's name must not count
    if (picture.size() != target)
        picture = covering(picture, target);
    return opaqueRgb(std::move(picture));
}

}  // namespace

QString refusalText(DropRefusal refusal)
{
    switch (refusal) {
    case DropRefusal::Missing: return QStringLiteral("datoteka ne postoji");
    case DropRefusal::Folder: return QStringLiteral("fascikla nije slika");
    case DropRefusal::Unreadable: return QStringLiteral("datoteka se ne može pročitati");
    case DropRefusal::NotAPicture: return QStringLiteral("nije slika");
    case DropRefusal::UnsupportedKind: return QStringLiteral("ova vrsta slike nije podržana");
    case DropRefusal::TooLarge: return QStringLiteral("slika je prevelika");
    case DropRefusal::Damaged: return QStringLiteral("slika je oštećena");
    }
    return {};
}

QString DroppedPicture::message() const
{
    return refusal ? QStringLiteral("%1: %2").arg(fileName, refusalText(*refusal)) : QString();
}

DroppedPicture readDroppedPicture(const QString& path, qreal devicePixelRatio)
{
    DroppedPicture result;
    result.fileName = fileNameOf(path);
    try {
        const int side = devicePieceSize(devicePixelRatio);
        auto picture = coverPicture(path, QSize(side * kPictureColumns, side * kPictureRows));
        if (const auto* refusal = std::get_if<DropRefusal>(&picture))
            result.refusal = *refusal;
        else
            result.pieces = cutPieces(std::get<QImage>(picture), devicePixelRatio);
    } catch (const std::bad_alloc&) {
        result.pieces.reset();
        result.refusal = DropRefusal::TooLarge;
    } catch (const std::exception&) {
        result.pieces.reset();
        result.refusal = DropRefusal::Damaged;
    }
    return result;
}

std::optional<QString> droppablePicturePath(const QList<QUrl>& urls)
{
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return std::nullopt;
    const QString path = urls.front().toLocalFile();
    if (path.isEmpty() || QFileInfo(path).isDir())
        return std::nullopt;
    // The plugins are found once per run, so their kinds are too.
    static const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    const bool picture = std::any_of(readable.begin(), readable.end(),
                                     [&](const QByteArray& name) { return type.inherits(QString::fromLatin1(name)); });
    if (!picture)
        return std::nullopt;
    return path;
}

std::optional<QString> droppablePicturePath(const QMimeData& data)
{
    if (!data.hasUrls())
        return std::nullopt;
    return droppablePicturePath(data.urls());
}

}  // namespace artwork
