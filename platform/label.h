// platform/label.h: a one-line text control drawn on its window's surface.
#pragma once

#include <QColor>
#include <QString>

#include "platform/painted_control.h"

namespace platform {

// Text is drawn on one line from the label's top edge, left-aligned or centred.
// A transparent label paints only its text; an opaque one fills its rectangle
// first. A self-sizing label fits its rectangle to its text. A disabled label
// shows its text engraved, takes no pointer events (they reach whatever lies
// beneath) and so keeps the ordinary arrow.
class Label : public PaintedControl {
    Q_OBJECT
public:
    enum class Alignment { Left, Centre };

    Label(QWidget* parent, const QString& name, QRect geometry);

    [[nodiscard]] QString text() const { return text_; }
    void setText(const QString& text);

    // Run after the text of any label has changed, where one is set: how the
    // layer that tells assistive tools hears of it, unknown to the label.
    static void setTextChangedHook(void (*hook)(Label& label));

    void setTextColour(const QColor& colour);
    void setAlignment(Alignment alignment);
    void setTransparent(bool transparent);
    void setFillColour(const QColor& colour);  // used when not transparent
    void setAutoSize(bool autoSize);
    void setHandPointer(bool hand);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fitToText();

    static inline void (*textChanged_)(Label&) = nullptr;

    QString text_;
    QColor colour_ = Qt::black;
    QColor fill_ = Qt::white;
    Alignment alignment_ = Alignment::Left;
    bool transparent_ = false;
    bool autoSize_ = false;
};

}  // namespace platform
