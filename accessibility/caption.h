// accessibility/caption.h: a caption that names a field on screen names it for assistive tools too.
#pragma once

class QWidget;

namespace accessibility {

// `caption` names `field` on screen: the caption is reported as the label of
// the field, and the field as labelled by the caption.
void setAccessibleCaption(QWidget& caption, QWidget& field);

// The caption that names `field`, and the field that `caption` names; null where none was set.
[[nodiscard]] QWidget* accessibleCaptionOf(const QWidget& field);
[[nodiscard]] QWidget* accessibleFieldOf(const QWidget& caption);

}  // namespace accessibility
