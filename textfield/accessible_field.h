// textfield/accessible_field.h: the long text field as assistive tools see it: an editable text with its real text.
#pragma once

class QAccessibleEvent;
class QWidget;

namespace textfield {

// Makes every LongTextLineEdit an editable text field for assistive tools
// (AT-SPI's "text"): its text read through the text interface, a stretch at
// a time, and changed through the editable text interface as the keys change
// it. Changes are told as what changed: the characters inserted or removed,
// the caret's moves, the selection. QLineEdit, which holds the field's text
// and is told to show none, would report a password field with no text and
// tell every key as the whole text removed and inserted again; those reports
// are kept from assistive tools. Every field calls it when it is built (and
// seeAsTextField); calling it again does nothing.
void installAccessibility();

// Gives `field` its own interface, in place of one made for it as a plain
// QLineEdit while it was being built.
void seeAsTextField(QWidget* field);

// Tells assistive tools of a change to a field, as the field's own report.
void tellAssistiveTools(QAccessibleEvent& event);

}  // namespace textfield
