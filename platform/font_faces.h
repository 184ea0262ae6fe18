// platform/font_faces.h: the font faces the game's texts are drawn in on each system.
#pragma once

#include <QString>
#include <QtGlobal>

namespace platform {

// The layout was drawn with the classic desktop faces "Arial" and "MS Sans
// Serif". On Windows, Arial is there as it is; "MS Sans Serif" is a bitmap face
// made for a few sizes at 96 dots per inch, so its outline twin "Microsoft Sans
// Serif", which every Windows has, draws those texts sharp at any scale.
// Elsewhere Liberation Sans, which has Arial's metrics, stands in for both;
// naming it directly spares the font system a search for faces that are not there.
inline QString standInFace(const QString& family)
{
    const bool classic = family == QLatin1String("Arial") || family == QLatin1String("MS Sans Serif");
    if (!classic)
        return family;
#if defined(Q_OS_WIN)
    return family == QLatin1String("Arial") ? family : QStringLiteral("Microsoft Sans Serif");
#else
    return QStringLiteral("Liberation Sans");
#endif
}

}  // namespace platform
