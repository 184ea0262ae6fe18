// textfield/tests/field_reports_test.cpp: QLineEdit's own reports of a change to the field's text never reach
// assistive tools, while a plain QLineEdit's reports and the field's other reports do.
//
// Qt hands reports on only while a bridge to assistive tools is active, which the offscreen platform has none of:
// the reports are given here to the handler that start-up installs. The field's own reports go through the same
// handler; the end-to-end test of the chooser over AT-SPI hears them.
#include <QAccessible>
#include <QLineEdit>
#include <QTest>

#include "textfield/field_reports.h"
#include "textfield/long_text_line_edit.h"

namespace {

// The reports that reached assistive tools.
QList<QAccessible::Event> heard;

void listen(QAccessibleEvent* event)
{
    heard.append(event->type());
}

}  // namespace

class FieldReportsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The listener stands where Qt's bridge would; start-up puts the field's filter in front of it.
        QAccessible::installUpdateHandler(listen);
        textfield::keepQLineEditsReportsAway();
        filter_ = QAccessible::installUpdateHandler(nullptr);
        QAccessible::installUpdateHandler(filter_);
        QVERIFY(filter_ && filter_ != listen);
    }

    void onlyTheFieldsTextReportsAreKeptAway_data()
    {
        QTest::addColumn<bool>("field");
        QTest::addColumn<bool>("textReport");
        QTest::addColumn<bool>("heardOf");
        QTest::newRow("QLineEdit's report of the field's text replaced") << true << true << false;
        QTest::newRow("the field's focus") << true << false << true;
        QTest::newRow("a plain QLineEdit's text replaced") << false << true << true;
        QTest::newRow("a plain QLineEdit's focus") << false << false << true;
    }

    void onlyTheFieldsTextReportsAreKeptAway()
    {
        QFETCH(bool, field);
        QFETCH(bool, textReport);
        QFETCH(bool, heardOf);
        QWidget window;
        QLineEdit* edit = field ? new textfield::LongTextLineEdit(&window) : new QLineEdit(&window);
        QAccessibleTextUpdateEvent replaced(edit, 0, QStringLiteral("Brojevi"), QStringLiteral("Brojevix"));
        QAccessibleEvent focused(edit, QAccessible::Focus);
        QAccessibleEvent& report = textReport ? static_cast<QAccessibleEvent&>(replaced) : focused;
        heard.clear();
        filter_(&report);
        QCOMPARE(heard, heardOf ? QList{report.type()} : QList<QAccessible::Event>{});
    }

private:
    QAccessible::UpdateHandler filter_ = nullptr;
};

QTEST_MAIN(FieldReportsTest)
#include "field_reports_test.moc"
