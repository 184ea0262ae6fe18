// artwork/tests/numbers_set_test.cpp: the drawn "Brojevi" pieces, frame and digits, at several ratios.
#include <QTest>
#include <cmath>
#include <set>

#include "artwork/picture_sets.h"

using artwork::PictureSet;

namespace {

// Colours here are written without an alpha byte, so they compare equal only to what rgb()
// returns, not to a raw QImage pixel.
constexpr QRgb kField = 0x093511;
constexpr QRgb kDigit = 0xC3B61B;
// First and last logical row and column of the field, both included: 48 pixels each way. At ratio
// 2 the same field covers device pixels 12 to 107, so the last one must be scaled as 2 * 53 + 1.
constexpr int kFieldFirst = 6;
constexpr int kFieldLast = 53;

// Numbers count from 1 while the pieces are indexed from 0. The result is addressed in device
// pixels, and its fixed 32-bit format lets callers compare pixels and raw bytes whatever format
// the pixmap had.
QImage piece(int number, qreal ratio)
{
    return artwork::pieces(PictureSet::Numbers, ratio)[number - 1].toImage().convertToFormat(QImage::Format_RGB32);
}

QRgb rgb(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xffffffu;
}

// The ends must differ and share a row or a column. Equal ends give a zero step, so the loop stops
// at once and the list is empty.
QList<QPoint> line(QPoint from, QPoint to)  // a row or column, ends included
{
    QList<QPoint> points;
    // Each coordinate of the step is the sign of the difference: from (0, 3) to (0, 56) it is (0,
    // 1), which gives 54 points.
    const QPoint step((to.x() > from.x()) - (to.x() < from.x()), (to.y() > from.y()) - (to.y() < from.y()));
    for (QPoint p = from; p != to + step; p += step)
        points << p;
    return points;
}

// The four corners appear twice, which does no harm where each point is only checked for its
// colour.
QList<QPoint> outline(int first, int last)  // the 1-pixel square through rows and columns first and last
{
    return line({first, first}, {last, first}) + line({first, last}, {last, last}) + line({first, first}, {first, last})
           + line({last, first}, {last, last});
}

// Built a row at a time from line(), so right must be greater than left; a single column would
// come out empty.
QList<QPoint> block(int left, int top, int right, int bottom)
{
    QList<QPoint> points;
    for (int y = top; y <= bottom; ++y)
        points += line({left, y}, {right, y});
    return points;
}

// The box of the pixels inside the field that are not the field's colour, in
// device pixels: that is the number with its smoothed edge.
QRect numberBox(const QImage& image, int fieldFirst, int fieldLast)
{
    // Starts null, and uniting with a null rectangle yields the other one, so the first differing
    // pixel sets the box. A field of one colour returns it null, which then fails the range checks
    // on its rows.
    QRect box;
    for (int y = fieldFirst; y <= fieldLast; ++y)
        for (int x = fieldFirst; x <= fieldLast; ++x)
            if (rgb(image, x, y) != kField)
                box |= QRect(x, y, 1, 1);
    return box;
}

}  // namespace

class NumbersSetTest : public QObject {
    Q_OBJECT
private slots:
    void frameFollowsTheRules_data();
    void frameFollowsTheRules();
    void numberIsCentredAndOfItsHeight_data();
    void numberIsCentredAndOfItsHeight();
    void everyPieceShowsItsOwnNumber();
    void doubleRatioDrawsTheDigitsAtItsOwnResolution();
    void fractionalRatiosGiveWholeDevicePixels_data();
    void fractionalRatiosGiveWholeDevicePixels();
};

void NumbersSetTest::frameFollowsTheRules_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QList<QPoint>>("pixels");  // logical
    QTest::addColumn<uint>("colour");
    struct Rule {
        const char* name;
        QList<QPoint> pixels;
        QRgb colour;
    };
    // The three rules for column 0 cover its 60 rows between them: 4 in the margin's colour, 54 in
    // the left margin's and 2 at the ends.
    const Rule rules[] = {
        {"outer margin, row 0", line({0, 0}, {59, 0}), 0x093511},
        {"outer margin, row 59", line({0, 59}, {59, 59}), 0x093511},
        {"outer margin, column 59", line({59, 0}, {59, 59}), 0x093511},
        {"outer margin, column 0 at rows 0, 1, 58, 59", {{0, 0}, {0, 1}, {0, 58}, {0, 59}}, 0x093511},
        {"left margin, column 0 at rows 3 to 56", line({0, 3}, {0, 56}), 0x123911},
        {"left margin's ends, rows 2 and 57", {{0, 2}, {0, 57}}, 0x103811},
        {"outer line through 1 and 58", outline(1, 58), 0x0C2518},
        {"band, top rows 2 to 4", block(2, 2, 57, 4), 0x031907},
        {"band, bottom rows 55 to 57", block(2, 55, 57, 57), 0x031907},
        {"band, left columns 2 to 4", block(2, 2, 4, 57), 0x031907},
        {"band, right columns 55 to 57", block(55, 2, 57, 57), 0x031907},
        {"inner line through 5 and 54", outline(5, 54), 0x0C2518},
        // The number never reaches these parts of the field.
        {"field above the number", block(6, 6, 53, 16), kField},
        {"field below the number", block(6, 44, 53, 53), kField},
        {"field beside the number", block(6, 6, 10, 53) + block(48, 6, 53, 53), kField},
    };
    // Coordinates stay logical for both ratios; the test scales them itself.
    for (const qreal ratio : {1.0, 2.0})
        for (const Rule& rule : rules)
            QTest::addRow("%s at %gx", rule.name, ratio) << ratio << rule.pixels << uint(rule.colour);
}

void NumbersSetTest::frameFollowsTheRules()
{
    QFETCH(qreal, ratio);
    QFETCH(QList<QPoint>, pixels);
    QFETCH(uint, colour);
    // Exact only because the rows use ratios 1 and 2; fractional ratios have their own test.
    const int scale = int(ratio);
    // Numbers of one digit and of two, since the frame must not depend on what is drawn inside it.
    for (const int number : {1, 8, 11, 48}) {
        const QImage image = piece(number, ratio);
        for (const QPoint p : pixels)
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx) {
                    // One logical pixel must fill a whole block of device pixels: at ratio 2, (5,
                    // 54) stands for columns 10 and 11 of rows 108 and 109.
                    const QPoint device = p * scale + QPoint(dx, dy);
                    if (rgb(image, device.x(), device.y()) != colour)
                        QFAIL(qPrintable(QStringLiteral("piece %1, logical (%2, %3): #%4 instead of #%5")
                                             .arg(number)
                                             .arg(p.x())
                                             .arg(p.y())
                                             .arg(rgb(image, device.x(), device.y()), 6, 16, QLatin1Char('0'))
                                             .arg(colour, 6, 16, QLatin1Char('0'))));
                }
    }
}

void NumbersSetTest::numberIsCentredAndOfItsHeight_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("minWidth");
    QTest::addColumn<int>("maxWidth");
    for (int number = 1; number <= artwork::kPieceCount; ++number) {
        // A lone digit may be 10 to 16 pixels wide, a pair 26 to 33, so a missing or an extra
        // digit falls outside its range.
        const bool oneDigit = number < 10;
        QTest::addRow("%d", number) << number << (oneDigit ? 10 : 26) << (oneDigit ? 16 : 33);
    }
}

void NumbersSetTest::numberIsCentredAndOfItsHeight()
{
    QFETCH(int, number);
    QFETCH(int, minWidth);
    QFETCH(int, maxWidth);
    const QImage image = piece(number, 1);
    const QRect box = numberBox(image, kFieldFirst, kFieldLast);
    // Logged before the checks, so a failure that names only one edge still comes with the whole
    // box.
    qInfo("number %d: columns %d to %d, rows %d to %d", number, box.left(), box.right(), box.top(), box.bottom());

    // Box edges are inclusive: top row 19 with a height of 22 ends at row 40, and its centre is
    // 29.5.
    QVERIFY2(box.top() >= 18 && box.top() <= 21, "top row");
    QVERIFY2(box.bottom() >= 39 && box.bottom() <= 42, "bottom row");
    QVERIFY2(box.height() == 22 || box.height() == 23, "height");
    QVERIFY2(box.width() >= minWidth && box.width() <= maxWidth, "width");
    // Dividing by 2.0 keeps the half pixel that QRect::center() would drop.
    const qreal centreX = (box.left() + box.right()) / 2.0;
    const qreal centreY = (box.top() + box.bottom()) / 2.0;
    QVERIFY2(centreX >= 27 && centreX <= 30, "centred across");
    QVERIFY2(centreY >= 28.5 && centreY <= 31.5, "centred down");

    // The box counts any colour other than the field's, so blended edge pixels alone could satisfy
    // the checks above; at least one pixel must have the pure digit colour.
    bool digitColourFound = false;
    for (int y = box.top(); y <= box.bottom() && !digitColourFound; ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            digitColourFound |= rgb(image, x, y) == kDigit;
    QVERIFY2(digitColourFound, "the digits' own colour inside the smoothed edge");
}

void NumbersSetTest::everyPieceShowsItsOwnNumber()
{
    // Equal fields collapse into one entry, so the size reaches the piece count only if no two
    // pieces look alike.
    std::set<QByteArray> fields;
    for (int number = 1; number <= artwork::kPieceCount; ++number) {
        // Cutting out the 48 x 48 field leaves the frame out, so only the number can make two
        // entries differ.
        const QImage field = piece(number, 1).copy(kFieldFirst, kFieldFirst, 48, 48);
        // At four bytes a pixel the rows are 192 bytes with no padding, so no undefined bytes
        // enter the comparison. The array copies them, as the image ends with this pass.
        fields.insert(QByteArray(reinterpret_cast<const char*>(field.constBits()), field.sizeInBytes()));
    }
    QCOMPARE(fields.size(), std::size_t(artwork::kPieceCount));
}

void NumbersSetTest::doubleRatioDrawsTheDigitsAtItsOwnResolution()
{
    const QPixmap pixmap = artwork::pieces(PictureSet::Numbers, 2)[47];
    QCOMPARE(pixmap.size(), QSize(120, 120));
    QCOMPARE(pixmap.devicePixelRatio(), 2.0);
    QCOMPARE(pixmap.deviceIndependentSize(), QSizeF(60, 60));

    const QImage image = piece(48, 2);
    const QRect box = numberBox(image, 2 * kFieldFirst, 2 * kFieldLast + 1);
    const QRect logical = numberBox(piece(48, 1), kFieldFirst, kFieldLast);
    // Integer halving turns a device row into its logical row, 39 into 19; one row of difference
    // is allowed for smoothing.
    QVERIFY2(qAbs(box.top() / 2 - logical.top()) <= 1 && qAbs(box.bottom() / 2 - logical.bottom()) <= 1,
             "the number spans the same logical rows");

    // A 1x picture enlarged would have every 2 x 2 block in one colour; drawn at
    // 2x, the smoothed edge falls across blocks.
    int splitBlocks = 0;
    // Clearing the lowest bit starts on an even pixel, so each block matches one logical pixel;
    // from an odd start, even an enlarged 1x picture would show split blocks.
    for (int y = box.top() & ~1; y < box.bottom(); y += 2)
        for (int x = box.left() & ~1; x < box.right(); x += 2) {
            const QRgb c = rgb(image, x, y);
            splitBlocks += c != rgb(image, x + 1, y) || c != rgb(image, x, y + 1) || c != rgb(image, x + 1, y + 1);
        }
    QVERIFY2(splitBlocks > 20, qPrintable(QStringLiteral("%1 split blocks").arg(splitBlocks)));
}

void NumbersSetTest::fractionalRatiosGiveWholeDevicePixels_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("side");
    QTest::newRow("1.25") << 1.25 << 75;
    QTest::newRow("1.5") << 1.5 << 90;
    // 60 * 1.1 comes out slightly over 66 in floating point, so plain rounding up would give 67.
    QTest::newRow("1.1, a hair above 66 in binary") << 1.1 << 66;
    QTest::newRow("1.32, 79.2 rounded up") << 1.32 << 80;
}

void NumbersSetTest::fractionalRatiosGiveWholeDevicePixels()
{
    QFETCH(qreal, ratio);
    QFETCH(int, side);
    const QPixmap pixmap = artwork::pieces(PictureSet::Numbers, ratio)[0];
    QCOMPARE(pixmap.size(), QSize(side, side));
    QCOMPARE(pixmap.devicePixelRatio(), ratio);
    const QImage image = piece(1, ratio);
    // The corners are outer margin and the last device row and column are filled
    // even where rounding up added them.
    for (const QPoint corner : {QPoint(0, 0), QPoint(side - 1, 0), QPoint(0, side - 1), QPoint(side - 1, side - 1)})
        QCOMPARE(rgb(image, corner.x(), corner.y()), kField);
    // Column 3 or 4 at these ratios, which lies wholly within the band's logical columns 2 to 4.
    QCOMPARE(rgb(image, int(3 * ratio), side / 2), QRgb(0x031907));  // in the left band
    // Both limits round inwards, so a device pixel shared with the frame is not taken for part of
    // the number: at 1.25 the field is searched from 8 to 66.
    const QRect box = numberBox(image, int(std::ceil(kFieldFirst * ratio)), int(kFieldLast * ratio));
    // The box is divided back to logical pixels; 28.5 and 30 are the middles of the ranges allowed
    // for the centre at ratio 1.
    QVERIFY(qAbs(box.center().x() / ratio - 28.5) <= 2);
    QVERIFY(qAbs(box.center().y() / ratio - 30) <= 2);
}

QTEST_MAIN(NumbersSetTest)
#include "numbers_set_test.moc"
