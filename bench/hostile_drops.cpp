// bench/hostile_drops.cpp: what each hostile or unlucky dropped file costs the reader of dropped pictures, at
// full size: time, peak and resident memory, the text a piece carries, and the answer.
//
//   tesselka_hostile_drops_bench [--only TEXT] [--timeout SECONDS]
//   tesselka_hostile_drops_bench --write FOLDER
//
// Writes each file into a folder of its own (PNGs whose text chunks inflate to
// gigabytes, a progressive JPEG of 1000 refinement scans, a JPEG before an 8 GB
// hole, an SVG, pictures whose headers claim huge sizes, a name that is no
// UTF-8, a file still growing, ...), then reads each in a child process of its
// own, so that each starts from nothing read: readDroppedPicture at ratio 1 as
// a drop reads it, after the drag's own check of the URL. A child that has not
// answered after the timeout (120 s) is killed and counted as such. Prints a
// Markdown table. Runs headless on Qt's offscreen platform unless the caller
// chose one; where the SVG plugin is installed (or given by QT_PLUGIN_PATH),
// the SVG row shows what it costs. --write only writes the files into FOLDER
// and prints what each is and its URL (the megabyte's URL cut to 4 kB), for
// dropping them on the game itself.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "artwork/dropped_picture.h"
#include "tests/support/hostile_pictures.h"
#include "tests/support/measure.h"

namespace {

using namespace test_support;

// One file read as a drop reads it, in this process: prints "wall cpu peak resident text answer".
int measure(const QString& url, bool asPlayer, bool growing)
{
    const double residentBefore = test_support::statusMiB("VmRSS");
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly))
        reset.write("5");  // the peak starts again from here
    reset.close();
#ifdef Q_OS_UNIX
    if (asPlayer && geteuid() == 0 && setgid(65534) == 0 && setuid(65534) != 0)
        return 3;
#endif
    std::atomic<bool> stop = false;
    std::thread writer;
    QElapsedTimer clock;
    clock.start();
    double cpu0 = test_support::cpuSeconds();
    QMimeData data;
    data.setUrls({QUrl(url)});
    const auto path = artwork::droppablePicturePath(data);
    const double dragSeconds = clock.nsecsElapsed() / 1e9;
    QString answer = QStringLiteral("refused while dragged (%1 s)").arg(dragSeconds, 0, 'f', 3);
    qsizetype text = 0;
    if (path) {
        if (growing) {
            writer = std::thread([&stop, file = QUrl(url).toLocalFile()] {
                QFile out(file);
                if (!out.open(QIODevice::Append))
                    return;
                const QByteArray block(1 << 20, '\x5A');
                for (int written = 0; !stop && written < 2048; ++written)  // at most 2 GiB
                    out.write(block);
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            clock.restart();
            cpu0 = test_support::cpuSeconds();
        }
        const artwork::DroppedPicture dropped = artwork::readDroppedPicture(*path, 1);
        answer = dropped.pieces ? QStringLiteral("played") : dropped.message().section(QStringLiteral(": "), -1);
        if (dropped.pieces) {
            const QImage piece = (*dropped.pieces)[0].toImage();
            for (const QString& key : piece.textKeys())
                text += key.size() + piece.text(key).size();
        }
        stop = true;
        if (writer.joinable())
            writer.join();
        std::printf("%.3f %.3f %.1f %.1f %lld %s\n", clock.nsecsElapsed() / 1e9, test_support::cpuSeconds() - cpu0,
                    test_support::statusMiB("VmHWM") - residentBefore,
                    test_support::statusMiB("VmRSS") - residentBefore, qlonglong(text), qPrintable(answer));
        return 0;
    }
    std::printf("%.3f %.3f %.1f %.1f 0 %s\n", dragSeconds, test_support::cpuSeconds() - cpu0,
                test_support::statusMiB("VmHWM") - residentBefore, test_support::statusMiB("VmRSS") - residentBefore,
                qPrintable(answer));
    return 0;
}

struct Row {
    QString what;
    QString url;
    bool asPlayer = false;
    bool growing = false;
};

QString write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QString fileUrl(const QString& path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

QList<Row> writeRows(const QDir& dir)
{
    QImage picture(480, 360, QImage::Format_RGB32);
    picture.fill(QColor(30, 140, 90));
    const QByteArray jpeg = encoded(picture, "jpeg");
    QList<Row> rows;
    const auto add = [&](const QString& what, const QString& name, const QByteArray& bytes) {
        rows.append({what, fileUrl(write(dir.filePath(name), bytes))});
    };
    add(QStringLiteral("PNG, 1000 zTXt chunks inflating to 1 MB each"), QStringLiteral("ztxt.png"),
        pngWithText(picture, "zTXt", 1000, 1 << 20));
    add(QStringLiteral("PNG, 300 tEXt chunks of 1 MB"), QStringLiteral("text.png"),
        pngWithText(picture, "tEXt", 300, 1 << 20));
    add(QStringLiteral("PNG whose text chunk claims 1.5 GB"), QStringLiteral("claim.png"),
        pngClaimingChunk(1500000000));
    add(QStringLiteral("JPEG 5792 x 5792, progressive, 1000 refinement scans"), QStringLiteral("scans.jpg"),
        jpegWithRepeatedScans({5792, 5792}, 1000));
    add(QStringLiteral("JPEG, 1000 comments of 64 kB"), QStringLiteral("comments.jpg"),
        jpegWithComments(jpeg, 1000, 65000));
    {
        const QString sparse = write(dir.filePath(QStringLiteral("hole.jpg")), jpeg);
        QFile file(sparse);
        if (!file.open(QIODevice::ReadWrite) || !file.resize(qint64(8) << 30))
            qFatal("cannot make the sparse file");
        rows.append({QStringLiteral("small JPEG before an 8 GB hole"), fileUrl(sparse)});
    }
    add(QStringLiteral("SVG, 300 000 circles"), QStringLiteral("crtež.svg"), svgDrawing(300000));
    add(QStringLiteral("SVG under a PNG's name"), QStringLiteral("crtež.png"), svgDrawing(10));
    add(QStringLiteral("GIF, screen 65535 x 65535"), QStringLiteral("ekran.gif"), gifClaimingScreen({65535, 65535}));
    add(QStringLiteral("GIF, screen 8000 x 8000"), QStringLiteral("ekran8000.gif"), gifClaimingScreen({8000, 8000}));
    add(QStringLiteral("BMP 30000 x 30000"), QStringLiteral("velika.bmp"), bmpClaiming(30000, 30000));
    add(QStringLiteral("BMP 8000 x -8000"), QStringLiteral("obrnuta.bmp"), bmpClaiming(8000, -8000));
    add(QStringLiteral("ICO holding a 50000 x 50000 PNG"), QStringLiteral("ikona.ico"),
        icoHolding(pngClaiming({50000, 50000})));
    add(QStringLiteral("ICO under a PNG's name"), QStringLiteral("ikona.png"), icoHolding(pngClaiming({50000, 50000})));
    add(QStringLiteral("XBM 30000 x 30000"), QStringLiteral("bitmapa.xbm"), xbmClaiming({30000, 30000}));
    add(QStringLiteral("XBM under a PNG's name"), QStringLiteral("bitmapa.png"), xbmClaiming({30000, 30000}));
    {
        QDir().mkpath(dir.filePath(QStringLiteral("zaključano")));
        const QString locked = write(dir.filePath(QStringLiteral("zaključano/slika.png")), encoded(picture, "png"));
        QFile::setPermissions(dir.filePath(QStringLiteral("zaključano")), {});
        rows.append({QStringLiteral("PNG in a folder the player cannot read"), fileUrl(locked), true});
    }
    {
        const QByteArray name = QFile::encodeName(dir.path()) + "/\xFF.png";
        FILE* out = std::fopen(name.constData(), "wb");
        const QByteArray png = encoded(picture, "png");
        if (!out || std::fwrite(png.constData(), 1, png.size(), out) != size_t(png.size()))
            qFatal("cannot write the file named 0xFF");
        std::fclose(out);
        rows.append({QStringLiteral("PNG named by the byte 0xFF"),
                     QStringLiteral("file://")
                         + QString::fromLatin1(QFile::encodeName(dir.path()).toPercentEncoding("/"))
                         + QStringLiteral("/%FF.png")});
    }
    const QString plain = write(dir.filePath(QStringLiteral("obična.png")), encoded(picture, "png"));
    rows.append({QStringLiteral("file://localhost/ URI of a PNG"),
                 QStringLiteral("file://localhost") + QUrl::fromLocalFile(plain).path(QUrl::FullyEncoded)});
    rows.append({QStringLiteral("file://otherhost/ URI of a PNG"),
                 QStringLiteral("file://otherhost") + QUrl::fromLocalFile(plain).path(QUrl::FullyEncoded)});
    rows.append({QStringLiteral("URI of 1 MB"),
                 QStringLiteral("file:///") + QString(1 << 20, QLatin1Char('a')) + QStringLiteral(".png")});
    rows.append({QStringLiteral("JPEG growing at full speed"),
                 fileUrl(write(dir.filePath(QStringLiteral("raste.jpg")), jpeg)), false, true});
    return rows;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() >= 3 && arguments[1] == QLatin1String("--measure")) {
        QFile urlFile(arguments[2]);
        if (!urlFile.open(QIODevice::ReadOnly))
            return 2;
        return measure(QString::fromUtf8(urlFile.readAll()), arguments.contains(QStringLiteral("--as-player")),
                       arguments.contains(QStringLiteral("--growing")));
    }
    const qsizetype only = arguments.indexOf(QStringLiteral("--only"));
    const qsizetype timeoutAt = arguments.indexOf(QStringLiteral("--timeout"));
    const int timeout = timeoutAt > 0 ? arguments.value(timeoutAt + 1).toInt() : 120;

    if (const qsizetype at = arguments.indexOf(QStringLiteral("--write")); at > 0) {
        // The files alone, for a tool of another kind to drop: "what<TAB>URL" a line.
        QDir().mkpath(arguments.value(at + 1));
        for (const Row& row : writeRows(QDir(arguments.value(at + 1))))
            std::printf("%s\t%s\n", qPrintable(row.what), qPrintable(row.url.left(4096)));
        return 0;
    }
    QTemporaryDir dir;
    QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ExeOther | QFile::ReadOther);
    // QTemporaryDir goes through names as text, so it leaves behind the file whose name is no
    // text and the folder nobody may read: those two go here first.
    const auto removeWhatQtCannot = qScopeGuard([&dir] {
        std::remove((QFile::encodeName(dir.path()) + "/\xFF.png").constData());
        QFile::setPermissions(dir.filePath(QStringLiteral("zaključano")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    const QList<Row> rows = writeRows(QDir(dir.path()));
    std::printf("| input | wall time | CPU time | peak memory | resident with the pieces | text of piece 1 | answer |\n"
                "|---|---|---|---|---|---|---|\n");
    for (const Row& row : rows) {
        if (only > 0 && !row.what.contains(arguments.value(only + 1)))
            continue;
        // The URL goes by a file: one argument of a program may hold no more than 128 KiB.
        QFile urlFile(dir.filePath(QStringLiteral("url.txt")));
        if (!urlFile.open(QIODevice::WriteOnly) || urlFile.write(row.url.toUtf8()) < 0)
            return 1;
        urlFile.close();
        QStringList childArguments{QStringLiteral("--measure"), urlFile.fileName()};
        if (row.asPlayer)
            childArguments << QStringLiteral("--as-player");
        if (row.growing)
            childArguments << QStringLiteral("--growing");
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), childArguments);
        QString line;
        if (!child.waitForStarted() || !child.waitForFinished(timeout * 1000)) {
            child.kill();
            child.waitForFinished();
            line = QStringLiteral("| %1 | killed after %2 s | | | | | |").arg(row.what).arg(timeout);
        } else {
            const QStringList f = QString::fromLocal8Bit(child.readAllStandardOutput().trimmed()).split(u' ');
            if (child.exitStatus() != QProcess::NormalExit || f.size() < 6)
                line = QStringLiteral("| %1 | crashed (%2) | | | | | |").arg(row.what).arg(child.exitCode());
            else
                line = QStringLiteral("| %1 | %2 s | %3 s | %4 MiB | %5 MiB | %6 characters | %7 |")
                           .arg(row.what, f[0], f[1], f[2], f[3], f[4], f.mid(5).join(u' '));
        }
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    }
    QFile::setPermissions(dir.filePath(QStringLiteral("zaključano")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return 0;
}
