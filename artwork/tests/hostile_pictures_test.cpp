// artwork/tests/hostile_pictures_test.cpp: files made to cost a reader much for their few bytes, each refused or
// played within the time and the memory it may cost, no piece carrying their text; no thread started for them.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <optional>

#ifdef Q_OS_LINUX
#include <sys/stat.h>
#endif

#include "artwork/dropped_picture.h"
#include "tests/support/hostile_pictures.h"
#include "tests/support/measure.h"

using artwork::DropRefusal;

Q_DECLARE_METATYPE(std::optional<DropRefusal>)

namespace {

using namespace test_support;

#ifdef Q_OS_LINUX
int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}
#endif

// What running `work` cost: the time the process spent on the CPU meanwhile (user and system,
// every thread's), the time that passed, and how far above the memory resident before it the
// process's resident memory peaked meanwhile (Linux; -1 elsewhere). A busy machine stretches
// the time that passes, not the time on the CPU.
struct Cost {
    double cpuSeconds = 0;
    double wallSeconds = 0;
    double peakMiB = -1;
};

template <typename Work>
Cost costOf(Work work)
{
    Cost cost;
#ifdef Q_OS_LINUX
    const qint64 before = test_support::statusKib("VmRSS");
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1)  // the peak starts again from here
        qFatal("cannot reset the peak of resident memory");
    reset.close();
#endif
    QElapsedTimer clock;
    clock.start();
    const double cpuBefore = test_support::cpuSeconds();
    work();
    cost.cpuSeconds = test_support::cpuSeconds() - cpuBefore;
    cost.wallSeconds = clock.nsecsElapsed() / 1e9;
#ifdef Q_OS_LINUX
    cost.peakMiB = (test_support::statusKib("VmHWM") - before) / 1024.0;
#endif
    return cost;
}

QImage picture()
{
    QImage image(480, 360, QImage::Format_RGB32);
    image.fill(QColor(30, 140, 90));
    return image;
}

}  // namespace

class HostilePicturesTest : public QObject {
    Q_OBJECT
private slots:
    void eachCostsAtMostItsShare_data();
    void eachCostsAtMostItsShare();
    void readingStartsNoThread();
};

void HostilePicturesTest::eachCostsAtMostItsShare_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");  // "pipe" and "hole" make a pipe and a sparse file of 8 GiB
    QTest::addColumn<std::optional<DropRefusal>>("expected");  // nothing: played
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("peakMiB");
    const std::optional<DropRefusal> played;
    const QByteArray png = encoded(picture(), "png"), jpeg = encoded(picture(), "jpeg");
    const auto row = [](const char* what, const char* name, const QByteArray& bytes,
                        std::optional<DropRefusal> expected, double seconds, double peakMiB) {
        QTest::newRow(what) << QString::fromUtf8(name) << bytes << expected << seconds << peakMiB;
    };
    // clang-format off
    row("PNG, 100 zTXt chunks inflating to 1 MB each (100 kB)", "tekst.png",
        pngWithText(picture(), "zTXt", 100, 1 << 20), played, 0.5, 16);
    row("PNG, 100 compressed iTXt chunks of 1 MB (100 kB)", "tekst.png",
        pngWithText(picture(), "iTXt", 100, 1 << 20), played, 0.5, 16);
    row("PNG, 16 tEXt chunks of 1 MB", "tekst.png", pngWithText(picture(), "tEXt", 16, 1 << 20), played, 0.5, 48);
    row("PNG whose text chunk claims 1.5 GB (1 kB)", "tekst.png", pngClaimingChunk(1500000000),
        DropRefusal::Damaged, 0.1, 8);
    row("JPEG, 200 comments of 60 kB", "komentari.jpg", jpegWithComments(jpeg, 200, 60000), played, 0.5, 40);
    row("progressive JPEG of 2048 x 2048 in 3000 scans (15 kB)", "skenovi.jpg",
        jpegWithRepeatedScans({2048, 2048}, 3000), DropRefusal::TooLarge, 0.2, 16);
    row("JPEG before a hole of 8 GiB", "rupa.jpg", "hole", DropRefusal::TooLarge, 0.1, 8);
    row("a pipe under a PNG's name", "cev.png", "pipe", DropRefusal::NotAPicture, 0.1, 8);
    row("GIF on a screen of 65535 x 65535 (45 bytes)", "ekran.gif", gifClaimingScreen({65535, 65535}),
        DropRefusal::TooLarge, 0.1, 8);
    row("GIF on a screen of 8000 x 8000", "ekran.gif", gifClaimingScreen({8000, 8000}), DropRefusal::TooLarge, 0.1, 8);
    row("BMP of 30000 x 30000 (4 kB)", "velika.bmp", bmpClaiming(30000, 30000), DropRefusal::TooLarge, 0.1, 8);
    row("BMP of 8000 x -8000, stored top down", "obrnuta.bmp", bmpClaiming(8000, -8000), DropRefusal::TooLarge,
        0.1, 8);
    // Sides whose product, or product times a pixel's bytes, passes 2^31 or 2^63: refused for
    // their size, never let through by a cost that wrapped round.
    constexpr int kSide = 2147483647;  // 2^31 - 1, the largest a PNG or a BMP may give
    row("PNG of 65536 x 32768: sides past 2^31", "strane.png", pngClaiming({65536, 32768}), DropRefusal::TooLarge,
        0.1, 8);
    row("PNG of 2^31 - 1 x 2^30 + 1: times 4 bytes past 2^63", "strane.png", pngClaiming({kSide, 1073741825}),
        DropRefusal::TooLarge, 0.1, 8);
    row("PNG of 2^31 - 1 x 2^31 - 1: sides past 2^61, times 4 past 2^63", "strane.png", pngClaiming({kSide, kSide}),
        DropRefusal::TooLarge, 0.1, 8);
    row("PNG of 16 bits, 2^31 - 1 x 2^31 - 1: times 8 bytes past 2^64", "strane.png", pngClaiming({kSide, kSide}, 16),
        DropRefusal::TooLarge, 0.1, 8);
    row("BMP of 65536 x 32768: sides past 2^31", "strane.bmp", bmpClaiming(65536, 32768), DropRefusal::TooLarge, 0.1,
        8);
    row("BMP of 2^31 - 1 x 2^31 - 1: times 4 bytes past 2^63", "strane.bmp", bmpClaiming(kSide, kSide),
        DropRefusal::TooLarge, 0.1, 8);
    row("BMP of 2^31 - 1 x -(2^31 - 1), top down: times 4 past 2^63", "strane.bmp", bmpClaiming(kSide, -kSide),
        DropRefusal::TooLarge, 0.1, 8);
    row("SVG under a PNG's name", "crtež.png", svgDrawing(1000), DropRefusal::UnsupportedKind, 0.1, 8);
    row("TIFF under a PNG's name", "slika.png", QByteArray("II*\0\x08\0\0\0", 8) + QByteArray(64, '\0'),
        DropRefusal::UnsupportedKind, 0.1, 8);
    row("icon holding a PNG of 50000 x 50000, under a PNG's name", "ikona.png", icoHolding(pngClaiming({50000, 50000})),
        DropRefusal::UnsupportedKind, 0.1, 8);
    row("X bitmap of 30000 x 30000 (C text) under a PNG's name", "bitmapa.png", xbmClaiming({30000, 30000}),
        DropRefusal::NotAPicture, 0.1, 8);
    row("the plain PNG beside them", "obična.png", png, played, 0.5, 16);
    // clang-format on
}

void HostilePicturesTest::eachCostsAtMostItsShare()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(std::optional<DropRefusal>, expected);
    QFETCH(double, seconds);
    QFETCH(double, peakMiB);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (bytes == "pipe") {
#ifdef Q_OS_LINUX
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#else
        QSKIP("pipes are named in a file system on Linux alone");
#endif
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (bytes == "hole") {
            file.write(encoded(picture(), "jpeg"));
            QVERIFY(file.resize(qint64(8) << 30));
        } else {
            QCOMPARE(file.write(bytes), bytes.size());
        }
    }

    std::optional<artwork::DroppedPicture> dropped;
    const Cost cost = costOf([&] { dropped = artwork::readDroppedPicture(path, 1); });
    QCOMPARE(dropped->refusal, expected);
    QVERIFY2(cost.cpuSeconds <= seconds,
             qPrintable(QStringLiteral("%1 s on the CPU, more than %2 s").arg(cost.cpuSeconds).arg(seconds)));
    // Nor does any wait: a drop is answered within its time limit, however busy the machine.
    const double limit = std::chrono::duration<double>(artwork::kDropTimeLimit).count();
    QVERIFY2(cost.wallSeconds < limit,
             qPrintable(QStringLiteral("%1 s passed, the drop's limit is %2 s").arg(cost.wallSeconds).arg(limit)));
#ifdef Q_OS_LINUX
    QVERIFY2(cost.peakMiB <= peakMiB,
             qPrintable(QStringLiteral("%1 MiB at its peak, more than %2 MiB").arg(cost.peakMiB).arg(peakMiB)));
#endif
    if (!expected) {
        QVERIFY(dropped->pieces);
        for (const QPixmap& piece : *dropped->pieces)
            QCOMPARE(piece.toImage().textKeys(), QStringList());
    }
}

// Qt's own scaling and conversion hand a large picture to threads of a pool of Qt's, each of
// which needs a file descriptor: under a low limit on descriptors, one that cannot get one
// ends the game. Reading a picture on a thread of the game's own must start none.
void HostilePicturesTest::readingStartsNoThread()
{
#ifdef Q_OS_LINUX
    QTemporaryDir dir;
    const int before = threadCount();
    QImage photo(4000, 3000, QImage::Format_RGB32);
    photo.fill(QColor(200, 30, 30));
    const QSize size(4000, 3000);
    // clang-format off
    const std::pair<const char*, QByteArray> files[] = {
        {"velika.jpg", encoded(photo, "jpeg")},           // decoded at a quarter of its size, then scaled
        {"providna.png", plainPng(size, true, 8)},        // decoded whole, 32-bit with alpha
        {"duboka.png", plainPng(size, false, 16)},        // decoded whole, 64-bit: converted
        {"velika.bmp", bmpClaiming(4000, 3000).left(54) + QByteArray(4000 * 3000 * 3, '\x50')},
    };
    // clang-format on
    QCOMPARE(threadCount(), before);  // the files are made without any of Qt's threads
    for (const auto& [name, bytes] : files) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        const artwork::DroppedPicture dropped = artwork::readDroppedPicture(file.fileName(), 2);
        QVERIFY2(dropped.pieces, qPrintable(dropped.message()));
        QVERIFY2(threadCount() == before, name);
    }
#else
    QSKIP("threads are counted through /proc on Linux alone");
#endif
}

QTEST_MAIN(HostilePicturesTest)
#include "hostile_pictures_test.moc"
