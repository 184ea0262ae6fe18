// tests/support/stalled_reads.h: reads of one file that wait until the test lets them go, as reads of a file on
// a network share that has stopped answering wait in the system.
//
// The header defines read for the whole program, in front of the C library's (Linux): include it in one source
// file of a test program only. Every other read goes straight to the system.
#pragma once

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <QByteArray>
#include <condition_variable>
#include <mutex>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace test_support {

class StalledReads {
public:
    // From now on every read of the file at `path` (the file it is now, whatever its name later) waits
    // until release().
    static void stall(const QByteArray& path)
    {
        struct stat status = {};
        if (::stat(path.constData(), &status) != 0)
            qFatal("no file %s to stall", path.constData());
        const std::lock_guard lock(shared().mutex);
        shared().device = status.st_dev;
        shared().inode = status.st_ino;
        shared().stalled = true;
    }

    // Lets every waiting read go on, and later reads go straight through.
    static void release()
    {
        const std::lock_guard lock(shared().mutex);
        shared().stalled = false;
        shared().released.notify_all();
    }

    // How many reads wait now.
    static int waiting()
    {
        const std::lock_guard lock(shared().mutex);
        return shared().waiting;
    }

    // Waits while `descriptor` reads the stalled file.
    static void waitFor(int descriptor)
    {
        struct stat status = {};
        if (::fstat(descriptor, &status) != 0)
            return;
        Shared& s = shared();
        std::unique_lock lock(s.mutex);
        if (!s.stalled || status.st_dev != s.device || status.st_ino != s.inode)
            return;
        ++s.waiting;
        s.released.wait(lock, [&s] { return !s.stalled; });
        --s.waiting;
    }

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable released;
        bool stalled = false;
        dev_t device = 0;
        ino_t inode = 0;
        int waiting = 0;
    };
    static Shared& shared()
    {
        static auto* kept = new Shared;  // never destroyed: a read may still wait as the program ends
        return *kept;
    }
};

}  // namespace test_support

extern "C" ssize_t read(int descriptor, void* into, size_t size)
{
    test_support::StalledReads::waitFor(descriptor);
    return ::syscall(SYS_read, descriptor, into, size);
}
#endif
