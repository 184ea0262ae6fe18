// platform/painted_control.h: the press, release and click rules shared by labels and images.
#pragma once

#include <QWidget>

namespace platform {

// A control drawn on its window's surface. A click is a left press and a left
// release over the control; the press of a double click starts no click, so a
// double click is one click. While the left button is held, the pressed control
// takes every pointer event until the release.
class PaintedControl : public QWidget {
    Q_OBJECT
public:
    PaintedControl(QWidget* parent, const QString& name);

    // A plain number the game keeps on the control; writing it has no other effect.
    [[nodiscard]] int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // Does what a left press and release over the control do, for an
    // assistive tool's Press: the same signals, in the same order.
    void click();

signals:
    void mousePressed(Qt::MouseButton button);
    void mouseReleased(Qt::MouseButton button);
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int tag_ = 0;
    bool clickPending_ = false;
};

}  // namespace platform
