// artwork/png_chunks.h: a PNG file kept to the chunks that draw its picture, and what its header says.
#pragma once

#include <QByteArray>
#include <QSize>
#include <optional>

namespace artwork {

struct PngHeader {
    QSize size;
    int bitDepth = 0;  // bits a sample: 1, 2, 4, 8 or 16
};

// Takes out of `png` (a file that starts with the PNG signature) every chunk
// that does not draw the picture: the text chunks (tEXt, zTXt, iTXt), whose
// text a reader would keep and hand on with the picture however much it
// inflates to, and every other ancillary chunk except transparency, colour
// and resolution (tRNS, gAMA, cHRM, sRGB, one iCCP of at most 256 KiB, sBIT,
// pHYs), and anything after the end chunk. Critical chunks stay, known or not,
// so that a decoder refuses what it cannot draw. The chunks are walked by
// their lengths only (their CRCs are the decoder's to check), in place and in
// one pass. Gives the header's size and depth; nothing when the file does not
// begin with a sound header chunk, or when a chunk claims more bytes than the
// file holds after it (a file cut short, or one whose claim libpng would set
// memory aside for, gigabytes for a few bytes). A tail too short to be a chunk
// stays, for the decoder to judge.
[[nodiscard]] std::optional<PngHeader> keepPictureChunks(QByteArray& png);

}  // namespace artwork
