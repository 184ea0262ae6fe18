// platform/image.h: a control that shows one picture and can be clicked.
#pragma once

#include <QPixmap>

#include "platform/painted_control.h"

namespace platform {

// Draws its picture at natural size from its top-left corner, without stretching
// or transparency; with no picture it draws nothing, so what lies beneath shows.
class Image : public PaintedControl {
    Q_OBJECT
public:
    Image(QWidget* parent, const QString& name, QRect geometry);

    [[nodiscard]] const QPixmap& picture() const { return picture_; }
    void setPicture(const QPixmap& picture);  // shares the pixel data; repaints

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
};

}  // namespace platform
