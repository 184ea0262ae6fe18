// platform/bounded_file_read.cpp: a whole file read into memory without waiting on it for ever, within a size and a
// time.
#include "platform/bounded_file_read.h"

#include <algorithm>
#include <new>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {
namespace {

constexpr qint64 kBlock = qint64(1) << 20;

// An open file: its handle, closed on the way out, and what it is.
class OpenFile {
public:
    explicit OpenFile(const LocalPath& path);
    ~OpenFile();
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    [[nodiscard]] std::optional<FileReadFailure> failure() const { return failure_; }
    [[nodiscard]] qint64 size() const { return size_; }
    // Bytes read into `into` (0 at the end), or -1 with `failure` set.
    qint64 read(char* into, qint64 most);

private:
    std::optional<FileReadFailure> failure_;
    qint64 size_ = 0;
#ifdef Q_OS_WIN
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
    int descriptor_ = -1;
#endif
};

#ifdef Q_OS_WIN

FileReadFailure failureOf(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_FILENAME_EXCED_RANGE: return FileReadFailure::Missing;
    case ERROR_PIPE_BUSY: return FileReadFailure::NotAFile;
    default: return FileReadFailure::Unreadable;
    }
}

OpenFile::OpenFile(const LocalPath& path)
{
    // Backup semantics open a folder too, so that it can be told from a file;
    // sharing everything, a file that another program has open is read all
    // the same.
    const QString name = path.forFileCalls();
    handle_ = CreateFileW(reinterpret_cast<const wchar_t*>(name.utf16()), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) {
        failure_ = failureOf(GetLastError());
        return;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(handle_) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle_, &information))
        failure_ = FileReadFailure::NotAFile;
    else if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        failure_ = FileReadFailure::Folder;
    else
        size_ = qint64(information.nFileSizeHigh) << 32 | information.nFileSizeLow;
}

OpenFile::~OpenFile()
{
    if (handle_ != INVALID_HANDLE_VALUE)
        CloseHandle(handle_);
}

qint64 OpenFile::read(char* into, qint64 most)
{
    DWORD got = 0;
    if (!ReadFile(handle_, into, DWORD(std::min<qint64>(most, kBlock)), &got, nullptr)) {
        failure_ = FileReadFailure::Unreadable;
        return -1;
    }
    return got;
}

#else

FileReadFailure failureOf(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG: return FileReadFailure::Missing;
    case ENXIO:  // a socket, or a device with nothing behind it
    case ENODEV:
    case EOPNOTSUPP: return FileReadFailure::NotAFile;
    default: return FileReadFailure::Unreadable;
    }
}

OpenFile::OpenFile(const LocalPath& path)
{
    // Without O_NONBLOCK, opening a pipe waits for a writer and opening some
    // devices waits for the device; the flag stays for the reads, so that a
    // stored file whose reads would wait (as /proc/kmsg's do) answers at once.
    do
        descriptor_ = ::open(path.native().constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (descriptor_ < 0 && errno == EINTR);
    if (descriptor_ < 0) {
        failure_ = failureOf(errno);
        return;
    }
    struct stat status = {};
    if (::fstat(descriptor_, &status) != 0)
        failure_ = FileReadFailure::Unreadable;
    else if (S_ISDIR(status.st_mode))
        failure_ = FileReadFailure::Folder;
    else if (!S_ISREG(status.st_mode))
        failure_ = FileReadFailure::NotAFile;
    else
        size_ = status.st_size;
}

OpenFile::~OpenFile()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

qint64 OpenFile::read(char* into, qint64 most)
{
    for (;;) {
        const ssize_t got = ::read(descriptor_, into, size_t(std::min<qint64>(most, kBlock)));
        if (got >= 0)
            return got;
        if (errno != EINTR) {
            failure_ = FileReadFailure::Unreadable;  // EAGAIN too: the read would wait
            return -1;
        }
    }
}

#endif

FileContents failed(FileReadFailure failure)
{
    return {QByteArray(), failure};
}

}  // namespace

FileContents readBoundedFile(const LocalPath& path, qint64 maxBytes, std::chrono::steady_clock::time_point deadline,
                             const std::atomic<bool>* stop)
{
    if (path.isEmpty())
        return failed(FileReadFailure::Missing);
    try {
        OpenFile file(path);
        if (const auto failure = file.failure())
            return failed(*failure);
        if (file.size() > maxBytes)
            return failed(FileReadFailure::TooLarge);
        // The size given when opened is where reading starts from; one byte
        // more shows a file that grew past the limit.
        QByteArray bytes;
        bytes.resize(std::min(file.size(), maxBytes) + 1);
        qint64 length = 0;
        for (;;) {
            if (std::chrono::steady_clock::now() > deadline || (stop && stop->load()))
                return failed(FileReadFailure::TimedOut);
            if (length == bytes.size()) {
                if (length > maxBytes)
                    return failed(FileReadFailure::TooLarge);
                bytes.resize(std::min(std::max(2 * length, length + kBlock), maxBytes + 1));
            }
            const qint64 got = file.read(bytes.data() + length, bytes.size() - length);
            if (got < 0)
                return failed(*file.failure());
            if (got == 0)
                break;
            length += got;
        }
        if (length > maxBytes)
            return failed(FileReadFailure::TooLarge);
        bytes.truncate(length);
        if (bytes.capacity() > length + length / 8)
            bytes.squeeze();  // a file that grew while read left room to spare
        return {bytes, std::nullopt};
    } catch (const std::bad_alloc&) {
        return failed(FileReadFailure::TooLarge);
    }
}

}  // namespace platform
