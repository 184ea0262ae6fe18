// app/startup.h: the program's start-up, from the application object to the event loop,
// in one place that main() and the start-up benchmark both run.
#pragma once

#include <functional>

#include "platform/application.h"

class TForm1;

namespace app {

// Ways to watch start-up, and steps it may leave out so that a benchmark can
// show what each costs. The program itself runs with the defaults.
struct StartupOptions {
    bool verifyPictures = true;            // check the built-in pictures' headers first
    bool windowIcon = true;                // give the application its icon
    bool completionDialog = true;          // make TForm2 at start-up
    platform::StartupSteps platformSteps;  // the process set-up's own steps
    // Called as each step ends, with its name.
    std::function<void(const char* step)> stepDone;
    // Called once both windows exist, just before the main window is shown.
    std::function<void(TForm1& mainWindow)> beforeShow;
    // Called after the event loop has ended, while the windows still exist.
    std::function<void(TForm1& mainWindow)> afterLoop;
};

// Everything the program does: start-up, the event loop, and the message when
// it cannot start. Qt is given the program's name alone, never its arguments.
// Returns the exit code.
int run(const char* programName, const StartupOptions& options = {});

}  // namespace app
