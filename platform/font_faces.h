// platform/font_faces.h: the font faces the game's texts are drawn in on each system.
#pragma once

#include <QString>
#include <QtGlobal>

namespace platform {

// The layout was drawn with the classic desktop faces "Arial" and "MS Sans
// Serif". Windows has both: Arial as an outline face, MS Sans Serif as the
// bitmap face whose 11-pixel size the layout was measured in. Elsewhere
// Liberation Sans, which has Arial's metrics, stands in for both; naming it
// directly spares the font system a search for faces that are not there.
inline QString standInFace(const QString& family)
{
#if defined(Q_OS_WIN)
    return family;
#else
    if (family == QLatin1String("Arial") || family == QLatin1String("MS Sans Serif"))
        return QStringLiteral("Liberation Sans");
    return family;
#endif
}

}  // namespace platform
