// textfield/field_reports.h: what assistive tools are told of a field's changes: its own reports, never QLineEdit's.
#pragma once

class QAccessibleEvent;
class QWidget;

namespace textfield {

// From now on, reports of a text change in a LongTextLineEdit reach assistive
// tools only when the field tells them itself (tellAssistiveTools). QLineEdit,
// which holds the field's text and is told to show none, would tell every key
// as the whole text removed and inserted again. Calling it again does nothing.
void keepQLineEditsReportsAway();

// Tells assistive tools of a change to a field, as the field's own report:
// the characters inserted or removed, the caret's moves, the selection.
void tellAssistiveTools(QAccessibleEvent& event);

// Drops the interface that Qt made for `field` as a plain QLineEdit while it was
// being built (QLineEdit's own reports then ask for one, even with no assistive
// tool listening), so that the next one asked for is the field's own.
void forgetInterfaceOfItsMaking(QWidget& field);

}  // namespace textfield
