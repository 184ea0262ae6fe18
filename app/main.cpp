// app/main.cpp: the entry point.
#include <cstdio>
#include <cstdlib>

#include "app/startup.h"
#include "artwork/dropped_picture_reader.h"

int main(int argc, char** argv)
{
    const int code = app::run(argc > 0 ? argv[0] : "tesselka");
    // A dropped file whose read still waits in the system (a network share
    // that stopped answering) holds a thread that the system lets go of only
    // once the file answers; an exit handler that waits on every thread, as
    // LeakSanitizer's does, would wait for it. The game's windows and its
    // application object are gone by now: the process ends as it stands.
    if (artwork::DroppedPictureReader::threadsRunning() > 0) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
