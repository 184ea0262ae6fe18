// artwork/tests/short_of_memory_test.cpp: a picture that the memory there is cannot decode is refused as too large,
// not as damaged; a damaged one stays damaged, and a small one plays, with the same memory.
//
// Each file is read by a child process of this program that runs short of memory as under `prlimit --as`: its
// address space is bounded a little above what it holds when it starts reading. The sanitizers' build reserves
// terabytes of address space at its start, so there the child's bound is AddressSanitizer's largest allocation.
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif

#include "artwork/dropped_picture.h"
#include "tests/support/hostile_pictures.h"
#include "tests/support/measure.h"

namespace {

constexpr qint64 kHeadroomMiB = 16;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The child: reads the file with at most kHeadroomMiB more memory than it holds now, and prints what became of it.
int readShortOfMemory(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
#ifdef Q_OS_LINUX
    if (!kSanitized) {
        rlimit bounded = {};
        getrlimit(RLIMIT_AS, &bounded);
        bounded.rlim_cur = rlim_t((test_support::statusKib("VmSize") + kHeadroomMiB * 1024) * 1024);
        if (setrlimit(RLIMIT_AS, &bounded) != 0)
            return 2;
    }
#endif
    const artwork::DroppedPicture dropped = artwork::readDroppedPicture(QString::fromLocal8Bit(argv[2]), 1);
    std::printf("%s\n", dropped.pieces ? "played" : qPrintable(artwork::refusalText(*dropped.refusal)));
    return 0;
}

QImage flat(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    return picture;
}

}  // namespace

class ShortOfMemoryTest : public QObject {
    Q_OBJECT
private slots:
    void refusedForTheirSize_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        // Whole chunks, so that the screening takes it, and a byte of its pixels changed, which libpng refuses.
        QByteArray damaged = test_support::plainPng({640, 480}, false, 8);
        damaged[damaged.indexOf("IDAT") + 8] = char(damaged[damaged.indexOf("IDAT") + 8] ^ 0x5A);
        // Decoded at an eighth of its size, but libjpeg holds all its 36 MB of coefficients until its last scan.
        QTest::newRow("progressive JPEG of 4000 x 3000")
            << test_support::encoded(flat({4000, 3000}), "jpeg", 90, true) << "slika je prevelika";
        QTest::newRow("PNG of 4000 x 3000, decoded whole: 48 MB")
            << test_support::plainPng({4000, 3000}, true, 8) << "slika je prevelika";
        QTest::newRow("PNG of 640 x 480 with a damaged pixel: still damaged") << damaged << "slika je oštećena";
        QTest::newRow("PNG of 640 x 480: played") << test_support::plainPng({640, 480}, false, 8) << "played";
    }

    void refusedForTheirSize()
    {
#ifndef Q_OS_LINUX
        QSKIP("the address space is bounded on Linux alone");
#endif
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("slika")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString sanitizers = environment.value(QStringLiteral("ASAN_OPTIONS"));
        environment.insert(
            QStringLiteral("ASAN_OPTIONS"),
            sanitizers + (sanitizers.isEmpty() ? "" : ":")
                + QStringLiteral("max_allocation_size_mb=%1:allocator_may_return_null=1").arg(kHeadroomMiB));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--read"), file.fileName()});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(), expected);
    }
};

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--read") == 0)
        return readShortOfMemory(argc, argv);
    QGuiApplication app(argc, argv);
    ShortOfMemoryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "short_of_memory_test.moc"
