// accessibility/chooser.cpp: the picture-set chooser as assistive tools see it: a combo box labelled by its
// caption.
#include "accessibility/chooser.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>
#include <optional>

#include "accessibility/caption.h"
#include "platform/screen_pixels.h"

namespace accessibility {

namespace {

// The name of a chooser that was given none, as the platform's tools read it.
std::optional<QString> nameWithoutOne(const QComboBox& box)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // AT-SPI tools take the label from the relation, and the name is the text.
    return box.currentText();
#else
    if (QWidget* caption = accessibleCaptionOf(box)) {
        if (QAccessibleInterface* captionInterface = QAccessible::queryAccessibleInterface(caption))
            return captionInterface->text(QAccessible::Name);
    }
    return std::nullopt;
#endif
}

class AccessibleChooser final : public QAccessibleWidget {
public:
    explicit AccessibleChooser(QComboBox& chooser) : QAccessibleWidget(&chooser, QAccessible::ComboBox) {}

    // Where the chooser lies, in the pixels that the platform's tools count in.
    QRect rect() const override { return platform::toAssistivePixels(QAccessibleWidget::rect(), box()); }

    int childCount() const override { return box().isEditable() ? 2 : 1; }

    QAccessibleInterface* child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(box().view());
        if (index == 1 && box().isEditable())
            return QAccessible::queryAccessibleInterface(box().lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        if (child->object() == box().view())
            return 0;
        if (box().isEditable() && child->object() == box().lineEdit())
            return 1;
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint at = platform::fromAssistivePixels(QPoint(x, y), box());
        if (box().isEditable() && box().lineEdit()->rect().contains(box().lineEdit()->mapFromGlobal(at)))
            return child(1);
        return nullptr;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return box().currentText();
        if (kind == QAccessible::Name) {
            if (!box().accessibleName().isEmpty())
                return box().accessibleName();
            if (const std::optional<QString> name = nameWithoutOne(box()))
                return *name;
        }
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = box().view()->isVisible();
        state.editable = box().isEditable();
        return state;
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        auto found = QAccessibleWidget::relations(match);
        if (QWidget* caption = accessibleCaptionOf(box()); caption && (match & QAccessible::Label)) {
            if (QAccessibleInterface* captionInterface = QAccessible::queryAccessibleInterface(caption))
                found.append({captionInterface, QAccessible::Label});
        }
        return found;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    void doAction(const QString& action) override
    {
        if (action != showMenuAction() && action != pressAction())
            return;
        if (box().view()->isVisible())
            box().hidePopup();
        else
            box().showPopup();
    }

private:
    QComboBox& box() const { return *static_cast<QComboBox*>(widget()); }
};

}  // namespace

QAccessibleInterface* accessibleChooser(QComboBox& chooser)
{
    return new AccessibleChooser(chooser);
}

}  // namespace accessibility
