// bench/minimal_window.cpp: the toolkit's floor: one plain Qt Widgets window of the game's client size.
//
// With --with-text it also shows one line of text in a QLabel: the floor of a
// window that shows any text at all, which brings up Qt's font system.
#include <QApplication>
#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QWidget>
#include <cstring>

int main(int argc, char** argv)
{
    const bool withText = argc > 1 && std::strcmp(argv[1], "--with-text") == 0;
    QApplication app(argc, argv);

    // The same client size and background colour as the game's main window,
    // and nothing else: no controls, no pictures, no icon.
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal Qt window"));
    window.setFixedSize(494, 451);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0, 64, 128));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    if (withText) {
        auto* label = new QLabel(QStringLiteral("Nova Igra"), &window);
        label->move(84, 15);
    }
    window.show();

    return app.exec();
}
