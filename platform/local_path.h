// platform/local_path.h: a file's name on this machine as the system spells it, and the file URLs that name one.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

namespace platform {

// A path on this machine in the system's own spelling: bytes on Unix, where a
// name need not be text in any encoding (a name with the byte 0xFF is a name
// like any other), and UTF-16 on Windows. Qt's QString paths cannot hold such
// a name, so a file named by a drop is opened through this.
class LocalPath {
public:
    LocalPath() = default;
    // A path as Qt spells it.
    explicit LocalPath(const QString& path);

    // The file a `file:` URL names when it is one of this machine's: no host,
    // or "localhost". Nothing for any other host, any other scheme, a path that
    // is not absolute, holds a NUL or is longer than a path can be here.
    [[nodiscard]] static std::optional<LocalPath> fromUrl(const QUrl& url);

    [[nodiscard]] bool isEmpty() const { return native_.isEmpty(); }
    // The whole path and its last part as a player reads them: a byte that is
    // no text shows as U+FFFD.
    [[nodiscard]] QString toString() const;
    [[nodiscard]] QString fileName() const;
    // Looks only at what the name is, without opening it (a link is followed).
    [[nodiscard]] bool isFolder() const;

    // The name as the system's file calls take it: text on Windows, bytes elsewhere.
    [[nodiscard]] const auto& native() const { return native_; }
#ifdef Q_OS_WIN
    // The name as Windows' file calls take it: a long one (MAX_PATH and more)
    // with the \\?\ prefix that lifts their limit, as Qt's own file calls add it.
    [[nodiscard]] QString forFileCalls() const;
#endif

    bool operator==(const LocalPath&) const = default;

private:
#ifdef Q_OS_WIN
    QString native_;
#else
    QByteArray native_;
#endif
};

}  // namespace platform
