// textfield/undo_history.h: the field's undo and redo steps, grouped as QLineEdit groups them, bounded in size.
#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace textfield {

// The text cursor and the other end of the selection (the same place when nothing is selected).
struct Selection {
    int cursor = 0;
    int anchor = 0;
    bool operator==(const Selection&) const = default;
};

// The text that a history changes: read, replaced in part, and selected.
class EditableText {
public:
    virtual ~EditableText() = default;
    virtual QString content() const = 0;
    virtual void replace(int from, int count, QStringView with) = 0;
    virtual Selection selection() const = 0;
    virtual void select(Selection selection) = 0;
};

// Every change to the text goes through change(), which makes it and keeps
// what it takes to undo it. A run of typing, of Backspace or of Delete is
// one step; a move of the cursor (separate()) or a change of another kind
// ends the run, an undo or a redo does not: the next change joins the step
// then last, unless a move stood after it. A selection removed by a key is
// undone together with the run that follows it, as in QLineEdit. The history
// holds at most kLimit characters: the oldest steps go first, and a change
// that removes more than that cannot be undone, nor can anything before it,
// so that a removed megabyte takes its memory with it.
class UndoHistory {
public:
    enum class Kind { Typing, Backspace, Delete, Selection, Other };
    // Enough to cut a text a player pastes, of 100,000 characters, to paste
    // it back, undo and redo all of that (1 MiB held at most; QLineEdit
    // holds twenty bytes a character, of a text of 32,767 at most unless
    // told otherwise).
    static constexpr qsizetype kLimit = 1 << 19;

    // Replaces `count` characters at `from` with `with`, leaves `after`
    // selected, and keeps the change for undo when it is short enough.
    void change(EditableText& text, int from, int count, QStringView with, Kind kind, Selection after);
    // Each returns whether it changed the text.
    bool undo(EditableText& text);
    bool redo(EditableText& text);

    // The next change starts a step of its own.
    void separate() { separated_ = true; }
    void clear();

    bool canUndo() const { return done_ > 0; }
    bool canRedo() const { return done_ < steps_.size(); }
    qsizetype held() const { return held_; }

    // Whether the last redo took again the last step, in which a selection
    // of one character was removed with the cursor at its start. QLineEdit's
    // redo of that step leaves it holding a selection from -1 to 1 (the
    // marks its step keeps for the cursor), which shows when text is left,
    // and which an empty text hides until the next change of the selection,
    // told as any other.
    bool redoLeftStraySelection() const { return redoLeftStraySelection_; }

private:
    // `removed` stood at `at`, and insertedLength characters stand there
    // instead; while the change is undone, `inserted` holds them for a redo.
    struct Edit {
        int at = 0;
        QString removed;
        int insertedLength = 0;
        QString inserted;
    };
    struct Step {
        Kind kind = Kind::Other;
        std::vector<Edit> edits;
        Selection before;
        Selection after;
        // Where a redo leaves the selection when another step followed this
        // one after a move: QLineEdit's redo goes on to the mark it set
        // between the two, which holds the selection as it stood when the
        // next step began.
        bool redoesToNextStart = false;
        Selection nextStart;
        qsizetype held = 0;
    };

    void record(Edit change, Kind kind, Selection before, Selection after);
    static bool joins(Edit& previous, Edit& change, Kind kind);
    void dropUndone();

    // The steps done, then those undone that redo may take again.
    std::vector<Step> steps_;
    std::size_t done_ = 0;
    qsizetype held_ = 0;  // characters the history holds
    bool separated_ = true;
    bool redoLeftStraySelection_ = false;
};

}  // namespace textfield
