// artwork/application_icon.cpp: the program's icon from its built-in drawings.
#include "artwork/picture_sets.h"

namespace artwork {

QIcon applicationIcon()
{
    QIcon icon;
    // Each size was rendered for itself, so small icons stay legible instead of
    // being shrunk from the large one. The window system is handed every size
    // at start-up, so the large ones and the scalable drawing are left to the
    // desktop's icon theme, where the installed game puts them.
    for (const int size : kWindowIconSizes)
        icon.addFile(QStringLiteral(":/icon/png/tesselka-%1.png").arg(size), QSize(size, size));
    return icon;
}

}  // namespace artwork
