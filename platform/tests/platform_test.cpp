// platform/tests/platform_test.cpp: our Qt layer behaves as the game relies on.
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <set>

#include "platform/application.h"
#include "platform/bevel.h"
#include "platform/component_lookup.h"
#include "platform/confirmation_box.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/modal_window.h"
#include "platform/random.h"
#include "platform/timer.h"
#include "tests/support/qt_test_main.h"

using platform::Label;

namespace {

// Answers the next modal box with a key press once it is on screen.
void answerNextBox(int key, QString* title = nullptr)
{
    // Queued, not run at once: call this before opening the box, whose own event loop then runs
    // the lambda while the opening call blocks.
    QTimer::singleShot(0, [key, title] {
        QWidget* box = QApplication::activeModalWidget();
        QVERIFY(box);
        // Taken before the key press, which may close the box.
        if (title)
            *title = box->windowTitle();
        QTest::keyClick(box, Qt::Key(key));
    });
}

QRgb pixelAt(QWidget& widget, QPoint point)
{
    // Grabbing draws the widget with its children even when it was never shown. The point counts
    // pixels of the grabbed image, which are the widget's own coordinates at a scale factor of 1.
    return widget.grab().toImage().pixel(point);
}

// What a window system delivers for a double click: press, release, then the
// second press as a double-click event, and its release.
void doubleClick(QWidget* widget, QPoint at)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

}  // namespace

// Qt Test runs the private slots in the order declared here, and a slot ending in _data fills the
// table for the slot of the same name, which then runs once per row. Each test builds its own
// widgets, so none depends on what another left behind.
class PlatformTest : public QObject {
    Q_OBJECT
private slots:
    void findComponentMatchesAsciiCaseOnly_data();
    void findComponentMatchesAsciiCaseOnly();
    void findComponentTakesTheFirstInCreationOrder();
    void requireComponentNamesWhatIsMissing();

    void clickNeedsPressAndReleaseOver_data();
    void clickNeedsPressAndReleaseOver();
    void doubleClickIsOneClick();
    void disabledLabelLetsPointerThroughAndLooksEngraved();
    void labelSizesItselfToItsText();
    void labelDrawsFromItsTopEdge();

    void bevelEdges_data();
    void bevelEdges();
    void imageDrawsNothingWithoutPicture();

    void timerEnabledAgainKeepsItsInterval();
    void timerDisabledStopsTicking();

    void modalWindowMinimisesAndComesBackWithItsOwner_data();
    void modalWindowMinimisesAndComesBackWithItsOwner();

    void confirmationAnswers_data();
    void confirmationAnswers();
    void confirmationLooksRight();

    void randomDrawsEveryValueInRange();
    void handlerErrorIsShownAndLoopGoesOn();
};

// clang-format off
void PlatformTest::findComponentMatchesAsciiCaseOnly_data()
{
    QTest::addColumn<QString>("name");
    // The control's own spelling of its name, or empty when nothing may be found.
    QTest::addColumn<QString>("found");
    QTest::newRow("as composed") << "label3" << "Label3";
    QTest::newRow("capitals") << "LABEL3" << "Label3";
    QTest::newRow("exact") << "Label3" << "Label3";
    QTest::newRow("mixed case in the control's own name") << "image95" << "image95";
    QTest::newRow("Image95 finds image95") << "Image95" << "image95";
    QTest::newRow("longer name") << "label30" << "";
    QTest::newRow("prefix only") << "label" << "";
    QTest::newRow("non-ASCII letters are not folded") << QString::fromUtf8("Šum") << "";
}
// clang-format on

void PlatformTest::findComponentMatchesAsciiCaseOnly()
{
    QFETCH(QString, name);
    QFETCH(QString, found);
    QWidget owner;
    new Label(&owner, "Label3", {});
    new platform::Image(&owner, "image95", {});
    // Differs from the name asked for, "Šum", only in the case of its one non-ASCII letter, so
    // folding by Unicode rules would find it.
    new Label(&owner, QString::fromUtf8("šum"), {});
    QObject* result = platform::findComponent(owner, name);
    // No result gives a null QString, which compares equal to the empty string in the table.
    QCOMPARE(result ? result->objectName() : QString(), found);
}

void PlatformTest::findComponentTakesTheFirstInCreationOrder()
{
    QWidget owner;
    auto* first = new Label(&owner, "zor1", {});
    // The same name but for its case, so both labels match and only their order decides.
    new Label(&owner, "ZOR1", {});
    // Prefix and number are joined into the name to look for: "zor" and 1 give "zor1".
    QCOMPARE(platform::findComponent<Label>(owner, u"zor", 1), first);
    QCOMPARE(platform::findComponent<platform::Image>(owner, u"zor", 1), nullptr);  // wrong kind
}

void PlatformTest::requireComponentNamesWhatIsMissing()
{
    QWidget owner;
    owner.setObjectName("Form1");
    auto* found = new Label(&owner, "Label7", {});
    // The addresses are compared, to show that the very control comes back and not merely an equal
    // one.
    QCOMPARE(&platform::requireComponent<Label>(owner, u"label", 7), found);
    // Both names are asked for as an Image. No control is called label8, while label7 matches the
    // Label by name but not by kind, and both must throw.
    for (const auto& [prefix, number] :
         {std::pair{u"label", 8}, std::pair{u"label", 7}}) {  // missing; a Label, not an Image
        try {
            (void)platform::requireComponent<platform::Image>(owner, prefix, number);
            QFAIL("a missing control or one of the wrong kind was found");
        } catch (const platform::MissingComponent& error) {
            const QString message = QString::fromStdString(error.what());
            // The message must name the owner, the kind and the name as asked for. The search
            // minds case, so for the second pair it wants "label7", not the control's own
            // "Label7".
            QVERIFY2(message.contains("Form1") && message.contains("platform::Image")
                         && message.contains(QStringLiteral("%1%2").arg(QStringView(prefix)).arg(number)),
                     qPrintable(message));
        }
    }
}

void PlatformTest::clickNeedsPressAndReleaseOver_data()
{
    QTest::addColumn<int>("button");
    // In the label's coordinates. The label is 100 by 22, so x = 200 lies off it but still within
    // the window, which is 300 wide.
    QTest::addColumn<QPoint>("releaseAt");
    QTest::addColumn<int>("clicks");
    QTest::newRow("left, released over") << int(Qt::LeftButton) << QPoint(10, 10) << 1;
    QTest::newRow("left, dragged off") << int(Qt::LeftButton) << QPoint(200, 10) << 0;
    QTest::newRow("right button") << int(Qt::RightButton) << QPoint(10, 10) << 0;
    QTest::newRow("middle button") << int(Qt::MiddleButton) << QPoint(10, 10) << 0;
}

void PlatformTest::clickNeedsPressAndReleaseOver()
{
    QFETCH(int, button);
    QFETCH(QPoint, releaseAt);
    QFETCH(int, clicks);
    QWidget window;
    window.resize(300, 100);
    auto* label = new Label(&window, "Label50", {0, 0, 100, 22});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy pressed(label, &Label::mousePressed);
    QSignalSpy released(label, &Label::mouseReleased);
    QSignalSpy clicked(label, &Label::clicked);
    const auto mouseButton = Qt::MouseButton(button);
    QTest::mousePress(label, mouseButton, {}, {10, 10});
    QTest::mouseRelease(label, mouseButton, {}, releaseAt);
    // A click is the narrowest of the three signals: the right and middle buttons and a release
    // off the label still give one press and one release, but no click.
    QCOMPARE(clicked.count(), clicks);
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(released.count(), 1);  // the release comes, wherever it happens
}

void PlatformTest::doubleClickIsOneClick()
{
    QWidget window;
    auto* image = new platform::Image(&window, "Image1", {0, 0, 60, 60});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy pressed(image, &platform::Image::mousePressed);
    QSignalSpy clicked(image, &platform::Image::clicked);
    doubleClick(image, {5, 5});
    // The second press arrives as a double-click event, and the release after it must not count as
    // another click.
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(pressed.count(), 2);  // both presses lower a pressed look
}

void PlatformTest::disabledLabelLetsPointerThroughAndLooksEngraved()
{
    QWidget window;
    window.resize(120, 40);
    auto* beneath = new Label(&window, "Beneath", {0, 0, 120, 40});
    // Created after Beneath and of the same size, so it lies on top and covers it completely.
    auto* label = new Label(&window, "Label51", {0, 0, 120, 40});
    label->setTransparent(true);
    label->setHandPointer(true);
    label->setText("WWWW");
    QFont font("Arial");
    font.setPixelSize(19);
    label->setFont(font);
    label->setTextColour(Qt::green);
    label->setEnabled(false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // childAt passes over widgets that are transparent for mouse events, so the label below is
    // found although the disabled one covers the point.
    QCOMPARE(window.childAt(10, 10), beneath);

    const QImage image = window.grab().toImage();
    // Read from the Active colours although the label is disabled: the engraved look has to use
    // these, not those of the Disabled group.
    const QColor light = label->palette().color(QPalette::Active, QPalette::Light);
    const QColor dark = label->palette().color(QPalette::Active, QPalette::Dark);
    // Every colour in the window is collected, since smoothed edges mix colours and no single
    // pixel is sure to be pure. The broad strokes of the four letters make fully covered pixels
    // likely.
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    QVERIFY(colours.count(dark.rgb()));
    QVERIFY(colours.count(light.rgb()));
    // The text colour set above must give way completely while the label is disabled.
    QVERIFY(!colours.count(QColor(Qt::green).rgb()));

    label->setEnabled(true);
    QCOMPARE(window.childAt(10, 10), label);
}

void PlatformTest::labelSizesItselfToItsText()
{
    QWidget window;
    // Starts at 1 by 1, so the size checked below can come only from the text.
    auto* counter = new Label(&window, "Label53", {26, 5, 1, 1});
    QFont font("MS Sans Serif");
    font.setPixelSize(11);
    counter->setFont(font);
    counter->setAutoSize(true);
    counter->setText("000");
    const QFontMetrics metrics(font);
    // The width is the text's advance and the height a full line of the font, not the tight box
    // around the digits.
    QCOMPARE(counter->size(), QSize(metrics.horizontalAdvance("000"), metrics.height()));
    counter->setText("12345");
    QCOMPARE(counter->width(), metrics.horizontalAdvance("12345"));
    QCOMPARE(counter->pos(), QPoint(26, 5));  // grows to the right
}

// The label is 100 high and its text a single line of a 19-pixel font. Centred text would reach
// past row 50, well beyond one line's height, and so fail the last check.
void PlatformTest::labelDrawsFromItsTopEdge()
{
    QWidget window;
    auto* label = new Label(&window, "Tall", {0, 0, 100, 100});
    // On a solid fill, any pixel of another colour belongs to the text, smoothed edges included.
    label->setFillColour(Qt::blue);
    label->setTextColour(Qt::yellow);
    QFont font("Arial");
    font.setPixelSize(19);
    label->setFont(font);
    label->setText("ÉM");
    const QImage image = label->grab().toImage();
    auto rowHasText = [&](int y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) != QColor(Qt::blue))
                return true;
        }
        return false;
    };
    // Stays -1 when no text is drawn, which the check after the loop catches. Without it an empty
    // label would pass as one whose text ends early enough.
    int lastRow = -1;
    for (int y = 0; y < image.height(); ++y)
        lastRow = rowHasText(y) ? y : lastRow;
    QVERIFY(lastRow > 0);
    QVERIFY2(lastRow < QFontMetrics(font).height(), "text stays in the label's first line");
}

void PlatformTest::bevelEdges_data()
{
    QTest::addColumn<bool>("lowered");
    QTest::newRow("raised") << false;
    QTest::newRow("lowered") << true;
}

void PlatformTest::bevelEdges()
{
    QFETCH(bool, lowered);
    QWidget window;
    auto* bevel = new platform::Bevel(&window, "Bevel1", {0, 0, 103, 25});
    bevel->setStyle(lowered ? platform::Bevel::Style::Lowered : platform::Bevel::Style::Raised);
    const QColor light = bevel->palette().color(QPalette::Active, QPalette::Light);
    const QColor dark = bevel->palette().color(QPalette::Active, QPalette::Dark);
    // With equal colours the checks below could not tell a raised bevel from a lowered one.
    QVERIFY(light != dark);
    const QColor topLeft = lowered ? dark : light;
    const QColor bottomRight = lowered ? light : dark;
    // The bevel is 103 by 25, so its last column is 102 and its last row 24. The four points lie
    // near the middle of the edges, away from the corners where the two colours meet.
    QCOMPARE(pixelAt(*bevel, {50, 0}), topLeft.rgb());
    QCOMPARE(pixelAt(*bevel, {0, 12}), topLeft.rgb());
    QCOMPARE(pixelAt(*bevel, {50, 24}), bottomRight.rgb());
    QCOMPARE(pixelAt(*bevel, {102, 12}), bottomRight.rgb());
}

void PlatformTest::imageDrawsNothingWithoutPicture()
{
    QWidget window;
    window.resize(60, 60);
    // Created before the image, so it lies beneath it and its fill shows wherever the image draws
    // nothing.
    auto* cell = new Label(&window, "Label1", {0, 0, 60, 60});
    cell->setFillColour(QColor(0, 49, 98));
    auto* image = new platform::Image(&window, "Image1", {0, 0, 60, 60});
    QCOMPARE(pixelAt(window, {30, 30}), qRgb(0, 49, 98));

    QPixmap picture(60, 60);
    picture.fill(Qt::red);
    image->setPicture(picture);
    // Opposite corners: a picture of 60 by 60 has to cover the whole image of that size.
    QCOMPARE(pixelAt(window, {0, 0}), qRgb(255, 0, 0));
    QCOMPARE(pixelAt(window, {59, 59}), qRgb(255, 0, 0));
}

void PlatformTest::timerEnabledAgainKeepsItsInterval()
{
    platform::Timer timer(nullptr, "Timer1", 1000);
    QVERIFY(!timer.isEnabled());
    timer.setEnabled(true);
    QTest::qWait(300);
    const int before = timer.remainingTime();
    // About 700 ms are left after waiting 300, so 750 allows 50 ms of slack and still shows that
    // time has run.
    QVERIFY(before <= 750);
    // A restart would put the remaining time back to about 1000, above the value just read.
    timer.setEnabled(true);
    QVERIFY2(timer.remainingTime() <= before, "enabling a running timer must not restart it");

    // Stopping discards the time already run, so enabling must give a new interval, with over 900
    // ms left.
    timer.setEnabled(false);
    timer.setEnabled(true);
    QVERIFY2(timer.remainingTime() > 900, "enabling a stopped timer starts a full interval");
}

void PlatformTest::timerDisabledStopsTicking()
{
    platform::Timer timer(nullptr, "Timer1", 20);
    QSignalSpy ticks(&timer, &platform::Timer::ticked);
    timer.setEnabled(true);
    QVERIFY(ticks.wait(500));
    timer.setEnabled(false);
    const int count = ticks.count();
    // Time for five more ticks at 20 ms each, had the timer gone on.
    QTest::qWait(100);
    QCOMPARE(ticks.count(), count);
}

void PlatformTest::modalWindowMinimisesAndComesBackWithItsOwner_data()
{
    // Whether the test minimises the owner itself. Where it does not, the owner has to follow the
    // dialog.
    QTest::addColumn<bool>("ownerToo");
    QTest::addColumn<bool>("restoreOwner");
    // Some window managers minimise a dialog with the window it belongs to,
    // some the dialog alone; a player brings back either one.
    QTest::newRow("dialog alone, owner brought back") << false << true;
    QTest::newRow("dialog alone, dialog brought back") << false << false;
    QTest::newRow("both, owner brought back") << true << true;
}

void PlatformTest::modalWindowMinimisesAndComesBackWithItsOwner()
{
    QFETCH(bool, ownerToo);
    QFETCH(bool, restoreOwner);
    QWidget owner;
    owner.resize(200, 100);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    platform::ModalWindow modal(&owner);
    modal.resize(100, 50);

    // A failed check inside the lambda returns only from the lambda. This flag shows that it ran
    // to its end.
    bool checked = false;
    // Queued before ShowModal blocks, and run by the event loop inside it.
    QTimer::singleShot(0, &modal, [&] {
        // Closing is what lets ShowModal return, so without this a failed check would leave the
        // test hanging.
        const auto end = qScopeGuard([&modal] { modal.close(); });  // also after a failed check
        // Activation comes from the window system some time after showing, so it is waited for.
        QTRY_COMPARE(QApplication::activeWindow(), &modal);
        modal.setWindowState(Qt::WindowMinimized);  // as a window manager does
        if (ownerToo)
            owner.setWindowState(Qt::WindowMinimized);
        QVERIFY(owner.isMinimized());  // no window is left showing that takes no input
        QVERIFY(modal.isMinimized());

        (restoreOwner ? owner : static_cast<QWidget&>(modal)).setWindowState(Qt::WindowNoState);
        // Bringing back either window must bring back both, or the player would face a window that
        // is blocked by a hidden one.
        QVERIFY(!owner.isMinimized());
        QVERIFY(!modal.isMinimized());
        QCOMPARE(QApplication::activeModalWidget(), &modal);
        QTRY_COMPARE(QApplication::activeWindow(), &modal);
        checked = true;
    });
    // A dialog that is closed without an answer counts as cancelled.
    QCOMPARE(modal.ShowModal(), platform::ModalWindow::kCancel);
    QVERIFY(checked);
    QVERIFY(!modal.isVisible());

    // Once closed it keeps the owner company no longer.
    owner.setWindowState(Qt::WindowMinimized);
    // The modal object still exists here and is only closed, so it could still react to its owner
    // if closing did not end the tie.
    QVERIFY(!modal.isMinimized());
}

void PlatformTest::confirmationAnswers_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("yes");
    QTest::newRow("Enter presses the focused Yes") << int(Qt::Key_Return) << true;
    QTest::newRow("Esc answers No") << int(Qt::Key_Escape) << false;
    QTest::newRow("Y") << int(Qt::Key_Y) << true;
    QTest::newRow("N") << int(Qt::Key_N) << false;
}

void PlatformTest::confirmationAnswers()
{
    QFETCH(int, key);
    QFETCH(bool, yes);
    QString title;
    // Has to come before ask, which does not return until the box is answered.
    answerNextBox(key, &title);
    QCOMPARE(platform::ConfirmationBox::ask("Izlaz ?", nullptr), yes);
    QCOMPARE(title, QString("Confirm"));
}

void PlatformTest::confirmationLooksRight()
{
    platform::ConfirmationBox box("Izlaz ?", nullptr);
    QCOMPARE(box.text(), QString("Izlaz ?"));
    QCOMPARE(box.icon(), QMessageBox::Question);
    QCOMPARE(box.yesButton()->text(), QString("&Yes"));
    QCOMPARE(box.noButton()->text(), QString("&No"));
    // The default button is what Enter presses and the escape button what Esc presses, as
    // confirmationAnswers tries with real keys.
    QCOMPARE(box.defaultButton(), box.yesButton());
    QCOMPARE(box.escapeButton(), box.noButton());
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // Focus is settled only once the window is on screen, hence the wait before it.
    QCOMPARE(QApplication::focusWidget(), box.yesButton());
    const QRect screen = box.screen()->geometry();
    const QRect frame = box.frameGeometry();
    // One pixel of tolerance, because QRect::center rounds down: the middle of an even width lies
    // between two pixels.
    QVERIFY(qAbs(frame.center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(frame.center().y() - screen.center().y()) <= 1);
}

void PlatformTest::randomDrawsEveryValueInRange()
{
    platform::ClockRandom random;
    random.seedFromClock();
    std::set<int> seen;
    // An even draw gives each of the 47 values about 106 times in 5000, so a value not seen once
    // means it cannot come up, not bad luck.
    for (int i = 0; i < 5000; ++i) {
        const int v = random.below(47);
        QVERIFY(v >= 0 && v < 47);
        seen.insert(v);
    }
    // Each value was checked to lie in 0 to 46, so 47 different ones are all of them.
    QCOMPARE(seen.size(), std::size_t(47));
    // A range of 0 holds no value to return, so it must be refused with an exception.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, random.below(0));
}

namespace {
// A handler that fails, reached through the event loop like any other.
class FailingHandler : public QObject {
public:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            throw std::runtime_error("tile went missing");
        return QObject::event(event);
    }
};
}  // namespace

// Nothing in this test catches the exception. It must be caught where events are delivered and its
// text shown in a critical message box, after which the loop carries on.
void PlatformTest::handlerErrorIsShownAndLoopGoesOn()
{
    QString shown;
    QTimer poll;  // the box opens once the loop has delivered the failing event
    connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Not open yet: the next tick, 10 ms later, looks again.
        if (!box)
            return;
        // The box runs an event loop of its own, in which this timer goes on ticking, so it is
        // stopped once its work is at hand.
        poll.stop();
        shown = box->text();
        QCOMPARE(box->icon(), QMessageBox::Critical);
        // Closes the box, so that the code waiting behind it can go on.
        box->accept();
    });
    poll.start(10);
    FailingHandler handler;
    // The event is only queued, so the exception arises later inside the loop and not out of this
    // call. The queue owns the event and deletes it.
    QCoreApplication::postEvent(&handler, new QEvent(QEvent::User));
    QTRY_COMPARE(shown, QString("tile went missing"));

    // A second event, delivered after the failure, shows that the loop still works.
    bool later = false;
    QTimer::singleShot(0, [&later] { later = true; });
    QTRY_VERIFY(later);
}

TESSELKA_QT_TEST_MAIN(PlatformTest)

#include "platform_test.moc"
