// ui/counter_text.h: the elapsed-seconds counter's next text.
#pragma once

#include <QString>

namespace ui {

// The text after one more tick: the text read as a decimal integer (0 when it
// is not one) plus one, in plain digits. The largest integer stays as it is.
[[nodiscard]] QString nextCounterText(const QString& text);

}  // namespace ui
