// artwork/numbers_set.cpp: drawing the numbered squares of the "Brojevi" set.
#include "artwork/numbers_set.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "artwork/pieces.h"
#include "platform/font_faces.h"

namespace artwork {
namespace {

constexpr QRgb kMarginColour = 0x093511;  // also the field's colour
constexpr QRgb kLeftMarginColour = 0x123911;
constexpr QRgb kLeftMarginEndColour = 0x103811;
constexpr QRgb kLineColour = 0x0C2518;
constexpr QRgb kBandColour = 0x031907;
constexpr QRgb kDigitColour = 0xC3B61B;

// The digits' outline height in logical pixels, round digits' overshoot
// included. Centred on row 30, smoothing adds a part of a row above and below,
// so the digits cover rows 19 to 40.
constexpr qreal kDigitHeight = 21.5;
// Liberation Sans's (and Arial's) digits are wider for their height than the set's
// lettering: drawn at this share of their width, one digit is 14 to 16 pixels
// wide and a pair 28 to 32, with upright strokes about 4 pixels thick.
constexpr qreal kDigitWidthFactor = 0.89;
// Where the middle of a number's box lies, in logical pixels from the piece's corner.
constexpr QPointF kDigitCentre(29.0, 30.0);

QFont digitFont()
{
    QFont font(platform::standInFace(QStringLiteral("Arial")));
    font.setStyleHint(QFont::SansSerif);  // any bold sans-serif when it is missing
    font.setWeight(QFont::Bold);
    font.setPixelSize(100);                             // outlines are scaled down; a large size keeps them exact
    font.setHintingPreference(QFont::PreferNoHinting);  // true outlines, the same on every draw
    // About one pixel on the piece, so that the feet of "11" stay apart.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    return font;
}

QPainterPath digitsOutline(const QString& text)
{
    QPainterPath path;
    path.addText(QPointF(0, 0), digitFont(), text);
    return path;
}

// From font units to logical pixels, the same for every number so that all
// digits share one height whatever font was found.
qreal digitScale()
{
    static const qreal scale = kDigitHeight / digitsOutline(QStringLiteral("0123456789")).boundingRect().height();
    return scale;
}

// Maps a logical edge of the piece to a device pixel edge. Both edges of every
// rule are rounded alike, so neighbouring rules meet without gaps at any ratio.
class PieceGrid {
public:
    PieceGrid(QPoint deviceOrigin, qreal ratio) : origin_(deviceOrigin), ratio_(ratio) {}

    // The logical square [first, last] of rows and columns, inclusive.
    QRect square(int first, int last) const { return rect(first, first, last, last); }
    QRect rect(int left, int top, int right, int bottom) const
    {
        return QRect(QPoint(edge(left), edge(top)) + origin_,
                     QPoint(edge(right + 1) - 1, edge(bottom + 1) - 1) + origin_);
    }

private:
    int edge(int logical) const { return int(std::lround(logical * ratio_)); }

    QPoint origin_;
    qreal ratio_;
};

void paintFrame(QPainter& painter, const PieceGrid& grid)
{
    // The outer margin is already there. Each rule is a square inside the last
    // one, so painting them from the outside in leaves each colour exactly on
    // its rows and columns.
    painter.fillRect(grid.rect(0, 2, 0, 57), QColor(kLeftMarginColour));
    painter.fillRect(grid.rect(0, 2, 0, 2), QColor(kLeftMarginEndColour));
    painter.fillRect(grid.rect(0, 57, 0, 57), QColor(kLeftMarginEndColour));
    painter.fillRect(grid.square(1, 58), QColor(kLineColour));
    painter.fillRect(grid.square(2, 57), QColor(kBandColour));
    painter.fillRect(grid.square(5, 54), QColor(kLineColour));
    painter.fillRect(grid.square(6, 53), QColor(kMarginColour));
}

// Fills the outline through the painter's transform, so at a ratio of 2 the
// edges are smoothed at the screen's resolution instead of being enlarged.
void paintNumber(QPainter& painter, QPoint deviceOrigin, qreal ratio, int number)
{
    const QPainterPath outline = digitsOutline(QString::number(number));
    QTransform transform;
    transform.translate(deviceOrigin.x(), deviceOrigin.y());
    transform.scale(ratio, ratio);
    transform.translate(kDigitCentre.x(), kDigitCentre.y());
    transform.scale(digitScale() * kDigitWidthFactor, digitScale());
    transform.translate(-outline.boundingRect().center().x(), -outline.boundingRect().center().y());

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(transform);
    painter.fillPath(outline, QColor(kDigitColour));
    painter.restore();
}

}  // namespace

QImage numbersPicture(qreal devicePixelRatio)
{
    const int side = devicePieceSize(devicePixelRatio);
    QImage picture(side * kPictureColumns, side * kPictureRows, QImage::Format_RGB32);
    // The outer margin's colour, also on any device row or column left over
    // when the piece's side was rounded up.
    picture.fill(QColor(kMarginColour));
    {
        QPainter painter(&picture);  // in device pixels: the ratio is set afterwards
        for (int number = 1; number <= kPieceCount; ++number) {
            const QPoint origin(side * ((number - 1) % kPictureColumns), side * ((number - 1) / kPictureColumns));
            painter.setClipRect(QRect(origin, QSize(side, side)));
            paintFrame(painter, PieceGrid(origin, devicePixelRatio));
            paintNumber(painter, origin, devicePixelRatio, number);
        }
    }
    picture.setDevicePixelRatio(devicePixelRatio);
    return picture;
}

}  // namespace artwork
