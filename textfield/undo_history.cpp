// textfield/undo_history.cpp: the field's undo and redo steps, grouped as QLineEdit groups them, bounded in size.
#include "textfield/undo_history.h"

namespace textfield {

void UndoHistory::change(EditableText& text, int from, int count, QStringView with, Kind kind, Selection after)
{
    const Selection before = text.selection();
    const bool kept = count <= kLimit;
    Edit edit{from, kept ? text.content().mid(from, count) : QString(), int(with.size()), {}};
    text.replace(from, count, with);
    text.select(after);
    if (kept)
        record(std::move(edit), kind, before, text.selection());
    else
        clear();  // too long to keep: it cannot be undone, nor what came before it
}

void UndoHistory::dropUndone()
{
    for (std::size_t i = done_; i < steps_.size(); ++i)
        held_ -= steps_[i].held;
    steps_.resize(done_);
}

void UndoHistory::record(Edit change, Kind kind, Selection before, Selection after)
{
    dropUndone();
    // A move ends a run: one made since the last change, or one that stood
    // after the step now last, which an undo or a redo has gone back to.
    const bool afterMove = done_ > 0 && steps_[done_ - 1].redoesToNextStart;

    const qsizetype held = change.removed.size();
    bool merged = false;
    if (!separated_ && !afterMove && done_ > 0 && kind != Kind::Other && kind != Kind::Selection) {
        Step& last = steps_.back();
        if (last.kind == Kind::Selection) {
            // The first run after a removed selection joins it.
            last.kind = kind;
            if (!joins(last.edits.back(), change, kind))
                last.edits.push_back(std::move(change));
            merged = true;
        } else if (last.kind == kind) {
            merged = joins(last.edits.back(), change, kind);
        }
    }
    if (!merged) {
        // A move that stood there already keeps the selection it noted.
        if (separated_ && !afterMove && done_ > 0) {
            // The selection as QLineEdit noted it when the new step's first
            // character went: a selection as it stood, else the cursor after
            // the first character typed, before the one Backspace takes, or
            // where Delete takes one.
            Step& previous = steps_.back();
            previous.redoesToNextStart = true;
            if (before.cursor != before.anchor) {
                previous.nextStart = before;
            } else if (!change.removed.isEmpty() && kind == Kind::Typing) {
                // an input method's replacement, selected first
                previous.nextStart = {change.at, change.at + int(change.removed.size())};
            } else {
                const int at = change.removed.isEmpty()  ? change.at + 1
                               : kind == Kind::Backspace ? before.cursor - 1
                                                         : before.cursor;
                previous.nextStart = {at, at};
            }
        }
        Step step;
        step.kind = kind;
        step.edits.push_back(std::move(change));
        step.before = before;
        steps_.push_back(std::move(step));
        ++done_;
    }
    Step& step = steps_.back();
    step.after = after;
    step.held += held;
    held_ += held;
    separated_ = false;

    // The oldest steps go first; a step that alone holds too much goes too.
    while (held_ > kLimit && !steps_.empty()) {
        held_ -= steps_.front().held;
        steps_.erase(steps_.begin());
        --done_;
    }
}

// Whether `change` goes on the run that `previous` ends, which then holds both.
bool UndoHistory::joins(Edit& previous, Edit& change, Kind kind)
{
    const bool removesOnly = change.insertedLength == 0 && previous.insertedLength == 0;
    if (kind == Kind::Typing && change.removed.isEmpty() && change.at == previous.at + previous.insertedLength) {
        previous.insertedLength += change.insertedLength;
        return true;
    }
    if (kind == Kind::Backspace && removesOnly && change.at + change.removed.size() == previous.at) {
        previous.removed.prepend(change.removed);
        previous.at = change.at;
        return true;
    }
    if (kind == Kind::Delete && removesOnly && change.at == previous.at) {
        previous.removed.append(change.removed);
        return true;
    }
    return false;
}

void UndoHistory::clear()
{
    steps_.clear();
    steps_.shrink_to_fit();
    done_ = 0;
    held_ = 0;
    separated_ = true;
}

bool UndoHistory::undo(EditableText& text)
{
    if (done_ == 0)
        return false;
    Step& step = steps_[done_ - 1];
    qsizetype inserted = 0;
    for (const Edit& change : step.edits)
        inserted += change.insertedLength;
    // What redo would put back is kept only while the history can hold it.
    const bool redoable = held_ + inserted <= kLimit;
    for (auto change = step.edits.rbegin(); change != step.edits.rend(); ++change) {
        if (redoable)
            change->inserted = text.content().mid(change->at, change->insertedLength);
        text.replace(change->at, change->insertedLength, change->removed);
    }
    --done_;
    text.select(step.before);
    if (redoable) {
        step.held += inserted;
        held_ += inserted;
    } else {
        dropUndone();
    }
    return true;
}

bool UndoHistory::redo(EditableText& text)
{
    if (done_ == steps_.size())
        return false;
    Step& step = steps_[done_];
    for (Edit& change : step.edits) {
        text.replace(change.at, int(change.removed.size()), change.inserted);
        step.held -= change.inserted.size();
        held_ -= change.inserted.size();
        change.inserted = QString();
    }
    ++done_;
    text.select(step.redoesToNextStart ? step.nextStart : step.after);
    const Edit& last = step.edits.back();
    redoLeftStraySelection_ = done_ == steps_.size() && !step.redoesToNextStart && step.edits.size() == 1
                              && last.insertedLength == 0 && last.removed.size() == 1
                              && step.before.anchor == step.before.cursor + 1 && last.at == step.before.cursor;
    return true;
}

}  // namespace textfield
