// artwork/tests/picture_rules_test.cpp: each rule of the screening of a dropped file's bytes on its own, bytes in and
// bytes out: the PNG chunks and JPEG markers kept, the scans counted, the bounds on profiles, scans and BMP headers.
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

QByteArray pngHeader(int width, int height, int bitDepth)
{
    QByteArray header(13, '\0');
    qToBigEndian(quint32(width), header.data());
    qToBigEndian(quint32(height), header.data() + 4);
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

// A baseline frame of one component, 64 x 48.
QByteArray frame()
{
    return segment(0xC0, QByteArray("\x08\x00\x30\x00\x40\x01\x01\x11\x00", 9));
}

// A scan header of the one component, and its entropy-coded data.
QByteArray scan(const QByteArray& data = QByteArray("\x12\x34\x56", 3))
{
    return segment(0xDA, QByteArray("\x01\x01\x00\x00\x3F\x00", 6)) + data;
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
        QTest::newRow("a BMP of a known header") << bmpWithHeader(40, 54 + 64 * 48 * 3) << "bmp";
        QTest::newRow("a BMP of OS/2's header") << bmpWithHeader(12, 54 + 64 * 48 * 3) << "bmp";
        QTest::newRow("BM before a header of no known size is no BMP")
            << bmpWithHeader(41, 54 + 64 * 48 * 3) << artwork::refusalText(artwork::DropRefusal::UnsupportedKind);
        QTest::newRow("a BMP whose header passes the file's end") << bmpWithHeader(124, 100) << damaged;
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
