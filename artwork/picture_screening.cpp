// artwork/picture_screening.cpp: a dropped file's bytes looked at before any decoder sees them: the kind, among
// those the game takes; what decoding would cost, from the header; and what no decoder needs, taken out.
#include "artwork/picture_screening.h"

#include <QImageReader>
#include <QMimeDatabase>
#include <QtEndian>
#include <QtNumeric>
#include <algorithm>
#include <climits>
#include <cstring>
#include <initializer_list>

#include "artwork/jpeg_markers.h"
#include "artwork/png_chunks.h"

namespace artwork {
namespace {

bool readableHere(PictureKind kind)
{
    // The plugins are found once per run, so their kinds are too.
    static const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    return formats.contains(readerFormat(kind));
}

bool startsWith(const QByteArray& bytes, const char* prefix, qsizetype length)
{
    return bytes.size() >= length && std::memcmp(bytes.constData(), prefix, size_t(length)) == 0;
}

bool isBmpHeaderSize(quint32 size)
{
    for (const quint32 known : {12u, 40u, 52u, 56u, 64u, 108u, 124u})
        if (size == known)
            return true;
    return false;
}

std::optional<PictureKind> kindOfContent(const QByteArray& bytes)
{
    if (startsWith(bytes, "\x89PNG\r\n\x1a\n", 8))
        return PictureKind::Png;
    if (startsWith(bytes, "\xFF\xD8\xFF", 3))
        return PictureKind::Jpeg;
    if (startsWith(bytes, "GIF87a", 6) || startsWith(bytes, "GIF89a", 6))
        return PictureKind::Gif;
    if (startsWith(bytes, "BM", 2) && bytes.size() >= 18
        && isBmpHeaderSize(qFromLittleEndian<quint32>(bytes.constData() + 14)))
        return PictureKind::Bmp;
    if (startsWith(bytes, "RIFF", 4) && bytes.size() >= 12 && std::memcmp(bytes.constData() + 8, "WEBP", 4) == 0)
        return PictureKind::WebP;
    return std::nullopt;
}

DropRefusal refusalForOtherContent(const QByteArray& bytes)
{
    const QMimeType type = QMimeDatabase().mimeTypeForData(bytes);
    return type.name().startsWith(QLatin1String("image/")) ? DropRefusal::UnsupportedKind : DropRefusal::NotAPicture;
}

using Screening = std::variant<ScreenedPicture, DropRefusal>;

// What decoding costs, as the product of `factors` (sides, pixel size), unless
// that passes the limit. Each step of the product is checked, so that sides of
// up to 2^31 each, times a pixel's bytes, never wrap round past what a qint64
// holds into a cost that looks small.
Screening withinLimit(PictureKind kind, QSize size, std::initializer_list<qint64> factors)
{
    qint64 cost = 1;
    for (const qint64 factor : factors)
        if (qMulOverflow(cost, factor, &cost))
            return DropRefusal::TooLarge;
    if (cost > kMaxDecodingBytes)
        return DropRefusal::TooLarge;
    return ScreenedPicture{kind, size, cost};
}

Screening screenPng(QByteArray& bytes)
{
    const auto header = keepPictureChunks(bytes);
    if (!header)
        return DropRefusal::Damaged;
    // Qt decodes 16-bit samples to 64-bit pixels, everything else to at most 32.
    const int pixelBytes = header->bitDepth > 8 ? 8 : 4;
    return withinLimit(PictureKind::Png, header->size, {header->size.width(), header->size.height(), pixelBytes});
}

Screening screenJpeg(QByteArray& bytes)
{
    const auto frame = keepPictureMarkers(bytes);
    if (!frame)
        return DropRefusal::Damaged;
    const qint64 pixels = qint64(frame->size.width()) * frame->size.height();
    if (pixels > kMaxJpegPixels || frame->scans > kMaxJpegScans || pixels * frame->scans > kMaxJpegScanPixels)
        return DropRefusal::TooLarge;
    // A picture in several scans is held whole until its last scan is read.
    const bool heldWhole = frame->progressive || frame->scans > 1;
    return withinLimit(PictureKind::Jpeg, frame->size, {heldWhole ? frame->coefficientBytes : 0});
}

// Qt's GIF reader paints each image onto a picture of the logical screen's
// size, keeping a copy of the image's own area.
Screening screenGif(const QByteArray& bytes)
{
    if (bytes.size() < 13)
        return DropRefusal::Damaged;
    const char* data = bytes.constData();
    const QSize screen(qFromLittleEndian<quint16>(data + 6), qFromLittleEndian<quint16>(data + 8));
    const quint8 flags = quint8(data[10]);
    qsizetype at = 13 + ((flags & 0x80) ? 3 << ((flags & 7) + 1) : 0);
    QSize image;
    while (at < bytes.size() && !image.isValid()) {
        const quint8 block = quint8(data[at]);
        if (block == 0x21) {  // an extension: its label, then sub-blocks up to an empty one
            at += 2;
            while (at < bytes.size()) {
                const quint8 length = quint8(data[at]);
                at += 1 + length;
                if (length == 0)
                    break;
            }
        } else if (block == 0x2C && at + 10 <= bytes.size()) {
            image = QSize(qFromLittleEndian<quint16>(data + at + 5), qFromLittleEndian<quint16>(data + at + 7));
        } else {
            break;  // the trailer, or a file cut short: no image to decode
        }
    }
    if (screen.isEmpty() && image.isEmpty())
        return DropRefusal::Damaged;
    const QSize shown = screen.isEmpty() ? image : screen;
    const qint64 cost = 4 * (qint64(shown.width()) * shown.height() + qint64(image.width()) * image.height());
    return withinLimit(PictureKind::Gif, shown, {std::max<qint64>(cost, 0)});
}

Screening screenBmp(const QByteArray& bytes)
{
    const char* data = bytes.constData();
    const quint32 headerSize = qFromLittleEndian<quint32>(data + 14);
    if (bytes.size() < 14 + qsizetype(headerSize))
        return DropRefusal::Damaged;
    qint64 width = 0, height = 0;
    if (headerSize == 12) {  // OS/2's core header: unsigned 16-bit sides
        width = qFromLittleEndian<quint16>(data + 18);
        height = qFromLittleEndian<quint16>(data + 20);
    } else {  // a negative height stores the rows top down
        width = qFromLittleEndian<qint32>(data + 18);
        height = qAbs(qint64(qFromLittleEndian<qint32>(data + 22)));
    }
    if (width <= 0 || height <= 0 || width > INT_MAX || height > INT_MAX)
        return DropRefusal::Damaged;
    return withinLimit(PictureKind::Bmp, QSize(int(width), int(height)), {width, height, 4});
}

// libwebp decodes into a picture of the canvas and keeps as much again while it does.
Screening screenWebP(const QByteArray& bytes)
{
    if (bytes.size() < 30)
        return DropRefusal::Damaged;
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const auto le24 = [](const uchar* at) { return int(at[0] | at[1] << 8 | at[2] << 16); };
    QSize size;
    if (std::memcmp(data + 12, "VP8X", 4) == 0)
        size = QSize(le24(data + 24) + 1, le24(data + 27) + 1);
    else if (std::memcmp(data + 12, "VP8 ", 4) == 0 && data[23] == 0x9D && data[24] == 0x01 && data[25] == 0x2A)
        size = QSize(qFromLittleEndian<quint16>(data + 26) & 0x3FFF, qFromLittleEndian<quint16>(data + 28) & 0x3FFF);
    else if (std::memcmp(data + 12, "VP8L", 4) == 0 && data[20] == 0x2F) {
        const quint32 bits = qFromLittleEndian<quint32>(data + 21);
        size = QSize(int(bits & 0x3FFF) + 1, int((bits >> 14) & 0x3FFF) + 1);
    }
    if (size.isEmpty())
        return DropRefusal::Damaged;
    return withinLimit(PictureKind::WebP, size, {size.width(), size.height(), 8});
}

}  // namespace

QByteArray readerFormat(PictureKind kind)
{
    switch (kind) {
    case PictureKind::Png: return QByteArrayLiteral("png");
    case PictureKind::Jpeg: return QByteArrayLiteral("jpeg");
    case PictureKind::Gif: return QByteArrayLiteral("gif");
    case PictureKind::Bmp: return QByteArrayLiteral("bmp");
    case PictureKind::WebP: return QByteArrayLiteral("webp");
    }
    return {};
}

std::optional<PictureKind> kindOfName(QStringView fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return std::nullopt;
    const QStringView extension = fileName.mid(dot + 1);
    struct Extension {
        const char* name;
        PictureKind kind;
    };
    static constexpr Extension kExtensions[] = {
        {"png", PictureKind::Png},  {"jpg", PictureKind::Jpeg},  {"jpeg", PictureKind::Jpeg},
        {"jpe", PictureKind::Jpeg}, {"jfif", PictureKind::Jpeg}, {"gif", PictureKind::Gif},
        {"bmp", PictureKind::Bmp},  {"dib", PictureKind::Bmp},   {"webp", PictureKind::WebP},
    };
    for (const Extension& known : kExtensions)
        if (extension.compare(QLatin1String(known.name), Qt::CaseInsensitive) == 0)
            return readableHere(known.kind) ? std::optional(known.kind) : std::nullopt;
    return std::nullopt;
}

std::variant<ScreenedPicture, DropRefusal> screenPicture(QByteArray& bytes)
{
    const auto kind = kindOfContent(bytes);
    if (!kind)
        return refusalForOtherContent(bytes);
    if (!readableHere(*kind))
        return DropRefusal::UnsupportedKind;
    switch (*kind) {
    case PictureKind::Png: return screenPng(bytes);
    case PictureKind::Jpeg: return screenJpeg(bytes);
    case PictureKind::Gif: return screenGif(bytes);
    case PictureKind::Bmp: return screenBmp(bytes);
    case PictureKind::WebP: return screenWebP(bytes);
    }
    return DropRefusal::NotAPicture;
}

}  // namespace artwork
