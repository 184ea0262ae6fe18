// ui/tests/desktop_look_test.cpp: the game's two windows look the same whatever style and colours a desktop's
// platform theme gives the application.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include "platform/window.h"
#include "tests/support/game_windows.h"
#include "tests/support/qt_test_main.h"

namespace {

// What a player sees of the game's windows: the main window before the first game ("Rešenje"
// disabled) and in one, the chooser's list opened, and the completion dialog.
struct Look {
    QImage start;
    QImage played;
    QImage chooserList;
    QImage dialog;
};

Look drawnLook()
{
    test_support::GameWindows game;
    game.show();
    Look look;
    look.start = game.form.grab().toImage();
    game.form.Label50Click();  // the same shuffle each time: the random source is seeded alike
    look.played = game.form.grab().toImage();
    QComboBox* chooser = test_support::chooserOf(game.form);
    chooser->showPopup();
    look.chooserList = chooser->view()->window()->grab().toImage();
    chooser->hidePopup();
    look.dialog = game.dialog.grab().toImage();
    return look;
}

}  // namespace

class DesktopLookTest : public QObject {
    Q_OBJECT
private slots:
    void windowsKeepTheirLookUnderADesktopsStyleAndColours_data();
    void windowsKeepTheirLookUnderADesktopsStyleAndColours();
};

void DesktopLookTest::windowsKeepTheirLookUnderADesktopsStyleAndColours_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QColor>("button");
    // Colours such as GTK's Adwaita and KDE's Breeze give, and a style other than the game's.
    QTest::newRow("Windows style, light grey buttons") << "Windows" << QColor(0xf6, 0xf5, 0xf4);
    QTest::newRow("Fusion style, blue-grey buttons") << "Fusion" << QColor(0x88, 0x8e, 0x93);
}

// The oracle is the windows as they are drawn with the application's own style and colours;
// the desktop's are then put on the application, as a platform theme does at start-up.
void DesktopLookTest::windowsKeepTheirLookUnderADesktopsStyleAndColours()
{
    QFETCH(QString, style);
    QFETCH(QColor, button);
    if (!platform::ownControlStyle())
        QSKIP("here the game's windows take the system's own style and colours, as its controls are the system's");
    const Look own = drawnLook();
    const QString ownStyle = QApplication::style()->name();
    const QPalette ownPalette = QApplication::palette();

    QApplication::setStyle(QStyleFactory::create(style));
    QPalette desktop(button);
    desktop.setColor(QPalette::Highlight, QColor(0xe9, 0x54, 0x20));
    QApplication::setPalette(desktop);
    const Look underDesktop = drawnLook();
    QApplication::setStyle(QStyleFactory::create(ownStyle));
    QApplication::setPalette(ownPalette);

    QCOMPARE(underDesktop.start, own.start);
    QCOMPARE(underDesktop.played, own.played);
    QCOMPARE(underDesktop.chooserList, own.chooserList);
    QCOMPARE(underDesktop.dialog, own.dialog);
}

TESSELKA_QT_TEST_MAIN(DesktopLookTest)

#include "desktop_look_test.moc"
