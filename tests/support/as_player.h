// tests/support/as_player.h: work run on a thread without the powers that let root read any file and enter any
// folder, as a player's program runs, so that a test of unreadable files means the same as root.
#pragma once

#include <optional>
#include <thread>

#ifdef Q_OS_LINUX
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace test_support {

// Runs `work` on a thread of its own whose effective powers lack CAP_DAC_OVERRIDE and
// CAP_DAC_READ_SEARCH (Linux keeps powers by thread, so the rest of the test keeps
// them); elsewhere, or not as root, the thread is a plain one. Gives what `work` gave.
template <typename Work>
auto asPlayer(Work work)
{
    std::optional<decltype(work())> result;
    std::thread([&] {
#ifdef Q_OS_LINUX
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2] = {};
        if (syscall(SYS_capget, &header, data) == 0) {
            for (const int power : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
                data[power / 32].effective &= ~(1u << (power % 32));
            syscall(SYS_capset, &header, data);
        }
#endif
        result = work();
    }).join();
    return *result;
}

}  // namespace test_support
