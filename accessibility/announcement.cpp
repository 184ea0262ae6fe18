// accessibility/announcement.cpp: short messages read out by assistive tools, with nothing drawn and no focus moved.
#include "accessibility/announcement.h"

#include <QAccessibleObject>
#include <QWidget>

#include "platform/screen_pixels.h"

namespace accessibility {

namespace {

class AccessibleAnnouncement final : public QAccessibleObject {
public:
    explicit AccessibleAnnouncement(Announcement& announcement) : QAccessibleObject(&announcement) {}

    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(object()->parent()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? static_cast<const Announcement*>(object())->text() : QString();
    }
    // Takes no room: it lies at the window's top-left corner.
    QRect rect() const override
    {
        const auto* window = static_cast<const QWidget*>(object()->parent());
        return platform::toAssistivePixels({window->mapToGlobal(QPoint(0, 0)), QSize(0, 0)}, *window);
    }
};

}  // namespace

Announcement::Announcement(QWidget& window) : QObject(&window)
{
    setObjectName(QStringLiteral("Announcement"));
}

Announcement* Announcement::of(const QWidget& window)
{
    return window.findChild<Announcement*>(QString(), Qt::FindDirectChildrenOnly);
}

void Announcement::say(const QString& text)
{
    text_ = text;
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
    // Hidden and shown again, so that each message is news.
    QAccessibleEvent hidden(this, QAccessible::ObjectHide);
    QAccessible::updateAccessibility(&hidden);
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

void announce(QWidget& window, const QString& text)
{
    if (!QAccessible::isActive())
        return;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Qt 6.8 has announcements of its own, which screen readers of its time read out (Orca 48 no
    // longer reads a notification shown anew).
    QAccessibleAnnouncementEvent said(&window, text);
    QAccessible::updateAccessibility(&said);
    return;
#endif
    Announcement* announcement = Announcement::of(window);
    if (!announcement) {
        announcement = new Announcement(window);
        QAccessibleEvent created(announcement, QAccessible::ObjectCreated);
        QAccessible::updateAccessibility(&created);
    }
    announcement->say(text);
}

QAccessibleInterface* accessibleAnnouncement(Announcement& announcement)
{
    return new AccessibleAnnouncement(announcement);
}

}  // namespace accessibility
