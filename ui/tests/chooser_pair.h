// ui/tests/chooser_pair.h: two choosers built alike, one with a plain QLineEdit and one with the game's field,
// played the same way by keys, clicks, context menu entries and the clipboard, and compared.
//
// A text too long for QLineEdit to edit in a test's time is compared with QLineEdit holding just its end.
#pragma once

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <algorithm>
#include <functional>
#include <vector>

#include "textfield/long_text_line_edit.h"
#include "ui/chooser.h"

namespace chooser_test {

inline const QString kWords = QStringLiteral("Zorvela Nerimo Brojevi ");
inline const QString kHebrewWords = QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD ");

// Words over and over, as a player might paste them, to at least `chars` characters.
inline QString filler(int chars, const QString& words = kWords)
{
    QString text;
    text.reserve(chars + words.size());
    while (text.size() < chars)
        text += words;
    return text;
}

// The chooser as the main window builds it, with either kind of field.
class Chooser {
public:
    // Hinted in full, glyphs stand on whole pixels wherever a text is laid
    // out from; hinted lightly, as by default, they may fall between, and a
    // long text, which this field lays out from near the cursor and QLineEdit
    // from its start, then shows the same glyphs a fraction of a pixel apart.
    // Long texts are compared with whole pixels.
    Chooser(QLineEdit* field, QFont::HintingPreference hinting)
    {
        window_.resize(470, 50);
        combo_ = ui::createChooser(&window_, field);
        QFont font = combo_->font();
        font.setHintingPreference(hinting);
        combo_->setFont(font);
    }

    QComboBox* combo() const { return combo_; }
    QLineEdit* field() const { return combo_->lineEdit(); }

    // Shown, active and focused, with a text and a cursor, drawn as a player would see them.
    bool start(const QString& text, int cursor)
    {
        window_.show();
        window_.activateWindow();
        if (!QTest::qWaitForWindowActive(&window_))
            return false;
        combo_->setFocus(Qt::OtherFocusReason);
        combo_->setEditText(text);
        field()->setCursorPosition(cursor);
        combo_->repaint();
        return field()->hasFocus();
    }

    // One step of a script: 'typed text'; "Menu" or "Menu Paste" (the
    // field's context menu opened with a right click, and closed or one of
    // its entries picked); a left click at x, in the field, "Click 40",
    // with Shift "Shift+Click 40", twice or three times "DoubleClick 40",
    // "TripleClick 40", or a drag "Drag 10 60", "Drag 10 60 below"; "Clipboard 'text'" (another
    // program's copy); "Dropped 'name'" (the chooser's text set as for a
    // dropped picture); or a key sequence such as "Ctrl+Shift+Left".
    void play(const QString& step)
    {
        const QStringList words = step.split(u' ');
        const auto x = [&](int i) { return QPoint(words.value(i).toInt(), field()->height() / 2); };
        // A player's keys and clicks come apart: each is handled, and the
        // field painted, before the next (processEvents() between them).
        if (step == QLatin1String("Menu") || step.startsWith(QLatin1String("Menu "))) {
            pick(step.mid(5));
        } else if (step.startsWith(u'\'')) {
            // Each character as its key; QTest knows the keys of ASCII alone.
            for (const char32_t c : step.mid(1, step.size() - 2).toUcs4()) {
                const QString text = QString::fromUcs4(&c, 1);
                if (c < 0x80)
                    QTest::keyClick(combo_, char(c));
                else
                    QTest::sendKeyEvent(QTest::Click, combo_, Qt::Key(QChar::toUpper(c)), text, Qt::NoModifier);
                QCoreApplication::processEvents();
            }
        } else if (words[0] == QLatin1String("Click") || words[0] == QLatin1String("Shift+Click")) {
            QTest::mouseClick(field(), Qt::LeftButton,
                              words[0] == QLatin1String("Click") ? Qt::NoModifier : Qt::ShiftModifier, x(1));
        } else if (words[0] == QLatin1String("DoubleClick") || words[0] == QLatin1String("TripleClick")) {
            QTest::mouseClick(field(), Qt::LeftButton, {}, x(1));
            QCoreApplication::processEvents();
            QTest::mouseDClick(field(), Qt::LeftButton, {}, x(1));
            QCoreApplication::processEvents();
            if (words[0] == QLatin1String("TripleClick"))
                QTest::mouseClick(field(), Qt::LeftButton, {}, x(1));
        } else if (words[0] == QLatin1String("Drag")) {
            // Along the line, or to well below it ("Drag 10 60 below"), which selects to an end.
            const QPoint end = x(2) + QPoint(0, words.value(3) == QLatin1String("below") ? 20 : 0);
            QTest::mousePress(field(), Qt::LeftButton, {}, x(1));
            QCoreApplication::processEvents();
            QTest::mouseMove(field(), (x(1) + end) / 2);
            QCoreApplication::processEvents();
            QTest::mouseMove(field(), end);
            QCoreApplication::processEvents();
            QTest::mouseRelease(field(), Qt::LeftButton, {}, end);
        } else if (words[0] == QLatin1String("Clipboard")) {
            QGuiApplication::clipboard()->setText(step.section(u'\'', 1, 1));
        } else if (words[0] == QLatin1String("Dropped")) {
            combo_->setEditText(step.section(u'\'', 1, 1));  // as the window names a dropped picture
        } else {
            const QKeyCombination key = QKeySequence::fromString(step)[0];
            QTest::keyClick(combo_, key.key(), key.keyboardModifiers());
        }
        QCoreApplication::processEvents();
    }

    void play(const QStringList& script)
    {
        for (const QString& step : script)
            play(step);
    }

    QImage picture() const { return combo_->grab().toImage(); }

    // The context menus seen, each as its entries: "Undo", "Redo (off)", "-" for a separator.
    QStringList menus;

private:
    void pick(const QString& entry)
    {
        // A right press, and the context menu event the window system sends
        // with it; the release then goes to the menu.
        const QPoint at = field()->rect().center();
        QTest::mousePress(field(), Qt::RightButton, {}, at);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, field()->mapToGlobal(at));
        QCoreApplication::sendEvent(field(), &request);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            menus.append(QStringLiteral("no menu"));
            return;
        }
        QStringList entries;
        QAction* picked = nullptr;
        for (QAction* action : menu->actions()) {
            const QString name = action->text().section(u'\t', 0, 0).remove(u'&');
            entries.append(action->isSeparator() ? QStringLiteral("-")
                                                 : name + (action->isEnabled() ? QString() : QStringLiteral(" (off)")));
            if (name == entry && action->isEnabled())
                picked = action;
        }
        menus.append(entries.join(u", "));
        // As a click on an entry: the menu closes, then the entry acts.
        menu->close();
        if (picked)
            picked->trigger();
        else if (!entry.isEmpty())
            menus.append(QStringLiteral("no enabled entry \"%1\"").arg(entry));
        QCoreApplication::processEvents();
    }

    QWidget window_;
    QComboBox* combo_ = nullptr;
};

struct Start {
    QString text;
    int cursor = 0;
};

inline Start atEnd(const QString& text)
{
    return {text, int(text.size())};
}

// A chooser's state, its text's positions counted from `offset`.
inline QString stateOf(const QLineEdit& field, int offset = 0)
{
    const QString text = field.text();
    return QStringLiteral("cursor %1, selection %2+%3, %4 characters ending \"%5\"")
        .arg(field.cursorPosition() - offset)
        .arg(field.hasSelectedText() ? field.selectionStart() - offset : -1)
        .arg(field.selectionLength())
        .arg(text.size() - offset)
        .arg(text.right(std::min<qsizetype>(40, text.size() - offset)));
}

inline QString pictureDifference(const QImage& got, const QImage& want)
{
    if (got.size() != want.size())
        return QStringLiteral("sizes differ");
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if (got.pixel(x, y) != want.pixel(x, y))
                return QStringLiteral("pixel (%1, %2) is #%3, QLineEdit's #%4")
                    .arg(x)
                    .arg(y)
                    .arg(got.pixel(x, y), 8, 16, QLatin1Char('0'))
                    .arg(want.pixel(x, y), 8, 16, QLatin1Char('0'));
    return {};
}

using Act = std::function<void(Chooser&, const std::function<void()>& snapshot)>;

// Whole pixels for long texts, the game's own hinting for short ones (see Chooser).
inline QFont::HintingPreference hintingFor(const QString& text)
{
    return text.size() > 200 ? QFont::PreferFullHinting : QFont::PreferDefaultHinting;
}

// How two choosers are compared: this field's text may begin with `prefix`
// characters more than QLineEdit's, or, for `picturesOnly`, differ where it
// does not show.
struct Comparison {
    QFont::HintingPreference hinting = QFont::PreferDefaultHinting;
    int prefix = 0;
    bool picturesOnly = false;
};

// What differs when `act` runs on a chooser with a plain QLineEdit and on
// one with this field: their texts, cursors and selections, the clipboard,
// and the pictures taken at each snapshot and at the end. Empty when nothing does.
inline QString differenceFromQLineEdit(const Start& plainStart, const Start& ourStart, const Act& act,
                                       const Comparison& how)
{
    const QFont::HintingPreference hinting = how.hinting;
    const int prefix = how.prefix;
    struct Outcome {
        QString state;
        QString clipboard;
        std::vector<QImage> pictures;
    };
    auto run = [&](QLineEdit* field, const Start& start, int offset, Outcome& outcome) {
        Chooser chooser(field, hinting);
        QGuiApplication::clipboard()->clear();
        if (!chooser.start(start.text, start.cursor))
            return false;
        act(chooser, [&] { outcome.pictures.push_back(chooser.picture()); });
        outcome.pictures.push_back(chooser.picture());
        outcome.state = stateOf(*field, offset);
        outcome.clipboard = QGuiApplication::clipboard()->text();
        if (chooser.combo()->currentText() != field->text())  // what LoadPictureSet reads
            outcome.state += QStringLiteral(", and the chooser's text is not the field's");
        if (!chooser.menus.isEmpty())
            outcome.state += QStringLiteral(", menus: ") + chooser.menus.join(QStringLiteral(" | "));
        return true;
    };
    Outcome want;
    Outcome got;
    if (!run(new QLineEdit, plainStart, 0, want) || !run(new textfield::LongTextLineEdit, ourStart, prefix, got))
        return QStringLiteral("a chooser did not take the focus");
    if (want.state.contains(QLatin1String("no menu")) || want.state.contains(QLatin1String("no enabled entry")))
        return QStringLiteral("with QLineEdit: %1").arg(want.state);
    if (got.state != want.state && !how.picturesOnly)
        return QStringLiteral("%1; QLineEdit: %2").arg(got.state, want.state);
    if (got.clipboard != want.clipboard)
        return QStringLiteral("the clipboard holds \"%1\", with QLineEdit \"%2\"").arg(got.clipboard, want.clipboard);
    for (std::size_t i = 0; i < got.pictures.size(); ++i) {
        const QString look = pictureDifference(got.pictures[i], want.pictures[i]);
        if (!look.isEmpty())
            return QStringLiteral("picture %1 of %2: %3").arg(i + 1).arg(got.pictures.size()).arg(look);
    }
    return {};
}

inline Act playing(const QStringList& script)
{
    return [script](Chooser& chooser, const std::function<void()>&) { chooser.play(script); };
}

// Qt's offscreen platform says, at every context menu, that it cannot raise
// it or grab the keyboard for it; nothing the tests look at.
inline QtMessageHandler shownMessages = nullptr;

inline void withoutPopupNotes(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!message.startsWith(QLatin1String("This plugin does not support")))
        shownMessages(type, context, message);
}

}  // namespace chooser_test
