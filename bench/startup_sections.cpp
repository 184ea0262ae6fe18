// bench/startup_sections.cpp: where start-up time goes, section by section, until the main window is drawn.
//
// Runs the same steps as app/main.cpp (or, with --minimal, those of
// minimal_window.cpp; with --minimal-text, the same window with one QLabel
// showing a line of text in the default font), stamps each with a monotonic clock, and quits by itself
// once the window's first paint has been flushed and, on X11, the X server has
// answered a request sent after it (so has taken in the picture), so that it
// can also run under valgrind --tool=callgrind. With --launched-at NS (CLOCK_MONOTONIC in
// nanoseconds, taken by the caller just before starting the process) it also
// reports the time spent before main(): loading and linking the libraries.
// The game's steps are the program's own (app::run); --without-verify,
// --without-icon, --without-dialog, --without-held-messages,
// --without-platform-choice, --with-shared-memory-images (Qt's X11 images in
// shared memory, as Qt has them by itself) and --without-destroyed-window-watch
// leave one of them out, to show what it costs. --play-sets then starts a game with each picture set and prints the
// memory after each (glibc's heap figures beside VmRSS).
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <malloc.h>
#include <optional>
#include <string>
#include <vector>

#if defined(TESSELKA_HAVE_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

#include "app/startup.h"
#include "reference_window.h"
#include "tests/support/game_windows.h"
#include "tests/support/measure.h"
#include "ui/Unit1.h"

namespace {

long long nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

class Sections {
public:
    explicit Sections(long long origin) : origin_(origin), last_(origin) {}
    void mark(const char* name)
    {
        const long long t = nowNs();
        rows_.push_back({name, t - last_});
        last_ = t;
    }
    void print() const
    {
        for (const auto& [name, ns] : rows_)
            std::printf("%-34s %8.2f ms\n", name.c_str(), ns / 1e6);
        std::printf("%-34s %8.2f ms\n", "total", (last_ - origin_) / 1e6);
        std::printf("%-34s %8.2f ms\n", "CPU time when drawn", test_support::cpuSeconds() * 1e3);
        std::printf("%-34s %8.2f MiB\n", "VmRSS when drawn", test_support::statusMiB("VmRSS"));
        std::fflush(stdout);
    }

private:
    long long origin_;
    long long last_;
    std::vector<std::pair<std::string, long long>> rows_;
};

// Marks the window's first paint event, then quits from the event loop once
// that paint (and the flush that ends it) is over.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget& window, Sections& sections) : window_(window), sections_(sections)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!seen_ && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == &window_) {
            seen_ = true;
            sections_.mark("show() -> first paint event");
            QTimer::singleShot(0, qApp, [this] {
                sections_.mark("first paint and flush");
                if (waitForXServer())
                    sections_.mark("X server took the picture");
                QCoreApplication::exit(0);  // quit() would ask the window to close: "Izlaz ?"
            });
        }
        return false;
    }

private:
    // One request's round trip: the X server answers it once it has handled every request
    // before it, the flushed picture among them. False where the platform is not X11.
    static bool waitForXServer()
    {
#if defined(TESSELKA_HAVE_XCB) && QT_CONFIG(xcb)
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11 || !x11->connection())
            return false;
        xcb_connection_t* connection = x11->connection();
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        return true;
#else
        return false;
#endif
    }

    QWidget& window_;
    Sections& sections_;
    bool seen_ = false;
};

// After the window is drawn: a game with each picture set, as a player starts
// them, and the memory after each (--play-sets).
void playSets(TForm1& form)
{
    const auto report = [](const std::string& when) {
        const struct mallinfo2 heap = mallinfo2();
        std::printf("%-34s %8.2f MiB\n", ("VmRSS " + when).c_str(), test_support::statusMiB("VmRSS"));
        std::printf("%-34s %8.2f MiB\n", ("heap in use " + when).c_str(), heap.uordblks / 1048576.0);
        std::printf("%-34s %8.2f MiB\n", ("heap free, kept " + when).c_str(), heap.fordblks / 1048576.0);
        std::printf("%-34s %8.2f MiB\n", ("mmapped blocks " + when).c_str(), heap.hblkhd / 1048576.0);
    };
    report("before");
    QComboBox* chooser = test_support::chooserOf(form);
    for (const char* name : {"Brojevi", "Zorvela", "Nerimo"}) {
        chooser->setEditText(QString::fromLatin1(name));
        form.Label50Click();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        report(std::string("after ") + name);
    }
    std::fflush(stdout);
}

int runGame(char* program, Sections& sections, app::StartupOptions options, bool sets)
{
    std::optional<FirstPaint> firstPaint;
    options.stepDone = [&](const char* step) { sections.mark(step); };
    options.beforeShow = [&](TForm1& form) { firstPaint.emplace(form, sections); };
    options.afterLoop = [&](TForm1& form) {
        sections.print();
        if (sets)
            playSets(form);
    };
    return app::run(program, options);
}

int runMinimal(char* program, Sections& sections, bool withText)
{
    int qtArgc = 1;
    char* qtArgv[] = {program, nullptr};
    QApplication app(qtArgc, qtArgv);
    sections.mark("application object");
    QWidget window;
    setUpReferenceWindow(window);
    sections.mark("window");
    if (withText) {
        addReferenceText(window);
        sections.mark("one text label");
    }
    FirstPaint firstPaint(window, sections);
    window.show();
    sections.mark("show()");
    const int code = app.exec();
    sections.print();
    return code;
}

}  // namespace

int main(int argc, char** argv)
{
    const long long entered = nowNs();
    bool minimal = false;
    bool withText = false;
    app::StartupOptions options;
    bool sets = false;
    long long launchedAt = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--minimal") == 0)
            minimal = true;
        else if (std::strcmp(argv[i], "--minimal-text") == 0)
            minimal = withText = true;
        else if (std::strcmp(argv[i], "--without-verify") == 0)
            options.verifyPictures = false;
        else if (std::strcmp(argv[i], "--without-icon") == 0)
            options.windowIcon = false;
        else if (std::strcmp(argv[i], "--without-dialog") == 0)
            options.completionDialog = false;
        else if (std::strcmp(argv[i], "--without-held-messages") == 0)
            options.platformSteps.holdMessages = false;
        else if (std::strcmp(argv[i], "--without-platform-choice") == 0)
            options.platformSteps.choosePlatforms = false;
        else if (std::strcmp(argv[i], "--with-shared-memory-images") == 0)
            options.platformSteps.socketImages = false;
        else if (std::strcmp(argv[i], "--without-destroyed-window-watch") == 0)
            options.platformSteps.destroyedWindowWatch = false;
        else if (std::strcmp(argv[i], "--play-sets") == 0)
            sets = true;
        else if (std::strcmp(argv[i], "--launched-at") == 0 && i + 1 < argc)
            launchedAt = std::stoll(argv[++i]);
    }
    Sections sections(launchedAt ? launchedAt : entered);
    if (launchedAt)
        sections.mark("process start -> main()");
    return minimal ? runMinimal(argv[0], sections, withText) : runGame(argv[0], sections, options, sets);
}
