// tests/support/picture_files.h: picture files made by the tests themselves: a picture
// encoded in a given format, a GIF (which Qt does not write), and a small PNG whose header
// claims any size.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QList>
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

// A valid PNG of a few hundred bytes whose header claims `size`, RGB at
// `bitDepth` bits a sample (8 or 16): a decompression bomb, in so far as a
// reader believes its header.
inline QByteArray pngClaiming(QSize size, int bitDepth = 8)
{
    QByteArray header(13, '\0');
    qToBigEndian(quint32(size.width()), header.data());
    qToBigEndian(quint32(size.height()), header.data() + 4);
    header[8] = char(bitDepth);  // bits per sample
    header[9] = 2;               // RGB
    // One row of a picture 64 wide; qCompress puts a length before the zlib stream.
    const QByteArray rows = qCompress(QByteArray(1 + 3 * 64, '\0')).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", rows)
           + pngChunk("IEND", {});
}

// A GIF of `image` in at most eight colours. Qt writes no GIF, so this one is
// made here, with LZW codes kept at four bits by a clear code before the table
// can grow: larger than a real encoder's output, and as valid.
inline QByteArray gif(const QImage& image)
{
    QList<QRgb> palette;
    QByteArray out("GIF89a", 6);
    const auto le16 = [&](int v) { out.append(char(v & 0xFF)).append(char(v >> 8)); };
    QByteArray codes;  // pixel indices, a clear code (8) before every four, an end code (9) at the end
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y) | 0xFF000000;
            qsizetype index = palette.indexOf(c);
            if (index < 0) {
                index = palette.size();
                palette.append(c);
            }
            if (palette.size() > 8)
                qFatal("a GIF fixture needs more than 8 colours");
            if ((y * image.width() + x) % 4 == 0)
                codes.append(char(8));
            codes.append(char(index));
        }
    }
    codes.append(char(9));
    le16(image.width());
    le16(image.height());
    out.append(char(0xF2)).append('\0').append('\0');  // an 8-colour table follows
    for (int i = 0; i < 8; ++i) {
        const QRgb c = palette.value(i);
        out.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
    }
    out.append(char(0x2C));
    le16(0);
    le16(0);
    le16(image.width());
    le16(image.height());
    out.append('\0').append(char(3));  // no local table; 3-bit pixels, so 4-bit codes
    QByteArray packed;
    for (qsizetype i = 0; i < codes.size(); i += 2)
        packed.append(char(codes[i] | (i + 1 < codes.size() ? codes[i + 1] << 4 : 0)));
    for (qsizetype i = 0; i < packed.size(); i += 255) {
        const QByteArray block = packed.mid(i, 255);
        out.append(char(block.size())).append(block);
    }
    out.append('\0').append(char(0x3B));
    return out;
}

}  // namespace test_support
