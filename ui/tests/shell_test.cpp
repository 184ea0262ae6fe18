// ui/tests/shell_test.cpp: the main window inside the application: log-off answers and errors in handlers.
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <random>
#include <stdexcept>

#include "artwork/picture_sets.h"
#include "platform/application.h"
#include "platform/close_query.h"
#include "platform/confirmation_box.h"
#include "platform/label.h"
#include "platform/random.h"
#include "puzzle/board.h"
#include "puzzle/moves.h"
#include "tests/support/qt_test_main.h"
#include "tests/support/random_sources.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

namespace {

// A generator that can be told to fail where the game reads the clock or draws.
class FailingRandom final : public platform::SeedableRandom {
public:
    void seedFromClock() override
    {
        if (failSeeding)
            throw std::runtime_error("the clock could not be read");
    }
    int below(int n) override
    {
        if (failDraws)
            throw std::runtime_error("no random number to be had");
        return draws_.below(n);
    }

    bool failSeeding = false;
    bool failDraws = false;

private:
    test_support::SeededRandom draws_{5};
};

// Answers every box that opens: the exit question with Yes or No, an error box
// with OK, counting the questions and keeping what each error box said.
class BoxWatch {
public:
    explicit BoxWatch(bool yes = false) : yes_(yes)
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (auto* question = qobject_cast<platform::ConfirmationBox*>(box)) {
                ++questions;
                (yes_ ? question->yesButton() : question->noButton())->click();
            } else {
                errors.append(box->text());
                errorIcons.append(box->icon());
                box->accept();
            }
        });
        poll_.start(10);
    }
    void answerWith(bool yes) { yes_ = yes; }

    int questions = 0;
    QStringList errors;
    QList<QMessageBox::Icon> errorIcons;

private:
    bool yes_;
    QTimer poll_;
};

platform::Label* label(const TForm1& form, int n)
{
    return form.findChild<platform::Label*>(QStringLiteral("Label%1").arg(n), Qt::FindDirectChildrenOnly);
}

void clickNewGame(TForm1& form)
{
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, label(form, 50)->geometry().center());
}

// Runs the application's own event loop while `step` runs inside it; gives up
// after five seconds. Returns the loop's exit code.
int runLoopWith(std::function<void()> step)
{
    QTimer::singleShot(0, step);
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    giveUp.start(5000);
    return QApplication::exec();
}

// What a log-off that goes ahead does to the application: a quit request to the
// application object, which closes every window.
void endTheSession()
{
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
}

}  // namespace

class ShellTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void logOffAnswerHoldsForThatLogOffOnly_data();
    void logOffAnswerHoldsForThatLogOffOnly();
    void logOffEndsTheGameUnderTheCompletionDialog();
    void errorInAHandlerIsShownAndTheGameGoesOn_data();
    void errorInAHandlerIsShownAndTheGameGoesOn();
};

void ShellTest::logOffAnswerHoldsForThatLogOffOnly_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("logOffTakesPlace");
    QTest::newRow("No: the log-off is refused, and every later close asks") << false << false;
    QTest::newRow("Yes, then the log-off is cancelled: every later close asks") << true << false;
    QTest::newRow("Yes, and the log-off goes ahead: the game ends without asking again") << true << true;
}

void ShellTest::logOffAnswerHoldsForThatLogOffOnly()
{
    QFETCH(bool, yes);
    QFETCH(bool, logOffTakesPlace);
    FailingRandom random;
    TForm1 form(random);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    BoxWatch watch(yes);
    QCOMPARE(form.closeQuery().confirmSessionEnd(), yes);
    QCOMPARE(watch.questions, 1);
    QVERIFY(form.isVisible());

    if (!logOffTakesPlace) {
        // The player closes the window and thinks better of it.
        watch.answerWith(false);
        QVERIFY(!form.close());
        QCOMPARE(watch.questions, 2);
        QVERIFY(form.isVisible());
    }
    // The application is ended as a log-off that goes ahead ends it: after the
    // Yes to that log-off without a question, otherwise with one (answered Yes).
    const int before = watch.questions;
    watch.answerWith(true);
    QCOMPARE(runLoopWith(endTheSession), 0);
    QVERIFY(!form.isVisible());
    QCOMPARE(watch.questions - before, logOffTakesPlace ? 0 : 1);
}

void ShellTest::logOffEndsTheGameUnderTheCompletionDialog()
{
    FailingRandom random;
    TForm1 form(random);
    TForm2 dialog(&form);
    form.setCompletionDialog(&dialog);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    clickNewGame(form);

    BoxWatch watch(true);
    QVERIFY(form.closeQuery().confirmSessionEnd());
    // "Rešenje" opens the dialog inside its click; the log-off goes ahead while it is up.
    bool dialogWasUp = false;
    QTimer logOff;
    QObject::connect(&logOff, &QTimer::timeout, [&] {
        if (!dialog.isVisible())
            return;
        dialogWasUp = true;
        logOff.stop();
        endTheSession();
    });
    logOff.start(10);
    const int code = runLoopWith(
        [&] { QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, label(form, 51)->geometry().center()); });
    QVERIFY(dialogWasUp);
    QCOMPARE(code, 0);
    QVERIFY(!form.isVisible());
    QVERIFY(!dialog.isVisible());
    QCOMPARE(watch.questions, 1);
}

void ShellTest::errorInAHandlerIsShownAndTheGameGoesOn_data()
{
    QTest::addColumn<bool>("inCreation");
    QTest::addColumn<QString>("error");
    QTest::newRow("FormCreate, before the event loop runs") << true << "the clock could not be read";
    QTest::newRow("\"Nova Igra\", inside the event loop") << false << "no random number to be had";
}

void ShellTest::errorInAHandlerIsShownAndTheGameGoesOn()
{
    QFETCH(bool, inCreation);
    QFETCH(QString, error);
    FailingRandom random;
    random.failSeeding = inCreation;
    random.failDraws = !inCreation;
    BoxWatch watch;

    TForm1 form(random);  // the window is complete even when its creation handler fails
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (!inCreation) {
        QVERIFY(watch.errors.isEmpty());
        clickNewGame(form);
    }
    QTRY_COMPARE(watch.errors, QStringList{error});
    QCOMPARE(watch.errorIcons.first(), QMessageBox::Critical);
    QVERIFY(form.isVisible());

    // The game still answers: a new game lays out the board and the counter counts.
    random.failSeeding = random.failDraws = false;
    clickNewGame(form);
    QCOMPARE(form.board().EmptyCell, puzzle::kTopCell);
    QVERIFY(!puzzle::isComplete(form.board()));
    QTRY_COMPARE_WITH_TIMEOUT(label(form, 53)->text(), QString("1"), 1500);
    QCOMPARE(watch.errors.size(), 1);
    QCOMPARE(watch.questions, 0);
}

// The application's icon, as start-up gives it.
void ShellTest::initTestCase()
{
    QApplication::setWindowIcon(artwork::applicationIcon());
}

TESSELKA_QT_TEST_MAIN(ShellTest)

#include "shell_test.moc"
