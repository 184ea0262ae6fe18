// ui/chooser.h: the picture-set chooser ComboBox1, as the main window builds it.
#pragma once

class QComboBox;
class QLineEdit;
class QWidget;

namespace ui {

// The editable chooser at its place in `parent`, with `field` as its text
// field: the three set names, "Brojevi" as its text, no limit on the text's
// length, and the window's colours and font. The main window gives it the
// game's long-text field; the field's tests give it a plain QLineEdit too,
// to compare the two.
QComboBox* createChooser(QWidget* parent, QLineEdit* field);

}  // namespace ui
