// accessibility/announcement.h: short messages read out by assistive tools, with nothing drawn and no focus moved.
#pragma once

#include <QObject>
#include <QString>

class QAccessibleInterface;
class QWidget;

namespace accessibility {

// Has a screen reader say `text` now, whatever the player is reading. From Qt
// 6.8 on this is Qt's own announcement, of the window. Qt gives none before
// 6.8, so there the message is the window's last accessible child, a
// notification, which is reported as shown anew with each text: Orca 43 reads
// a notification when it is shown. Does nothing while no assistive tool listens.
void announce(QWidget& window, const QString& text);

// The window's messages, a child object of the window made by the first
// announcement.
class Announcement final : public QObject {
    Q_OBJECT
public:
    explicit Announcement(QWidget& window);

    [[nodiscard]] static Announcement* of(const QWidget& window);  // nullptr before the first
    [[nodiscard]] const QString& text() const { return text_; }
    void say(const QString& text);

private:
    QString text_;
};

[[nodiscard]] QAccessibleInterface* accessibleAnnouncement(Announcement& announcement);

}  // namespace accessibility
