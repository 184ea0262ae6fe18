// tests/support/stalled_reads.h: opening and reading one file wait until the test lets them go, as they wait in the
// system for a file on a network share that has stopped answering.
//
// The header defines open and read for the whole program, in front of the C library's (Linux): include it in one
// source file of a test program only. Every other file goes straight to the system.
#pragma once

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <QByteArray>
#include <condition_variable>
#include <cstdarg>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace test_support {

class StalledReads {
public:
    // From now on every opening of `path` and every read of the file it names now waits until release().
    // Opening waits too, so that a reader always reaches the system, however late its thread runs.
    static void stall(const QByteArray& path)
    {
        struct stat status = {};
        if (::stat(path.constData(), &status) != 0)
            qFatal("no file %s to stall", path.constData());
        const std::lock_guard lock(shared().mutex);
        shared().path = path;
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
    static void waitForRead(int descriptor)
    {
        struct stat status = {};
        if (::fstat(descriptor, &status) != 0)
            return;
        std::unique_lock lock(shared().mutex);
        if (shared().stalled && status.st_dev == shared().device && status.st_ino == shared().inode)
            wait(lock);
    }

    // Waits while `path` names the stalled file.
    static void waitForOpen(const char* path)
    {
        std::unique_lock lock(shared().mutex);
        if (shared().stalled && shared().path == path)
            wait(lock);
    }

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable released;
        bool stalled = false;
        QByteArray path;
        dev_t device = 0;
        ino_t inode = 0;
        int waiting = 0;
    };
    static void wait(std::unique_lock<std::mutex>& lock)
    {
        ++shared().waiting;
        shared().released.wait(lock, [] { return !shared().stalled; });
        --shared().waiting;
    }
    static Shared& shared()
    {
        static auto* kept = new Shared;  // never destroyed: a read may still wait as the program ends
        return *kept;
    }
};

}  // namespace test_support

extern "C" ssize_t read(int descriptor, void* into, size_t size)
{
    test_support::StalledReads::waitForRead(descriptor);
    return ::syscall(SYS_read, descriptor, into, size);
}

extern "C" int open(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = mode_t(va_arg(arguments, int));
        va_end(arguments);
    }
    test_support::StalledReads::waitForOpen(path);
    return int(::syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}
#endif
