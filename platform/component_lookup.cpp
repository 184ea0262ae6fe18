// platform/component_lookup.cpp: finding a window's control by a composed name.
#include "platform/component_lookup.h"

namespace platform {

namespace {
char16_t asciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
}
}  // namespace

bool sameComponentName(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i].unicode()) != asciiLower(b[i].unicode()))
            return false;
    }
    return true;
}

QObject* findComponent(const QObject& owner, QStringView name)
{
    for (QObject* child : owner.children()) {
        if (sameComponentName(child->objectName(), name))
            return child;
    }
    return nullptr;
}

MissingComponent::MissingComponent(const QObject& owner, const QString& name, const char* kind)
    : std::logic_error(QStringLiteral("%1 has no %2 named %3")
                           .arg(owner.objectName().isEmpty() ? QStringLiteral("the window") : owner.objectName(),
                                QString::fromLatin1(kind), name)
                           .toStdString())
{
}

}  // namespace platform
