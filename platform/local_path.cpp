// platform/local_path.cpp: a file's name on this machine as the system spells it, and the file URLs that name one.
#include "platform/local_path.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <climits>
#include <sys/stat.h>
#endif

namespace platform {
namespace {

#ifdef Q_OS_WIN
constexpr qsizetype kMaxPath = 32767;  // UTF-16 units, with the \\?\ prefix Qt adds to long paths
#else
constexpr qsizetype kMaxPath = PATH_MAX - 1;  // bytes, as the system takes them
#endif

}  // namespace

LocalPath::LocalPath(const QString& path)
#ifdef Q_OS_WIN
    : native_(QDir::toNativeSeparators(path))
#else
    : native_(QFile::encodeName(path))
#endif
{
}

std::optional<LocalPath> LocalPath::fromUrl(const QUrl& url)
{
    if (!url.isValid() || url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    if (const QString host = url.host();
        !host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive))
        return std::nullopt;  // a file on another machine, reached as the other machine serves it
    // Percent-encoded, the path is measured before it is decoded: a drag may
    // carry a URL of megabytes.
    const QString encoded = url.path(QUrl::FullyEncoded);
    if (encoded.size() > 3 * kMaxPath)
        return std::nullopt;
    // Decoded byte by byte, not as UTF-8 text: the bytes are the name.
    const QByteArray bytes = QByteArray::fromPercentEncoding(encoded.toLatin1());
    if (!bytes.startsWith('/') || bytes.contains('\0'))
        return std::nullopt;
    LocalPath path;
#ifdef Q_OS_WIN
    // "/C:/Users/..." names drive C; a path without a drive has no fixed place.
    QString text = QString::fromUtf8(bytes);
    if (text.size() < 3 || !text[1].isLetter() || text[2] != u':')
        return std::nullopt;
    text.remove(0, 1);
    path.native_ = QDir::toNativeSeparators(text);
#else
    path.native_ = bytes;
#endif
    if (path.native_.size() > kMaxPath)
        return std::nullopt;
    return path;
}

QString LocalPath::toString() const
{
#ifdef Q_OS_WIN
    return QDir::fromNativeSeparators(native_);
#else
    return QFile::decodeName(native_);
#endif
}

QString LocalPath::fileName() const
{
    QString whole = toString();
    while (whole.size() > 1 && whole.endsWith(u'/'))
        whole.chop(1);
    const qsizetype slash = whole.lastIndexOf(u'/');
    const QString name = slash < 0 ? whole : whole.mid(slash + 1);
    return name.isEmpty() ? whole : name;
}

#ifdef Q_OS_WIN
QString LocalPath::forFileCalls() const
{
    return native_.size() >= MAX_PATH ? QStringLiteral("\\\\?\\") + native_ : native_;
}
#endif

bool LocalPath::isFolder() const
{
    if (native_.isEmpty())
        return false;
#ifdef Q_OS_WIN
    const QString name = forFileCalls();
    const DWORD attributes = GetFileAttributesW(reinterpret_cast<const wchar_t*>(name.utf16()));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
#else
    struct stat status = {};
    return ::stat(native_.constData(), &status) == 0 && S_ISDIR(status.st_mode);
#endif
}

}  // namespace platform
