// tests/e2e/stalled_reads.cpp: loaded into the game (LD_PRELOAD) by the end-to-end tests, so that one file is read as
// a file on a network share that has stopped answering is: each read of the file named by TESSELKA_STALLED_FILE first
// waits for a byte from the pipe named by TESSELKA_STALL_GATE, which the test writes when the share is to answer. The
// test holds the pipe open for writing the whole time. Every other read goes straight to the system, as does every
// read when the variables are not set.
//
// The byte is read by a child started with vfork, which the reading thread waits for in the system as a thread waits
// for a share's answer: in uninterruptible sleep (state D), from which only the end of the process takes it. So a
// tracer, such as LeakSanitizer's check at the program's end, can no more stop that thread than it could one that
// waits on a share.
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct StalledFile {
    bool named = false;
    dev_t device = 0;
    ino_t inode = 0;
};

// The file as it is at the game's first read, which comes long before any drop.
const StalledFile& stalledFile()
{
    static const StalledFile file = [] {
        StalledFile found;
        struct stat status = {};
        if (const char* path = std::getenv("TESSELKA_STALLED_FILE"); path && ::stat(path, &status) == 0)
            found = {true, status.st_dev, status.st_ino};
        return found;
    }();
    return file;
}

bool readsTheStalledFile(int descriptor)
{
    const StalledFile& stalled = stalledFile();
    struct stat status = {};
    return stalled.named && ::fstat(descriptor, &status) == 0 && status.st_dev == stalled.device
           && status.st_ino == stalled.inode;
}

void waitAtTheGate()
{
    const char* gate = std::getenv("TESSELKA_STALL_GATE");
    if (!gate)
        return;
    const int pipe = ::open(gate, O_RDONLY | O_CLOEXEC);
    if (pipe < 0)
        return;
    // The child runs on this thread's stack while the thread waits: it makes system calls and nothing else.
    const pid_t child = ::vfork();
    if (child == 0) {
        char byte = 0;
        while (::syscall(SYS_read, pipe, &byte, 1) < 0 && errno == EINTR) {
        }
        ::syscall(SYS_exit, 0);
    }
    if (child > 0)
        ::waitpid(child, nullptr, 0);  // ended already: vfork returns once it has
    ::close(pipe);
}

}  // namespace

extern "C" ssize_t read(int descriptor, void* into, size_t size)
{
    if (readsTheStalledFile(descriptor))
        waitAtTheGate();
    return ::syscall(SYS_read, descriptor, into, size);
}
