// textfield/field_reports.cpp: what assistive tools are told of a field's changes: its own reports, never QLineEdit's.
#include "textfield/field_reports.h"

#include <QAccessible>
#include <QWidget>

#include "textfield/long_text_line_edit.h"

namespace textfield {

namespace {

bool isField(const QObject* object)
{
    return qobject_cast<const LongTextLineEdit*>(object) != nullptr;
}

// The report being told by a field itself; every other report of a text change in a field is QLineEdit's.
const QAccessibleEvent* told = nullptr;
QAccessible::UpdateHandler passOn = nullptr;

bool isTextReport(QAccessible::Event type)
{
    switch (type) {
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
    case QAccessible::TextCaretMoved:
    case QAccessible::TextSelectionChanged:
    case QAccessible::TextAttributeChanged:
    case QAccessible::TextColumnChanged:
    case QAccessible::ValueChanged: return true;
    default: return false;
    }
}

void keepQLineEditsReports(QAccessibleEvent* event)
{
    if (event != told && isTextReport(event->type()) && isField(event->object()))
        return;
    if (passOn) {
        passOn(event);
        return;
    }
    // No handler was there before: the report goes the way Qt sends it
    // without one, and then whatever handler is installed now (this one, or
    // one installed later that passed the report on) is put back.
    const QAccessible::UpdateHandler current = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(current);
}

}  // namespace

void keepQLineEditsReportsAway()
{
    static bool kept = false;
    if (kept)
        return;
    kept = true;
    passOn = QAccessible::installUpdateHandler(keepQLineEditsReports);
}

void tellAssistiveTools(QAccessibleEvent& event)
{
    const QAccessibleEvent* outer = told;
    told = &event;
    QAccessible::updateAccessibility(&event);
    told = outer;
}

void forgetInterfaceOfItsMaking(QWidget& field)
{
    if (QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(&field))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(seen));
}

}  // namespace textfield
