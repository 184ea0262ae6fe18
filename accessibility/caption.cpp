// accessibility/caption.cpp: a caption that names a field on screen names it for assistive tools too.
#include "accessibility/caption.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace accessibility {

namespace {

// Kept on the widgets themselves, so that they go with them.
constexpr char kCaption[] = "accessibilityCaption";
constexpr char kCaptionFor[] = "accessibilityCaptionFor";

QWidget* linked(const QWidget& widget, const char* property)
{
    return widget.property(property).value<QPointer<QWidget>>();
}

}  // namespace

void setAccessibleCaption(QWidget& caption, QWidget& field)
{
    caption.setProperty(kCaptionFor, QVariant::fromValue(QPointer<QWidget>(&field)));
    field.setProperty(kCaption, QVariant::fromValue(QPointer<QWidget>(&caption)));
}

QWidget* accessibleCaptionOf(const QWidget& field)
{
    return linked(field, kCaption);
}

QWidget* accessibleFieldOf(const QWidget& caption)
{
    return linked(caption, kCaptionFor);
}

}  // namespace accessibility
