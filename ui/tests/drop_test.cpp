// ui/tests/drop_test.cpp: a picture file dropped on the main window starts a game with it; bad drops change nothing.
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QImageWriter>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <functional>
#include <random>

#include "artwork/dropped_picture_reader.h"
#include "artwork/picture_sets.h"
#include "platform/application.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/random.h"
#include "platform/timer.h"
#include "tests/support/failing_thread_starts.h"
#include "tests/support/hostile_pictures.h"
#include "tests/support/picture_files.h"
#include "tests/support/qt_test_main.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

namespace {

using test_support::encoded;

class FixedRandom final : public platform::SeedableRandom {
public:
    void seedFromClock() override {}
    int below(int n) override { return std::uniform_int_distribution<int>(0, n - 1)(engine_); }

private:
    std::mt19937 engine_{3};
};

// The colour of piece N of the test picture: far apart for each piece, so
// that a JPEG keeps them apart and a piece on the wrong tile shows.
QColor pieceColour(int piece)
{
    const int column = (piece - 1) % 8, row = (piece - 1) / 8;
    return {20 + 33 * column, 20 + 42 * row, column % 2 == row % 2 ? 40 : 220};
}

// 960 x 720, twice the board: each piece a flat square of its own colour.
QImage testPicture()
{
    QImage picture(960, 720, QImage::Format_RGB32);
    QPainter painter(&picture);
    for (int piece = 1; piece <= 48; ++piece)
        painter.fillRect(((piece - 1) % 8) * 120, ((piece - 1) / 8) * 120, 120, 120, pieceColour(piece));
    return picture;
}

bool near(QRgb pixel, const QColor& colour)
{
    return qAbs(qRed(pixel) - colour.red()) <= 40 && qAbs(qGreen(pixel) - colour.green()) <= 40
           && qAbs(qBlue(pixel) - colour.blue()) <= 40;
}

// Everything a refused drop must leave as it was.
struct Snapshot {
    puzzle::Board board;
    QString counter;
    QString chooser;
    bool solveEnabled;
    bool timerEnabled;
    QList<qint64> pictures;

    bool operator==(const Snapshot&) const = default;
};

struct DragAnswer {
    bool entered = false;                      // the drag was accepted while over the window
    bool dropped = false;                      // the drop was accepted
    Qt::DropAction action = Qt::IgnoreAction;  // as what the drop was taken
};

}  // namespace

class DropTest : public QObject {
    Q_OBJECT

private:
    FixedRandom random_;
    std::unique_ptr<TForm1> form_;
    std::unique_ptr<TForm2> dialog_;
    QTemporaryDir dir_;

    QString path(const QString& name) const { return dir_.filePath(name); }

    template <typename T>
    T& control(const QString& name) const
    {
        T* found = form_->findChild<T*>(name, Qt::FindDirectChildrenOnly);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return *found;
    }
    platform::Image& tile(int n) const { return control<platform::Image>(QStringLiteral("Image%1").arg(n)); }
    QComboBox& chooser() const { return control<QComboBox>(QStringLiteral("ComboBox1")); }

    Snapshot snapshot() const
    {
        Snapshot shot{form_->board(),
                      control<platform::Label>(QStringLiteral("Label53")).text(),
                      chooser().currentText(),
                      control<platform::Label>(QStringLiteral("Label51")).isEnabled(),
                      form_->findChild<platform::Timer*>(QStringLiteral("Timer1"))->isEnabled(),
                      {}};
        for (int n = 1; n <= 48; ++n)
            shot.pictures.append(tile(n).picture().cacheKey());
        return shot;
    }

    // A drag as the window system hands it over: to the window, which finds
    // the control under the point and the first of its parents that takes
    // drops; entered, moved once, then dropped when it was accepted.
    DragAnswer drag(const QList<QUrl>& urls, QPoint at = {246, 264}, bool dropEvenIfRefused = false,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMimeData data;
        data.setUrls(urls);
        // File managers offer the paths as text too.
        QStringList paths;
        for (const QUrl& url : urls)
            paths << (url.isLocalFile() ? url.toLocalFile() : url.toString());
        data.setText(paths.join(u'\n'));
        QWindow* window = form_->windowHandle();
        DragAnswer answer;
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(window, &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(window, &move);
        answer.entered = enter.isAccepted() && move.isAccepted();
        if (answer.entered || dropEvenIfRefused) {
            QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, modifiers);
            QCoreApplication::sendEvent(window, &drop);
            answer.dropped = drop.isAccepted();
            answer.action = drop.dropAction();
        } else {
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(window, &leave);
        }
        return answer;
    }

    void newGame() { QTest::mouseClick(form_->windowHandle(), Qt::LeftButton, {}, QPoint(135, 26)); }

    // A set's game, solved: the clock stands still, so nothing changes by itself.
    void solvedGame(const QString& set)
    {
        chooser().setEditText(set);
        newGame();
        form_->setCompletionDialog(nullptr);
        form_->Label51Click();
        form_->setCompletionDialog(dialog_.get());
    }

    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path(name)).path());
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Runs `check` once a message box is open, then closes it.
    void whenBoxShows(std::function<void(QMessageBox&)> check)
    {
        auto* poll = new QTimer(form_.get());
        QObject::connect(poll, &QTimer::timeout, poll, [poll, check] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            poll->deleteLater();
            check(*box);
            box->accept();
        });
        poll->start(5);
    }

    void showsTheTestPicture()
    {
        for (int n = 1; n <= 48; ++n) {
            const QImage piece = tile(n).picture().toImage();
            QCOMPARE(piece.size(), QSize(60, 60));
            for (const QPoint at : {QPoint(5, 5), QPoint(30, 30), QPoint(54, 54)})
                QVERIFY2(near(piece.pixel(at), pieceColour(n)), qPrintable(QStringLiteral("tile %1").arg(n)));
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        writeFile(QStringLiteral("moje slike/Đurđevdan.jpg"), encoded(testPicture(), "jpeg"));
        writeFile(QStringLiteral("druga.png"), encoded(testPicture(), "png"));
        writeFile(QStringLiteral("pismo.png"), "Draga, stigli smo dobro.\n");
        writeFile(QStringLiteral("beleške.txt"), "nije slika\n");
        const QByteArray jpeg = encoded(testPicture(), "jpeg");
        writeFile(QStringLiteral("prekinuta.jpg"), jpeg.left(jpeg.size() / 2));
        writeFile(QStringLiteral("moje slike/Šišmiš.png"), encoded(testPicture(), "png").left(900));
        writeFile(QStringLiteral("bomba.png"), test_support::pngClaiming({50000, 50000}));
        writeFile(QStringLiteral("crtež.svg"), test_support::svgDrawing(10));
        writeFile(QStringLiteral("crtež.png"), test_support::svgDrawing(10));
        // Read for as long as the event loop does not run, as it does not between two drags.
        writeFile(QStringLiteral("velika.png"), test_support::plainPng({1200, 900}, true, 8));
        QVERIFY(QDir().mkpath(path(QStringLiteral("fascikla.png"))));
    }

    void init()
    {
        form_ = std::make_unique<TForm1>(random_);
        dialog_ = std::make_unique<TForm2>(form_.get());
        form_->setCompletionDialog(dialog_.get());
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }

    void cleanup()
    {
        dialog_.reset();
        form_.reset();
    }

    // A dropped picture is played as "Nova Igra" plays a set, and stays for
    // the next games until a set is named again.
    void pictureStartsAGameAndStays()
    {
        solvedGame(QStringLiteral("Zorvela"));
        const puzzle::Board solved = form_->board();
        const DragAnswer answer = drag({QUrl::fromLocalFile(path(QStringLiteral("moje slike/Đurđevdan.jpg")))});
        QVERIFY(answer.entered);
        QVERIFY(answer.dropped);
        QCOMPARE(answer.action, Qt::CopyAction);
        QTRY_COMPARE(chooser().currentText(), QStringLiteral("Đurđevdan.jpg"));
        QVERIFY(!QApplication::activeModalWidget());
        showsTheTestPicture();
        const Snapshot game = snapshot();
        QVERIFY(game.board != solved);
        QCOMPARE(game.board.tile(1).Tag, 1);
        QCOMPARE(game.board.EmptyCell, 49);
        QCOMPARE(game.counter, QStringLiteral("000"));
        QVERIFY(game.solveEnabled);
        QVERIFY(game.timerEnabled);

        newGame();  // the chooser names the file, no set: the picture stays
        const Snapshot next = snapshot();
        QVERIFY(next.board != game.board);
        QCOMPARE(next.pictures, game.pictures);
        QCOMPARE(next.chooser, QStringLiteral("Đurđevdan.jpg"));

        chooser().setEditText(QStringLiteral("Brojevi"));
        newGame();
        const artwork::Pieces numbers = artwork::pieces(artwork::PictureSet::Numbers, form_->devicePixelRatioF());
        for (int n = 1; n <= 48; ++n)
            QCOMPARE(tile(n).picture().toImage(), numbers[n - 1].toImage());
    }

    // A drop on the chooser plays the file too, rather than typing its path;
    // a drag that a file manager would make a move (Shift held) is taken as a
    // copy, so the file stays where it is.
    void pictureDroppedOnTheChooser()
    {
        const DragAnswer answer =
            drag({QUrl::fromLocalFile(path(QStringLiteral("druga.png")))}, {380, 28}, false, Qt::ShiftModifier);
        QVERIFY(answer.dropped);
        QCOMPARE(answer.action, Qt::CopyAction);
        QTRY_COMPARE(chooser().currentText(), QStringLiteral("druga.png"));
        showsTheTestPicture();
    }

    void badDropChangesNothing_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("message");  // empty: refused while dragged
        const auto file = [this](const char* name) { return QList<QUrl>{QUrl::fromLocalFile(path(name))}; };
        QTest::newRow("text named as a picture") << file("pismo.png") << QStringLiteral("pismo.png: nije slika");
        QTest::newRow("not a picture by its name") << file("beleške.txt") << QString();
        QTest::newRow("cut short") << file("prekinuta.jpg") << QStringLiteral("prekinuta.jpg: slika je oštećena");
        QTest::newRow("damaged, non-ASCII name in a folder with a space")
            << QList<QUrl>{QUrl::fromLocalFile(path(QStringLiteral("moje slike/Šišmiš.png")))}
            << QStringLiteral("Šišmiš.png: slika je oštećena");
        QTest::newRow("decompression bomb") << file("bomba.png") << QStringLiteral("bomba.png: slika je prevelika");
        QTest::newRow("folder named as a picture") << file("fascikla.png") << QString();
        QTest::newRow("two pictures") << (file("druga.png") + file("prekinuta.jpg")) << QString();
        QTest::newRow("remote picture") << QList<QUrl>{QUrl(QStringLiteral("https://example.org/slika.png"))}
                                        << QString();
        QTest::newRow("gone") << file("nestala.png") << QStringLiteral("nestala.png: datoteka ne postoji");
        QTest::newRow("no files at all") << QList<QUrl>{} << QString();
        QTest::newRow("a drawing") << file("crtež.svg") << QString();
        QTest::newRow("a drawing under a picture's name")
            << file("crtež.png") << QStringLiteral("crtež.png: ova vrsta slike nije podržana");
        QTest::newRow("another machine's picture")
            << QList<QUrl>{QUrl(QStringLiteral("file://drugi") + QUrl::fromLocalFile(path("druga.png")).path())}
            << QString();
        QTest::newRow("a URL of a megabyte")
            << QList<QUrl>{QUrl::fromLocalFile(path(QString(1 << 20, u'a') + QStringLiteral(".png")))} << QString();
        const QString longName = QString(40, u'd') + QStringLiteral("ugo ime ") + QString(40, u'z') + ".png";
        QTest::newRow("a long name, cut in the box")
            << QList<QUrl>{QUrl::fromLocalFile(path(longName))}
            << QString(30, u'd') + QChar(0x2026) + QString(25, u'z') + QStringLiteral(".png: datoteka ne postoji");
    }

    void badDropChangesNothing()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, message);
        solvedGame(QStringLiteral("Nerimo"));
        const Snapshot before = snapshot();

        QString shown;
        whenBoxShows([&](QMessageBox& box) { shown = box.text(); });
        const DragAnswer answer = drag(urls, {246, 264}, true);
        if (message.isEmpty()) {
            QVERIFY(!answer.entered);
            QVERIFY(!answer.dropped);  // also when the window is told of the drop all the same
            QTest::qWait(50);
            QCOMPARE(shown, QString());
        } else {
            QVERIFY(answer.entered);
            QTRY_COMPARE(shown, message);
        }
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(snapshot() == before);
    }

#ifdef Q_OS_LINUX
    // With no thread to be had, a drop is still answered at once, and its refusal shown after
    // it, in the game's words, changing nothing.
    void dropWithNoThreadToReadItIsRefusedAfterIt()
    {
        solvedGame(QStringLiteral("Nerimo"));
        const Snapshot before = snapshot();
        QString shown;
        whenBoxShows([&](QMessageBox& box) { shown = box.text(); });
        DragAnswer answer;
        {
            const test_support::FailingThreadStarts failing;
            answer = drag({QUrl::fromLocalFile(path(QStringLiteral("druga.png")))});
        }
        QVERIFY(answer.dropped);
        QCOMPARE(shown, QString());  // no box inside the drop
        QTRY_COMPARE(shown, QStringLiteral("druga.png: nema dovoljno sistemskih resursa"));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(snapshot() == before);
        QVERIFY(drag({QUrl::fromLocalFile(path(QStringLiteral("druga.png")))}).dropped);
        QTRY_COMPARE(chooser().currentText(), QStringLiteral("druga.png"));
    }
#endif

    // The file of "localhost" is this machine's own.
    void pictureOfLocalhostIsPlayed()
    {
        const QUrl url(QStringLiteral("file://localhost") + QUrl::fromLocalFile(path("druga.png")).path());
        QVERIFY(drag({url}).dropped);
        QTRY_COMPARE(chooser().currentText(), QStringLiteral("druga.png"));
        showsTheTestPicture();
    }

    // While a dropped file is read, the game goes on and takes no other drop; once it is
    // read, its game starts and drops are taken again.
    void noOtherDropWhileOneIsRead()
    {
        solvedGame(QStringLiteral("Zorvela"));
        const QList<QUrl> large{QUrl::fromLocalFile(path("velika.png"))};
        const QList<QUrl> other{QUrl::fromLocalFile(path("druga.png"))};
        QVERIFY(drag(large).dropped);
        const DragAnswer meanwhile = drag(other, {246, 264}, true);
        QVERIFY(!meanwhile.entered);
        QVERIFY(!meanwhile.dropped);
        QTRY_COMPARE(chooser().currentText(), QStringLiteral("velika.png"));
        QVERIFY(drag(other).dropped);
        QTRY_COMPARE(chooser().currentText(), QStringLiteral("druga.png"));
    }

    // Under the completion dialog the game stands still: a drag is refused, and
    // the answer to a drop taken just before the dialog opened waits for it:
    // played or shown once OK has closed it, unless a new game came first.
    void answerUnderTheCompletionDialogWaitsForIt_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("newGameFirst");
        QTest::addColumn<QString>("chooserAfter");
        QTest::addColumn<QString>("boxAfter");
        QTest::newRow("a picture, played after OK") << "druga.png" << false << "druga.png" << QString();
        QTest::newRow("a refusal, shown after OK") << "pismo.png" << false << "Zorvela"
                                                   << "pismo.png: nije slika";
        QTest::newRow("a new game at once after OK comes first") << "druga.png" << true << "Zorvela" << QString();
    }

    void answerUnderTheCompletionDialogWaitsForIt()
    {
        QFETCH(QString, file);
        QFETCH(bool, newGameFirst);
        QFETCH(QString, chooserAfter);
        QFETCH(QString, boxAfter);
        const QList<QUrl> picture{QUrl::fromLocalFile(path(file))};
        chooser().setEditText(QStringLiteral("Zorvela"));
        newGame();
        QSignalSpy answers(form_->findChild<artwork::DroppedPictureReader*>(),
                           &artwork::DroppedPictureReader::finished);
        const DragAnswer early = drag(picture);  // answered once the loop runs again, under the dialog
        QVERIFY(early.dropped);
        DragAnswer underDialog;
        QString chooserUnderDialog;
        bool answeredUnderDialog = false;
        auto* poll = new QTimer(form_.get());
        connect(poll, &QTimer::timeout, poll, [&, poll] {
            if (QApplication::activeModalWidget() != dialog_.get())
                return;
            poll->deleteLater();
            answeredUnderDialog = QTest::qWaitFor([&] { return !answers.isEmpty(); }, 10000);
            underDialog = drag(picture, {246, 264}, true);
            QTest::qWait(20);
            chooserUnderDialog = chooser().currentText();
            dialog_->setModalResult(1);
        });
        poll->start(5);
        form_->Label51Click();  // returns when the dialog is closed
        if (newGameFirst)
            newGame();
        QVERIFY(answeredUnderDialog);
        QVERIFY(!underDialog.entered);
        QVERIFY(!underDialog.dropped);
        QCOMPARE(chooserUnderDialog, QStringLiteral("Zorvela"));

        QString shown;
        whenBoxShows([&](QMessageBox& box) { shown = box.text(); });
        if (boxAfter.isEmpty())
            QTest::qWait(100);
        else
            QTRY_COMPARE(shown, boxAfter);
        QTRY_COMPARE(chooser().currentText(), chooserAfter);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(shown, boxAfter);
        if (chooserAfter == file) {
            showsTheTestPicture();
            QVERIFY(form_->findChild<platform::Timer*>(QStringLiteral("Timer1"))->isEnabled());
        }
    }

    // An error inside the drop's handler is shown like any handler's, and the
    // game goes on.
    void errorInTheHandlerIsShown()
    {
        delete form_->findChild<platform::Image*>(QStringLiteral("Image7"));
        QString shown;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        whenBoxShows([&](QMessageBox& box) {
            shown = box.text();
            icon = box.icon();
        });
        QVERIFY(drag({QUrl::fromLocalFile(path(QStringLiteral("druga.png")))}).dropped);
        QTRY_VERIFY(!shown.isEmpty());
        QVERIFY2(shown.contains(QStringLiteral("image7"), Qt::CaseInsensitive), qPrintable(shown));
        QCOMPARE(icon, QMessageBox::Critical);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        // The window still takes the next drop.
        QVERIFY(drag({QUrl::fromLocalFile(path(QStringLiteral("druga.png")))}).entered);
    }
};

TESSELKA_QT_TEST_MAIN(DropTest)

#include "drop_test.moc"
