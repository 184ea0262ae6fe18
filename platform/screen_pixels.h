// platform/screen_pixels.h: where a widget lies in the pixels that assistive tools count in.
#pragma once

class QPoint;
class QRect;
class QWidget;

namespace platform {

// Qt lays its widgets out in device-independent pixels, which a scale factor (QT_SCALE_FACTOR,
// or a desktop's scaling) makes larger on screen. Tools that read and click through AT-SPI count
// in the screen's own pixels, and Qt's bridge to them passes rectangles on as Qt has them, so
// these map between the two on the widget's screen there. UI Automation on Windows is given
// Qt's own pixels: its bridge maps them itself.
[[nodiscard]] QRect toAssistivePixels(const QRect& rect, const QWidget& widget);
[[nodiscard]] QPoint fromAssistivePixels(const QPoint& point, const QWidget& widget);

}  // namespace platform
