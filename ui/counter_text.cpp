// ui/counter_text.cpp: the elapsed-seconds counter's next text.
#include "ui/counter_text.h"

#include <limits>

namespace ui {

QString nextCounterText(const QString& text)
{
    bool ok = false;
    int count = text.toInt(&ok, 10);
    if (!ok)
        count = 0;
    if (count < std::numeric_limits<int>::max())
        ++count;
    return QString::number(count);
}

}  // namespace ui
