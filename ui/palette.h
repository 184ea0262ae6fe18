// ui/palette.h: the colours and fonts the two windows share.
#pragma once

#include <QColor>
#include <QFont>

#include "platform/font_faces.h"

namespace ui {

inline const QColor kWindowColour{0, 64, 128};    // both windows, the chooser's field
inline const QColor kCellColour{0, 49, 98};       // the board's empty cells
inline const QColor kCommandColour{0, 255, 0};    // "Nova Igra", "Rešenje", "OK"
inline const QColor kMessageColour{255, 255, 0};  // "Slagalica:", the counter, the message
inline const QColor kChooserTextColour{128, 255, 0};

// A font whose character height is `pixels`, independent of the screen's dots per inch.
inline QFont pixelFont(const QString& family, int pixels, bool bold = false)
{
    QFont font(platform::standInFace(family));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

}  // namespace ui
