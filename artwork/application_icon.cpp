// artwork/application_icon.cpp: the program's icon from its built-in drawings.
#include <QImageReader>

#include "artwork/picture_sets.h"

namespace artwork {

QIcon applicationIcon()
{
    QIcon icon;
    // Each size was drawn for itself, so small icons stay legible instead of
    // being shrunk from the large one.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icon/png/tesselka-%1.png").arg(size), QSize(size, size));
    if (QImageReader::supportedImageFormats().contains("svg"))
        icon.addFile(QStringLiteral(":/icon/tesselka.svg"));
    return icon;
}

}  // namespace artwork
