// bench/long_text.cpp: what a key costs in the chooser when its text is long, and the memory the text holds.
//
// For each length the text is pasted into the real chooser of a shown TForm1
// (Qt's offscreen platform), then keys are pressed one at a time, each timed
// in CPU time together with the repaint it asks for, as a player meets it.
// Every length runs in a process of its own, so that its memory figures
// start from the same empty chooser: resident memory before the paste, with
// the text and after the keys, its peak, and after the text is cleared again
// with ctrl+a and Backspace.
//
// Beside words, two texts that no player types but one may paste: a single
// character with half a million combining accents on it (one cluster of a
// mebibyte), and a mebibyte of zero-width and bidirectional controls with no
// character of a strong direction among them.
//
//   tesselka_long_text_bench                         every text, as a Markdown table
//   tesselka_long_text_bench --text KIND --chars N   one text (words, accents, controls), one table row
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "platform/application.h"
#include "platform/timer.h"
#include "tests/support/game_windows.h"
#include "tests/support/measure.h"

namespace {

struct Text {
    const char* kind;
    int chars;
};
constexpr Text kTexts[] = {{"words", 7},         {"words", 1 << 20},    {"words", 8 << 20},   {"accents", 1 << 19},
                           {"accents", 4 << 20}, {"controls", 1 << 19}, {"controls", 4 << 20}};
constexpr int kKeysPerKind = 25;
// A slow key is timed fewer times: a run of one kind stops after this long.
constexpr double kKindBudgetMicroseconds = 3e6;

// Words as a player might paste them, over and over; an "e" under
// combining accents; or zero-width and bidirectional controls.
QString textOf(const std::string& kind, int chars)
{
    QString unit = QStringLiteral("Zorvela Nerimo Brojevi slagalica ");
    QString text;
    if (kind == "accents") {
        text = QStringLiteral("e");
        unit = QString::fromUtf16(u"\u0301\u0300\u0302\u0308");
    } else if (kind == "controls") {
        unit =
            QString::fromUtf16(u"\u200B\u200C\u200D\u2060\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069\uFEFF");
    }
    text.reserve(chars + unit.size());
    while (text.size() < chars)
        text += unit;
    text.truncate(chars);
    return text;
}

class Chooser {
public:
    Chooser()
    {
        game_.form.show();
        if (!QTest::qWaitForWindowExposed(&game_.form))
            std::fprintf(stderr, "tesselka_long_text_bench: the window was never exposed\n");
        game_.form.activateWindow();
        combo()->setFocus();
        // The counter's timer stays still: its repaint is not a key's.
        game_.timer()->setEnabled(false);
        settle();
    }

    QComboBox* combo() { return game_.chooser(); }
    QLineEdit* field() { return combo()->lineEdit(); }

    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // One key as the window system delivers it, with the repaint it asked for.
    double timedKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const double start = test_support::cpuSeconds() * 1e6;
        QTest::keyClick(combo(), key, modifiers);
        QCoreApplication::processEvents();
        return test_support::cpuSeconds() * 1e6 - start;
    }

    // The median over a run of the same key, `before` setting each one up untimed.
    double medianKey(Qt::Key key, const std::function<void()>& before = {})
    {
        std::vector<double> samples;
        double spent = 0;
        while (samples.size() < kKeysPerKind && (samples.size() < 3 || spent < kKindBudgetMicroseconds)) {
            if (before)
                before();
            samples.push_back(timedKey(key));
            spent += samples.back();
        }
        return test_support::median(samples);
    }

private:
    test_support::GameWindows game_;
};

int runOne(const std::string& kind, int chars)
{
    Chooser chooser;
    const double before = test_support::statusMiB("VmRSS");

    const double pasteStart = test_support::cpuSeconds() * 1e6;
    {
        QGuiApplication::clipboard()->setText(textOf(kind, chars));
        QTest::keyClick(chooser.combo(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(chooser.combo(), Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QGuiApplication::clipboard()->clear();  // the field's memory only, not the clipboard's copy
    }
    const double paste = test_support::cpuSeconds() * 1e6 - pasteStart;
    chooser.settle();
    if (chooser.combo()->currentText().size() != chars) {
        std::fprintf(stderr, "tesselka_long_text_bench: the chooser holds %lld of %d characters\n",
                     static_cast<long long>(chooser.combo()->currentText().size()), chars);
        return 1;
    }
    const double withText = test_support::statusMiB("VmRSS");

    QLineEdit* field = chooser.field();
    const double typeAtEnd = chooser.medianKey(Qt::Key_X);
    const double backspace = chooser.medianKey(Qt::Key_Backspace);
    const double left = chooser.medianKey(Qt::Key_Left);
    const double right = chooser.medianKey(Qt::Key_Right);
    const double home = chooser.medianKey(Qt::Key_Home, [&] { field->end(false); });
    const double end = chooser.medianKey(Qt::Key_End, [&] { field->home(false); });
    const double typeAtStart = chooser.medianKey(Qt::Key_X, [&] { field->home(false); });
    const double typeInMiddle =
        chooser.medianKey(Qt::Key_X, [&] { field->setCursorPosition(field->text().size() / 2); });
    const double deleteInMiddle = chooser.medianKey(Qt::Key_Delete);
    const double selectLeft =
        chooser.medianKey(Qt::Key_Left, [&] { QTest::keyClick(chooser.combo(), Qt::Key_A, Qt::ControlModifier); });
    std::vector<double> blinks;
    for (int i = 0; i < kKeysPerKind; ++i) {
        const double start = test_support::cpuSeconds() * 1e6;
        field->repaint();
        blinks.push_back(test_support::cpuSeconds() * 1e6 - start);
    }
    const double afterKeys = test_support::statusMiB("VmRSS");
    const double peak = test_support::statusMiB("VmHWM");

    const double clearStart = test_support::cpuSeconds() * 1e6;
    QTest::keyClick(chooser.combo(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(chooser.combo(), Qt::Key_Backspace);
    QCoreApplication::processEvents();
    const double clear = test_support::cpuSeconds() * 1e6 - clearStart;
    chooser.settle();
    if (!chooser.combo()->currentText().isEmpty()) {
        std::fprintf(stderr, "tesselka_long_text_bench: the text was not cleared\n");
        return 1;
    }
    const double cleared = test_support::statusMiB("VmRSS");

    std::printf("| %s | %d | %.0f | %.0f | %.0f | %.0f | %.0f | %.0f | %.0f | %.0f | %.0f | %.0f | %.0f | %.0f | %.0f"
                " | %.1f | %+.1f | %+.1f | %.1f | %+.1f |\n",
                kind.c_str(), chars, typeAtEnd, typeAtStart, typeInMiddle, backspace, deleteInMiddle, left, right, home,
                end, selectLeft, test_support::median(blinks), paste / 1000, clear / 1000, before, withText - before,
                afterKeys - before, peak, cleared - before);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--text") == 0 && std::strcmp(argv[3], "--chars") == 0) {
#ifdef __GLIBC__
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);  // as the game sets it (app/main.cpp)
#endif
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        int qtArgc = 1;
        platform::Application app(qtArgc, argv);
        return runOne(argv[2], std::atoi(argv[4]));
    }
    if (argc != 1) {
        std::fprintf(stderr, "usage: tesselka_long_text_bench [--text words|accents|controls --chars N]\n");
        return 2;
    }
    // Qt warns in every process of a session without a runtime folder; one of
    // our own keeps the warnings out of the table.
    std::string runtime;
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        char folder[] = "/tmp/tesselka-bench-XXXXXX";
        if (mkdtemp(folder)) {
            runtime = folder;
            qputenv("XDG_RUNTIME_DIR", folder);
        }
    }
    std::printf("CPU time per key with its repaint, median of %d, in µs; paste and clear in ms; memory in MiB "
                "(resident; + is the growth from before the paste)\n\n",
                kKeysPerKind);
    std::printf(
        "| text | characters | x at end | x at start | x in middle | Backspace | Delete | Left | Right | Home | End"
        " | Left on all selected | repaint | paste, ms | clear, ms | before | with text | after keys"
        " | peak | after clear |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    std::fflush(stdout);
    int failures = 0;
    for (const Text& text : kTexts) {
        std::string command = "'";
        command.append(argv[0])
            .append("' --text ")
            .append(text.kind)
            .append(" --chars ")
            .append(std::to_string(text.chars));
        failures += std::system(command.c_str()) != 0 ? 1 : 0;
        std::fflush(stdout);
    }
    if (!runtime.empty())
        rmdir(runtime.c_str());
    return failures == 0 ? 0 : 1;
}
