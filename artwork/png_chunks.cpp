// artwork/png_chunks.cpp: a PNG file kept to the chunks that draw its picture, and what its header says.
#include "artwork/png_chunks.h"

#include <QtEndian>
#include <cstring>

namespace artwork {
namespace {

constexpr qsizetype kSignature = 8;
constexpr qsizetype kFraming = 12;  // length, type and CRC around a chunk's data
constexpr quint32 kMaxLength = 0x7FFFFFFF;
constexpr quint32 kMaxColourProfile = 256 * 1024;

bool isCritical(const char* type)
{
    return (type[0] & 0x20) == 0;  // an upper-case first letter
}

bool drawsThePicture(const char* type, quint32 length, bool& haveProfile)
{
    if (isCritical(type))
        return true;
    if (std::memcmp(type, "iCCP", 4) == 0) {
        const bool keep = !haveProfile && length <= kMaxColourProfile;
        haveProfile = true;
        return keep;
    }
    for (const char* kept : {"tRNS", "gAMA", "cHRM", "sRGB", "sBIT", "pHYs"})
        if (std::memcmp(type, kept, 4) == 0)
            return true;
    return false;
}

}  // namespace

std::optional<PngHeader> keepPictureChunks(QByteArray& png)
{
    const qsizetype size = png.size();
    if (size < kSignature + kFraming + 13)
        return std::nullopt;
    char* bytes = png.data();
    if (qFromBigEndian<quint32>(bytes + kSignature) != 13 || std::memcmp(bytes + kSignature + 4, "IHDR", 4) != 0)
        return std::nullopt;
    const char* header = bytes + kSignature + 8;
    const quint32 width = qFromBigEndian<quint32>(header), height = qFromBigEndian<quint32>(header + 4);
    if (width == 0 || height == 0 || width > kMaxLength || height > kMaxLength)
        return std::nullopt;

    qsizetype from = kSignature, to = kSignature;
    bool haveProfile = false;
    while (from < size) {
        if (size - from < kFraming)
            break;  // cut short: the tail goes as it is
        const quint32 length = qFromBigEndian<quint32>(bytes + from);
        // libpng sets aside as much as a chunk claims before it reads it.
        if (length > kMaxLength || qint64(length) > size - from - kFraming)
            return std::nullopt;
        const char* type = bytes + from + 4;
        const qsizetype whole = kFraming + length;
        const bool end = std::memcmp(type, "IEND", 4) == 0;
        if (drawsThePicture(type, length, haveProfile)) {
            if (to != from)
                std::memmove(bytes + to, bytes + from, size_t(whole));
            to += whole;
        }
        from += whole;
        if (end) {
            from = size;  // what follows the end is no part of the picture
            break;
        }
    }
    if (from < size) {
        std::memmove(bytes + to, bytes + from, size_t(size - from));
        to += size - from;
    }
    png.truncate(to);
    return PngHeader{QSize(int(width), int(height)), int(quint8(header[8]))};
}

}  // namespace artwork
