// artwork/picture_file.cpp: checking and decoding one picture file of a set.
#include "artwork/picture_file.h"

#include <QImageReader>

#include "artwork/pieces.h"

namespace artwork {
namespace {

constexpr QSize kPictureSize(kPieceSize* kPictureColumns, kPieceSize* kPictureRows);

[[noreturn]] void fail(const PictureFile& file, const QString& reason)
{
    throw PictureLoadError(
        QStringLiteral("the picture \"%1\" (%2) %3").arg(file.name, file.path, reason).toStdString());
}

QString describe(QSize size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

void checkSize(const PictureFile& file, QSize size)
{
    if (file.exactSize.isValid()) {
        if (size != file.exactSize)
            fail(file, QStringLiteral("is %1 pixels, not %2").arg(describe(size), describe(file.exactSize)));
        return;
    }
    // Any photograph of the board's shape will do; it is only ever made smaller.
    const bool boardShape =
        qint64(size.width()) * kPictureSize.height() == qint64(size.height()) * kPictureSize.width();
    if (!boardShape || size.width() < kPictureSize.width())
        fail(file, QStringLiteral("is %1 pixels, not 4:3 and at least %2").arg(describe(size), describe(kPictureSize)));
}

// A reader of the PNG file that asks no image plugin. Naming the format is not enough: unless
// told not to guess, Qt first loads every image plugin installed to ask each about the file.
void openAsPng(QImageReader& reader, const PictureFile& file)
{
    reader.setFileName(file.path);
    reader.setFormat("png");
    reader.setAutoDetectImageFormat(false);
}

}  // namespace

void checkPictureFile(const PictureFile& file)
{
    QImageReader reader;
    openAsPng(reader, file);
    const QSize size = reader.size();  // from the header; nothing is decoded
    if (!reader.canRead() || !size.isValid())
        fail(file, QStringLiteral("cannot be read: %1").arg(reader.errorString()));
    checkSize(file, size);
}

QImage readPictureFile(const PictureFile& file)
{
    QImageReader reader;
    openAsPng(reader, file);
    QImage picture = reader.read();
    if (picture.isNull())
        fail(file, QStringLiteral("cannot be read: %1").arg(reader.errorString()));
    checkSize(file, picture.size());
    return picture.convertToFormat(QImage::Format_RGB32);
}

}  // namespace artwork
