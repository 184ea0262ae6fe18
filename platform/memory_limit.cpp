// platform/memory_limit.cpp: whether the process's limit on its address space leaves the game room to start.
#include "platform/memory_limit.h"

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace platform {

std::optional<std::string> addressSpaceShortfall(std::optional<qint64> limitBytes)
{
    if (!limitBytes || *limitBytes >= kMinAddressSpace)
        return std::nullopt;
    const auto mib = [](qint64 bytes) { return std::to_string(bytes >> 20); };
    return "the address space is limited to " + mib(*limitBytes) + " MiB (ulimit -v), and the game needs at least "
           + mib(kMinAddressSpace) + " MiB";
}

std::optional<qint64> addressSpaceLimit()
{
#ifdef Q_OS_UNIX
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        return qint64(limit.rlim_cur);
#endif
    return std::nullopt;
}

}  // namespace platform
