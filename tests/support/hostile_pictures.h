// tests/support/hostile_pictures.h: picture files made to cost a reader much for their few bytes: text
// chunks that inflate, repeated JPEG scans and comments, headers that claim huge sizes.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QtEndian>
#include <cstring>
#include <utility>

#include "tests/support/picture_files.h"

namespace test_support {

// A PNG of `picture` with `count` ancillary text chunks of `type` ("tEXt", "zTXt" or "iTXt")
// before its pixels, each holding `textBytes` letters; in zTXt and compressed iTXt they
// inflate from about a thousandth of that.
inline QByteArray pngWithText(const QImage& picture, const char* type, int count, int textBytes)
{
    const QByteArray png = encoded(picture, "png");
    const QByteArray text(textBytes, 'a');
    const QByteArray kind(type, 4);
    QByteArray body;
    if (kind == "zTXt")
        body = '\0' + qCompress(text, 9).mid(4);  // method 0; qCompress puts a length first
    else if (kind == "iTXt")
        body = QByteArray("\x01\0\0\0", 4) + qCompress(text, 9).mid(4);  // compressed, no language
    else
        body = text;
    QByteArray chunks;
    for (int i = 0; i < count; ++i)  // each under a key of its own, so that a reader keeps them all
        chunks += pngChunk(type, QByteArray("Comment") + QByteArray::number(i) + '\0' + body);
    const qsizetype afterHeader = 8 + 8 + 13 + 4;  // the signature and IHDR
    return png.left(afterHeader) + chunks + png.mid(afterHeader);
}

// A PNG of `size` in one colour, RGB or RGBA at 8 or 16 bits a sample, made here and not by
// Qt's writer, so that making it starts none of Qt's threads.
inline QByteArray plainPng(QSize size, bool alpha, int bitDepth)
{
    const int samples = alpha ? 4 : 3, sampleBytes = bitDepth / 8;
    QByteArray header(13, '\0');
    qToBigEndian(quint32(size.width()), header.data());
    qToBigEndian(quint32(size.height()), header.data() + 4);
    header[8] = char(bitDepth);
    header[9] = char(alpha ? 6 : 2);
    QByteArray pixel;
    for (int sample = 0; sample < samples; ++sample)
        pixel += QByteArray(sampleBytes, char(sample == 3 ? 0x80 : 0x40 * (sample + 1)));
    const QByteArray row = '\0' + pixel.repeated(size.width());  // filter 0, then the pixels
    const QByteArray rows = qCompress(row.repeated(size.height()), 9).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", rows)
           + pngChunk("IEND", {});
}

// A PNG whose first chunk after the header claims `length` bytes and holds a thousand: a
// reader that sets aside what a chunk claims before reading it sets aside that much.
inline QByteArray pngClaimingChunk(quint32 length)
{
    QByteArray chunk(8, '\0');
    qToBigEndian(length, chunk.data());
    std::memcpy(chunk.data() + 4, "zTXt", 4);
    return pngClaiming({480, 360}).left(8 + 25) + chunk + QByteArray(1000, 'a');
}

// Where each marker segment of a JPEG starts, with its code; a scan's entropy-coded data
// belongs to its SOS segment.
inline QList<std::pair<qsizetype, quint8>> jpegSegments(const QByteArray& jpeg)
{
    QList<std::pair<qsizetype, quint8>> segments;
    qsizetype at = 2;
    while (at + 2 <= jpeg.size() && quint8(jpeg[at]) == 0xFF) {
        const quint8 code = quint8(jpeg[at + 1]);
        segments.append({at, code});
        if (code == 0xD9 || at + 4 > jpeg.size())
            break;
        at += 2 + qFromBigEndian<quint16>(jpeg.constData() + at + 2);
        if (code == 0xDA) {  // entropy-coded data up to the next marker that is no stuffed byte or restart
            while (at + 1 < jpeg.size()
                   && !(quint8(jpeg[at]) == 0xFF && jpeg[at + 1] != 0 && (quint8(jpeg[at + 1]) & 0xF8) != 0xD0))
                ++at;
        }
    }
    return segments;
}

// A progressive JPEG of one colour and of `size` whose last scan, a refinement that
// changes nothing, is repeated `extraScans` times: a few bytes each, and each makes a
// decoder walk every block of the picture once more.
inline QByteArray jpegWithRepeatedScans(QSize size, int extraScans)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    const QByteArray jpeg = encoded(picture, "jpeg", 90, true);
    const auto segments = jpegSegments(jpeg);
    if (segments.size() < 2 || segments.back().second != 0xD9 || segments[segments.size() - 2].second != 0xDA)
        qFatal("a JPEG fixture ends in no scan");
    const qsizetype scan = segments[segments.size() - 2].first, end = segments.back().first;
    const QByteArray last = jpeg.mid(scan, end - scan);
    QByteArray repeated;
    repeated.reserve(last.size() * extraScans);
    for (int i = 0; i < extraScans; ++i)
        repeated += last;
    return jpeg.left(end) + repeated + jpeg.mid(end);
}

// The JPEG with `count` comment segments of `bytes` letters (at most 65533) after its start.
inline QByteArray jpegWithComments(const QByteArray& jpeg, int count, int bytes)
{
    QByteArray segment("\xFF\xFE\0\0", 4);
    qToBigEndian(quint16(bytes + 2), segment.data() + 2);
    segment += QByteArray(bytes, 'a');
    QByteArray comments;
    comments.reserve(segment.size() * count);
    for (int i = 0; i < count; ++i)
        comments += segment;
    return jpeg.left(2) + comments + jpeg.mid(2);
}

// A GIF of one 1 x 1 image on a logical screen of `screen`.
inline QByteArray gifClaimingScreen(QSize screen)
{
    QByteArray gif("GIF89a", 6);
    gif += QByteArray(7, '\0');
    qToLittleEndian(quint16(screen.width()), gif.data() + 6);
    qToLittleEndian(quint16(screen.height()), gif.data() + 8);
    gif[10] = char(0x80);                                             // a global table of two colours
    gif += QByteArray("\xFF\0\0\0\0\xFF", 6);                         // red and blue
    gif += QByteArray("\x2C\0\0\0\0\x01\0\x01\0\0", 10);              // one 1 x 1 image at the corner
    gif += QByteArray("\x02\x02\x44\x01\0", 5) + QByteArray("\x3B");  // LZW: clear, 0, end
    return gif;
}

// A 24-bit BMP whose header claims `width` x `height` (a negative height: stored top down),
// followed by a few rows' worth of pixels only.
inline QByteArray bmpClaiming(qint32 width, qint32 height)
{
    QByteArray bmp(54, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    qToLittleEndian(quint32(54 + 4096), bmp.data() + 2);
    qToLittleEndian(quint32(54), bmp.data() + 10);  // where the pixels start
    qToLittleEndian(quint32(40), bmp.data() + 14);  // BITMAPINFOHEADER
    qToLittleEndian(width, bmp.data() + 18);
    qToLittleEndian(height, bmp.data() + 22);
    qToLittleEndian(quint16(1), bmp.data() + 26);   // planes
    qToLittleEndian(quint16(24), bmp.data() + 28);  // bits a pixel
    return bmp + QByteArray(4096, '\x40');
}

// An icon file holding one PNG, as icons of 256 pixels and more do.
inline QByteArray icoHolding(const QByteArray& png)
{
    QByteArray ico("\0\0\x01\0\x01\0", 6);  // an icon, one image
    QByteArray entry(16, '\0');             // 0 x 0 stands for 256 x 256
    qToLittleEndian(quint16(1), entry.data() + 4);
    qToLittleEndian(quint16(32), entry.data() + 6);
    qToLittleEndian(quint32(png.size()), entry.data() + 8);
    qToLittleEndian(quint32(6 + 16), entry.data() + 12);
    return ico + entry + png;
}

// An X bitmap that claims `size`, with a few bytes of pixels.
inline QByteArray xbmClaiming(QSize size)
{
    return QStringLiteral("#define bomba_width %1\n#define bomba_height %2\nstatic char bomba_bits[] = {\n")
               .arg(size.width())
               .arg(size.height())
               .toLatin1()
           + "0x00, 0xff, 0x00, 0xff };\n";
}

// An SVG drawing of `circles` circles that also pulls in a picture beside it by name.
inline QByteArray svgDrawing(int circles)
{
    QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                     "width='480' height='360'><image xlink:href='slika.png' width='480' height='360'/>";
    for (int i = 0; i < circles; ++i)
        svg += "<circle cx='240' cy='180' r='100' fill='red'/>";
    return svg + "</svg>\n";
}

}  // namespace test_support
