// artwork/covering_picture.cpp: a decoded picture made into one that covers the board, on the calling thread alone.
#include "artwork/covering_picture.h"

#include <QColorSpace>
#include <QColorTransform>
#include <algorithm>
#include <cmath>
#include <vector>

namespace artwork {
namespace {

// The source pixels that make one target pixel along one axis, with their weights (summing to 1).
struct Taps {
    int first = 0;
    std::vector<float> weights;
};

std::vector<Taps> tapsFor(int source, int target)
{
    std::vector<Taps> taps;
    taps.resize(size_t(target));
    const double step = double(source) / target;
    for (int j = 0; j < target; ++j) {
        Taps& tap = taps[size_t(j)];
        if (step >= 1) {  // the mean of the source span [j step, (j + 1) step)
            const double from = j * step, to = std::min<double>((j + 1) * step, source);
            tap.first = int(std::floor(from));
            for (int i = tap.first; i < to; ++i)
                tap.weights.push_back(float((std::min<double>(i + 1, to) - std::max<double>(i, from)) / step));
        } else {  // between the two source pixels nearest to the target pixel's centre
            const double centre = std::clamp((j + 0.5) * step - 0.5, 0.0, double(source - 1));
            tap.first = std::min(int(centre), source - 1);
            const float far = float(centre - tap.first);
            tap.weights.push_back(1 - far);
            if (far > 0)
                tap.weights.push_back(far);
        }
    }
    return taps;
}

// The rows of a part of a picture as non-premultiplied 32-bit ARGB in sRGB,
// each converted on its own: a picture of one row is too small for Qt to
// share its conversion out among threads.
class RowSource {
public:
    RowSource(const QImage& picture, QRect part) : picture_(picture), part_(part)
    {
        const QColorSpace space = picture.colorSpace();
        if (space.isValid() && space != QColorSpace::SRgb) {
            transform_ = space.transformationToColorSpace(QColorSpace::SRgb);
            transforming_ = true;
        }
        direct_ =
            !transforming_ && (picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32);
    }

    [[nodiscard]] const QRgb* row(int y)
    {
        if (direct_)
            return reinterpret_cast<const QRgb*>(picture_.constScanLine(y)) + part_.x();
        // Rows of whole bytes are cut to the part before they are converted.
        const int depth = picture_.depth();
        const int skip = depth >= 8 ? part_.x() : 0;
        // One row is all the view holds: no more bytes than its own (the last row's
        // stride may end before the picture's).
        const int width = picture_.width() - skip;
        const QImage one(picture_.constScanLine(y) + qsizetype(skip) * depth / 8, width, 1,
                         (qsizetype(width) * depth + 7) / 8, picture_.format());
        QImage view = one;
        if (picture_.colorCount() > 0)
            view.setColorTable(picture_.colorTable());
        converted_ = view.convertToFormat(QImage::Format_ARGB32);
        if (transforming_)
            converted_.applyColorTransform(transform_);
        return reinterpret_cast<const QRgb*>(converted_.constScanLine(0)) + (part_.x() - skip);
    }

private:
    const QImage& picture_;
    QRect part_;
    QColorTransform transform_;
    bool transforming_ = false;
    bool direct_ = false;
    QImage converted_;
};

// Premultiplied red, green and blue (0 to 255 x 255) and alpha (0 to 255).
using Row = std::vector<float>;

// The row scaled across to the taps' width, into `row`. Each source pixel is made
// premultiplied floats once, in `pixels`, before the taps weigh them.
void scaleAcross(const QRgb* source, int width, const std::vector<Taps>& taps, Row& pixels, Row& row)
{
    pixels.resize(size_t(width) * 4);
    for (int x = 0; x < width; ++x) {
        const QRgb pixel = source[x];
        const float alpha = float(qAlpha(pixel));
        pixels[4 * size_t(x)] = alpha * float(qRed(pixel));
        pixels[4 * size_t(x) + 1] = alpha * float(qGreen(pixel));
        pixels[4 * size_t(x) + 2] = alpha * float(qBlue(pixel));
        pixels[4 * size_t(x) + 3] = alpha;
    }
    row.resize(taps.size() * 4);
    for (size_t x = 0; x < taps.size(); ++x) {
        const Taps& tap = taps[x];
        const float* from = pixels.data() + 4 * size_t(tap.first);
        float sum[4] = {0, 0, 0, 0};
        for (size_t k = 0; k < tap.weights.size(); ++k, from += 4)
            for (int channel = 0; channel < 4; ++channel)
                sum[channel] += tap.weights[k] * from[channel];
        std::copy(sum, sum + 4, row.begin() + std::ptrdiff_t(4 * x));
    }
}

// On white: what is not covered shows white.
int onWhite(float premultiplied, float alpha)
{
    const float value = premultiplied / 255 + (255 - alpha);
    return value <= 0 ? 0 : value >= 255 ? 255 : int(value + 0.5f);
}

}  // namespace

QRect coverClip(QSize size, QSize target)
{
    const qint64 w = size.width(), h = size.height(), tw = target.width(), th = target.height();
    if (w * th > h * tw) {  // wider than the board: the sides go
        const int width = int(std::clamp<qint64>((2 * h * tw + th) / (2 * th), 1, w));
        return {int((w - width) / 2), 0, width, int(h)};
    }
    const int height = int(std::clamp<qint64>((2 * w * th + tw) / (2 * tw), 1, h));
    return {0, int((h - height) / 2), int(w), height};
}

QImage coveringPicture(const QImage& picture, QSize target)
{
    if (picture.isNull() || target.isEmpty())
        return {};
    const QRect part = coverClip(picture.size(), target);
    const std::vector<Taps> across = tapsFor(part.width(), target.width());
    const std::vector<Taps> down = tapsFor(part.height(), target.height());
    RowSource source(picture, part);
    QImage covering(target, QImage::Format_RGB32);
    if (covering.isNull())
        return {};
    // The source rows scaled across that the next target row uses: consecutive, so each
    // has a slot of its own in a ring as long as the longest run of them.
    size_t longest = 1;
    for (const Taps& tap : down)
        longest = std::max(longest, tap.weights.size());
    std::vector<Row> ring(longest);
    std::vector<int> inSlot(longest, -1);
    Row sum(size_t(target.width()) * 4), pixels;
    for (int y = 0; y < target.height(); ++y) {
        const Taps& tap = down[size_t(y)];
        std::fill(sum.begin(), sum.end(), 0.f);
        for (size_t k = 0; k < tap.weights.size(); ++k) {
            const int row = tap.first + int(k);
            const size_t slot = size_t(row) % longest;
            if (inSlot[slot] != row) {
                scaleAcross(source.row(part.y() + row), part.width(), across, pixels, ring[slot]);
                inSlot[slot] = row;
            }
            const Row& scaled = ring[slot];
            for (size_t i = 0; i < sum.size(); ++i)
                sum[i] += tap.weights[k] * scaled[i];
        }
        auto* out = reinterpret_cast<QRgb*>(covering.scanLine(y));
        for (int x = 0; x < target.width(); ++x) {
            const float* pixel = sum.data() + 4 * x;
            out[x] = qRgb(onWhite(pixel[0], pixel[3]), onWhite(pixel[1], pixel[3]), onWhite(pixel[2], pixel[3]));
        }
    }
    return covering;
}

}  // namespace artwork
