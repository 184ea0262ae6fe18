// tests/support/failing_thread_starts.h: thread starts that fail, as they do in a process at its limit of
// threads, for as long as a test asks.
//
// The header defines pthread_create for the whole program, in front of the C library's (Linux): include it in
// one source file of a test program only.
#pragma once

#include <atomic>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <dlfcn.h>
#include <pthread.h>
#endif

namespace test_support {

inline std::atomic<bool> gThreadStartsFail = false;

// While one lives, every thread start fails with EAGAIN, so that std::thread throws std::system_error and
// QThread gives up as they do under `prlimit --nproc`.
class FailingThreadStarts {
public:
    FailingThreadStarts() { gThreadStartsFail = true; }
    ~FailingThreadStarts() { gThreadStartsFail = false; }
    FailingThreadStarts(const FailingThreadStarts&) = delete;
    FailingThreadStarts& operator=(const FailingThreadStarts&) = delete;
};

}  // namespace test_support

#ifdef Q_OS_LINUX
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*run)(void*), void* argument)
{
    if (test_support::gThreadStartsFail)
        return EAGAIN;
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto create = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    return create(thread, attributes, run, argument);
}
#endif
