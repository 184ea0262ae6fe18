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
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "platform/application.h"
#include "platform/random.h"
#include "platform/timer.h"
#include "ui/Unit1.h"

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

double cpuMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

// A value from /proc/self/status, in MiB.
double statusMiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
            return std::atof(line.c_str() + length + 1) / 1024.0;
    }
    return 0;
}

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

double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

class Chooser {
public:
    Chooser()
    {
        form_.show();
        if (!QTest::qWaitForWindowExposed(&form_))
            std::fprintf(stderr, "tesselka_long_text_bench: the window was never exposed\n");
        form_.activateWindow();
        combo()->setFocus();
        // The counter's timer stays still: its repaint is not a key's.
        if (auto* timer = form_.findChild<platform::Timer*>(QStringLiteral("Timer1")))
            timer->setEnabled(false);
        settle();
    }

    QComboBox* combo() { return form_.findChild<QComboBox*>(QStringLiteral("ComboBox1")); }
    QLineEdit* field() { return combo()->lineEdit(); }

    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // One key as the window system delivers it, with the repaint it asked for.
    double timedKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const double start = cpuMicroseconds();
        QTest::keyClick(combo(), key, modifiers);
        QCoreApplication::processEvents();
        return cpuMicroseconds() - start;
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
        return median(samples);
    }

private:
    platform::ClockRandom random_;
    TForm1 form_{random_};
};

int runOne(const std::string& kind, int chars)
{
    Chooser chooser;
    const double before = statusMiB("VmRSS");

    const double pasteStart = cpuMicroseconds();
    {
        QGuiApplication::clipboard()->setText(textOf(kind, chars));
        QTest::keyClick(chooser.combo(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(chooser.combo(), Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QGuiApplication::clipboard()->clear();  // the field's memory only, not the clipboard's copy
    }
    const double paste = cpuMicroseconds() - pasteStart;
    chooser.settle();
    if (chooser.combo()->currentText().size() != chars) {
        std::fprintf(stderr, "tesselka_long_text_bench: the chooser holds %lld of %d characters\n",
                     static_cast<long long>(chooser.combo()->currentText().size()), chars);
        return 1;
    }
    const double withText = statusMiB("VmRSS");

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
        const double start = cpuMicroseconds();
        field->repaint();
        blinks.push_back(cpuMicroseconds() - start);
    }
    const double afterKeys = statusMiB("VmRSS");
    const double peak = statusMiB("VmHWM");

    const double clearStart = cpuMicroseconds();
    QTest::keyClick(chooser.combo(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(chooser.combo(), Qt::Key_Backspace);
    QCoreApplication::processEvents();
    const double clear = cpuMicroseconds() - clearStart;
    chooser.settle();
    if (!chooser.combo()->currentText().isEmpty()) {
        std::fprintf(stderr, "tesselka_long_text_bench: the text was not cleared\n");
        return 1;
    }
    const double cleared = statusMiB("VmRSS");

    std::printf("| %s | %d | %.0f | %.0f | %.0f | %.0f | %.0f | %.0f | %.0f | %.0f | %.0f | %.0f | %.0f | %.0f | %.0f"
                " | %.1f | %+.1f | %+.1f | %.1f | %+.1f |\n",
                kind.c_str(), chars, typeAtEnd, typeAtStart, typeInMiddle, backspace, deleteInMiddle, left, right, home,
                end, selectLeft, median(blinks), paste / 1000, clear / 1000, before, withText - before,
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
