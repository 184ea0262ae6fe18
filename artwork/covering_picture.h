// artwork/covering_picture.h: a decoded picture made into one that covers the board, on the calling thread alone.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

namespace artwork {

// The largest centred part of a picture of `size` that has the shape of
// `target`: what covering `target` with the picture keeps of it.
[[nodiscard]] QRect coverClip(QSize size, QSize target);

// The centred part of `picture` (any format, any colour space) that covers
// `target`, scaled to it: each pixel the mean of the source area it covers,
// or where the picture grows, drawn between its nearest pixels; in sRGB, a
// transparent picture laid on white, as opaque 32-bit RGB. A part of the size
// of `target` is copied pixel for pixel. Works a row at a time, in the calling
// thread: Qt's own scaling and conversions hand large pictures to a pool of
// threads of Qt's own, each of which costs a file descriptor, and one thread
// of ours must stay one thread. The work is the picture's pixels once, and the
// memory a few rows of `target`.
[[nodiscard]] QImage coveringPicture(const QImage& picture, QSize target);

}  // namespace artwork
