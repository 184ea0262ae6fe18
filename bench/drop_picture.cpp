// bench/drop_picture.cpp: a dropped 6000 x 4000 JPEG cut into pieces, and dropped on the window until its game is
// drawn, timed beside a plain QImage load; their memory.
//
//   tesselka_drop_bench [--rounds N] [--calls N] [--fixed-mmap-threshold]
//
// Writes a photograph-like JPEG of 6000 x 4000 pixels in a child process of
// its own (so that making it leaves nothing in this process's memory), then:
// resident memory after the 1st, the 10th and the Nth of N calls (100) of
// readDroppedPicture at ratio 1 and then at ratio 2, each call's pieces
// replacing the last as a new game's do, and then, in a process of its own
// that starts from nothing read, of N drops on a shown main window (the drag
// entered, moved and dropped as the window system delivers it, and the event
// loop run until all 48 tiles of the new game are painted), at the window's
// own ratio (QT_SCALE_FACTOR=2 makes it 2); then N rounds
// (15), each timing a plain full-size QImage load of the file, the reading
// at ratios 1 and 2 and the drop on the window in turn, so that all four meet
// the same caches. Prints medians as a Markdown table (--rounds 0 leaves the
// timing out). Runs headless on Qt's offscreen platform unless the caller
// chose one.
//
// glibc raises its threshold for serving a large block from its own map once
// such a block is freed, so from the second drop on the decoding's blocks come
// from the heap, which keeps them: resident memory grows once, by about the
// size of those blocks, and then stays. --fixed-mmap-threshold runs the
// game's own start-up preparation (platform::prepareStartup), which fixes the
// threshold as the game runs with it; without it glibc's default holds.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QMimeData>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "artwork/dropped_picture.h"
#include "platform/application.h"
#include "platform/image.h"
#include "tests/support/game_windows.h"
#include "tests/support/measure.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// Smooth light and shade with a fine texture and a little noise, so that the
// file has about the size of a phone's photograph of that many pixels.
int writePhotograph(const QString& path)
{
    QImage photo(kWidth, kHeight, QImage::Format_RGB32);
    std::mt19937 noise(12);
    std::uniform_int_distribution<int> grain(-12, 12);
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            const double light = 0.5 + 0.5 * std::sin(x / 700.0) * std::cos(y / 500.0);
            const double texture = 20 * std::sin(x / 9.0 + y / 13.0);
            const int g = grain(noise);
            row[x] = qRgb(std::clamp(int(200 * light + texture) + g, 0, 255),
                          std::clamp(int(140 * light + 60 - texture) + g, 0, 255),
                          std::clamp(int(90 + 100 * (1 - light)) + g, 0, 255));
        }
    }
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    if (!writer.write(photo)) {
        std::fprintf(stderr, "tesselka_drop_bench: cannot write %s: %s\n", qPrintable(path),
                     qPrintable(writer.errorString()));
        return 1;
    }
    return 0;
}

template <typename Step>
double milliseconds(Step step)
{
    QElapsedTimer clock;
    clock.start();
    step();
    return clock.nsecsElapsed() / 1e6;
}

// The game's main window, shown, taking drops as the window system hands
// them over; a drop is done once every tile of its new game is painted.
class WindowDrops final : public QObject {
public:
    WindowDrops()
    {
        game_.form.show();
        if (!QTest::qWaitForWindowExposed(&game_.form))
            std::fprintf(stderr, "tesselka_drop_bench: the window was not shown\n");
        for (platform::Image* tile : game_.form.findChildren<platform::Image*>())
            tile->installEventFilter(this);
    }

    [[nodiscard]] qreal ratio() const { return game_.form.devicePixelRatioF(); }

    // False when the drop was not taken or its game not drawn.
    bool drop(const QString& path)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QWindow* window = game_.form.windowHandle();
        const QPoint at(246, 264);
        painted_.clear();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &drop);
        if (!drop.isAccepted())
            return false;
        QElapsedTimer waited;
        waited.start();
        while (painted_.size() < artwork::kPieceCount && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        return painted_.size() == artwork::kPieceCount && game_.chooser()->currentText() == QFileInfo(path).fileName();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted_.insert(watched);
        return false;
    }

private:
    test_support::GameWindows game_;
    QSet<QObject*> painted_;
};

int intArgument(int argc, char** argv, const char* name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::max(0, std::atoi(argv[i + 1]));
    return fallback;
}

const char* verdict(bool met)
{
    return met ? "met" : "MISSED";
}

struct MemorySeries {
    qreal ratio;
    double afterFirst = 0, afterTenth = 0, afterAll = 0;
    bool throughWindow = false;
};

// Resident memory over `calls` drops at each ratio in turn; false when the
// photograph is refused.
// `window` is needed only for a series through the window.
bool measureMemory(const QString& path, int calls, std::vector<MemorySeries>& series, WindowDrops* window)
{
    artwork::DroppedPicture shown;
    for (MemorySeries& one : series) {
        shown = {};  // each series holds only its own pieces
        for (int call = 1; call <= calls; ++call) {
            if (one.throughWindow) {
                if (!window->drop(path)) {
                    std::fprintf(stderr, "tesselka_drop_bench: the drop on the window gave no game drawn\n");
                    return false;
                }
            } else {
                shown = artwork::readDroppedPicture(path, one.ratio);
            }
            if (!one.throughWindow && !shown.pieces) {
                std::fprintf(stderr, "tesselka_drop_bench: the photograph was refused: %s\n",
                             qPrintable(shown.message()));
                return false;
            }
            if (call == 1)
                one.afterFirst = test_support::statusMiB("VmRSS");
            if (call == 10)
                one.afterTenth = test_support::statusMiB("VmRSS");
        }
        one.afterAll = test_support::statusMiB("VmRSS");
    }
    return true;
}

void printTimes(const QString& path, int rounds, WindowDrops& window)
{
    std::vector<double> plain, drop1, drop2, onWindow;
    artwork::DroppedPicture shown;
    for (int round = 0; round < rounds; ++round) {
        plain.push_back(milliseconds([&] {
            const QImage whole(path);
            if (whole.isNull())
                std::fprintf(stderr, "tesselka_drop_bench: QImage could not load the photograph\n");
        }));
        drop1.push_back(milliseconds([&] { shown = artwork::readDroppedPicture(path, 1); }));
        drop2.push_back(milliseconds([&] { shown = artwork::readDroppedPicture(path, 2); }));
        onWindow.push_back(milliseconds([&] {
            if (!window.drop(path))
                std::fprintf(stderr, "tesselka_drop_bench: the drop on the window gave no game drawn\n");
        }));
    }
    const double plainMs = test_support::median(plain), drop1Ms = test_support::median(drop1),
                 drop2Ms = test_support::median(drop2);
    const double windowMs = test_support::median(onWindow);
    std::printf("Medians of %d interleaved rounds:\n\n", rounds);
    std::printf("| | time | ratio to the plain load | goal |\n|---|---|---|---|\n");
    std::printf("| plain full-size QImage load | %.1f ms | 1 | |\n", plainMs);
    std::printf("| readDroppedPicture at 1x (48 pieces of 60 x 60) | %.1f ms | %.2f x | at most 0.5 x: %s |\n", drop1Ms,
                drop1Ms / plainMs, verdict(drop1Ms <= plainMs / 2));
    std::printf("| readDroppedPicture at 2x (48 pieces of 120 x 120) | %.1f ms | %.2f x | at most 0.5 x: %s |\n",
                drop2Ms, drop2Ms / plainMs, verdict(drop2Ms <= plainMs / 2));
    std::printf("| dropped on the main window at %gx, until its new game is drawn | %.1f ms | %.2f x | at most 0.5 x: "
                "%s |\n\n",
                window.ratio(), windowMs, windowMs / plainMs, verdict(windowMs <= plainMs / 2));
}

void printMemory(double before, int calls, bool fixedThreshold, const std::vector<MemorySeries>& series)
{
    std::printf("Resident memory%s, %.1f MiB before the first drop:\n\n",
                fixedThreshold ? " (glibc's mmap threshold fixed at 128 KiB by the game's start-up)" : "", before);
    std::printf("| %d drops | after the 1st | after the 10th | after the %dth | %dth to 1st | %dth to 10th | goal |\n"
                "|---|---|---|---|---|---|---|\n",
                calls, calls, calls, calls);
    for (const MemorySeries& one : series) {
        const double ratio = one.afterAll / one.afterFirst;
        std::printf("| %s at %gx | %.1f MiB | %.1f MiB | %.1f MiB | %.3f x | %.3f x | at most 1.1 x: %s |\n",
                    one.throughWindow ? "on the main window" : "readDroppedPicture", one.ratio, one.afterFirst,
                    one.afterTenth, one.afterAll, ratio, one.afterAll / one.afterTenth, verdict(ratio <= 1.1));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write-photograph") == 0) {
        QCoreApplication app(argc, argv);
        return writePhotograph(QString::fromLocal8Bit(argv[2]));
    }
    const int rounds = intArgument(argc, argv, "--rounds", 15);
    const int calls = std::max(10, intArgument(argc, argv, "--calls", 100));
    const bool fixedThreshold =
        std::any_of(argv + 1, argv + argc, [](const char* a) { return std::strcmp(a, "--fixed-mmap-threshold") == 0; });
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (fixedThreshold) {
#ifdef __GLIBC__
        platform::prepareStartup("tesselka_drop_bench");
#else
        std::fprintf(stderr, "tesselka_drop_bench: --fixed-mmap-threshold needs glibc\n");
        return 2;
#endif
    }
    QApplication app(argc, argv);

    // A child of our own that drops the file on a window of its own, so that
    // the window's memory starts from a process that has read nothing yet.
    if (argc >= 3 && std::strcmp(argv[1], "--window-memory") == 0) {
        WindowDrops window;
        std::vector<MemorySeries> series{{window.ratio(), 0, 0, 0, true}};
        if (!measureMemory(QString::fromLocal8Bit(argv[2]), calls, series, &window))
            return 1;
        std::printf("%g %f %f %f\n", series[0].ratio, series[0].afterFirst, series[0].afterTenth, series[0].afterAll);
        return 0;
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fotografija 6000x4000.jpg"));
    if (QProcess::execute(QCoreApplication::applicationFilePath(), {QStringLiteral("--write-photograph"), path}) != 0)
        return 1;

    // Memory first, before any full-size load has passed through this process.
    const double before = test_support::statusMiB("VmRSS");
    std::vector<MemorySeries> series{{1}, {2}};
    if (!measureMemory(path, calls, series, nullptr))
        return 1;
    QProcess child;
    QStringList childArguments{QStringLiteral("--window-memory"), path, QStringLiteral("--calls"),
                               QString::number(calls)};
    if (fixedThreshold)
        childArguments << QStringLiteral("--fixed-mmap-threshold");
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), childArguments);
    const QList<QByteArray> figures = child.waitForFinished(600000) && child.exitCode() == 0
                                          ? child.readAllStandardOutput().trimmed().split(' ')
                                          : QList<QByteArray>{};
    if (figures.size() != 4) {
        std::fprintf(stderr, "tesselka_drop_bench: the drops on the window could not be measured\n");
        return 1;
    }
    series.push_back(
        {figures[0].toDouble(), figures[1].toDouble(), figures[2].toDouble(), figures[3].toDouble(), true});

    std::printf("A %d x %d JPEG of %.1f MiB.\n\n", kWidth, kHeight, QFile(path).size() / (1024.0 * 1024.0));
    if (rounds > 0) {
        WindowDrops window;
        printTimes(path, rounds, window);
    }
    printMemory(before, calls, fixedThreshold, series);
    return 0;
}
