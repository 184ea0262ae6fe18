// platform/memory_limit.h: whether the process's limit on its address space leaves the game room to start.
#pragma once

#include <QtGlobal>
#include <optional>
#include <string>

namespace platform {

// The least address space the game starts in. Its libraries, fonts and heaps
// take about 230 MiB once it runs; below about 100 MiB the libraries it loads
// (fontconfig's parser among them) crash on the first allocation that fails
// instead of reporting it, so the limit is looked at before any of them runs.
inline constexpr qint64 kMinAddressSpace = qint64(256) << 20;

// Why an address-space limit of `limitBytes` (as `ulimit -v` sets it; nothing
// for no limit) leaves the game too little room, or nothing when it does not.
[[nodiscard]] std::optional<std::string> addressSpaceShortfall(std::optional<qint64> limitBytes);

// The process's own soft limit on its address space, where the system has one.
[[nodiscard]] std::optional<qint64> addressSpaceLimit();

}  // namespace platform
