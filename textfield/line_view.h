// textfield/line_view.h: the stretch of a long one-line text that is laid out around the cursor, and how it scrolls.
#pragma once

#include <QFont>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringView>
#include <QTextLayout>
#include <memory>
#include <optional>

namespace textfield {

// The input method's text being composed, shown at the cursor.
struct Preedit {
    QString text;
    int cursor = 0;
    QList<QTextLayout::FormatRange> formats;
};

// What the view is laid out from.
struct Line {
    QString text;
    int cursor = 0;
    const Preedit& preedit;
    QFont font;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QRect contents;  // the field's contents rectangle less the text margins
};

// The stretch of text laid out around the cursor, and where it stands in the field.
struct LineWindow {
    QRect contents;
    int cursor = 0;  // the text cursor it was laid out around
    int first = 0;   // the stretch holds text positions [first, last)
    int last = 0;
    bool whole = false;
    bool reachesLeftEnd = false;   // it holds the end of the text drawn leftmost
    bool reachesRightEnd = false;  // and the one drawn rightmost
    std::unique_ptr<QTextLayout> layout;
    int cix = 0;        // the cursor's x in the stretch
    int widthUsed = 0;  // the stretch's width and one
    int ascent = 0;
    int textHeight = 0;
};

// A text of any length is shown by laying out only the stretch that can
// show around the cursor (all of a text short enough), and scrolled by
// QLineEdit's rules; the scroll is kept between paints as the character at
// the left edge and how far it is cut there, which each change moves as it
// moves QLineEdit's scroll in pixels, and, while the stretch holds the
// text's left end, in pixels as QLineEdit keeps it. A stretch shows what
// the whole text's layout shows, but where a run of one direction longer
// than the stretch stands in a paragraph of the other: drawn in reverse,
// it puts beside the cursor characters far from it in the text.
class LineView {
public:
    // QLineEdit's margins between its contents and the text.
    static constexpr int kHorizontalMargin = 2;
    static constexpr int kVerticalMargin = 1;
    // The longest text laid out whole, as QLineEdit lays out its text.
    static constexpr int kWholeText = 1 << 12;

    // Laid out again only after invalidate(), or when the cursor has left what is laid out.
    const LineWindow& window(const Line& line);
    void invalidate() { window_.reset(); }

    // `count` characters at `from` are being replaced by `inserted` ones.
    void textReplaced(int from, int count, int inserted);
    // A new text: the end of it drawn leftmost at the left edge, at
    // `leftEnd` (its start, or its end in a right-to-left text), as
    // QLineEdit, which keeps its scroll in pixels from there, shows it
    // when it was not scrolled.
    void resetScroll(int leftEnd);

    // The scroll, in the window's coordinates, that shows the cursor as
    // QLineEdit's paint would: the text's x at the field's left edge. It is
    // kept for the next paint.
    int scrollForPaint(const LineWindow& window, const Line& line, Qt::Alignment alignment);
    // The scroll as last painted (or as the next paint would scroll a view
    // that lies wholly beside the window).
    int scroll(const LineWindow& window, const Line& line) const;

    // A text position in the window's layout, the preedit counted in.
    static int layoutPosition(const LineWindow& window, const Line& line, int position);
    // And back.
    static int textPosition(const Line& line, int layoutPositionInText);

private:
    int farSide(const LineWindow& window, const Line& line) const;
    void keepScroll(const LineWindow& window, const Line& line, int scroll);

    std::unique_ptr<LineWindow> window_;
    int scrollAnchor_ = 0;            // the text's x at the left edge is that of this position
    int scrollOffset_ = 0;            // plus this many pixels
    std::optional<int> fromLeftEnd_;  // the scroll, when the stretch painted last began at the text's left end
};

}  // namespace textfield
