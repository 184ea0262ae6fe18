// artwork/tests/pieces_test.cpp: the sets cut into pieces, their cache, the built-in files and the icon.
#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <set>

#include "artwork/picture_file.h"
#include "artwork/picture_sets.h"

using artwork::PictureSet;

// Checks the artwork code from outside: that the sets cut into pieces match their whole pictures,
// that pieces are reused, that unfit picture files raise an error, and that the icon shows its own
// drawings. Image comparisons pass through one pixel format first, so that they compare colours
// and not storage. The tests of cutting and of bad files run once per table row, which their _data
// slots fill. Declaring the enum as a metatype lets such a table hold it in a column.
Q_DECLARE_METATYPE(artwork::PictureSet)

namespace {

// QImage counts images of different formats as unequal, so both sides of a comparison come through
// here. Alpha is dropped.
QImage rgb32(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

QByteArray png(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A buffer has no file suffix to tell the format by, so it is named here.
    image.save(&buffer, "PNG");
    return bytes;
}

// Counts exact pixel values, so an evenly filled image gives 1.
int distinctColours(const QImage& image)
{
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

}  // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the test of the same name.
class PiecesTest : public QObject {
    Q_OBJECT
private slots:
    void builtInPicturesPassTheStartUpCheck();
    void piecesPutTogetherGiveTheWholePicture_data();
    void piecesPutTogetherGiveTheWholePicture();
    void piecesAreKeptForTheSetInPlay();
    void sceneIsShownWholeWithItsBorder();
    void loadedPicturesAreNotPlain();
    void badPictureFilesAreRefused_data();
    void badPictureFilesAreRefused();
    void iconHasEverySizeFromItsOwnDrawing();
};

void PiecesTest::builtInPicturesPassTheStartUpCheck()
{
    try {
        artwork::verifyPictures();
    } catch (const artwork::PictureLoadError& error) {
        // QFAIL records the error's text, which tells which check failed.
        QFAIL(error.what());
    }
}

void PiecesTest::piecesPutTogetherGiveTheWholePicture_data()
{
    QTest::addColumn<PictureSet>("set");
    QTest::addColumn<qreal>("ratio");
    for (const PictureSet set : {PictureSet::Numbers, PictureSet::Photograph, PictureSet::Scene})
        for (const qreal ratio : {1.0, 1.5, 2.0})
            QTest::addRow("%s at %gx", qPrintable(artwork::pictureSetName(set)), ratio) << set << ratio;
}

void PiecesTest::piecesPutTogetherGiveTheWholePicture()
{
    QFETCH(PictureSet, set);
    QFETCH(qreal, ratio);
    // The board is 8 by 6 pieces of 60 units. At ratio 1.5 a piece is 90 pixels wide, and 8 x 90 =
    // 720 = 480 x 1.5, so no ratio in the table leaves a fraction.
    const int side = int(60 * ratio);
    const QImage whole = artwork::wholePicture(set, ratio);
    QCOMPARE(whole.size(), QSize(480, 360) * ratio);
    QCOMPARE(whole.devicePixelRatio(), ratio);

    QImage assembled(whole.size(), QImage::Format_RGB32);
    assembled.fill(Qt::magenta);  // shows through where a piece is missing or too small
    const artwork::Pieces& pieces = artwork::pieces(set, ratio);
    for (int number = 1; number <= 48; ++number) {
        const QPixmap& piece = pieces[number - 1];
        QCOMPARE(piece.size(), QSize(side, side));
        QCOMPARE(piece.devicePixelRatio(), ratio);
        // Pieces count from 1, row by row. At ratio 1, number 10 gives column 9 % 8 = 1 and row 9
        // / 8 = 1, so its home is (60, 60).
        const QPoint home(side * ((number - 1) % 8), side * ((number - 1) / 8));
        const QImage image = rgb32(piece.toImage());
        // RGB32 holds one QRgb a pixel, so rows can be copied whole. The size compared above keeps
        // each copy inside its source row.
        for (int y = 0; y < side; ++y)
            std::copy_n(reinterpret_cast<const QRgb*>(image.constScanLine(y)), side,
                        reinterpret_cast<QRgb*>(assembled.scanLine(home.y() + y)) + home.x());
    }
    QVERIFY(assembled == rgb32(whole));
}

void PiecesTest::piecesAreKeptForTheSetInPlay()
{
    const artwork::Pieces& first = artwork::pieces(PictureSet::Photograph, 1);
    const artwork::Pieces& again = artwork::pieces(PictureSet::Photograph, 1);
    const artwork::Pieces& doubled = artwork::pieces(PictureSet::Photograph, 2);
    const artwork::Pieces& scene = artwork::pieces(PictureSet::Scene, 1);
    const artwork::Pieces& afterOthers = artwork::pieces(PictureSet::Photograph, 1);
    for (int i = 0; i < 48; ++i) {
        // Pixmaps share a cacheKey only while they share their data, so equal keys show that the
        // second call cut nothing anew.
        QCOMPARE(again[i].cacheKey(), first[i].cacheKey());
        QVERIFY(doubled[i].cacheKey() != first[i].cacheKey());
        QVERIFY(scene[i].cacheKey() != first[i].cacheKey());
        // Only the set in play is kept: coming back to one cuts it afresh.
        QVERIFY(afterOthers[i].cacheKey() != first[i].cacheKey());
        // The key is new but the pixels are the same: cutting again changes nothing visible.
        QVERIFY(afterOthers[i].toImage() == first[i].toImage());
    }
}

void PiecesTest::sceneIsShownWholeWithItsBorder()
{
    // Rendered at 960 x 720, the scene is the 2x picture pixel for pixel.
    const QImage source = rgb32(QImage(QStringLiteral(":/pictures/nerimo.png")));
    QVERIFY(rgb32(artwork::wholePicture(PictureSet::Scene, 2)) == source);

    // Halved, its 6-pixel border is 3 pixels wide and frames every edge.
    const QImage whole = rgb32(artwork::wholePicture(PictureSet::Scene, 1));
    // Allows each channel to differ by 8, so a red of 0xBD (189) passes from 181 to 197.
    const auto near = [](QRgb a, QRgb b) {
        return qAbs(qRed(a) - qRed(b)) <= 8 && qAbs(qGreen(a) - qGreen(b)) <= 8 && qAbs(qBlue(a) - qBlue(b)) <= 8;
    };
    const QRgb border = qRgb(0xBD, 0xBD, 0x10);
    // Insets 0 to 2 cover all three border pixels, at the middle of each edge and at two opposite
    // corners.
    for (const int inset : {0, 1, 2}) {
        for (const QPoint p : {QPoint(inset, 180), QPoint(479 - inset, 180), QPoint(240, inset),
                               QPoint(240, 359 - inset), QPoint(inset, inset), QPoint(479 - inset, 359 - inset)})
            QVERIFY2(near(whole.pixel(p), border), qPrintable(QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y())));
    }
    // The centre must differ, or a picture filled with the border's colour would pass.
    QVERIFY(!near(whole.pixel(240, 180), border));
}

void PiecesTest::loadedPicturesAreNotPlain()
{
    // A picture that failed to load must not turn into a plain set.
    QVERIFY(distinctColours(rgb32(artwork::wholePicture(PictureSet::Photograph, 1))) > 1000);
    QVERIFY(distinctColours(rgb32(artwork::wholePicture(PictureSet::Scene, 1))) > 1000);
}

void PiecesTest::badPictureFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");  // empty: no file at all
    // A default QSize is invalid and stands for no exact size asked.
    QTest::addColumn<QSize>("exactSize");
    QTest::addColumn<bool>("headerRefused");
    QTest::addColumn<bool>("decodingRefused");
    const QByteArray good = png({512, 384});
    QTest::newRow("any 4:3 size above the board's") << good << QSize() << false << false;
    QTest::newRow("the board's own size") << png({480, 360}) << QSize() << false << false;
    QTest::newRow("the exact size asked for") << png({960, 720}) << QSize(960, 720) << false << false;
    QTest::newRow("missing") << QByteArray() << QSize() << true << true;
    QTest::newRow("not a picture") << QByteArray("Zorvela, a photograph") << QSize() << true << true;
    // Half the bytes still hold the header, so only decoding can notice the loss.
    QTest::newRow("cut short after the header") << good.left(good.size() / 2) << QSize() << false << true;
    // Each of these last rows breaks one rule alone: 512 x 384 is 4:3 and large enough, 480 x 480
    // is large enough, and 400 x 300 is 4:3.
    QTest::newRow("other than the exact size") << good << QSize(960, 720) << true << true;
    QTest::newRow("not 4:3") << png({480, 480}) << QSize() << true << true;
    QTest::newRow("smaller than the board") << png({400, 300}) << QSize() << true << true;
}

void PiecesTest::badPictureFilesAreRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, exactSize);
    QFETCH(bool, headerRefused);
    QFETCH(bool, decodingRefused);
    QTemporaryDir dir;
    const artwork::PictureFile file{QStringLiteral("Proba"), dir.filePath(QStringLiteral("proba.png")), exactSize};
    if (!bytes.isEmpty()) {
        // The file closes at the end of this block, which flushes the bytes before anything reads
        // them.
        QFile out(file.path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }

    // Turns a step's PictureLoadError into its text, and no error into an empty string. Other
    // exceptions pass through and fail the test.
    const auto refusal = [](auto step) -> QString {
        try {
            step();
        } catch (const artwork::PictureLoadError& error) {
            return QString::fromUtf8(error.what());
        }
        return {};
    };
    const QString checked = refusal([&] { artwork::checkPictureFile(file); });
    QImage decoded;
    const QString read = refusal([&] { decoded = artwork::readPictureFile(file); });
    QCOMPARE(!checked.isEmpty(), headerRefused);
    QCOMPARE(!read.isEmpty(), decodingRefused);
    // Whichever step refuses, its message must name the picture in quotes.
    for (const QString& message : {checked, read})
        QVERIFY2(message.isEmpty() || message.contains(QLatin1String("\"Proba\"")), qPrintable(message));
    // After a refusal the image is still null and has no pixel to read. PNG is lossless, so the
    // fill colour returns exactly.
    if (!decodingRefused)
        QCOMPARE(decoded.pixel(0, 0), QColor(Qt::darkCyan).rgb());
}

void PiecesTest::iconHasEverySizeFromItsOwnDrawing()
{
    const QIcon icon = artwork::applicationIcon();
    for (const int size : artwork::kWindowIconSizes) {
        const QImage drawn(QStringLiteral(":/icon/png/tesselka-%1.png").arg(size));
        // A missing drawing loads as a null image and fails here.
        QCOMPARE(drawn.size(), QSize(size, size));
        // QIcon may shrink a larger drawing to serve a size it lacks, so the pixels are compared
        // and not just the size.
        const QImage shown = icon.pixmap(QSize(size, size)).toImage();
        // Compared premultiplied, as a pixmap keeps them: going back rounds
        // the colour of half-transparent pixels.
        constexpr auto format = QImage::Format_ARGB32_Premultiplied;
        QVERIFY2(shown.convertToFormat(format) == drawn.convertToFormat(format),
                 qPrintable(QStringLiteral("size %1").arg(size)));
    }
}

// Creates the application object before the tests run, which QPixmap and QIcon need.
QTEST_MAIN(PiecesTest)
#include "pieces_test.moc"
