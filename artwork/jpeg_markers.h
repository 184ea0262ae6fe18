// artwork/jpeg_markers.h: a JPEG file kept to the markers that draw its picture, and what its frame and scans
// say.
#pragma once

#include <QByteArray>
#include <QSize>
#include <optional>

namespace artwork {

struct JpegFrame {
    QSize size;
    bool progressive = false;
    int scans = 0;
    // What a decoder holds of the whole picture when it must read every scan
    // before it can give a row: two bytes for each sample of each component.
    qint64 coefficientBytes = 0;
};

// Takes out of `jpeg` (a file that starts with a JPEG's start marker) the
// comments and the application segments that do not draw the picture (all but
// JFIF, the first Exif block, which holds the orientation, an ICC colour
// profile of at most 1 MiB, and Adobe's colour-transform segment), and anything
// after the end marker, and counts the scans, for libjpeg decodes any number
// of them, each over the whole picture. The markers are walked as libjpeg
// walks them, bytes between segments skipped as it skips them, so that every
// scan it would decode is counted. In place and in one pass; a file cut short
// keeps its cut tail, so that it is still found damaged. Gives the frame, or
// nothing when no frame header precedes the first scan or it is not sound.
[[nodiscard]] std::optional<JpegFrame> keepPictureMarkers(QByteArray& jpeg);

}  // namespace artwork
