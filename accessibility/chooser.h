// accessibility/chooser.h: the picture-set chooser as assistive tools see it: a combo box labelled by its
// caption.
#pragma once

class QAccessibleInterface;
class QComboBox;

namespace accessibility {

// An editable combo box as Qt reports one (its list and its field as
// children, the list opened and closed by Press), and labelled by the caption
// that setAccessibleCaption gave it, as a caption labels a field on screen.
[[nodiscard]] QAccessibleInterface* accessibleChooser(QComboBox& chooser);

}  // namespace accessibility
