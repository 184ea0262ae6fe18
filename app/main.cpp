// app/main.cpp: start-up, the event loop and shutdown.
#include <QGuiApplication>
#include <cstdio>
#include <exception>

#include "artwork/picture_sets.h"
#include "platform/application.h"
#include "platform/random.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

int main(int argc, char** argv)
{
    // The game takes no arguments: Qt is given the program's name alone, so
    // that nothing on the command line can change what it does.
    int qtArgc = 1;
    char* qtArgv[] = {argc > 0 ? argv[0] : const_cast<char*>("tesselka"), nullptr};

    platform::prepareStartup("tesselka");
    QGuiApplication::setDesktopFileName(QStringLiteral("tesselka"));
    platform::Application app(qtArgc, qtArgv);
    try {
        artwork::verifyPictures();
        app.setWindowIcon(artwork::applicationIcon());

        platform::ClockRandom random;
        TForm1 form1(random);  // its creation handler seeds the generator once
        app.registerWindow(form1);
        TForm2 form2(&form1);
        app.registerWindow(form2);
        form1.setCompletionDialog(&form2);
        QObject::connect(&app, &QGuiApplication::commitDataRequest, &form1,
                         &TForm1::sessionEndRequested);

        form1.show();
        return app.exec();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tesselka: cannot start: %s\n", error.what());
        platform::Application::showError(QString::fromLocal8Bit(error.what()));
        return 1;
    }
}
