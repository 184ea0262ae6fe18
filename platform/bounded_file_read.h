// platform/bounded_file_read.h: a whole file read into memory without waiting on it for ever, within a size and a
// time.
#pragma once

#include <QByteArray>
#include <atomic>
#include <chrono>
#include <optional>

#include "platform/local_path.h"

namespace platform {

// Why a file gave no bytes.
enum class FileReadFailure {
    Missing,     // nothing of that name, or a link to nothing
    Folder,      // a folder
    NotAFile,    // a device, a pipe, a socket: something that is no stored file
    Unreadable,  // there, but the player may not read it, or reading it would wait
    TooLarge,    // larger than the limit, or still growing past it
    TimedOut,    // the time ran out before the end was reached
};

struct FileContents {
    QByteArray bytes;  // the whole file, when `failure` is not set
    std::optional<FileReadFailure> failure;
};

// Reads the whole file at `path`. The name is opened without waiting (a pipe
// or a device that a link or a race put there is refused, never waited on),
// and what was opened is looked at, not what the name was before: only a
// stored file is read. A file larger than `maxBytes` is refused before it is
// read; one that grows past it while read, on the first byte past it. Reading
// stops with TimedOut once `deadline` has passed, and with TimedOut as soon as
// `stop` is set (when given). Reads in large blocks, so any file costs at most
// the limit in memory and about the time to read that much. Throws nothing.
// Safe on any thread.
[[nodiscard]] FileContents readBoundedFile(const LocalPath& path, qint64 maxBytes,
                                           std::chrono::steady_clock::time_point deadline,
                                           const std::atomic<bool>* stop = nullptr);

}  // namespace platform
