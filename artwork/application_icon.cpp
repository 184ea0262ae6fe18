// artwork/application_icon.cpp: the program's icon from its built-in drawings.
#include <QImageReader>
#include <QPixmap>

#include "artwork/picture_sets.h"

namespace artwork {

QIcon applicationIcon()
{
    QIcon icon;
    // Each size was rendered for itself, so small icons stay legible instead of
    // being shrunk from the large one. The window system is handed every size
    // at start-up, so the large ones and the scalable drawing are left to the
    // desktop's icon theme, where the installed game puts them.
    for (const int size : kWindowIconSizes) {
        // Read as the PNG it is, with no guessing: QIcon::addFile would first load every
        // image plugin installed, to ask each about the file.
        QImageReader reader(QStringLiteral(":/icon/png/tesselka-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

}  // namespace artwork
