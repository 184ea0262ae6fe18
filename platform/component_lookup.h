// platform/component_lookup.h: finding a window's control by a composed name.
#pragma once

#include <QObject>
#include <QString>
#include <stdexcept>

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

// A control that the window's own construction makes is missing: the program
// is broken, and the error names what was looked for and where.
class MissingComponent : public std::logic_error {
public:
    MissingComponent(const QObject& owner, const QString& name, const char* kind);
};

// As findComponent, for a control that must exist: throws MissingComponent
// instead of giving nullptr, so that no caller goes on with a null control.
template <typename T>
[[nodiscard]] T& requireComponent(const QObject& owner, QStringView prefix, int number)
{
    const QString name = prefix.toString() + QString::number(number);
    T* found = qobject_cast<T*>(findComponent(owner, name));
    if (!found)
        throw MissingComponent(owner, name, T::staticMetaObject.className());
    return *found;
}

}  // namespace platform
