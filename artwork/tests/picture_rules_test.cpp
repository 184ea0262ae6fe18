// artwork/tests/picture_rules_test.cpp: each rule of the screening of a dropped file's bytes on its own, bytes in and
// bytes out: the PNG chunks and JPEG markers kept, the scans counted, the headers refused, the bounds on profiles,
// pixels, scans and decoding, the BMP header check.
#include <QImageReader>
#include <QTest>
#include <QtEndian>
#include <optional>

#include "artwork/jpeg_markers.h"
#include "artwork/picture_screening.h"
#include "artwork/png_chunks.h"
#include "tests/support/hostile_pictures.h"

using test_support::pngChunk;

namespace {

const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);

QByteArray pngHeader(quint32 width, quint32 height, int bitDepth)
{
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = char(bitDepth);
    header[9] = 2;
    return kPngSignature + pngChunk("IHDR", header);
}

// A JPEG marker segment: the marker, its length, its payload.
QByteArray segment(quint8 code, const QByteArray& payload)
{
    QByteArray bytes("\xFF\0\0\0", 4);
    bytes[1] = char(code);
    qToBigEndian(quint16(payload.size() + 2), bytes.data() + 2);
    return bytes + payload;
}

const QByteArray kStart("\xFF\xD8", 2);
const QByteArray kEnd("\xFF\xD9", 2);

// A baseline frame of one component, 64 x 48 unless told, sampled once across and once down
// unless told (across in the high four bits, down in the low four).
QByteArray frame(QSize size = QSize(64, 48), quint8 sampling = 0x11)
{
    QByteArray header("\x08\0\0\0\0\x01\x01\0\0", 9);
    qToBigEndian(quint16(size.height()), header.data() + 1);
    qToBigEndian(quint16(size.width()), header.data() + 3);
    header[7] = char(sampling);
    return segment(0xC0, header);
}

// A scan header of the one component, and its entropy-coded data.
QByteArray scan(const QByteArray& data = QByteArray("\x12\x34\x56", 3))
{
    return segment(0xDA, QByteArray("\x01\x01\x00\x00\x3F\x00", 6)) + data;
}

// A JPEG of `size` in `scans` scans, which screening counts and no decoder sees.
QByteArray jpegOf(QSize size, int scans)
{
    return kStart + frame(size) + scan().repeated(scans) + kEnd;
}

QByteArray exif(char tag)
{
    return segment(0xE1, QByteArray("Exif\0\0MM\0\x2A", 10) + tag);
}

QByteArray colourProfile(int bytes)
{
    return segment(0xE2, QByteArray("ICC_PROFILE\0", 12) + QByteArray(bytes - 12, 'p'));
}

// What screening gave: the kind's reader name, or the refusal's words.
QString screened(QByteArray bytes)
{
    const auto screening = artwork::screenPicture(bytes);
    if (const auto* refusal = std::get_if<artwork::DropRefusal>(&screening))
        return artwork::refusalText(*refusal);
    return QString::fromLatin1(artwork::readerFormat(std::get<artwork::ScreenedPicture>(screening).kind));
}

// A WebP whose extended header gives a canvas of `size`, and nothing more.
QByteArray webpCanvas(QSize size)
{
    QByteArray webp = QByteArray("RIFF\0\0\0\0WEBPVP8X\x0A\0\0\0", 20) + QByteArray(10, '\0');
    qToLittleEndian(quint32(webp.size() - 8), webp.data() + 4);
    for (int i = 0; i < 3; ++i) {  // after the flags, the sides less one, in three bytes each
        webp[24 + i] = char((size.width() - 1) >> (8 * i));
        webp[27 + i] = char((size.height() - 1) >> (8 * i));
    }
    return webp;
}

QByteArray bmpWithHeader(quint32 headerSize, qsizetype fileSize)
{
    QByteArray bmp = test_support::bmpClaiming(64, 48).left(54);
    qToLittleEndian(headerSize, bmp.data() + 14);
    if (headerSize == 12) {  // OS/2's: 16-bit sides
        qToLittleEndian(quint16(64), bmp.data() + 18);
        qToLittleEndian(quint16(48), bmp.data() + 20);
    }
    bmp.resize(fileSize, '\x40');
    return bmp;
}

}  // namespace

class PictureRulesTest : public QObject {
    Q_OBJECT
private slots:
    void pngKeepsTheChunksThatDrawIt_data()
    {
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<QByteArray>("out");  // empty: refused
        const QByteArray head = pngHeader(64, 48, 8);
        const QByteArray pixels = pngChunk("IDAT", "pixels"), end = pngChunk("IEND", {});
        const QByteArray profile = pngChunk("iCCP", "sRGB\0\0" + QByteArray(100, 'a'));
        const QByteArray kept = pngChunk("tRNS", "t") + pngChunk("gAMA", "g") + pngChunk("cHRM", "c")
                                + pngChunk("sRGB", "s") + pngChunk("sBIT", "b") + pngChunk("pHYs", "p");
        QTest::newRow("as it is") << head + pixels + end << head + pixels + end;
        QTest::newRow("what follows the end chunk goes")
            << head + pixels + end + "a phone's video after the picture" << head + pixels + end;
        QTest::newRow("a second colour profile goes")
            << head + profile + pngChunk("iCCP", "other\0\0" + QByteArray(100, 'b')) + pixels + end
            << head + profile + pixels + end;
        QTest::newRow("a colour profile of 256 KiB stays")
            << head + pngChunk("iCCP", QByteArray(256 * 1024, 'a')) + pixels + end
            << head + pngChunk("iCCP", QByteArray(256 * 1024, 'a')) + pixels + end;
        QTest::newRow("a colour profile of a byte more goes")
            << head + pngChunk("iCCP", QByteArray(256 * 1024 + 1, 'a')) + pixels + end << head + pixels + end;
        QTest::newRow("text and other ancillary chunks go; transparency, colour and resolution stay")
            << head + pngChunk("tEXt", "k\0v") + kept + pngChunk("zTXt", "z") + pngChunk("iTXt", "i")
                   + pngChunk("eXIf", "e") + pngChunk("prVt", "private") + pixels + end
            << head + kept + pixels + end;
        QTest::newRow("an unknown critical chunk stays, for the decoder to refuse")
            << head + pngChunk("ABCD", "x") + pixels + end << head + pngChunk("ABCD", "x") + pixels + end;
        QTest::newRow("a tail too short to be a chunk stays") << head + pixels + "\0\0\0" << head + pixels + "\0\0\0";
        QTest::newRow("a chunk that claims more than the file holds")
            << head + pixels.left(pixels.size() - 1) << QByteArray();
        QTest::newRow("no header chunk first") << kPngSignature + pixels + head.mid(8) + end << QByteArray();
        QTest::newRow("a header of no width") << pngHeader(0, 48, 8) + pixels + end << QByteArray();
        QTest::newRow("a header whose width passes 2^31 - 1")
            << pngHeader(0x80000000, 48, 8) + pixels + end << QByteArray();
    }

    void pngKeepsTheChunksThatDrawIt()
    {
        QFETCH(QByteArray, in);
        QFETCH(QByteArray, out);
        const auto header = artwork::keepPictureChunks(in);
        QCOMPARE(header.has_value(), !out.isEmpty());
        if (!header)
            return;
        QCOMPARE(in, out);
        QCOMPARE(header->size, QSize(64, 48));
        QCOMPARE(header->bitDepth, 8);
    }

    void jpegKeepsTheMarkersThatDrawIt_data()
    {
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<QByteArray>("out");  // empty: refused
        QTest::addColumn<int>("scans");
        const QByteArray picture = frame() + scan() + kEnd;
        const QByteArray jfif = segment(0xE0, QByteArray("JFIF\0\x01\x02", 7));
        const QByteArray adobe = segment(0xEE, QByteArray("Adobe\0\x64", 7));
        QByteArray profiles;  // 16 segments of 65533 bytes: 1,048,528 in all, within 1 MiB
        for (int i = 0; i < 16; ++i)
            profiles += colourProfile(65533);
        QTest::newRow("as it is") << kStart + picture << kStart + picture << 1;
        QTest::newRow("what follows the end goes")
            << kStart + picture + "a phone's video after the picture" << kStart + picture << 1;
        QTest::newRow("the first Exif block stays, a second goes")
            << kStart + exif('a') + exif('b') + picture << kStart + exif('a') + picture << 1;
        QTest::newRow("colour profiles up to 1 MiB stay, past it they go")
            << kStart + profiles + colourProfile(49) + picture << kStart + profiles + picture << 1;
        QTest::newRow("comments and other application segments go; JFIF and Adobe's stay")
            << kStart + jfif + segment(0xFE, "a comment") + segment(0xE2, "not a profile")
                   + segment(0xED, "Photoshop 3.0") + adobe + picture
            << kStart + jfif + adobe + picture << 1;
        const QByteArray restarts("\x11\xFF\x00\x22\xFF\xD0\x33\xFF\xD7\x44", 10);
        QTest::newRow("restart markers and stuffed bytes inside a scan stay with it")
            << kStart + frame() + scan(restarts) + kEnd << kStart + frame() + scan(restarts) + kEnd << 1;
        QTest::newRow("every scan is counted") << kStart + frame() + scan() + scan() + scan() + kEnd
                                               << kStart + frame() + scan() + scan() + scan() + kEnd << 3;
        QTest::newRow("no frame before the first scan") << kStart + scan() + frame() + kEnd << QByteArray() << 0;
        QTest::newRow("a frame of no width") << jpegOf({0, 48}, 1) << QByteArray() << 0;
        // libjpeg reads no DNL marker, which would give the height later.
        QTest::newRow("a frame of no height") << jpegOf({64, 0}, 1) << QByteArray() << 0;
        QTest::newRow("a sampling factor of 5 across")
            << kStart + frame({64, 48}, 0x51) + scan() + kEnd << QByteArray() << 0;
        QTest::newRow("a sampling factor of 0 down")
            << kStart + frame({64, 48}, 0x10) + scan() + kEnd << QByteArray() << 0;
    }

    void jpegKeepsTheMarkersThatDrawIt()
    {
        QFETCH(QByteArray, in);
        QFETCH(QByteArray, out);
        QFETCH(int, scans);
        const auto frame = artwork::keepPictureMarkers(in);
        QCOMPARE(frame.has_value(), !out.isEmpty());
        if (!frame)
            return;
        QCOMPARE(in, out);
        QCOMPARE(frame->size, QSize(64, 48));
        QCOMPARE(frame->scans, scans);
    }

    // Each bound on its own, at it and a step past it, on a file small enough that nothing else refuses it.
    void screeningBounds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        const QString tooLarge = artwork::refusalText(artwork::DropRefusal::TooLarge);
        const QString damaged = artwork::refusalText(artwork::DropRefusal::Damaged);
        const QString unsupported = artwork::refusalText(artwork::DropRefusal::UnsupportedKind);
        // A progressive JPEG of 16 x 16: its scans, counted here, with its last one repeated.
        const QByteArray small = test_support::jpegWithRepeatedScans({16, 16}, 0);
        qsizetype ownScans = 0;
        for (const auto& [at, code] : test_support::jpegSegments(small))
            ownScans += code == 0xDA;
        const int repeated = artwork::kMaxJpegScans - int(ownScans);
        QTest::newRow("a JPEG of 16 x 16 in as many scans as the cap")
            << test_support::jpegWithRepeatedScans({16, 16}, repeated) << "jpeg";
        QTest::newRow("a JPEG of 16 x 16 in a scan more")
            << test_support::jpegWithRepeatedScans({16, 16}, repeated + 1) << tooLarge;
        // A JPEG in one scan is decoded at a fraction of its size, so its pixels alone bound it.
        QTest::newRow("a JPEG of 8192 x 8192 in one scan, as many pixels as the cap")
            << jpegOf({8192, 8192}, 1) << "jpeg";
        QTest::newRow("a JPEG of a row more") << jpegOf({8192, 8193}, 1) << tooLarge;
        // 2^22 pixels in 2^8 scans: scans times pixels at the cap, each well within its own.
        QTest::newRow("a JPEG of 2048 x 2048 in 256 scans, as many scan pixels as the cap")
            << jpegOf({2048, 2048}, 256) << "jpeg";
        QTest::newRow("a JPEG of 2048 x 2048 in a scan more") << jpegOf({2048, 2048}, 257) << tooLarge;
        // libwebp holds the canvas twice, at 4 bytes a pixel: 4096 x 4096 takes the whole bound on decoding.
        const bool webp = QImageReader::supportedImageFormats().contains("webp");
        QTest::newRow("a WebP of 4096 x 4096, as many bytes to decode as the bound")
            << webpCanvas({4096, 4096}) << (webp ? QStringLiteral("webp") : unsupported);
        QTest::newRow("a WebP of a row more") << webpCanvas({4096, 4097}) << (webp ? tooLarge : unsupported);
        QTest::newRow("a BMP of a known header") << bmpWithHeader(40, 54 + 64 * 48 * 3) << "bmp";
        QTest::newRow("a BMP of OS/2's header") << bmpWithHeader(12, 54 + 64 * 48 * 3) << "bmp";
        QTest::newRow("BM before a header of no known size is no BMP")
            << bmpWithHeader(41, 54 + 64 * 48 * 3) << unsupported;
        QTest::newRow("a BMP whose header passes the file's end") << bmpWithHeader(124, 100) << damaged;
        QTest::newRow("a BMP of no width") << test_support::bmpClaiming(0, 48) << damaged;
        QTest::newRow("a BMP of a negative width") << test_support::bmpClaiming(-64, 48) << damaged;
        QTest::newRow("a BMP of no height") << test_support::bmpClaiming(64, 0) << damaged;
    }

    void screeningBounds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QCOMPARE(screened(bytes), expected);
    }
};

QTEST_MAIN(PictureRulesTest)
#include "picture_rules_test.moc"
