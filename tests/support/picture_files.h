// tests/support/picture_files.h: picture files made by the tests themselves: a picture
// encoded in a given format, and a small PNG whose header claims any size.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QSize>
#include <QtEndian>
#include <array>

namespace test_support {

inline QByteArray encoded(const QImage& image, const char* format, int quality = 95, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(image))
        qFatal("cannot write a %s fixture: %s", format, qPrintable(writer.errorString()));
    return bytes;
}

// The CRC of PNG chunks (ISO 3309), a byte at a time: fast enough for chunks of megabytes.
inline quint32 pngCrc(const QByteArray& bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> entries{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int bit = 0; bit < 8; ++bit)
                c = (c >> 1) ^ (0xEDB88320 & (0 - (c & 1)));
            entries[n] = c;
        }
        return entries;
    }();
    quint32 crc = 0xFFFFFFFF;
    for (const char byte : bytes)
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

inline QByteArray pngChunk(const char* type, const QByteArray& payload)
{
    const QByteArray body = QByteArray(type, 4) + payload;
    QByteArray length(4, '\0'), crc(4, '\0');
    qToBigEndian(quint32(payload.size()), length.data());
    qToBigEndian(pngCrc(body), crc.data());
    return length + body + crc;
}

// A valid PNG of a few hundred bytes whose header claims `size`: a
// decompression bomb, in so far as a reader believes its header.
inline QByteArray pngClaiming(QSize size)
{
    QByteArray header(13, '\0');
    qToBigEndian(quint32(size.width()), header.data());
    qToBigEndian(quint32(size.height()), header.data() + 4);
    header[8] = 8;  // bits per sample
    header[9] = 2;  // RGB
    // One row of a picture 64 wide; qCompress puts a length before the zlib stream.
    const QByteArray rows = qCompress(QByteArray(1 + 3 * 64, '\0')).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", rows)
           + pngChunk("IEND", {});
}

}  // namespace test_support
