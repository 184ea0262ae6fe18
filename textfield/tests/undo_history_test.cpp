// textfield/tests/undo_history_test.cpp: undo and redo take back the right characters, in runs, within the history's
// bound.
#include <gtest/gtest.h>

#include <QString>
#include <cctype>
#include <functional>
#include <ostream>
#include <vector>

#include "textfield/undo_history.h"

namespace {

using textfield::Selection;
using textfield::UndoHistory;
using Kind = UndoHistory::Kind;

class PlainText final : public textfield::EditableText {
public:
    explicit PlainText(QString text) : text_(std::move(text)) {}
    QString content() const override { return text_; }
    void replace(int from, int count, QStringView with) override { text_.replace(from, count, with.toString()); }
    Selection selection() const override { return selection_; }
    void select(Selection selection) override { selection_ = selection; }

private:
    QString text_;
    Selection selection_;
};

// A text whose every stretch of a few characters is told apart from its
// neighbours, so that characters put back in the wrong place show.
QString sample(int length)
{
    QString text(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        text[i] = QChar(u'a' + (i * 7 + i / 26) % 26);
    return text;
}

struct Op {
    enum What { Change, Undo, Redo, Move } what = Change;
    int from = 0;
    int count = 0;
    QString with;
    Kind kind = Kind::Other;
};

// Typed one character at a time from `at`, as keys type.
std::vector<Op> typed(int at, const QString& text)
{
    std::vector<Op> ops;
    for (int i = 0; i < text.size(); ++i)
        ops.push_back({Op::Change, at + i, 0, text.mid(i, 1), Kind::Typing});
    return ops;
}

Op removed(int from, int count, Kind kind = Kind::Other)
{
    return {Op::Change, from, count, {}, kind};
}

// The cursor moved to `at`, which ends any run.
Op moved(int at)
{
    return {Op::Move, at, 0, {}, Kind::Other};
}

const Op kUndo{Op::Undo, 0, 0, {}, Kind::Other};
const Op kRedo{Op::Redo, 0, 0, {}, Kind::Other};

std::vector<Op> operator+(std::vector<Op> a, const std::vector<Op>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Row {
    const char* name;
    int length;
    std::vector<Op> ops;
    std::function<QString(const QString&)> expected;  // from the text at the start
    int cursor;                                       // where the cursor is left, nothing selected
    bool canUndo;
    bool canRedo;
};

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

const int kLimit = int(UndoHistory::kLimit);

const Row kRows[] = {
    {"a run of typing is undone at once", 10, typed(10, "abc") + std::vector{kUndo}, [](const QString& s) { return s; },
     10, false, true},
    {"and redone", 10, typed(10, "abc") + std::vector{kUndo, kRedo}, [](const QString& s) { return s + "abc"; }, 13,
     true, false},
    {"a move ends a run", 10, typed(10, "ab") + std::vector{moved(12)} + typed(12, "c") + std::vector{kUndo},
     [](const QString& s) { return s + "ab"; }, 12, true, true},
    {"a run of Backspace is undone at once",
     10,
     {removed(9, 1, Kind::Backspace), removed(8, 1, Kind::Backspace), removed(7, 1, Kind::Backspace), kUndo},
     [](const QString& s) { return s; },
     10,
     false,
     true},
    {"a run of Delete is undone at once",
     10,
     {moved(3), removed(3, 1, Kind::Delete), removed(3, 1, Kind::Delete), removed(3, 1, Kind::Delete), kUndo},
     [](const QString& s) { return s; },
     3,
     false,
     true},
    {"Backspace does not join a run of Delete",
     10,
     {moved(3), removed(3, 1, Kind::Delete), removed(2, 1, Kind::Backspace), kUndo},
     [](const QString& s) { return s.left(3) + s.mid(4); },
     3,
     true,
     true},
    {"a removed selection is undone with the typing after it", 10,
     std::vector{moved(2), removed(2, 3, Kind::Selection)} + typed(2, "xy") + std::vector{kUndo},
     [](const QString& s) { return s; }, 2, false, true},
    {"but not with a second run", 10,
     std::vector{moved(2), removed(2, 3, Kind::Selection)} + typed(2, "xy")
         + std::vector{removed(3, 1, Kind::Backspace), kUndo},
     [](const QString& s) { return s.left(2) + "xy" + s.mid(5); }, 4, true, true},
    // As QLineEdit's: a run goes on after an undo or a redo, unless a move stood there.
    {"typing after a redo joins the redone run", 10,
     std::vector{moved(0), removed(0, 10, Kind::Selection)} + typed(0, "ab") + std::vector{kUndo, kRedo} + typed(2, "c")
         + std::vector{kUndo},
     [](const QString& s) { return s; }, 0, false, true},
    {"typing after an undo joins the run before it", 10,
     typed(10, "ab") + std::vector{removed(11, 1, Kind::Backspace), kUndo} + typed(12, "c") + std::vector{kUndo},
     [](const QString& s) { return s; }, 10, false, true},
    {"but not where a move stood", 10,
     typed(10, "ab") + std::vector{moved(12), removed(11, 1, Kind::Backspace), kUndo} + typed(12, "c")
         + std::vector{kUndo},
     [](const QString& s) { return s + "ab"; }, 12, true, true},
    {"a change after an undo leaves nothing to redo", 10, typed(10, "ab") + std::vector{kUndo} + typed(10, "c"),
     [](const QString& s) { return s + "c"; }, 11, true, false},
    // QLineEdit's redo goes on to the mark set when the next step began: after its first character.
    {"redo after a move leaves the cursor where the next step began", 10,
     typed(10, "ab") + std::vector{moved(5)} + typed(5, "c") + std::vector{kUndo, kUndo, kRedo},
     [](const QString& s) { return s + "ab"; }, 6, true, true},
    {"a removal too long to keep takes the history with it", 2 * kLimit,
     typed(kLimit + 50000, "abc") + std::vector{removed(40000, kLimit + 10000), kUndo},
     [](const QString& s) { return s.left(40000) + "abc" + s.mid(kLimit + 50000); }, 40000, false, false},
    {"a removal of the history's whole bound is undone",
     2 * kLimit,
     {moved(1000), removed(1000, kLimit), kUndo},
     [](const QString& s) { return s; },
     1000,
     false,
     true},
    {"one character more is not",
     2 * kLimit,
     {moved(1000), removed(1000, kLimit + 1), kUndo},
     [](const QString& s) { return s.left(1000) + s.mid(1000 + kLimit + 1); },
     1000,
     false,
     false},
    {"the oldest step goes when the history is full",
     2 * kLimit,
     {moved(0), removed(0, kLimit * 5 / 8), removed(0, kLimit * 5 / 8), kUndo, kUndo},
     [](const QString& s) { return s.mid(kLimit * 5 / 8); },
     0,
     false,
     true},
    {"a long paste undone is not kept for a redo",
     10,
     {{Op::Change, 10, 0, QString(kLimit + 1, u'x'), Kind::Other}, kUndo, kRedo},
     [](const QString& s) { return s; },
     10,
     false,
     false},
};

class UndoHistoryTest : public testing::TestWithParam<Row> {};

TEST_P(UndoHistoryTest, TakesBackTheRightCharacters)
{
    const Row& row = GetParam();
    const QString start = sample(row.length);
    PlainText text(start);
    text.select({row.length, row.length});
    UndoHistory history;
    for (const Op& op : row.ops) {
        switch (op.what) {
        case Op::Change: {
            const int after = op.from + int(op.with.size());
            history.change(text, op.from, op.count, op.with, op.kind, {after, after});
            break;
        }
        case Op::Undo: history.undo(text); break;
        case Op::Redo: history.redo(text); break;
        case Op::Move:
            history.separate();
            text.select({op.from, op.from});
            break;
        }
    }
    const QString expected = row.expected(start);
    EXPECT_EQ(text.content().size(), expected.size());
    EXPECT_TRUE(text.content() == expected);
    EXPECT_EQ(text.selection(), (Selection{row.cursor, row.cursor}));
    EXPECT_EQ(history.canUndo(), row.canUndo);
    EXPECT_EQ(history.canRedo(), row.canRedo);
    EXPECT_LE(history.held(), UndoHistory::kLimit);
}

INSTANTIATE_TEST_SUITE_P(Rows, UndoHistoryTest, testing::ValuesIn(kRows), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.name; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

}  // namespace
