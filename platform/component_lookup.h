// platform/component_lookup.h: finding a window's control by a composed name.
#pragma once

#include <QObject>
#include <QString>

namespace platform {

// Names are equal when they have the same length and match character by
// character, ASCII letters compared without regard to case.
[[nodiscard]] bool sameComponentName(QStringView a, QStringView b);

// The first of the owner's direct children, in creation order, whose object name
// matches `name`; nullptr when none does.
[[nodiscard]] QObject* findComponent(const QObject& owner, QStringView name);

// As findComponent, for a prefix and a decimal number: "label" and 7 finds Label7.
template <typename T>
[[nodiscard]] T* findComponent(const QObject& owner, QStringView prefix, int number)
{
    return qobject_cast<T*>(findComponent(owner, prefix.toString() + QString::number(number)));
}

}  // namespace platform
