// platform/tests/local_file_test.cpp: the file a URL names on this machine, spelt as the system spells it, and
// the whole-file read that never waits on it for ever and stays within its size and time.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <chrono>
#include <cstring>
#include <future>
#include <optional>
#include <ostream>
#include <thread>

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include "platform/bounded_file_read.h"
#include "platform/local_path.h"
#include "tests/support/as_player.h"

using platform::FileReadFailure;
using platform::LocalPath;

namespace platform {
// GoogleTest finds this overload by argument-dependent lookup, so it has to stand in the namespace
// of FileReadFailure. With it a failed comparison prints a word such as Folder instead of raw
// bytes.
void PrintTo(FileReadFailure failure, std::ostream* out)
{
    // Indexed by the enumerator's value, so the names must keep the order of FileReadFailure. A
    // new enumerator needs its name at the same place, or the lookup gives a wrong name or runs
    // past the end.
    static const char* const names[] = {"Missing", "Folder", "NotAFile", "Unreadable", "TooLarge", "TimedOut"};
    *out << names[int(failure)];
}
}  // namespace platform

namespace {

using namespace std::chrono_literals;

TEST(LocalPath, FromTheFileUrlsOfThisMachineOnly)
{
    // One URL and what it must turn into. A row whose native is "(none)" expects no path at all,
    // so its fileName is not looked at.
    struct Case {
        QString url;
        QByteArray native;  // "(none)": no file of this machine
        QString fileName;
        const char* why;
    };
    // Linux takes paths of at most 4096 bytes, the ending NUL included, so 5000 letters are too
    // many whatever folder they stand in.
    const QString longName(5000, u'a');
    const QString megabyte(1 << 20, u'a');
    // clang-format off
    const Case cases[] = {
#ifdef Q_OS_WIN
        {"file:///C:/Users/Ana/moje%20slike/%C4%90ur%C4%91evdan.jpg", "C:\\Users\\Ana\\moje slike\\Đurđevdan.jpg",
         "Đurđevdan.jpg", "a drive's path, percent-encoded UTF-8"},
        {"file://localhost/C:/slika.png", "C:\\slika.png", "slika.png", "localhost is this machine"},
        {"file:///slika.png", "(none)", "", "no drive: no fixed place"},
#else
        {"file:///tmp/moje%20slike/%C4%90ur%C4%91evdan.jpg", "/tmp/moje slike/\xC4\x90ur\xC4\x91" "evdan.jpg",
         "Đurđevdan.jpg", "percent-encoded UTF-8, as file managers write it"},
        {"file://localhost/tmp/slika.png", "/tmp/slika.png", "slika.png", "localhost is this machine"},
        {"file://LocalHost/tmp/slika.png", "/tmp/slika.png", "slika.png", "in any case"},
        {"file:///tmp/%FF.png", "/tmp/\xFF.png", QString(QChar(0xFFFD)) + ".png", "a name that is no UTF-8"},
        {"file:///tmp/" + longName + ".png", "(none)", "", "longer than a path can be"},
#endif
        {"file://otherhost/tmp/slika.png", "(none)", "", "another machine's file"},
        {"https://example.org/slika.png", "(none)", "", "not a file"},
        {"file:///tmp/slika%00.png", "(none)", "", "a NUL ends a name early"},
        {"file:slika.png", "(none)", "", "relative: no fixed place"},
        {"file:///" + megabyte + ".png", "(none)", "", "a URL of a megabyte"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The percent-encoding must be undone on the way: %20 comes out as a space. In the %FF row
        // the native name keeps the byte 0xFF, while the name for display shows U+FFFD in its
        // place.
        const auto path = LocalPath::fromUrl(QUrl(c.url));
        EXPECT_EQ(path.has_value(), c.native != "(none)") << c.why;
        // A path that is missing by mistake was reported just above. Going on would dereference an
        // empty optional.
        if (!path)
            continue;
#ifdef Q_OS_WIN
        EXPECT_EQ(path->native(), QString::fromUtf8(c.native)) << c.why;
#else
        // Compared as bytes, since a Linux file name need not be valid UTF-8 and a QString could
        // not hold every one exactly.
        EXPECT_EQ(path->native(), c.native) << c.why;
#endif
        EXPECT_EQ(path->fileName(), c.fileName) << c.why;
    }
}

#ifdef Q_OS_LINUX

// The read, or the end of the test when it does not answer within a few seconds: a read
// that waits must fail the test, not hang it.
platform::FileContents readAnswering(const QString& path, qint64 maxBytes, bool player,
                                     std::chrono::steady_clock::duration allowed = 10s)
{
    // Shared with the thread, which is detached: it may still be inside set_value when this
    // function has its answer and returns, and the promise must live until then.
    auto done = std::make_shared<std::promise<platform::FileContents>>();
    auto answer = done->get_future();
    std::thread([done, path, maxBytes, player] {
        // The read's own deadline counts from the moment it begins in the thread, not from the
        // call of readAnswering.
        const auto read = [&] {
            return platform::readBoundedFile(LocalPath(path), maxBytes, std::chrono::steady_clock::now() + 10s);
        };
        // Rows whose failure rests on permissions go through asPlayer, since permission bits do
        // not hold back a process run as root.
        done->set_value(player ? test_support::asPlayer(read) : read());
    }).detach();
    if (answer.wait_for(allowed) != std::future_status::ready) {
        ADD_FAILURE() << "reading " << path.toStdString() << " did not answer within its time";
        // A thread stuck in a read cannot be cancelled, and there is no value to return. _Exit
        // ends the process without running static destructors, which could pull objects away from
        // under that thread.
        std::_Exit(1);
    }
    return answer.get();
}

// What make() puts at the path. Nothing, Device and SizeZeroWithContent create no file: the first
// has to be absent, the other two are used with names the system itself provides.
enum class Fixture {
    File,
    Empty,
    Folder,
    Nothing,
    LinkToNothing,
    ThroughAFile,
    Pipe,
    Socket,
    Device,
    Sparse,
    LockedFile,
    FileInLockedFolder,
    SizeZeroWithContent
};

// Expects the folder of the path to exist, except for FileInLockedFolder, which creates it, and
// ThroughAFile, which puts a file there. Empty writes whatever it is given, so the caller must
// pass no bytes.
void make(Fixture fixture, const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    switch (fixture) {
    case Fixture::File:
    case Fixture::LockedFile:
    case Fixture::Empty:
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // Locked only after writing and closing. The empty set of permissions takes away every
        // bit, the owner's too.
        if (fixture == Fixture::LockedFile) {
            ASSERT_TRUE(QFile::setPermissions(path, {}));
        }
        break;
    case Fixture::Sparse:
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The cast comes before the shift because 8 << 30 does not fit an int. The bytes written
        // stay at the start of the file.
        ASSERT_TRUE(file.resize(qint64(8) << 30));  // a hole of 8 GiB, taking no room
        break;
    case Fixture::Folder: ASSERT_TRUE(QDir().mkpath(path)); break;
    case Fixture::Nothing:
    case Fixture::SizeZeroWithContent: break;
    // The link's target, the path with ".gone" added, is never created, so following the link
    // finds nothing.
    case Fixture::LinkToNothing: ASSERT_TRUE(QFile::link(path + ".gone", path)); break;
    // For datoteka/slika.png a plain file named datoteka is made. The system then reports "not a
    // directory" instead of "no such file", and the read must call both Missing.
    case Fixture::ThroughAFile: {
        QFile plain(QFileInfo(path).path());  // a file where the folder would be
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        break;
    }
    // Nobody ever opens the pipe for writing, so an ordinary blocking open for reading would wait
    // for ever.
    case Fixture::Pipe: ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0); break;
    case Fixture::Socket: {
        const int s = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        // Strictly shorter than the array, so that at least one zero of the cleared address is
        // left to end the name.
        ASSERT_LT(name.size(), qsizetype(sizeof address.sun_path));
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        // Binding is what creates the socket's file at the path.
        ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(listen(s, 1), 0);  // left open until the process ends
        break;
    }
    case Fixture::Device: break;
    case Fixture::FileInLockedFolder:
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // The folder is locked last: without its permissions the file could no longer be created
        // in it.
        ASSERT_TRUE(QFile::setPermissions(QFileInfo(path).path(), {}));
        break;
    }
}

TEST(BoundedFileRead, AnswersEveryKindOfNameAtOnce)
{
    struct Case {
        const char* name;
        Fixture fixture;
        qint64 maxBytes;
        std::optional<FileReadFailure> expected;  // nothing: the file's bytes
        bool asPlayer;
        const char* why;
    };
    // 1 MiB, far above the 3008 bytes of the ordinary fixtures, so only the rows about size can
    // meet a limit.
    const qint64 limit = 1 << 20;
    // clang-format off
    const Case cases[] = {
        {"slika.png", Fixture::File, limit, std::nullopt, false, "a stored file, read whole"},
        {"prazna.png", Fixture::Empty, limit, std::nullopt, false, "empty: no bytes, no failure"},
        {"slike", Fixture::Folder, limit, FileReadFailure::Folder, false, "a folder"},
        {"nestala.png", Fixture::Nothing, limit, FileReadFailure::Missing, false, "nothing of the name"},
        {"veza.png", Fixture::LinkToNothing, limit, FileReadFailure::Missing, false, "a link to nothing"},
        {"datoteka/slika.png", Fixture::ThroughAFile, limit, FileReadFailure::Missing, false, "a file as a folder"},
        {"cev.png", Fixture::Pipe, limit, FileReadFailure::NotAFile, false, "a pipe: opened without waiting"},
        {"utičnica.png", Fixture::Socket, limit, FileReadFailure::NotAFile, false, "a socket"},
        {"/dev/zero", Fixture::Device, limit, FileReadFailure::NotAFile, false, "a device without end"},
        {"rupa.jpg", Fixture::Sparse, qint64(4) << 30, FileReadFailure::TooLarge, false,
         "8 GiB of hole, over a limit of 4: refused unread"},
        {"zaključana.png", Fixture::LockedFile, limit, FileReadFailure::Unreadable, true, "no leave to read"},
        {"zaključano/slika.png", Fixture::FileInLockedFolder, limit, FileReadFailure::Unreadable, true,
         "in a folder the player may not enter: there, not missing"},
        // Files of /proc give a size of 0 and hold more: the size when opened is no bound.
        {"/proc/self/maps", Fixture::SizeZeroWithContent, 16, FileReadFailure::TooLarge, false,
         "grows past the limit while read"},
        {"/proc/self/maps", Fixture::SizeZeroWithContent, limit, std::nullopt, false, "read to its real end"},
    };
    // clang-format on
    const QByteArray bytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(3000, 'x');
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString name = QString::fromUtf8(c.name);
        // Absolute names such as /dev/zero are taken as they are. The others go into a folder made
        // afresh for each row, so no fixture meets another's leftovers.
        const QString path = name.startsWith(u'/') ? name : dir.filePath(name);
        make(c.fixture, path, c.fixture == Fixture::Empty ? QByteArray() : bytes);
        const auto started = std::chrono::steady_clock::now();
        const platform::FileContents contents = readAnswering(path, c.maxBytes, c.asPlayer);
        // Far below the 10 s the read is given, so a read that gets out of waiting only by its
        // deadline fails here.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 500ms) << c.why;
        EXPECT_EQ(contents.failure, c.expected) << c.why;
        if (c.expected) {
            // A failure hands over no partial content, even where bytes were read before the limit
            // of 16 was passed.
            EXPECT_TRUE(contents.bytes.isEmpty()) << c.why;
        } else if (c.fixture == Fixture::SizeZeroWithContent) {
            // The memory map can change between two reads, so it has no fixed content to compare
            // with. The stack's entry stands near its end and shows that the read got that far.
            EXPECT_TRUE(contents.bytes.contains("[stack]")) << c.why;
        } else {
            EXPECT_EQ(contents.bytes, c.fixture == Fixture::Empty ? QByteArray() : bytes) << c.why;
        }
        if (c.fixture == Fixture::FileInLockedFolder)  // so that the folder can be removed
            QFile::setPermissions(QFileInfo(path).path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

TEST(BoundedFileRead, StopsAtItsDeadlineOrWhenStopped)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("slika.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4 MiB under a limit of 8 MiB: size cannot be the reason for a failure here.
    file.write(QByteArray(4 << 20, 'x'));
    file.close();
    const LocalPath path(file.fileName());
    const auto now = std::chrono::steady_clock::now();
    // The deadline has already passed, so even a quick read must give up.
    EXPECT_EQ(platform::readBoundedFile(path, 8 << 20, now - 1ms).failure, FileReadFailure::TimedOut);
    const std::atomic<bool> stop = true;
    // With 10 s left only the flag can end this read, and it reports the same failure as a passed
    // deadline.
    EXPECT_EQ(platform::readBoundedFile(path, 8 << 20, now + 10s, &stop).failure, FileReadFailure::TimedOut);
    const std::atomic<bool> goOn = false;
    EXPECT_EQ(platform::readBoundedFile(path, 8 << 20, now + 10s, &goOn).bytes.size(), 4 << 20);
}

#endif

}  // namespace
