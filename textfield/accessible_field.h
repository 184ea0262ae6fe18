// textfield/accessible_field.h: the long text field as assistive tools see it: an editable text with its real text.
#pragma once

namespace textfield {

// Makes every LongTextLineEdit built from now on an editable text field for
// assistive tools (AT-SPI's "text"): its text read through the text interface,
// a stretch at a time, and changed through the editable text interface as the
// keys change it, with only the field's own reports of its changes told
// (field_reports.h). Call once, after the application object exists and before
// the first field is built; calling it again does nothing.
void installAccessibility();

}  // namespace textfield
