// artwork/tests/dropped_picture_reader_test.cpp: dropped files read one at a time on a thread of their own,
// answered on the reader's thread, within the time limit, and never after the reader is gone; a read that waits
// on its file holds the only thread, and quitting does not wait on it; a thread that cannot start is refused.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <memory>
#include <thread>

#include "artwork/dropped_picture_reader.h"
#include "tests/support/failing_thread_starts.h"
#include "tests/support/hostile_pictures.h"
#include "tests/support/stalled_reads.h"

using artwork::DroppedPicture;
using artwork::DroppedPictureReader;
using artwork::DropRefusal;

namespace {

int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

}  // namespace

class DroppedPictureReaderTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    QString small_, large_, gate_;

    QString write(const char* name, const QByteArray& bytes)
    {
        QFile file(dir_.filePath(QString::fromUtf8(name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", name);
        return file.fileName();
    }

private slots:
    void initTestCase()
    {
        small_ = write("mala.png", test_support::plainPng({640, 480}, false, 8));
        // Decoded whole, 48 MB: it outlasts a limit of a few milliseconds.
        large_ = write("velika.png", test_support::plainPng({4000, 3000}, true, 8));
        gate_ = write("zasun", "z");
    }

    void answersOnItsThreadOneAtATime()
    {
        DroppedPictureReader reader(nullptr, std::chrono::minutes(1));  // a sanitizer's build takes seconds
        QThread* answeredOn = nullptr;
        connect(&reader, &DroppedPictureReader::finished, this, [&] { answeredOn = QThread::currentThread(); });
        QSignalSpy answers(&reader, &DroppedPictureReader::finished);
        int ticks = 0;  // the event loop goes on meanwhile
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { ticks += answers.isEmpty(); });
        ticker.start(0);

        QVERIFY(reader.start(platform::LocalPath(large_), 1));
        QVERIFY(reader.busy());
        QVERIFY(!reader.start(platform::LocalPath(small_), 1));
        QVERIFY(answers.wait(10000));
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answeredOn, QThread::currentThread());
        QVERIFY(ticks > 0);
        const auto dropped = answers.front().front().value<DroppedPicture>();
        QCOMPARE(dropped.fileName, QStringLiteral("velika.png"));
        QVERIFY2(dropped.pieces, qPrintable(dropped.message()));
        QVERIFY(!reader.busy());

        QVERIFY(reader.start(platform::LocalPath(dir_.filePath(QStringLiteral("nestala.png"))), 1));
        QVERIFY(answers.wait(10000));
        QCOMPARE(answers.back().front().value<DroppedPicture>().refusal, std::optional(DropRefusal::Missing));
    }

#ifdef Q_OS_LINUX
    // A read not done at the limit is answered then; its picture, once decoded, is dropped,
    // and no other read starts until it is. The decoding here first opens a file whose
    // opening waits until the test lets it go, so that the limit falls while the picture is
    // decoded however late the thread runs, and the decoding lasts until the answer is seen.
    void answersAtItsLimit()
    {
        const QByteArray gate = QFile::encodeName(gate_);
        test_support::StalledReads::stall(gate);
        DroppedPictureReader reader(nullptr, std::chrono::milliseconds(5),
                                    [gate](platform::FileContents contents, QSize target) {
                                        ::close(::open(gate.constData(), O_RDONLY));
                                        return artwork::boardPictureOf(std::move(contents), target);
                                    });
        QSignalSpy answers(&reader, &DroppedPictureReader::finished);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(reader.start(platform::LocalPath(large_), 1));
        // No event loop runs, so no answer can come, until the file is read and its decoding has begun.
        while (test_support::StalledReads::waiting() == 0 && clock.elapsed() < 10000)
            QThread::msleep(1);
        QCOMPARE(test_support::StalledReads::waiting(), 1);
        QElapsedTimer sinceDecoding;
        sinceDecoding.start();
        QVERIFY(answers.wait(10000));
        // At its own limit, which has passed by now: not sooner, and not at the game's limit, by which time a second
        // or more would pass here (a busy machine may delay the answer, never by that much).
        QVERIFY2(clock.elapsed() >= 5 && sinceDecoding.elapsed() < 1000,
                 qPrintable(QStringLiteral("answered %1 ms after the start, %2 ms after the decoding began")
                                .arg(clock.elapsed())
                                .arg(sinceDecoding.elapsed())));
        const auto dropped = answers.front().front().value<DroppedPicture>();
        QCOMPARE(dropped.refusal, std::optional(DropRefusal::TooLarge));
        QCOMPARE(dropped.message(), QStringLiteral("velika.png: slika je prevelika"));
        QCOMPARE(test_support::StalledReads::waiting(), 1);  // still decoding
        QVERIFY(reader.busy());
        QVERIFY(!reader.start(platform::LocalPath(small_), 1));
        test_support::StalledReads::release();
        QTRY_VERIFY_WITH_TIMEOUT(!reader.busy(), 10000);
        QTest::qWait(50);
        QCOMPARE(answers.size(), 1);
    }
#endif

    // The reader goes while a picture is decoded: nothing reaches it afterwards (the
    // sanitizers see to that), and the thread ends first.
    void goesWhileDecoding()
    {
        auto reader = std::make_unique<DroppedPictureReader>();
        bool answered = false;
        connect(reader.get(), &DroppedPictureReader::finished, this, [&] { answered = true; });
        QVERIFY(reader->start(platform::LocalPath(large_), 1));
        QTest::qWait(20);
        reader.reset();
        QTest::qWait(100);
        QVERIFY(!answered);
    }

#ifdef Q_OS_LINUX
    // A read that waits on its file past the limit is answered then, with its own reason; until
    // the system lets its thread go, no other read starts, so a file that never answers holds one
    // thread however often it is dropped. Once it has gone, the next file is read.
    void aReadPastItsLimitHoldsTheOnlyThread()
    {
        const int before = threadCount();
        test_support::StalledReads::stall(QFile::encodeName(small_));
        DroppedPictureReader reader(nullptr, std::chrono::milliseconds(1));
        QSignalSpy answers(&reader, &DroppedPictureReader::finished);
        QVERIFY(reader.start(platform::LocalPath(small_), 1));
        QVERIFY(answers.wait(10000));
        const auto dropped = answers.front().front().value<DroppedPicture>();
        QCOMPARE(dropped.refusal, std::optional(DropRefusal::ReadTooLong));
        QCOMPARE(dropped.message(), QStringLiteral("mala.png: datoteka se čita predugo"));
        QTRY_COMPARE(test_support::StalledReads::waiting(), 1);
        for (int again = 0; again < 5; ++again) {
            QVERIFY(reader.busy());
            QVERIFY(!reader.start(platform::LocalPath(large_), 1));
            QTest::qWait(5);
        }
        QCOMPARE(threadCount(), before + 1);
        QCOMPARE(test_support::StalledReads::waiting(), 1);
        QCOMPARE(DroppedPictureReader::threadsRunning(), 1);

        test_support::StalledReads::release();
        QTRY_VERIFY(!reader.busy());
        QTRY_COMPARE(DroppedPictureReader::threadsRunning(), 0);
        QTRY_COMPARE(threadCount(), before);
        QCOMPARE(answers.size(), 1);  // the late picture is thrown away
    }

    // Quitting does not wait on a read that waits on its file: the reader goes at once, and the
    // thread, once let go, ends by itself and tells no one.
    void goesWithoutWaitingOnAStalledRead()
    {
        const int before = threadCount();
        test_support::StalledReads::stall(QFile::encodeName(small_));
        auto reader = std::make_unique<DroppedPictureReader>(nullptr, std::chrono::minutes(1));
        bool answered = false;
        connect(reader.get(), &DroppedPictureReader::finished, this, [&] { answered = true; });
        QVERIFY(reader->start(platform::LocalPath(small_), 1));
        QTRY_COMPARE(test_support::StalledReads::waiting(), 1);
        // Should the reader wait on the read after all, the file answers in a second: the test
        // then fails on the time, not by the timeout.
        std::thread answersLate([] {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            test_support::StalledReads::release();
        });
        QElapsedTimer clock;
        clock.start();
        reader.reset();
        const qint64 gone = clock.elapsed();
        const int waitingWhenGone = test_support::StalledReads::waiting();
        const int runningWhenGone = DroppedPictureReader::threadsRunning();
        answersLate.join();
        QVERIFY2(gone < 100, qPrintable(QStringLiteral("gone after %1 ms").arg(gone)));
        QCOMPARE(waitingWhenGone, 1);
        QCOMPARE(runningWhenGone, 1);  // its reader gone, the thread still counts until it has ended
        QTRY_COMPARE(DroppedPictureReader::threadsRunning(), 0);
        QTRY_COMPARE(threadCount(), before);
        QTest::qWait(20);
        QVERIFY(!answered);
    }

    // A thread that cannot start is answered as any refusal is, from the event loop and not
    // inside the start, in the game's words; the reader takes the next file.
    void aThreadThatCannotStartIsRefused()
    {
        DroppedPictureReader reader;
        QSignalSpy answers(&reader, &DroppedPictureReader::finished);
        {
            const test_support::FailingThreadStarts failing;
            QVERIFY(reader.start(platform::LocalPath(small_), 1));
        }
        QVERIFY(answers.isEmpty());
        QVERIFY(answers.wait(10000));
        QCOMPARE(answers.size(), 1);
        const auto dropped = answers.front().front().value<DroppedPicture>();
        QCOMPARE(dropped.message(), QStringLiteral("mala.png: nema dovoljno sistemskih resursa"));
        QVERIFY(!reader.busy());
        QVERIFY(reader.start(platform::LocalPath(small_), 1));
        QVERIFY(answers.wait(10000));
        QVERIFY2(answers.back().front().value<DroppedPicture>().pieces, "read once threads start again");
    }
#endif

    // A file is read up to the drop's size bound, and refused on the first byte past it, before
    // any of it is read (the file here is a hole, so that reading past the bound would cost time).
    void filesAreReadUpToTheBound_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("played");
        QTest::newRow("a PNG padded to the bound, read whole") << artwork::kMaxDroppedFileBytes << true;
        QTest::newRow("a byte more, refused") << artwork::kMaxDroppedFileBytes + 1 << false;
    }

    void filesAreReadUpToTheBound()
    {
        QFETCH(qint64, size);
        QFETCH(bool, played);
        QFile file(dir_.filePath(QStringLiteral("dopunjena.png")));
        const QByteArray png = test_support::plainPng({640, 480}, false, 8);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(png) == png.size());
        QVERIFY(file.resize(size));  // what follows the end chunk is no part of the picture
        file.close();
        DroppedPictureReader reader(nullptr, std::chrono::minutes(1));
        QSignalSpy answers(&reader, &DroppedPictureReader::finished);
        QVERIFY(reader.start(platform::LocalPath(file.fileName()), 1));
        QVERIFY(answers.wait(30000));
        const auto dropped = answers.front().front().value<DroppedPicture>();
        if (played)
            QVERIFY2(dropped.pieces, qPrintable(dropped.message()));
        else
            QCOMPARE(dropped.refusal, std::optional(DropRefusal::TooLarge));
    }
};

QTEST_MAIN(DroppedPictureReaderTest)
#include "dropped_picture_reader_test.moc"
