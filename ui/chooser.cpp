// ui/chooser.cpp: the picture-set chooser ComboBox1, as the main window builds it.
#include "ui/chooser.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <limits>

#include "platform/window.h"
#include "ui/palette.h"

namespace ui {

QComboBox* createChooser(QWidget* parent, QLineEdit* field)
{
    auto* chooser = new QComboBox(parent);
    chooser->setObjectName(QStringLiteral("ComboBox1"));
    chooser->setGeometry(312, 18, 139, 21);
    chooser->setEditable(true);
    field->setMaxLength(std::numeric_limits<int>::max());  // QLineEdit's own stops at 32767
    chooser->setLineEdit(field);
    chooser->addItems({QStringLiteral("Brojevi"), QStringLiteral("Zorvela"), QStringLiteral("Nerimo")});
    chooser->setMaxVisibleItems(8);
    // The chooser keeps exactly what the player picks or types: no new items on
    // Enter, no inline completion, and (with no completer) no case-blind match
    // that would rewrite "brojevi" as "Brojevi".
    chooser->setInsertPolicy(QComboBox::NoInsert);
    chooser->setCompleter(nullptr);
    chooser->setEditText(QStringLiteral("Brojevi"));
    chooser->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    QPalette palette = chooser->palette();
    for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button})
        palette.setColor(role, kWindowColour);
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        palette.setColor(role, kChooserTextColour);
    chooser->setPalette(palette);
    chooser->setFocusPolicy(Qt::StrongFocus);
    if (QStyle* style = platform::ownControlStyle()) {
        // The field, the list and the list's frame are widgets of their own, each drawn in its own style.
        for (QWidget* part : {static_cast<QWidget*>(chooser), static_cast<QWidget*>(field),
                              static_cast<QWidget*>(chooser->view()), chooser->view()->parentWidget()})
            part->setStyle(style);
    }
    return chooser;
}

}  // namespace ui
