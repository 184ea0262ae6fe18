// artwork/tests/dropped_picture_test.cpp: a player's picture file covered, turned and cut; bad files refused.
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTransform>
#include <QtEndian>
#include <array>
#include <optional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

#include "artwork/dropped_picture.h"
#include "tests/support/as_player.h"
#include "tests/support/picture_files.h"

using artwork::DropRefusal;

// Lets the enum travel in the QVariants behind addColumn and QFETCH. The macro specialises a
// template of Qt's, so it has to stand outside any namespace.
Q_DECLARE_METATYPE(DropRefusal)

namespace {

using test_support::encoded;
using test_support::gif;
using test_support::pngClaiming;

// Colours far enough apart that a lossy JPEG keeps them apart.
const QColor kTopLeft(0, 170, 0);
const QColor kTopRight(0, 0, 200);
const QColor kBottomLeft(230, 230, 230);
const QColor kBottomRight(160, 0, 160);
// Marks what covering the board should crop off; expectQuadrants never expects it, so a crop that
// is off by more than the samples' inset shows up as this orange.
const QColor kCroppedAway(255, 140, 0);
// How far a channel may stray and still match. Any two of the five colours differ by at least 160
// in some channel, more than twice this, so no pixel can pass for two of them.
constexpr int kTolerance = 48;

// A picture of `size` in kCroppedAway with `kept` split into four quadrants of
// the four colours: what covering the board should keep of it, laid out so
// that any other choice shows.
QImage quadrantPicture(QSize size, QRect kept, QImage::Format format = QImage::Format_RGB32)
{
    QImage picture(size, format);
    picture.fill(kCroppedAway);
    QPainter painter(&picture);
    // The first column and row of the right and lower quadrants. QRect made from two points
    // includes both of them, hence the "- 1" below: for kept {480, 0, 960, 720}, midX is 960, the
    // left quadrants span columns 480 to 959 and the right ones 960 to 1439, with no gap and no
    // overlap.
    const int midX = kept.x() + kept.width() / 2, midY = kept.y() + kept.height() / 2;
    painter.fillRect(QRect(QPoint(kept.left(), kept.top()), QPoint(midX - 1, midY - 1)), kTopLeft);
    painter.fillRect(QRect(QPoint(midX, kept.top()), QPoint(kept.right(), midY - 1)), kTopRight);
    painter.fillRect(QRect(QPoint(kept.left(), midY), QPoint(midX - 1, kept.bottom())), kBottomLeft);
    painter.fillRect(QRect(QPoint(midX, midY), kept.bottomRight()), kBottomRight);
    return picture;
}

bool near(QRgb a, const QColor& b)
{
    // Compared channel by channel, not as one distance. Alpha is left out, so this says nothing of
    // whether a pixel is opaque.
    return qAbs(qRed(a) - b.red()) <= kTolerance && qAbs(qGreen(a) - b.green()) <= kTolerance
           && qAbs(qBlue(a) - b.blue()) <= kTolerance;
}

QString describe(QRgb c)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

// Checks that the pieces are whole and together show the four quadrants,
// `colours` clockwise from top left, filling the board; samples each piece
// near its corners and at its centre, clear of the blur of scaling.
void expectQuadrants(const artwork::DroppedPicture& dropped, qreal ratio,
                     const std::array<QColor, 4>& colours = {kTopLeft, kTopRight, kBottomRight, kBottomLeft})
{
    // The QtTest macros return from this function on failure. That keeps the loop from reading
    // pieces that are not there, but it does not stop the calling test: a caller with more to do
    // has to ask currentTestFailed() itself.
    QVERIFY2(dropped.pieces, qPrintable(dropped.message()));
    QVERIFY(!dropped.refusal);
    const int side = artwork::devicePieceSize(ratio);
    // The samples keep a tenth of the side away from the edges, at least 4 pixels: a side of 60
    // gives 6, a side below 50 gives 4. The borders between quadrants fall on piece edges, so this
    // also keeps them clear of blended pixels.
    const int inset = std::max(4, side / 10);
    for (int number = 1; number <= 48; ++number) {
        const QPixmap& piece = (*dropped.pieces)[number - 1];
        QCOMPARE(piece.size(), QSize(side, side));
        // The size above is in device pixels; the ratio has to be set on the pixmap as well, or
        // the piece would be drawn too large on a dense screen.
        QCOMPARE(piece.devicePixelRatio(), ratio);
        const QImage image = piece.toImage();
        // Pieces are numbered from 1, row by row, eight to a row. With a side of 60, piece 14 has
        // index 13: column 5, row 1, so its corner is (300, 60).
        const QPoint corner(side * ((number - 1) % 8), side * ((number - 1) / 8));  // on the board, device pixels
        for (const QPoint at : {QPoint(inset, inset), QPoint(side - 1 - inset, inset), QPoint(inset, side - 1 - inset),
                                QPoint(side - 1 - inset, side - 1 - inset), QPoint(side / 2, side / 2)}) {
            const QPoint board = corner + at;
            // The board is 8 by 6 pieces, so its middle lies after 4 columns and 3 rows. The
            // centre of piece 14 at a side of 60 is (330, 90): right of 240 but above 180, hence
            // the top right.
            const bool right = board.x() >= 4 * side, bottom = board.y() >= 3 * side;
            // The colours run clockwise, so the lower row reads backwards: bottom right is 2,
            // bottom left is 3.
            const QColor& expected = colours[bottom ? (right ? 2 : 3) : (right ? 1 : 0)];
            const QRgb seen = image.pixel(at);
            // Successive arg() calls fill the lowest marker still open, which is why the ratio,
            // first in the text, is %6 and comes last in the chain.
            QVERIFY2(near(seen, expected), qPrintable(QStringLiteral("at %6x, piece %1 at (%2, %3): %4, not %5")
                                                          .arg(number)
                                                          .arg(at.x())
                                                          .arg(at.y())
                                                          .arg(describe(seen), describe(expected.rgb()))
                                                          .arg(ratio)));
        }
    }
}

// A small JPEG whose frame header claims `size`.
QByteArray jpegClaiming(QSize size)
{
    // The picture inside stays 64 x 48; only the claim in its header changes, so the file is tiny
    // while its declared size is huge.
    QByteArray jpeg = encoded(quadrantPicture({64, 48}, {0, 0, 64, 48}), "jpeg");
    // FF C0 opens the frame header of a baseline JPEG. A progressive one has FF C2 there, so this
    // needs the baseline file that encoded() gives without its progressive argument.
    const int frame = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    // After the two marker bytes come two of length and one of sample precision, so the height
    // starts at 5 and the width at 7, both 16-bit big-endian. That caps a claim at 65535 a side.
    qToBigEndian(quint16(size.height()), jpeg.data() + frame + 5);
    qToBigEndian(quint16(size.width()), jpeg.data() + frame + 7);
    return jpeg;
}

// The JPEG with an Exif block whose orientation tag holds `orientation` (1 to 8),
// placed right after the start-of-image marker as cameras place it.
QByteArray withOrientation(const QByteArray& jpeg, quint16 orientation)
{
    // The length is given because the literal holds zero bytes, at the first of which QByteArray
    // would otherwise stop; the same goes for the Exif and segment literals below.
    QByteArray tiff("MM\0\x2A\0\0\0\x08", 8);  // big-endian, first directory at 8
    // A directory of one entry: 2 bytes for the count, 12 for the entry, 4 for the offset of the
    // next directory.
    QByteArray entry(2 + 12 + 4, '\0');
    qToBigEndian(quint16(1), entry.data());           // one entry
    qToBigEndian(quint16(0x0112), entry.data() + 2);  // Orientation
    qToBigEndian(quint16(3), entry.data() + 4);       // SHORT
    qToBigEndian(quint32(1), entry.data() + 6);       // one value
    // The value field is four bytes wide and a SHORT fills its first two, so the tag goes to
    // offset 10 and bytes 12 and 13 stay 0 as padding.
    qToBigEndian(orientation, entry.data() + 10);     // no next directory: the last 4 bytes stay 0
    const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff + entry;
    QByteArray segment("\xFF\xE1\0\0", 4);
    // A segment's length counts its own two bytes but not the marker. Here exif is 6 + 8 + 18 = 32
    // bytes, so 34 is written.
    qToBigEndian(quint16(exif.size() + 2), segment.data() + 2);
    return jpeg.left(2) + segment + exif + jpeg.mid(2);
}

// Makes missing parent folders, writes the bytes and hands the path back, so that a call can stand
// as an argument. The file is closed, and with that flushed, before the caller sees the path. A
// failure aborts the whole run, so that a broken fixture is not taken for a fault of the reader.
QString write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// What stands at the dropped path when it is read. File, Unreadable and InUnreadableFolder hold
// the row's bytes; the other kinds ignore them.
enum class Fixture { File, Folder, Nothing, LinkToNothing, Unreadable, InUnreadableFolder };

}  // namespace

Q_DECLARE_METATYPE(Fixture)

class DroppedPictureTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs these by name: the slot ending in _data fills a table, and its namesake then
    // runs once for each row. Renaming one without the other would leave the test without its
    // data.
    void badFilesAreRefusedWithTheirReason_data();
    void badFilesAreRefusedWithTheirReason();
    void everyKindQtReadsIsRead_data();
    void everyKindQtReadsIsRead();
    void pictureCoversTheBoardCentredAndCropped_data();
    void pictureCoversTheBoardCentredAndCropped();
    void boardSizedPictureIsCutPixelForPixel_data();
    void boardSizedPictureIsCutPixelForPixel();
    void orientationTagIsHonoured_data();
    void orientationTagIsHonoured();
    void pathWithSpacesAndNonAsciiLettersWorks();
    void dragIsAcceptedForOneLocalPicture_data();
    void dragIsAcceptedForOneLocalPicture();
    void nameThatIsNoTextIsPlayed();
    void longNamesAreCutInTheirMiddle_data();
    void longNamesAreCutInTheirMiddle();
    void dragLooksAtTheUrlsOfTheMimeData();
};

// clang-format off
void DroppedPictureTest::badFilesAreRefusedWithTheirReason_data()
{
    // The values streamed into a row must follow the order and the types of these columns; a
    // mismatch is found at run time, not by the compiler.
    QTest::addColumn<QString>("name");
    QTest::addColumn<Fixture>("fixture");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<DropRefusal>("expected");

    const QImage picture = quadrantPicture({640, 480}, {0, 0, 640, 480});
    const QByteArray png = encoded(picture, "png");
    const QByteArray jpeg = encoded(picture, "jpeg");
    const QByteArray progressive = encoded(picture, "jpeg", 95, true);
    // A GIMP picture: a picture by its content, of a kind no plugin here reads.
    const QByteArray xcf = QByteArray("gimp xcf v011\0", 14) + QByteArray(64, '\0');

    // The name promises a PNG, so a reader that went by the suffix would call this damaged; the
    // expected reason comes from the content.
    QTest::newRow("text under a picture's name") << QStringLiteral("beleška.png") << Fixture::File
                                                  << QByteArray("Ovo nije slika, samo tekst.\n")
                                                  << DropRefusal::NotAPicture;
    QTest::newRow("empty file") << QStringLiteral("prazna.jpg") << Fixture::File << QByteArray()
                                << DropRefusal::NotAPicture;
    QTest::newRow("PNG cut short") << QStringLiteral("slika.png") << Fixture::File << png.left(png.size() * 6 / 10)
                                   << DropRefusal::Damaged;
    // Twenty bytes are the 8 of the signature, 8 of the first chunk's length and type, and 4 of
    // the 13 that its header data should have. Enough is there to tell a PNG, so the reason is
    // Damaged and not NotAPicture.
    QTest::newRow("PNG cut inside its header") << QStringLiteral("slika.png") << Fixture::File << png.left(20)
                                               << DropRefusal::Damaged;
    QTest::newRow("JPEG cut short") << QStringLiteral("foto.jpg") << Fixture::File << jpeg.left(jpeg.size() * 6 / 10)
                                    << DropRefusal::Damaged;
    // A progressive file sends the whole picture coarsely first and refines it later, so a cut
    // this near the end can still decode to something that looks complete. It has to be refused
    // all the same.
    QTest::newRow("progressive JPEG cut short")
        << QStringLiteral("foto.jpg") << Fixture::File << progressive.left(progressive.size() * 9 / 10)
        << DropRefusal::Damaged;
    // At four bytes a pixel this claim comes to 10 GB, so it has to be turned down from the
    // header, before any memory is set aside for the pixels.
    QTest::newRow("PNG claiming 50000 x 50000 pixels")
        << QStringLiteral("bomba.png") << Fixture::File << pngClaiming({50000, 50000}) << DropRefusal::TooLarge;
    QTest::newRow("JPEG claiming 60000 x 60000 pixels")
        << QStringLiteral("bomba.jpg") << Fixture::File << jpegClaiming({60000, 60000}) << DropRefusal::TooLarge;
    QTest::newRow("picture of a kind the game does not take")
        << QStringLiteral("slika.xcf") << Fixture::File << xcf << DropRefusal::UnsupportedKind;
    QTest::newRow("folder") << QStringLiteral("moje slike") << Fixture::Folder << QByteArray() << DropRefusal::Folder;
    // The suffix alone must not lead the reader to open it as a file.
    QTest::newRow("folder under a picture's name")
        << QStringLiteral("slike.png") << Fixture::Folder << QByteArray() << DropRefusal::Folder;
    QTest::newRow("missing file") << QStringLiteral("nestala.png") << Fixture::Nothing << QByteArray()
                                  << DropRefusal::Missing;
    // The link itself exists, but what counts is its target, which the fixture does not create.
    QTest::newRow("link to nothing") << QStringLiteral("veza.png") << Fixture::LinkToNothing << QByteArray()
                                     << DropRefusal::Missing;
    // The bytes are a sound PNG here and in the next row, so nothing but the permissions can be
    // the reason for the refusal.
    QTest::newRow("unreadable file") << QStringLiteral("zaključana.png") << Fixture::Unreadable << png
                                     << DropRefusal::Unreadable;
    QTest::newRow("in a folder the player cannot read: there, not missing")
        << QStringLiteral("slika.png") << Fixture::InUnreadableFolder << png << DropRefusal::Unreadable;
}
// clang-format on

void DroppedPictureTest::badFilesAreRefusedWithTheirReason()
{
    QFETCH(QString, name);
    QFETCH(Fixture, fixture);
    QFETCH(QByteArray, bytes);
    QFETCH(DropRefusal, expected);
    QTemporaryDir dir;
    // A folder inside the temporary one, so that its permissions can be taken away without
    // touching the root, and so that the dangling link can point to a name outside it.
    const QString folder = dir.filePath(QStringLiteral("drop"));
    const QString path = folder + QLatin1Char('/') + name;
    // Needed by the fixtures that do not go through write(): with Nothing, it is the file that
    // should be missing, not its folder as well.
    QDir().mkpath(folder);
    switch (fixture) {
    case Fixture::File: write(path, bytes); break;
    case Fixture::Folder: QVERIFY(QDir().mkpath(path)); break;
    case Fixture::Nothing: break;
    case Fixture::LinkToNothing: QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone.png")), path)); break;
    case Fixture::Unreadable:
        write(path, bytes);
        QVERIFY(QFile::setPermissions(path, {}));
        break;
    case Fixture::InUnreadableFolder:
        write(path, bytes);
        QVERIFY(QFile::setPermissions(folder, {}));
        break;
    }

    // As a player's program reads, also when the tests run as root.
    const artwork::DroppedPicture dropped =
        test_support::asPlayer([&] { return artwork::readDroppedPicture(path, 1); });
    // Given back before the first check below, since a failing check returns at once and
    // QTemporaryDir could then not empty a folder it may not enter. Harmless for the other
    // fixtures.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!dropped.pieces);
    QCOMPARE(dropped.refusal, std::optional(expected));
    QCOMPARE(dropped.fileName, name);
    // Holds because the names in the table are under 60 characters; longer ones are shortened in
    // the message, as longNamesAreCutInTheirMiddle checks.
    QCOMPARE(dropped.message(), name + QStringLiteral(": ") + artwork::refusalText(expected));
}

// clang-format off
void DroppedPictureTest::everyKindQtReadsIsRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QColor>("background");  // what a transparent picture lies on

    const QImage picture = quadrantPicture({640, 480}, {0, 0, 640, 480});
    const QByteArray jpeg = encoded(picture, "jpeg");
    QImage seeThrough = quadrantPicture({640, 480}, {0, 0, 640, 480}, QImage::Format_ARGB32);
    {
        // The block ends the painter before the picture is encoded below.
        QPainter painter(&seeThrough);
        // With the default mode, painting a transparent colour over green would leave the green;
        // Source replaces the pixels, alpha included.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(0, 0, 320, 240), Qt::transparent);  // the top-left quadrant
    }

    QTest::newRow("PNG") << QStringLiteral("slika.png") << encoded(picture, "png") << kTopLeft;
    QTest::newRow("JPEG") << QStringLiteral("foto.jpg") << jpeg << kTopLeft;
    QTest::newRow("progressive JPEG") << QStringLiteral("foto.jpeg") << encoded(picture, "jpeg", 95, true) << kTopLeft;
    // As a phone's "motion photo" carries its video behind the picture.
    QTest::newRow("JPEG with data after its end") << QStringLiteral("pokret.jpg") << jpeg + QByteArray(100000, '\x5A')
                                                  << kTopLeft;
    QTest::newRow("BMP") << QStringLiteral("slika.bmp") << encoded(picture, "bmp") << kTopLeft;
    QTest::newRow("GIF") << QStringLiteral("slika.gif") << gif(quadrantPicture({160, 120}, {0, 0, 160, 120}))
                         << kTopLeft;
    // The counterpart of the text file named .png: here the content is good and the suffix wrong,
    // and the content wins.
    QTest::newRow("PNG under a JPEG's name") << QStringLiteral("pogrešno.jpg") << encoded(picture, "png") << kTopLeft;
    // The see-through quadrant should come out white, as if the picture lay on white paper.
    QTest::newRow("transparent PNG") << QStringLiteral("providna.png") << encoded(seeThrough, "png")
                                     << QColor(Qt::white);
}
// clang-format on

void DroppedPictureTest::everyKindQtReadsIsRead()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QColor, background);
    QTemporaryDir dir;
    const artwork::DroppedPicture dropped = artwork::readDroppedPicture(write(dir.filePath(name), bytes), 1);
    QCOMPARE(dropped.fileName, name);
    QVERIFY(dropped.message().isEmpty());
    // The row's background takes the place of the top-left colour: white for the transparent
    // picture, kTopLeft itself for the rest.
    expectQuadrants(dropped, 1, {background, kTopRight, kBottomRight, kBottomLeft});
}

void DroppedPictureTest::pictureCoversTheBoardCentredAndCropped_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("kept");  // what covering 4:3 keeps of the picture
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<qreal>("ratio");

    struct Shape {
        const char* name;
        QSize size;
        QRect kept;
        const char* format;
    };
    // kept is the largest centred 4:3 part. For 1920 x 720 it is 720 * 4 / 3 = 960 wide and starts
    // at (1920 - 960) / 2 = 480. Where the division leaves a fraction, the rectangle is rounded
    // inwards: 3000 x 2000 would keep 2666.67 columns from 166.67, so the table has 2666 from 167.
    const Shape shapes[] = {
        {"wide PNG", {1920, 720}, {480, 0, 960, 720}, "png"},
        {"tall PNG", {360, 480}, {0, 105, 360, 270}, "png"},
        {"4:3 PNG", {640, 480}, {0, 0, 640, 480}, "png"},
        {"small 4:3 PNG, made larger", {240, 180}, {0, 0, 240, 180}, "png"},
        // Large enough for the JPEG reader to decode at a fraction of the size.
        {"wide JPEG", {3000, 2000}, {167, 0, 2666, 2000}, "jpeg"},
        {"tall JPEG", {1500, 2000}, {0, 438, 1500, 1124}, "jpeg"},
        {"4:3 JPEG", {4000, 3000}, {0, 0, 4000, 3000}, "jpeg"},
    };
    // Seven shapes at three ratios make 21 rows. kept is in the picture's own pixels and so does
    // not change with the ratio; 1.25 is there for the fractional scaling that whole ratios would
    // not exercise.
    for (const Shape& shape : shapes)
        for (const qreal ratio : {1.0, 1.25, 2.0})
            QTest::addRow("%s at %gx", shape.name, ratio)
                << shape.size << shape.kept << QByteArray(shape.format) << ratio;
}

void DroppedPictureTest::pictureCoversTheBoardCentredAndCropped()
{
    QFETCH(QSize, size);
    QFETCH(QRect, kept);
    QFETCH(QByteArray, format);
    QFETCH(qreal, ratio);
    QTemporaryDir dir;
    const QString path = write(dir.filePath(QStringLiteral("slika.") + format),
                               encoded(quadrantPicture(size, kept), format.constData()));
    expectQuadrants(artwork::readDroppedPicture(path, ratio), ratio);
}

void DroppedPictureTest::boardSizedPictureIsCutPixelForPixel_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("480 x 360 at 1x") << 1.0;
    QTest::newRow("960 x 720 at 2x: cut from the source, not from 480 x 360") << 2.0;
}

void DroppedPictureTest::boardSizedPictureIsCutPixelForPixel()
{
    QFETCH(qreal, ratio);
    const int side = artwork::devicePieceSize(ratio);
    // Exactly the board's size in device pixels, taken from the same devicePieceSize() as the
    // pieces, so covering needs neither scaling nor cropping.
    QImage source(8 * side, 6 * side, QImage::Format_RGB32);
    // Blue flips between 0 and 255 from any pixel to the next across or down, so a shift by one is
    // wrong everywhere. Diagonal neighbours share their blue, but their red differs by 37 + 11 or
    // 37 - 11, modulo 256.
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)  // neighbours differ, so any scaling or shift shows
            source.setPixel(x, y, qRgb((x * 37 + y * 11) & 255, (x * 13 ^ y * 29) & 255, (x + y) & 1 ? 255 : 0));
    QTemporaryDir dir;
    const auto dropped =
        artwork::readDroppedPicture(write(dir.filePath(QStringLiteral("tačno.png")), encoded(source, "png")), ratio);
    QVERIFY2(dropped.pieces, qPrintable(dropped.message()));
    for (int number = 1; number <= 48; ++number) {
        // Compared exactly, without the tolerance of the other tests: PNG is lossless and nothing
        // should be resampled. QImage counts pictures of different formats as unequal, so the
        // piece is first brought to the source's format.
        const QImage piece = (*dropped.pieces)[number - 1].toImage().convertToFormat(QImage::Format_RGB32);
        QImage expected = source.copy(side * ((number - 1) % 8), side * ((number - 1) / 8), side, side);
        expected.setDevicePixelRatio(ratio);
        QVERIFY2(piece == expected, qPrintable(QStringLiteral("piece %1").arg(number)));
    }
}

void DroppedPictureTest::orientationTagIsHonoured_data()
{
    // Each row makes its stored picture either by mirroring or by a transform, not by both, so the
    // order in which the test applies them does not matter.
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QTransform>("shownToStored");  // what the camera did: the tag undoes it
    QTest::addColumn<bool>("mirrorH");
    QTest::addColumn<bool>("mirrorV");
    QTest::newRow("1: as stored") << 1 << QTransform() << false << false;
    QTest::newRow("2: mirrored") << 2 << QTransform() << true << false;
    QTest::newRow("3: upside down") << 3 << QTransform() << true << true;
    QTest::newRow("4: flipped") << 4 << QTransform() << false << true;
    // This matrix swaps x and y. The one for 7 swaps and negates them; the negative coordinates do
    // no harm, as QImage::transformed() moves the result back to start at (0, 0).
    QTest::newRow("5: transposed") << 5 << QTransform(0, 1, 1, 0, 0, 0) << false << false;
    // Tag 6 asks the viewer to turn the picture clockwise, so the stored one is turned the other
    // way: QTransform's positive angles run clockwise on screen, hence -90. The 2400 x 900 picture
    // is stored as 900 x 2400.
    QTest::newRow("6: a quarter turn clockwise") << 6 << QTransform().rotate(-90) << false << false;
    QTest::newRow("7: transversed") << 7 << QTransform(0, -1, -1, 0, 0, 0) << false << false;
    QTest::newRow("8: a quarter turn anticlockwise") << 8 << QTransform().rotate(90) << false << false;
}

void DroppedPictureTest::orientationTagIsHonoured()
{
    QFETCH(int, orientation);
    QFETCH(QTransform, shownToStored);
    QFETCH(bool, mirrorH);
    QFETCH(bool, mirrorV);
    // Wide as shown, so that the cropping too has to happen on the right axis of
    // the stored picture; large enough to be decoded at half its size.
    const QSize shownSize(2400, 900);
    // 900 * 4 / 3 = 1200 columns, starting at (2400 - 1200) / 2 = 600. Stored under tag 6 the same
    // part is 900 wide and 1200 high from row 600, so a reader that crops before turning has to
    // swap its axes.
    const QRect kept(600, 0, 1200, 900);
    const QImage shown = quadrantPicture(shownSize, kept);
    const QImage stored = shown.mirrored(mirrorH, mirrorV).transformed(shownToStored);
    QTemporaryDir dir;
    const QString path = write(dir.filePath(QStringLiteral("telefon.jpg")),
                               withOrientation(encoded(stored, "jpeg"), quint16(orientation)));

    // The fixture itself: Qt's reader shows the stored picture as it was shot.
    QImageReader reader(path);
    // Off by default; without it the reader would give the pixels as stored and the checks below
    // would fail for every tag but 1.
    reader.setAutoTransform(true);
    const QImage readBack = reader.read();
    // The size rules out a quarter turn left undone, the two opposite corners below a mirroring
    // left undone. Once these pass, a failure further down lies with readDroppedPicture and not
    // with the Exif block built here.
    QCOMPARE(readBack.size(), shownSize);
    QVERIFY(near(readBack.pixel(kept.x() + 10, 10), kTopLeft));
    QVERIFY(near(readBack.pixel(kept.right() - 10, kept.bottom() - 10), kBottomRight));

    for (const qreal ratio : {1.0, 2.0}) {
        expectQuadrants(artwork::readDroppedPicture(path, ratio), ratio);
        // A failed check in expectQuadrants ends that function, not this one; without this the
        // next ratio would run on and pile up more failures.
        if (QTest::currentTestFailed())
            return;
    }
}

void DroppedPictureTest::pathWithSpacesAndNonAsciiLettersWorks()
{
    QTemporaryDir dir;
    // The subfolder does not exist yet; write() makes it.
    const QString path = dir.filePath(QStringLiteral("moje slike/Đurđevdan, čaršija i žito.jpg"));
    write(path, encoded(quadrantPicture({800, 600}, {0, 0, 800, 600}), "jpeg"));
    const artwork::DroppedPicture dropped = artwork::readDroppedPicture(path, 1);
    QCOMPARE(dropped.fileName, QStringLiteral("Đurđevdan, čaršija i žito.jpg"));
    expectQuadrants(dropped, 1);

    // As a file manager writes it into a drag: UTF-8, percent-encoded.
    const QUrl url(QStringLiteral("file://") + QString::fromLatin1(QUrl::toPercentEncoding(path, "/")));
    // Guards the fixture: the URL must really carry encoded bytes. Đ is U+0110, C4 90 in UTF-8,
    // and đ is U+0111, C4 91.
    QVERIFY2(url.toString(QUrl::FullyEncoded).contains(QLatin1String("moje%20slike/%C4%90ur%C4%91evdan")),
             qPrintable(url.toString(QUrl::FullyEncoded)));
    QCOMPARE(artwork::droppablePicturePath({url}), std::optional(platform::LocalPath(path)));
}

void DroppedPictureTest::dragIsAcceptedForOneLocalPicture_data()
{
    QTest::addColumn<QStringList>("urls");  // "@" stands for the drag's folder
    QTest::addColumn<QString>("file");      // the file of the folder it is taken as; empty: refused
    // WebP comes from a plugin that an installation may lack, so the expected answer is worked out
    // at run time: taken where Qt lists the format, refused elsewhere.
    const QString webp = QImageReader::supportedImageFormats().contains("webp") ? QStringLiteral("slika.webp") : "";
    QTest::newRow("one PNG") << QStringList{"file://@/slika.png"} << "slika.png";
    QTest::newRow("a JPEG named in capitals") << QStringList{"file://@/FOTO.JPG"} << "FOTO.JPG";
    QTest::newRow("a BMP") << QStringList{"file://@/slika.bmp"} << "slika.bmp";
    QTest::newRow("a GIF") << QStringList{"file://@/slika.gif"} << "slika.gif";
    QTest::newRow("a WebP, where Qt's plugin reads it") << QStringList{"file://@/slika.webp"} << webp;
    QTest::newRow("a PNG of localhost") << QStringList{"file://localhost@/slika.png"} << "slika.png";
    QTest::newRow("a PNG of another machine") << QStringList{"file://drugi@/slika.png"} << "";
    // The test creates this file and those of the next five rows, so they are refused for their
    // kind and not for being absent, even where a Qt plugin could read them.
    QTest::newRow("an SVG drawing") << QStringList{"file://@/crtež.svg"} << "";
    QTest::newRow("a TIFF") << QStringList{"file://@/slika.tif"} << "";
    QTest::newRow("an icon") << QStringList{"file://@/ikona.ico"} << "";
    QTest::newRow("an X bitmap") << QStringList{"file://@/slika.xbm"} << "";
    QTest::newRow("GIMP's own kind") << QStringList{"file://@/slika.xcf"} << "";
    QTest::newRow("a text file") << QStringList{"file://@/beleška.txt"} << "";
    QTest::newRow("a folder") << QStringList{"file://@/moje%20slike"} << "";
    QTest::newRow("a folder under a picture's name") << QStringList{"file://@/slike.png"} << "";
    QTest::newRow("two pictures") << QStringList{"file://@/slika.png", "file://@/FOTO.JPG"} << "";
    // What counts is the number of URLs, not of different files.
    QTest::newRow("the same picture twice") << QStringList{"file://@/slika.png", "file://@/slika.png"} << "";
    QTest::newRow("nothing") << QStringList{} << "";
    QTest::newRow("a picture on the web") << QStringList{"https://example.org/slika.png"} << "";
    QTest::newRow("a picture on a server by SFTP") << QStringList{"sftp://example.org/slika.png"} << "";
    // About a million letters, against the time limit in the test: a drag can carry any text, and
    // an overlong one must not hold up the window.
    QTest::newRow("a URL of a megabyte") << QStringList{"file://@/" + QString(1 << 20, u'a') + ".png"} << "";
}

void DroppedPictureTest::dragIsAcceptedForOneLocalPicture()
{
    QFETCH(QStringList, urls);
    QFETCH(QString, file);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("drag"));
    // Every row finds the same folder, so a refusal cannot come from a neighbouring file that was
    // left out.
    for (const char* name : {"slika.png", "FOTO.JPG", "slika.bmp", "slika.gif", "slika.webp", "crtež.svg", "slika.tif",
                             "ikona.ico", "slika.xbm", "slika.xcf", "beleška.txt"})
        write(folder + QLatin1Char('/') + QString::fromUtf8(name), "x");  // content is not looked at
    QDir().mkpath(folder + QStringLiteral("/moje slike"));
    QDir().mkpath(folder + QStringLiteral("/slike.png"));

    QList<QUrl> list;
    // Taken by value because replace() changes the string in place.
    for (QString url : urls)
        list.append(QUrl(url.replace(QLatin1Char('@'), folder)));
    // Started after the list is built, so that parsing the megabyte URL is not counted against the
    // function.
    QElapsedTimer clock;
    clock.start();
    const auto path = artwork::droppablePicturePath(list);
    QVERIFY2(clock.elapsed() < 50, "cheap enough for every drag event");
    QCOMPARE(path.has_value(), !file.isEmpty());
    if (path)
        QCOMPARE(path->toString(), folder + QLatin1Char('/') + file);
}

// A name is bytes, and need not be UTF-8: a file manager percent-encodes the byte as it is.
void DroppedPictureTest::nameThatIsNoTextIsPlayed()
{
#ifdef Q_OS_LINUX
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    const QByteArray png = encoded(quadrantPicture({640, 480}, {0, 0, 640, 480}), "png");
    // Made with the system's own call because a QString cannot carry a lone FF byte to QFile. In
    // the literal, the dot after \xFF ends the hex escape.
    const int file = ::open((folder + "/\xFF.png").constData(), O_WRONLY | O_CREAT, 0600);
    QVERIFY(file >= 0);
    QCOMPARE(::write(file, png.constData(), size_t(png.size())), png.size());
    ::close(file);
    // The folder is encoded from its bytes with the slashes left alone, and the name is written as
    // %FF directly; as text it would have become a replacement character.
    const QUrl url(QStringLiteral("file://") + QString::fromLatin1(folder.toPercentEncoding("/")) + "/%FF.png");
    const auto path = artwork::droppablePicturePath({url});
    QVERIFY(path);
    // The path goes on as the LocalPath it came in. A detour through QString would lose the byte
    // and name a file that does not exist; the replacement character appears in the shown name
    // only.
    const artwork::DroppedPicture dropped = artwork::readDroppedPicture(*path, 1);
    QCOMPARE(dropped.fileName, QString(QChar(0xFFFD)) + QStringLiteral(".png"));
    expectQuadrants(dropped, 1);
#else
    QSKIP("names that are no text are Linux's");
#endif
}

// A box stays short whatever the name: cut in its middle to 60 characters, between graphemes.
void DroppedPictureTest::longNamesAreCutInTheirMiddle_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    const QString sixty(60, u'x');
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");  // 36
    QTest::newRow("60 characters, as they are") << sixty << sixty;
    // 36 + 36 + 30 letters make 102. The shown name is 30 + 1 + 29 = 60, the ellipsis counting as
    // one character.
    QTest::newRow("102 letters: 30, the ellipsis, the last 29")
        << letters + letters + QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ.png")
        << QStringLiteral("abcdefghijklmnopqrstuvwxyz0123\u2026BCDEFGHIJKLMNOPQRSTUVWXYZ.png");
    // The 30th character is an e that an accent follows: the cut keeps them together.
    QTest::newRow("an accent at the cut") << QString(29, u'a') + QStringLiteral("e\u0301") + QString(40, u'b')
                                          << QString(29, u'a') + QStringLiteral("\u2026") + QString(29, u'b');
    // A character beyond 16 bits is two units: none is cut in halves.
    QTest::newRow("a character of two units at the cut")
        << QString(29, u'a') + QStringLiteral("\U0001F5BC") + QString(40, u'b')
        << QString(29, u'a') + QStringLiteral("\u2026") + QString(29, u'b');
}

void DroppedPictureTest::longNamesAreCutInTheirMiddle()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    // Built by hand: message() needs the name and the refusal, not a file on disk.
    const artwork::DroppedPicture dropped{name, std::nullopt, DropRefusal::Missing};
    QCOMPARE(dropped.message(), shown + QStringLiteral(": datoteka ne postoji"));
    // At most 60, not exactly: where the 30th unit would split a grapheme the head gives way, and
    // the result is 29 + 1 + 29 = 59.
    QVERIFY(shown.size() <= 60);
}

void DroppedPictureTest::dragLooksAtTheUrlsOfTheMimeData()
{
    QTemporaryDir dir;
    const QString path = write(dir.filePath(QStringLiteral("slika.png")), "x");
    QMimeData urls;
    // The MIME data stores this as a list of URLs, the form that the overload taking QMimeData
    // looks for.
    urls.setUrls({QUrl::fromLocalFile(path)});
    QCOMPARE(artwork::droppablePicturePath(urls), std::optional(platform::LocalPath(path)));
    QMimeData text;  // a path dragged as text is no file
    text.setText(path);
    QCOMPARE(artwork::droppablePicturePath(text), std::nullopt);
}

// The pieces are QPixmaps, which need a GUI application object to exist; this macro creates one
// before the tests run, where QTEST_GUILESS_MAIN would not.
QTEST_MAIN(DroppedPictureTest)
#include "dropped_picture_test.moc"
