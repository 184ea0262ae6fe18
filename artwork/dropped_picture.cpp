// artwork/dropped_picture.cpp: a picture file of the player's own, dropped on the window, cut into tile pieces.
#include "artwork/dropped_picture.h"

#include <QIODevice>
#include <QImageReader>
#include <QMimeData>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <variant>

#include "artwork/covering_picture.h"
#include "artwork/picture_screening.h"

namespace artwork {
namespace {

constexpr qsizetype kMaxShownName = 60;

// The file's bytes, noting when their reader asks for more than they hold.
// Qt's JPEG reader, cut short, hands libjpeg a made-up end marker, fills the
// missing rows with grey and calls the picture good; a read at the end is the
// one sign. libjpeg stops at the end marker, and nothing is kept after it, so
// a whole JPEG is never read to its end. (No QBuffer: Qt's JPEG reader takes
// a QBuffer's bytes straight from it, and would not be seen reading.)
class EndWatchingBytes final : public QIODevice {
public:
    explicit EndWatchingBytes(const QByteArray& bytes) : bytes_(bytes) {}
    void watchFromHere() { askedPastEnd_ = false; }  // reading the header peeks too
    [[nodiscard]] bool askedPastEnd() const { return askedPastEnd_; }
    [[nodiscard]] qint64 size() const override { return bytes_.size(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 got = std::min(maxSize, bytes_.size() - pos());
        if (got <= 0) {
            askedPastEnd_ = askedPastEnd_ || maxSize > 0;
            return 0;
        }
        std::memcpy(data, bytes_.constData() + pos(), size_t(got));
        return got;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const QByteArray& bytes_;
    bool askedPastEnd_ = false;
};

DropRefusal refusalOf(platform::FileReadFailure failure)
{
    switch (failure) {
    case platform::FileReadFailure::Missing: return DropRefusal::Missing;
    case platform::FileReadFailure::Folder: return DropRefusal::Folder;
    case platform::FileReadFailure::NotAFile: return DropRefusal::NotAPicture;
    case platform::FileReadFailure::Unreadable: return DropRefusal::Unreadable;
    case platform::FileReadFailure::TooLarge: return DropRefusal::TooLarge;
    case platform::FileReadFailure::TimedOut: return DropRefusal::ReadTooLong;
    }
    return DropRefusal::Unreadable;
}

// Where the JPEG reader is to decode: `clip` of the stored picture, reduced
// by libjpeg by 1/2, 1/4 or 1/8 as far as the result still covers `decoded`.
// The reader reduces only a clip whose edges lie on multiples of the
// reduction, and then gives exactly clip / reduction: nothing is left for it
// to scale, so the reader does no scaling of its own (its scaling hands large
// pictures to Qt's threads). Moving each edge by less than the reduction, on
// a picture made that much smaller anyway, changes nothing one can see.
struct JpegDecoding {
    QRect clip;
    int reduction = 1;
};

JpegDecoding jpegDecoding(QRect clip, QSize stored, QSize decoded)
{
    for (const int step : {8, 4, 2}) {
        const auto align = [step](int start, int length, int limit) {
            int first = (start + step / 2) / step * step;
            const int count = std::max(step, length / step * step);
            first = std::clamp(first, 0, std::max(0, (limit - count) / step * step));
            return std::pair{first, std::min(count, limit / step * step)};
        };
        const auto [x, width] = align(clip.x(), clip.width(), stored.width());
        const auto [y, height] = align(clip.y(), clip.height(), stored.height());
        if (width / step >= decoded.width() && height / step >= decoded.height())
            return {QRect(x, y, width, height), step};
    }
    return {clip, 1};
}

// Whether the memory that decoding the picture needs can be had now. A decoder
// that fails says not why: libjpeg, libpng and QImage alike give up quietly
// when memory runs short (under a limit on the address space, say). Asked
// after a decoder failed, once it has freed what it held, this tells a picture
// too large for the memory there is from a damaged one. What the limits count,
// or the board's picture if that is more, is asked for twice over, for the
// copies that decoding and converting make; it is given back untouched, so it
// costs no page of memory.
bool memoryToDecode(const ScreenedPicture& screened, QSize target)
{
    const qint64 board = qint64(4) * target.width() * target.height();
    void* volatile room = std::malloc(size_t(2 * std::max(screened.decodingBytes, board)));  // kept, not optimised out
    const bool had = room != nullptr;
    std::free(room);
    return had;
}

std::variant<QImage, DropRefusal> decode(QByteArray& bytes, QSize target)
{
    const auto screening = screenPicture(bytes);
    if (const auto* refusal = std::get_if<DropRefusal>(&screening))
        return *refusal;
    const ScreenedPicture screened = std::get<ScreenedPicture>(screening);

    EndWatchingBytes buffer(bytes);
    buffer.open(QIODevice::ReadOnly | QIODevice::Unbuffered);  // each read of the decoder reaches readData
    // Named, and never guessed from the content: the screening chose the
    // reader, and no other plugin is asked.
    QImageReader reader(&buffer, readerFormat(screened.kind));
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return DropRefusal::Damaged;
    if (screened.kind == PictureKind::Jpeg) {
        // The clip and the reduction apply to the picture as stored, before
        // its orientation tag turns it. Being centred, the clip is the same
        // whether the picture is mirrored or not; a quarter turn only swaps
        // the board's width and height.
        const bool quarterTurn = reader.transformation() & QImageIOHandler::TransformationRotate90;
        const QSize decoded = quarterTurn ? target.transposed() : target;
        const JpegDecoding how = jpegDecoding(coverClip(screened.size, decoded), screened.size, decoded);
        reader.setClipRect(how.clip);
        if (how.reduction > 1)
            reader.setScaledSize(how.clip.size() / how.reduction);
    }
    buffer.watchFromHere();
    const QImage picture = reader.read();
    if (picture.isNull())
        return memoryToDecode(screened, target) ? DropRefusal::Damaged : DropRefusal::TooLarge;
    if (screened.kind == PictureKind::Jpeg && buffer.askedPastEnd())
        return DropRefusal::Damaged;
    buffer.close();
    bytes = QByteArray();  // the file's bytes go before the picture is scaled
    QImage covering = coveringPicture(picture, target);
    if (covering.isNull())
        return DropRefusal::TooLarge;
    return covering;
}

// The name cut in its middle, between graphemes where it can be, to at most kMaxShownName characters.
QString shortened(const QString& name)
{
    if (name.size() <= kMaxShownName)
        return name;
    const qsizetype kept = kMaxShownName - 1;
    qsizetype headEnd = (kept + 1) / 2, tailStart = name.size() - kept / 2;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    graphemes.setPosition(headEnd);
    if (!graphemes.isAtBoundary() && graphemes.toPreviousBoundary() > 0)
        headEnd = graphemes.position();
    graphemes.setPosition(tailStart);
    if (!graphemes.isAtBoundary() && graphemes.toNextBoundary() > 0)
        tailStart = graphemes.position();
    // A grapheme longer than the name's half is cut where it must be, between code points.
    if (name[headEnd - 1].isHighSurrogate())
        --headEnd;
    if (name[tailStart].isLowSurrogate())
        ++tailStart;
    return name.left(headEnd) + QChar(0x2026) + name.mid(tailStart);
}

}  // namespace

QString DroppedPicture::message() const
{
    return refusal ? QStringLiteral("%1: %2").arg(shortened(fileName), refusalText(*refusal)) : QString();
}

BoardPicture boardPictureOf(platform::FileContents contents, QSize target)
{
    if (contents.failure)
        return {QImage(), refusalOf(*contents.failure)};
    QByteArray bytes = std::move(contents.bytes);
    contents = {};
    BoardPicture result;
    try {
        if (bytes.isEmpty()) {
            result.refusal = DropRefusal::NotAPicture;
            return result;
        }
        auto picture = decode(bytes, target);
        if (const auto* refusal = std::get_if<DropRefusal>(&picture))
            result.refusal = *refusal;
        else
            result.picture = std::get<QImage>(std::move(picture));
    } catch (const std::bad_alloc&) {
        result = {QImage(), DropRefusal::TooLarge};
    } catch (const std::exception&) {
        result = {QImage(), DropRefusal::Damaged};
    }
    return result;
}

platform::FileContents readDroppedFile(const platform::LocalPath& path, std::chrono::steady_clock::time_point deadline,
                                       const std::atomic<bool>* stop)
{
    return platform::readBoundedFile(path, kMaxDroppedFileBytes, deadline, stop);
}

BoardPicture readBoardPicture(const platform::LocalPath& path, QSize target,
                              std::chrono::steady_clock::time_point deadline, const std::atomic<bool>* stop)
{
    return boardPictureOf(readDroppedFile(path, deadline, stop), target);
}

QSize boardPictureSize(qreal devicePixelRatio)
{
    const int side = devicePieceSize(devicePixelRatio);
    return {side * kPictureColumns, side * kPictureRows};
}

DroppedPicture readDroppedPicture(const platform::LocalPath& path, qreal devicePixelRatio)
{
    DroppedPicture result;
    result.fileName = path.fileName();
    const BoardPicture board =
        readBoardPicture(path, boardPictureSize(devicePixelRatio), std::chrono::steady_clock::now() + kDropTimeLimit);
    if (board.refusal)
        result.refusal = board.refusal;
    else
        result.pieces = cutPieces(board.picture, devicePixelRatio);
    return result;
}

DroppedPicture readDroppedPicture(const QString& path, qreal devicePixelRatio)
{
    return readDroppedPicture(platform::LocalPath(path), devicePixelRatio);
}

std::optional<platform::LocalPath> droppablePicturePath(const QList<QUrl>& urls)
{
    if (urls.size() != 1)
        return std::nullopt;
    const auto path = platform::LocalPath::fromUrl(urls.front());
    if (!path || !kindOfName(path->fileName()) || path->isFolder())
        return std::nullopt;
    return path;
}

std::optional<platform::LocalPath> droppablePicturePath(const QMimeData& data)
{
    if (!data.hasUrls())
        return std::nullopt;
    return droppablePicturePath(data.urls());
}

}  // namespace artwork
