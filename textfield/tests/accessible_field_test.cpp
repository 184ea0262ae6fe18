// textfield/tests/accessible_field_test.cpp: what an assistive tool asks of the field costs it little, however far
// past the text the tool asks.
#include <QAccessible>
#include <QTest>

#include "tests/support/measure.h"
#include "textfield/accessible_field.h"
#include "textfield/long_text_line_edit.h"

class AccessibleFieldTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { textfield::installAccessibility(); }

    // Qt's GetRangeExtents asks for every offset up to the end a client names, past the text too:
    // a million offsets past it cost about what telling the text's length a million times does (a
    // rectangle looked for in the field's layout costs some twenty times that).
    void offsetsPastTheTextAreAnsweredAtOnce()
    {
        textfield::LongTextLineEdit field;
        field.setText(QStringLiteral("Brojevi"));
        field.resize(120, 20);
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(&field)->textInterface();
        QVERIFY(text);
        QVERIFY(!text->characterRect(0).isEmpty());
        for (const int offset : {-1, 7, 8, 1 << 20, 2147483647})
            QVERIFY2(text->characterRect(offset).isNull(), qPrintable(QString::number(offset)));

        constexpr int kOffsets = 1000000;
        double start = test_support::cpuSeconds();
        qint64 lengths = 0;
        for (int i = 0; i < kOffsets; ++i)
            lengths += text->characterCount();
        const double told = test_support::cpuSeconds() - start;
        start = test_support::cpuSeconds();
        QRect all;
        for (int offset = 8; offset < 8 + kOffsets; ++offset)
            all |= text->characterRect(offset);
        const double asked = test_support::cpuSeconds() - start;
        QCOMPARE(lengths, qint64(7) * kOffsets);
        QVERIFY(all.isNull());
        QVERIFY2(asked < 4 * told, qPrintable(QStringLiteral("a million offsets past the text: %1 ms; the length a "
                                                             "million times: %2 ms")
                                                  .arg(asked * 1000, 0, 'f', 1)
                                                  .arg(told * 1000, 0, 'f', 1)));
    }
};

QTEST_MAIN(AccessibleFieldTest)
#include "accessible_field_test.moc"
