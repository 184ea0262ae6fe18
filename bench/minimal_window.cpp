// bench/minimal_window.cpp: the toolkit's floor: one plain Qt Widgets window of the game's client size.
//
// With --with-text it also shows one line of text in a QLabel: the floor of a
// window that shows any text at all, which brings up Qt's font system.
#include <QApplication>
#include <cstring>

#include "reference_window.h"

int main(int argc, char** argv)
{
    const bool withText = argc > 1 && std::strcmp(argv[1], "--with-text") == 0;
    QApplication app(argc, argv);

    QWidget window;
    setUpReferenceWindow(window);
    if (withText)
        addReferenceText(window);
    window.show();

    return app.exec();
}
