// ui/tests/shell_test.cpp: the main window inside the application: log-off answers and errors in handlers.
#include <QMessageBox>
#include <QSessionManager>
#include <QTest>
#include <QTimer>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/private/qsessionmanager_p.h>
#include <QtGui/qpa/qplatformsessionmanager.h>
#include <functional>
#include <random>
#include <stdexcept>
#include <utility>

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

// The desktop's session manager, as a log-off reaches the game through Qt's own request: whether
// it lets the game ask, and what the game told it. It stands in for the platform's own while it
// lives, as no desktop session runs under the tests; Qt lets it in only through its private layer.
class SessionManagerStandIn final : public QPlatformSessionManager {
public:
    explicit SessionManagerStandIn(bool allowsQuestions)
        : QPlatformSessionManager(QString(), QString()),
          allowsQuestions_(allowsQuestions),
          replaced_(std::exchange(platformManager(), this))
    {
    }
    ~SessionManagerStandIn() override { platformManager() = replaced_; }

    bool allowsInteraction() override { return allowsQuestions_; }
    void release() override { released = true; }
    void cancel() override { cancelled = true; }

    // A log-off or shut-down, asked of the application as the platform asks it.
    static void endSession() { QGuiApplicationPrivate::instance()->commitData(); }

    bool released = false;
    bool cancelled = false;

private:
    // Qt exports no type information of its private classes, which the sanitizers' check of a
    // down-cast's dynamic type would need to link.
    [[gnu::no_sanitize("vptr")]] static QPlatformSessionManager*& platformManager()
    {
        QSessionManager* manager = QGuiApplicationPrivate::instance()->session_manager;
        return static_cast<QSessionManagerPrivate*>(QObjectPrivate::get(manager))->platformSessionManager;
    }

    bool allowsQuestions_;
    QPlatformSessionManager* replaced_;
};

// What comes between the answer to a log-off and the log-off that goes ahead in the end.
enum class Between {
    Nothing,       // the log-off answered is the one that goes ahead
    PlayerClose,   // the log-off is called off; the player closes the window and answers No
    SilentLogOff,  // the log-off is called off; a later one, which lets the game ask nothing, goes ahead
};

}  // namespace

class ShellTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sessionManagerIsToldTheAnswer_data();
    void sessionManagerIsToldTheAnswer();
    void logOffAnswerHoldsForThatLogOffOnly_data();
    void logOffAnswerHoldsForThatLogOffOnly();
    void failedCloseQueryKeepsTheWindowAndTheGameGoesOn_data();
    void failedCloseQueryKeepsTheWindowAndTheGameGoesOn();
    void logOffEndsTheGameUnderTheCompletionDialog();
    void errorInAHandlerIsShownAndTheGameGoesOn_data();
    void errorInAHandlerIsShownAndTheGameGoesOn();
};

void ShellTest::sessionManagerIsToldTheAnswer_data()
{
    QTest::addColumn<bool>("mayAsk");
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes: the log-off goes ahead") << true << true;
    QTest::newRow("No: the log-off is called off") << true << false;
    QTest::newRow("no question allowed: nothing is asked, and the log-off goes ahead") << false << false;
}

// A log-off as the session manager asks it: the question is asked only when the manager allows
// it, which is then given back, and only a No calls the log-off off.
void ShellTest::sessionManagerIsToldTheAnswer()
{
    QFETCH(bool, mayAsk);
    QFETCH(bool, yes);
    FailingRandom random;
    TForm1 form(random);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    BoxWatch watch(yes);
    SessionManagerStandIn manager(mayAsk);
    SessionManagerStandIn::endSession();
    QCOMPARE(watch.questions, mayAsk ? 1 : 0);
    QCOMPARE(manager.released, mayAsk);
    QCOMPARE(manager.cancelled, mayAsk && !yes);
    QVERIFY(form.isVisible());
}

void ShellTest::logOffAnswerHoldsForThatLogOffOnly_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<Between>("between");
    QTest::newRow("No: the log-off is refused, and every later close asks") << false << Between::PlayerClose;
    QTest::newRow("Yes, then the log-off is cancelled: every later close asks") << true << Between::PlayerClose;
    QTest::newRow("Yes, and the log-off goes ahead: the game ends without asking again") << true << Between::Nothing;
    QTest::newRow("Yes, then cancelled; a later log-off that allows no question goes ahead: its closing asks")
        << true << Between::SilentLogOff;
}

void ShellTest::logOffAnswerHoldsForThatLogOffOnly()
{
    QFETCH(bool, yes);
    QFETCH(Between, between);
    FailingRandom random;
    TForm1 form(random);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    BoxWatch watch(yes);
    QCOMPARE(form.closeQuery().answerSessionEnd(true), yes);
    QCOMPARE(watch.questions, 1);
    QVERIFY(form.isVisible());

    if (between == Between::PlayerClose) {
        // The player closes the window and thinks better of it.
        watch.answerWith(false);
        QVERIFY(!form.close());
        QCOMPARE(watch.questions, 2);
        QVERIFY(form.isVisible());
    } else if (between == Between::SilentLogOff) {
        // Nothing is asked and nothing refused: the session manager would not wait for an answer.
        QVERIFY(form.closeQuery().answerSessionEnd(false));
        QCOMPARE(watch.questions, 1);
        QVERIFY(form.isVisible());
    }
    // The application is ended as a log-off that goes ahead ends it: after the
    // Yes to that log-off without a question, otherwise with one (answered Yes).
    const int before = watch.questions;
    watch.answerWith(true);
    QCOMPARE(runLoopWith(endTheSession), 0);
    QVERIFY(!form.isVisible());
    QCOMPARE(watch.questions - before, between == Between::Nothing ? 0 : 1);
}

void ShellTest::failedCloseQueryKeepsTheWindowAndTheGameGoesOn_data()
{
    QTest::addColumn<bool>("logOff");
    QTest::newRow("a close of the player's") << false;
    QTest::newRow("a log-off, which is refused") << true;
}

// A close query whose handler fails before it answers, on the game's window: the
// error is shown, the close (or the log-off) is abandoned, and the event loop goes on.
void ShellTest::failedCloseQueryKeepsTheWindowAndTheGameGoesOn()
{
    QFETCH(bool, logOff);
    FailingRandom random;
    TForm1 form(random);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Asked before the game's own query, which it keeps from being asked when it refuses.
    platform::CloseQuery failing(form, [](bool&) { throw std::runtime_error("the question could not be asked"); });
    // A question, were one reached, is answered Yes, so that a close let through ends the game.
    BoxWatch watch(true);

    bool closed = true;
    const int code = runLoopWith([&] {
        closed = logOff ? failing.answerSessionEnd(true) : form.close();
        QTimer::singleShot(0, [] { QCoreApplication::exit(7); });  // the loop's next event
    });
    QCOMPARE(code, 7);
    QVERIFY(!closed);
    QVERIFY(form.isVisible());
    QCOMPARE(watch.errors, QStringList{"the question could not be asked"});
    QCOMPARE(watch.errorIcons.first(), QMessageBox::Critical);
    QCOMPARE(watch.questions, 0);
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
    QVERIFY(form.closeQuery().answerSessionEnd(true));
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
