// platform/bevel.h: a one-pixel raised or lowered box that frames a command.
#pragma once

#include <QWidget>

namespace platform {

class Bevel : public QWidget {
    Q_OBJECT
public:
    enum class Style { Raised, Lowered };

    Bevel(QWidget* parent, const QString& name, QRect geometry);

    [[nodiscard]] Style style() const { return style_; }
    void setStyle(Style style);  // repaints only when the style changes

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style style_ = Style::Raised;
};

}  // namespace platform
