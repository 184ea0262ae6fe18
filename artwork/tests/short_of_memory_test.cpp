// artwork/tests/short_of_memory_test.cpp: a picture that the memory there is cannot decode is refused as too large,
// not as damaged; a damaged one stays damaged, and a small one plays, with the same memory.
//
// Memory runs short as under `prlimit --as`: the address space is bounded a little above what the test holds when a
// picture is read. The sanitizers' build reserves terabytes of address space at its start, so there the bound is
// AddressSanitizer's largest allocation instead, which CMake sets for this test (ASAN_OPTIONS).
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif

#include "artwork/dropped_picture.h"
#include "tests/support/hostile_pictures.h"
#include "tests/support/measure.h"

using artwork::DropRefusal;

Q_DECLARE_METATYPE(std::optional<DropRefusal>)

namespace {

constexpr qint64 kHeadroomMiB = 16;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Reads the file with at most kHeadroomMiB more address space than is in use now (Linux).
artwork::DroppedPicture readShortOfMemory(const QString& path)
{
#ifdef Q_OS_LINUX
    if (kSanitized)
        return artwork::readDroppedPicture(path, 1);
    rlimit before = {};
    if (getrlimit(RLIMIT_AS, &before) != 0)
        qFatal("cannot read the limit of the address space");
    rlimit bounded = before;
    bounded.rlim_cur = rlim_t((test_support::statusKib("VmSize") + kHeadroomMiB * 1024) * 1024);
    if (setrlimit(RLIMIT_AS, &bounded) != 0)
        qFatal("cannot bound the address space");
    artwork::DroppedPicture dropped = artwork::readDroppedPicture(path, 1);
    setrlimit(RLIMIT_AS, &before);
    return dropped;
#else
    return artwork::readDroppedPicture(path, 1);
#endif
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
    void initTestCase()
    {
#ifndef Q_OS_LINUX
        QSKIP("the address space is bounded on Linux alone");
#endif
        if (kSanitized)
            QVERIFY2(qEnvironmentVariable("ASAN_OPTIONS").contains(QLatin1String("max_allocation_size_mb=16")),
                     "the sanitizers' build bounds memory through ASAN_OPTIONS, which CMake sets for this test");
    }

    void refusedForTheirSize_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<std::optional<DropRefusal>>("expected");  // nothing: played
        // Whole chunks, so that the screening takes it, and a byte of its pixels changed, which libpng refuses.
        QByteArray damaged = test_support::plainPng({640, 480}, false, 8);
        damaged[damaged.indexOf("IDAT") + 8] = char(damaged[damaged.indexOf("IDAT") + 8] ^ 0x5A);
        // Decoded at an eighth of its size, but libjpeg holds all its 36 MB of coefficients until its last scan.
        QTest::newRow("progressive JPEG of 4000 x 3000")
            << test_support::encoded(flat({4000, 3000}), "jpeg", 90, true) << std::optional(DropRefusal::TooLarge);
        QTest::newRow("PNG of 4000 x 3000, decoded whole: 48 MB")
            << test_support::plainPng({4000, 3000}, true, 8) << std::optional(DropRefusal::TooLarge);
        QTest::newRow("PNG of 640 x 480 with a damaged pixel: still damaged")
            << damaged << std::optional(DropRefusal::Damaged);
        QTest::newRow("PNG of 640 x 480: played")
            << test_support::plainPng({640, 480}, false, 8) << std::optional<DropRefusal>();
    }

    void refusedForTheirSize()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(std::optional<DropRefusal>, expected);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("slika")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        const artwork::DroppedPicture dropped = readShortOfMemory(file.fileName());
        QCOMPARE(dropped.refusal, expected);
        QCOMPARE(dropped.pieces.has_value(), !expected);
    }
};

QTEST_MAIN(ShortOfMemoryTest)
#include "short_of_memory_test.moc"
