// accessibility/controls.cpp: what assistive tools are told about the game's own controls and windows.
#include "accessibility/controls.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <QVariant>
#include <limits>

#include "accessibility/announcement.h"
#include "accessibility/caption.h"
#include "accessibility/chooser.h"
#include "accessibility/read_only_text.h"
#include "accessibility/windows.h"
#include "platform/bevel.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/modal_window.h"
#include "platform/painted_control.h"
#include "platform/screen_pixels.h"

namespace accessibility {

using platform::Bevel;
using platform::Image;
using platform::Label;
using platform::ModalWindow;
using platform::PaintedControl;

namespace {

// Kept on the widgets themselves, so that they go with them.
constexpr char kRole[] = "accessibilityRole";
// The counter's text as a screen reader reviews it: as long as the largest count it can show.
constexpr int kCounterTextWidth = std::numeric_limits<int>::digits10 + 1;

// A role given by setAccessibleRole() wins over the defaults by class. ModalWindow is tested
// before isWindow(), which would otherwise make a top-level one a plain Window.
AccessibleRole roleOf(const QWidget& widget)
{
    const QVariant set = widget.property(kRole);
    if (set.isValid())
        return static_cast<AccessibleRole>(set.toInt());
    if (qobject_cast<const Image*>(&widget))
        return AccessibleRole::Command;
    if (qobject_cast<const Bevel*>(&widget))
        return AccessibleRole::Decoration;
    if (qobject_cast<const ModalWindow*>(&widget))
        return AccessibleRole::Dialog;
    return widget.isWindow() ? AccessibleRole::Window : AccessibleRole::Text;
}

// Null for a window itself, and for a control whose window has no facts, so callers must check. A
// control in a dialog gets the dialog's facts, not those of the window behind it.
const AccessibleFacts* factsOf(const QWidget& control)
{
    return control.isWindow() ? nullptr : AccessibleFacts::of(*control.window());
}

bool isPressable(const QWidget& widget)
{
    const AccessibleFacts* facts = factsOf(widget);
    // The facts are asked only about an enabled widget; in a window without facts, being enabled
    // is enough.
    return widget.isEnabled() && (!facts || facts->pressable(widget));
}

// The window's children that assistive tools are shown, in stacking order: all but those read
// through another.
QList<QWidget*> shownChildren(const QWidget& window, const AccessibleFacts& facts)
{
    QList<QWidget*> shown;
    for (QObject* child : window.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && !widget->isWindow() && !facts.readThroughAnother(*widget))
            shown.append(widget);
    }
    return shown;
}

// Where a click would find the control: shown, inside its window's client
// area, and not under a modal window of the program.
bool reachable(QWidget& control)
{
    // isVisible() stays true for a control moved outside its parent's area; its empty visible
    // region is what gives it away.
    if (!control.isVisible() || control.visibleRegion().isEmpty())
        return false;
    QWidget* modal = QApplication::activeModalWidget();
    return !modal || modal == control.window();
}

// A painted label, image or bevel, or one of the game's windows.
class AccessibleControl final : public QAccessibleWidget, public QAccessibleValueInterface, public ReadOnlyText {
public:
    explicit AccessibleControl(QWidget* widget) : QAccessibleWidget(widget) {}

    // Where the control lies, in the pixels that the platform's tools count in.
    QRect rect() const override { return platform::toAssistivePixels(QAccessibleWidget::rect(), *widget()); }

    QAccessible::Role role() const override
    {
        switch (roleOf(*widget())) {
        case AccessibleRole::Text:
        case AccessibleRole::Counter: return QAccessible::StaticText;
        case AccessibleRole::Command: return QAccessible::Button;
        case AccessibleRole::Decoration: return QAccessible::Separator;
        case AccessibleRole::Window: return QAccessible::Window;
        case AccessibleRole::Dialog: return QAccessible::Dialog;
        case AccessibleRole::Alert: return QAccessible::AlertMessage;
        }
        // Reached only if the stored number matches no role, since roleOf() casts the property
        // without checking it.
        return QAccessible::Client;
    }

    QString text(QAccessible::Text kind) const override
    {
        const auto* label = qobject_cast<const Label*>(widget());
        // A counter named "Moves" that shows "12" has the Name "Moves", from the base class, and
        // the Value "12". Without an accessible name, both would be "12".
        if (kind == QAccessible::Name && label && widget()->accessibleName().isEmpty())
            return label->text();
        if (kind == QAccessible::Value && label && roleOf(*widget()) == AccessibleRole::Counter)
            return label->text();
        if (kind == QAccessible::Description) {
            if (const AccessibleFacts* facts = factsOf(*widget())) {
                // Only a missing answer falls through to the widget's accessibleDescription; an
                // empty string from the facts is returned as it is.
                if (std::optional<QString> description = facts->description(*widget()))
                    return *description;
            }
        }
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        const QWidget& w = *widget();
        const AccessibleRole role = roleOf(w);
        if (role == AccessibleRole::Decoration)
            state.invisible = true;
        // The widget itself may still be enabled here: the facts can rule out a press that Qt's
        // own state would allow.
        if (role == AccessibleRole::Command && !isPressable(w))
            state.disabled = true;
        if (role == AccessibleRole::Counter)
            state.readOnly = true;
        // Controls parked beyond the client area are not on screen, as a
        // screen reader needs to know.
        if (!w.isWindow() && !w.parentWidget()->rect().intersects(w.geometry()))
            state.offscreen = true;
        if (w.isWindow() && w.isModal() && w.isVisible())
            state.modal = true;
        return state;
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        auto found = QAccessibleWidget::relations(match);
        // The caption's half of the link that setAccessibleCaption() made; the chooser reports the
        // other half, as Label.
        if (QWidget* field = accessibleFieldOf(*widget()); field && (match & QAccessible::Labelled)) {
            if (QAccessibleInterface* fieldInterface = QAccessible::queryAccessibleInterface(field))
                found.append({fieldInterface, QAccessible::Labelled});
        }
        return found;
    }

    // A window's spoken messages are its last child.
    int childCount() const override { return controlCount() + (announcementObject() ? 1 : 0); }

    QAccessibleInterface* child(int index) const override
    {
        QObject* announcement = announcementObject();
        if (announcement && index == controlCount())
            return QAccessible::queryAccessibleInterface(announcement);
        const AccessibleFacts* facts = windowFacts();
        if (!facts)
            return QAccessibleWidget::child(index);
        const QList<QWidget*> shown = shownChildren(*widget(), *facts);
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown.at(index)) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        QObject* announcement = announcementObject();
        if (announcement && child && child->object() == announcement)
            return controlCount();
        const AccessibleFacts* facts = windowFacts();
        if (!facts)
            return QAccessibleWidget::indexOfChild(child);
        return child ? static_cast<int>(shownChildren(*widget(), *facts).indexOf(child->object())) : -1;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return roleOf(*widget()) == AccessibleRole::Counter ? static_cast<QAccessibleValueInterface*>(this)
                                                                : nullptr;
        if (type == QAccessible::TextInterface)
            return content() ? static_cast<QAccessibleTextInterface*>(this) : nullptr;
        return QAccessibleWidget::interface_cast(type);
    }

    QStringList actionNames() const override
    {
        if (roleOf(*widget()) == AccessibleRole::Command)
            return {pressAction()};
        return QAccessibleWidget::actionNames();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    void doAction(const QString& action) override
    {
        auto* control = qobject_cast<PaintedControl*>(widget());
        if (action != pressAction() || !control || roleOf(*control) != AccessibleRole::Command) {
            QAccessibleWidget::doAction(action);
            return;
        }
        // The tool's call returns first: the click may open a modal dialog,
        // whose loop must not run inside the tool's request.
        QTimer::singleShot(0, control, [control] {
            if (!isPressable(*control))
                return;
            const AccessibleFacts* facts = factsOf(*control);
            PaintedControl* target = facts ? facts->pressTarget(*control) : control;
            if (target && reachable(*target))
                target->click();
        });
    }

    // The counter's value: the whole number it shows.
    QVariant currentValue() const override
    {
        const auto* label = qobject_cast<const Label*>(widget());
        // Text that is not wholly a number gives 0: "12" is 12, but "12 s" is 0.
        return label ? label->text().toInt() : 0;
    }
    // Read only: Qt offers every value an increase and a decrease, which change nothing here.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return std::numeric_limits<int>::max(); }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

protected:
    // What the control holds, where a screen reader reads it as text: what a cell holds, or the
    // counter's count.
    QString readOnlyText() const override { return content().value_or(QString()); }
    QRect readOnlyTextRect() const override { return rect(); }

private:
    std::optional<QString> content() const
    {
        const auto* label = qobject_cast<const Label*>(widget());
        if (label && roleOf(*label) == AccessibleRole::Counter)
            return withReviewedWidth(label->text(), kCounterTextWidth);
        const AccessibleFacts* facts = factsOf(*widget());
        return facts ? facts->content(*widget()) : std::nullopt;
    }

    // The facts of a window whose children they tell about.
    const AccessibleFacts* windowFacts() const
    {
        return widget()->isWindow() ? AccessibleFacts::of(*widget()) : nullptr;
    }

    int controlCount() const
    {
        const AccessibleFacts* facts = windowFacts();
        return facts ? static_cast<int>(shownChildren(*widget(), *facts).size()) : QAccessibleWidget::childCount();
    }

    // Null for a control that is not a window and for a window without an Announcement;
    // childCount(), child() and indexOfChild() then answer just as the base class does.
    QObject* announcementObject() const { return widget()->isWindow() ? Announcement::of(*widget()) : nullptr; }
};

QAccessibleInterface* accessibleControlFactory(const QString& className, QObject* object)
{
    if (object && object == QCoreApplication::instance())
        return accessibleApplication();
    if (auto* announcement = qobject_cast<Announcement*>(object))
        return accessibleAnnouncement(*announcement);
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("QComboBox"))
        return accessibleChooser(*static_cast<QComboBox*>(object));
    if (qobject_cast<PaintedControl*>(widget) || qobject_cast<Bevel*>(widget) || qobject_cast<ModalWindow*>(widget)
        || widget->property(kRole).isValid())
        return new AccessibleControl(widget);
    return nullptr;
}

void sendStateChange(QWidget& control, QAccessible::State changed)
{
    QAccessibleStateChangeEvent event(&control, changed);
    QAccessible::updateAccessibility(&event);
}

// A label's text changed: a counter's value, or the name of a label named by its text.
void tellTextChanged(Label& label)
{
    if (!QAccessible::isActive())
        return;
    // The two tests are independent: a counter without an accessible name sends both events, one
    // with a name only the value change, and a named label that is no counter sends nothing.
    if (roleOf(label) == AccessibleRole::Counter) {
        QAccessibleValueChangeEvent event(&label, label.text().toInt());
        QAccessible::updateAccessibility(&event);
    }
    if (label.accessibleName().isEmpty()) {
        QAccessibleEvent event(&label, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

}  // namespace

void installAccessibleControls()
{
    // Factories installed later are asked first, so Qt's own comes after ours.
    QAccessible::installFactory(accessibleControlFactory);
    Label::setTextChangedHook(tellTextChanged);
}

void setAccessibleRole(QWidget& control, AccessibleRole role)
{
    // This sends no event, and an interface that Qt has already made for the widget is not
    // replaced by another kind.
    control.setProperty(kRole, static_cast<int>(role));
}

AccessibleFacts::AccessibleFacts(QWidget& window) : QObject(&window)
{
}

std::optional<QString> AccessibleFacts::content(const QWidget&) const
{
    return std::nullopt;
}

bool AccessibleFacts::readThroughAnother(const QWidget&) const
{
    return false;
}

PaintedControl* AccessibleFacts::pressTarget(QWidget& control) const
{
    return qobject_cast<PaintedControl*>(&control);
}

const AccessibleFacts* AccessibleFacts::of(const QWidget& window)
{
    // Only direct children are searched, so the facts of a dialog that is itself a child of this
    // window are not mistaken for the window's own.
    return window.findChild<const AccessibleFacts*>(QString(), Qt::FindDirectChildrenOnly);
}

void accessibleDescriptionChanged(QWidget& control)
{
    // The event carries no text: a tool reads the description again through text(), which asks the
    // facts. Call this once the facts already give the new answer.
    QAccessibleEvent event(&control, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

void accessiblePressableChanged(QWidget& control)
{
    QAccessible::State changed;
    // The flag marks which state changed, not its new value, so it is true for a command that
    // became pressable as well. The tool gets the value from state().
    changed.disabled = true;
    sendStateChange(control, changed);
}

}  // namespace accessibility
