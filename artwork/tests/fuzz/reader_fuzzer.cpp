// artwork/tests/fuzz/reader_fuzzer.cpp: the coverage-guided fuzz target of the reader of dropped pictures (libFuzzer):
// each input is a dropped file's bytes, screened, decoded and made into the board's picture, as the game makes it.
//
// Built by the fuzz preset (clang, with AddressSanitizer and UndefinedBehaviorSanitizer) and run by tools/fuzz.sh,
// outside the test command; the test command replays the corpus it keeps (artwork/tests/fuzz/corpus) and every input
// that once failed (artwork/tests/fuzz/crashes) through artwork_decode_fuzz.
#include <QCoreApplication>
#include <QImageReader>
#include <cstddef>
#include <cstdint>

#include "artwork/dropped_picture.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Each broken file makes a decoder complain: a complaint costs more than the decoding.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    static QCoreApplication app(*argc, *argv);  // for the image plugins, WebP's among them
    QImageReader::supportedImageFormats();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The last byte chooses the screen: a board of 1x or 2x, as on either kind of screen.
    const qreal ratio = size > 0 && (data[size - 1] & 1) ? 2 : 1;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const artwork::BoardPicture board =
        artwork::boardPictureOf({bytes, std::nullopt}, artwork::boardPictureSize(ratio));
    if (board.refusal == std::nullopt && board.picture.size() != artwork::boardPictureSize(ratio))
        __builtin_trap();  // a picture is always the board's size
    return 0;
}
