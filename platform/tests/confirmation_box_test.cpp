// platform/tests/confirmation_box_test.cpp: Yes stands left of No whatever button order the desktop asks for.
#include <QDialogButtonBox>
#include <QProxyStyle>
#include <QTest>

#include "platform/confirmation_box.h"

namespace {

// The application's style as a desktop theme shapes it: its own order of dialog buttons.
class DesktopStyle final : public QProxyStyle {
public:
    explicit DesktopStyle(QDialogButtonBox::ButtonLayout order) : QProxyStyle("fusion"), order_(order) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_DialogButtonLayout)
            return order_;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QDialogButtonBox::ButtonLayout order_;
};

}  // namespace

class ConfirmationBoxTest : public QObject {
    Q_OBJECT
private slots:
    void yesLeftOfNoOnEveryDesktop_data();
    void yesLeftOfNoOnEveryDesktop();
};

void ConfirmationBoxTest::yesLeftOfNoOnEveryDesktop_data()
{
    QTest::addColumn<int>("order");
    QTest::newRow("Windows") << int(QDialogButtonBox::WinLayout);
    QTest::newRow("GNOME and Xfce: No first") << int(QDialogButtonBox::GnomeLayout);
    QTest::newRow("KDE") << int(QDialogButtonBox::KdeLayout);
    QTest::newRow("macOS: No first") << int(QDialogButtonBox::MacLayout);
}

void ConfirmationBoxTest::yesLeftOfNoOnEveryDesktop()
{
    QFETCH(int, order);
    QApplication::setStyle(new DesktopStyle(QDialogButtonBox::ButtonLayout(order)));
    QStyle* desktop = QApplication::style();

    platform::ConfirmationBox box("Izlaz ?", nullptr);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QRect yes = box.yesButton()->geometry();
    const QRect no = box.noButton()->geometry();
    QVERIFY2(yes.right() < no.left(), qPrintable(QStringLiteral("Yes at x %1, No at x %2").arg(yes.x()).arg(no.x())));
    QCOMPARE(yes.y(), no.y());
    // The box and its buttons are drawn in the desktop's own style.
    QCOMPARE(box.style(), desktop);
    QCOMPARE(box.yesButton()->style(), desktop);
    QCOMPARE(box.noButton()->style(), desktop);
}

QTEST_MAIN(ConfirmationBoxTest)

#include "confirmation_box_test.moc"
