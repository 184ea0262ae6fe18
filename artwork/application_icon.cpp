// artwork/application_icon.cpp: the program's icon from its built-in drawings.
#include "artwork/picture_sets.h"

namespace artwork {

QIcon applicationIcon()
{
    QIcon icon;
    // Each size was rendered for itself, so small icons stay legible instead of
    // being shrunk from the large one. The scalable drawing is left to the
    // desktop's icon theme: reading it here would load an image plugin at start-up.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icon/png/tesselka-%1.png").arg(size), QSize(size, size));
    return icon;
}

}  // namespace artwork
