// artwork/tests/dropped_picture_reader_test.cpp: dropped files read one at a time on a thread of their own,
// answered on the reader's thread, within the time limit, and never after the reader is gone.
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <memory>

#include "artwork/dropped_picture_reader.h"
#include "tests/support/hostile_pictures.h"

using artwork::DroppedPicture;
using artwork::DroppedPictureReader;
using artwork::DropRefusal;

class DroppedPictureReaderTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    QString small_, large_;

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

    // A read not done at the limit is answered then; its picture, once decoded, is dropped,
    // and no other read starts until it is.
    void answersAtItsLimit()
    {
        DroppedPictureReader reader(nullptr, std::chrono::milliseconds(5));
        QSignalSpy answers(&reader, &DroppedPictureReader::finished);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(reader.start(platform::LocalPath(large_), 1));
        QVERIFY(answers.wait(10000));
        QVERIFY2(clock.elapsed() < 100, qPrintable(QStringLiteral("answered after %1 ms").arg(clock.elapsed())));
        const auto dropped = answers.front().front().value<DroppedPicture>();
        QCOMPARE(dropped.refusal, std::optional(DropRefusal::TooLarge));
        QCOMPARE(dropped.message(), QStringLiteral("velika.png: slika je prevelika"));
        QVERIFY(reader.busy());  // still decoding
        QVERIFY(!reader.start(platform::LocalPath(small_), 1));
        QTRY_VERIFY_WITH_TIMEOUT(!reader.busy(), 10000);
        QTest::qWait(50);
        QCOMPARE(answers.size(), 1);
    }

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
};

QTEST_MAIN(DroppedPictureReaderTest)
#include "dropped_picture_reader_test.moc"
