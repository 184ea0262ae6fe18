// app/startup.cpp: the program's start-up, from the application object to the event loop.
#include "app/startup.h"

#include <QGuiApplication>
#include <exception>
#include <new>
#include <optional>

#include "accessibility/controls.h"
#include "artwork/picture_sets.h"
#include "platform/application.h"
#include "platform/handler_error.h"
#include "platform/random.h"
#include "textfield/accessible_field.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

namespace app {

int run(const char* programName, const StartupOptions& options)
{
    const auto done = [&](const char* step) {
        if (options.stepDone)
            options.stepDone(step);
    };
    // The game takes no arguments, so nothing on the command line can change
    // what Qt does.
    int qtArgc = 1;
    char* qtArgv[] = {const_cast<char*>(programName), nullptr};

    platform::prepareStartup("tesselka", options.platformSteps);
    // The menu entry is named after the application's id (TESSELKA_APP_ID in the build), and
    // Wayland compositors match the windows to it by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(TESSELKA_APP_ID));
    done("start-up preparation");
    platform::Application app(qtArgc, qtArgv);
    accessibility::installAccessibleControls();
    textfield::installAccessibility();
    done("application object");
    try {
        if (options.verifyPictures) {
            artwork::verifyPictures();
            done("verifyPictures");
        }
        if (options.windowIcon) {
            app.setWindowIcon(artwork::applicationIcon());
            done("application icon");
        }

        platform::ClockRandom random;
        TForm1 form1(random);  // its creation handler seeds the generator once
        app.registerWindow(form1);
        done("TForm1 (main window)");
        std::optional<TForm2> form2;
        if (options.completionDialog) {
            form2.emplace(&form1);
            app.registerWindow(*form2);
            form1.setCompletionDialog(&*form2);
            done("TForm2 (completion dialog)");
        }

        if (options.beforeShow)
            options.beforeShow(form1);
        form1.show();
        done("show()");
        const int code = app.exec();
        if (options.afterLoop)
            options.afterLoop(form1);
        return code;
    } catch (const std::exception& error) {
        platform::reportStartFailure(error.what());
        // Out of memory, a box would need memory too.
        if (!dynamic_cast<const std::bad_alloc*>(&error))
            platform::showErrorBox(QString::fromLocal8Bit(error.what()));
        return 1;
    }
}

}  // namespace app
