// textfield/text_steps.h: where the cursor steps to, by character or by word, in a text too long to lay out whole.
#pragma once

#include <QFont>
#include <QString>
#include <QStringView>
#include <QTextLayout>

namespace textfield {

// The text as QLineEdit draws it: control characters and separators as
// spaces, so as not to draw boxes for them.
QString shownForm(QStringView text);

// Widens a stretch [first, last) of `text` so that it holds no half of a surrogate pair at its ends.
void keepPairsWhole(QStringView text, int& first, int& last);

// The cursor position after or before `position` in `text`, for `mode`, as a
// QTextLayout of the whole text would give it; found in a stretch around the
// position, which grows while the character or word goes on beyond it, up to
// a bound: a longer one is stepped over in parts.
int nextCursorPosition(QStringView text, int position, QTextLayout::CursorMode mode, const QFont& font);
int previousCursorPosition(QStringView text, int position, QTextLayout::CursorMode mode, const QFont& font);

}  // namespace textfield
