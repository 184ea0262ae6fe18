// artwork/jpeg_markers.cpp: a JPEG file kept to the markers that draw its picture, and what its frame and scans
// say.
#include "artwork/jpeg_markers.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace artwork {
namespace {

constexpr qint64 kMaxColourProfile = 1024 * 1024;

bool startsWith(const char* data, qsizetype length, const char* prefix, qsizetype prefixLength)
{
    return length >= prefixLength && std::memcmp(data, prefix, size_t(prefixLength)) == 0;
}

bool isFrame(quint8 code)
{
    // SOF0 to SOF15 but DHT (C4), JPG (C8) and DAC (CC).
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

std::optional<JpegFrame> readFrame(quint8 code, const char* data, qsizetype length)
{
    if (length < 6)
        return std::nullopt;
    const int height = qFromBigEndian<quint16>(data + 1), width = qFromBigEndian<quint16>(data + 3);
    const int components = quint8(data[5]);
    // A height of 0 waits for a DNL marker, which libjpeg does not read.
    if (width == 0 || height == 0 || components < 1 || components > 4 || length != 6 + 3 * components)
        return std::nullopt;
    int hMax = 1, vMax = 1;
    for (int c = 0; c < components; ++c) {
        const int h = quint8(data[7 + 3 * c]) >> 4, v = quint8(data[7 + 3 * c]) & 15;
        if (h < 1 || h > 4 || v < 1 || v > 4)
            return std::nullopt;
        hMax = std::max(hMax, h);
        vMax = std::max(vMax, v);
    }
    JpegFrame frame;
    frame.size = QSize(width, height);
    frame.progressive = code == 0xC2 || code == 0xC6 || code == 0xCA || code == 0xCE;
    for (int c = 0; c < components; ++c) {
        const int h = quint8(data[7 + 3 * c]) >> 4, v = quint8(data[7 + 3 * c]) & 15;
        const qint64 columns = (qint64(width) * h + 8 * hMax - 1) / (8 * hMax);
        const qint64 rows = (qint64(height) * v + 8 * vMax - 1) / (8 * vMax);
        frame.coefficientBytes += columns * rows * 64 * 2;
    }
    return frame;
}

// Whether an application segment or comment is one the picture needs.
bool drawsThePicture(quint8 code, const char* data, qsizetype length, bool& haveExif, qint64& profileBytes)
{
    switch (code) {
    case 0xE0: return startsWith(data, length, "JFIF\0", 5) || startsWith(data, length, "JFXX\0", 5);
    case 0xE1:
        if (haveExif || !startsWith(data, length, "Exif\0\0", 6))
            return false;
        haveExif = true;
        return true;
    case 0xE2:
        if (!startsWith(data, length, "ICC_PROFILE\0", 12) || profileBytes + length > kMaxColourProfile)
            return false;
        profileBytes += length;
        return true;
    case 0xEE: return startsWith(data, length, "Adobe", 5);
    default: return code < 0xE0 || (code > 0xEF && code != 0xFE);  // what is no application segment or comment
    }
}

}  // namespace

std::optional<JpegFrame> keepPictureMarkers(QByteArray& jpeg)
{
    const qsizetype size = jpeg.size();
    if (size < 4 || quint8(jpeg[0]) != 0xFF || quint8(jpeg[1]) != 0xD8)
        return std::nullopt;
    char* bytes = jpeg.data();
    const auto byte = [bytes](qsizetype at) { return quint8(bytes[at]); };
    // Where the next 0xFF lies from `at` on, or the end.
    const auto nextFF = [bytes, size](qsizetype at) {
        if (at >= size)
            return size;
        const void* found = std::memchr(bytes + at, 0xFF, size_t(size - at));
        return found ? qsizetype(static_cast<const char*>(found) - bytes) : size;
    };
    qsizetype to = 2;
    const auto keep = [&](qsizetype from, qsizetype end) {
        if (to != from)
            std::memmove(bytes + to, bytes + from, size_t(end - from));
        to += end - from;
    };
    std::optional<JpegFrame> frame;
    bool haveExif = false;
    qint64 profileBytes = 0;
    qsizetype from = 2;
    while (from < size) {
        // As libjpeg finds the next marker: whatever is not 0xFF is skipped,
        // then fill bytes of 0xFF; 0xFF 0x00 outside a scan is skipped too.
        qsizetype at = nextFF(from);
        while (at + 1 < size && byte(at + 1) == 0xFF)
            ++at;
        if (at + 1 >= size) {
            keep(std::min(at, size), size);
            break;
        }
        const quint8 code = byte(at + 1);
        if (code == 0x00) {
            from = at + 2;
            continue;
        }
        if (code == 0xD9) {  // the end: what follows is no part of the picture
            keep(at, at + 2);
            break;
        }
        if (code == 0x01 || code == 0xD8 || (code >= 0xD0 && code <= 0xD7)) {  // markers without a segment
            keep(at, at + 2);
            from = at + 2;
            continue;
        }
        if (size - at < 4) {
            keep(at, size);
            break;
        }
        const qsizetype length = qFromBigEndian<quint16>(bytes + at + 2);
        if (length < 2 || length > size - at - 2) {
            keep(at, size);
            break;
        }
        const char* data = bytes + at + 4;
        const qsizetype end = at + 2 + length;
        if (isFrame(code)) {
            if (!frame) {
                frame = readFrame(code, data, length - 2);
                if (!frame)
                    return std::nullopt;
            }
            keep(at, end);
        } else if (code == 0xDA) {
            if (!frame)
                return std::nullopt;
            ++frame->scans;
            // The scan's entropy-coded data runs to the next marker that is
            // neither a stuffed 0x00 nor a restart marker.
            qsizetype scanEnd = nextFF(end);
            while (scanEnd + 1 < size && (byte(scanEnd + 1) == 0 || (byte(scanEnd + 1) & 0xF8) == 0xD0))
                scanEnd = nextFF(scanEnd + 2);
            if (scanEnd + 1 >= size)
                scanEnd = size;
            keep(at, scanEnd);
            from = scanEnd;
            continue;
        } else if (drawsThePicture(code, data, length - 2, haveExif, profileBytes)) {
            keep(at, end);
        }
        from = end;
    }
    jpeg.truncate(to);
    return frame;
}

}  // namespace artwork
