// artwork/tests/decode_fuzz.cpp: a short fuzz run of the reader of dropped pictures: PNG, JPEG, GIF and BMP files
// mutated at random are made into the board's picture; none may crash it or take longer than the time limit. Or the
// replay of saved inputs, each a row of its own.
//
//   artwork_decode_fuzz [--files N] [--seed S] [--keep-slowest FILE]
//   artwork_decode_fuzz --replay FOLDER...
//
// From a few small pictures of each kind (plain, transparent, with a palette, progressive, ...)
// it makes N files (3000) by mutations a fuzzer would make: bits flipped, bytes set to edge
// values, sizes in the headers raised, spans cut out, repeated or inserted, the file cut short,
// two files spliced. Each is read as a dropped file's bytes are (screened, decoded, scaled), at
// the ratios 1 and 2 in turn. Prints what became of them, the slowest file and its time, and
// the file that cost the most memory; ends with 1 when a file took longer than the time
// limit or more memory than the limits allow (on Linux, where the peak is read). A crash ends the run (the sanitizers'
// build reports where). Deterministic for a given seed. libpng writes its own complaints to
// standard error; the others are counted.
//
// With --replay, every file in the folders (the corpus that the coverage-guided fuzzer keeps, and the inputs that
// once failed) is read so instead, at both ratios, and named with its outcome, time and memory; a folder with no file
// in it fails the run, as a replay of nothing would pass unseen.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QtEndian>
#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

#include "artwork/dropped_picture.h"
#include "artwork/picture_screening.h"
#include "tests/support/hostile_pictures.h"
#include "tests/support/measure.h"

namespace {

using namespace test_support;

// What a file may cost at most: read whole, decoded within the screening's limit, and the
// board's picture made of it.
constexpr double kMostMiB = double((artwork::kMaxDroppedFileBytes + artwork::kMaxDecodingBytes) >> 20) + 64;

QImage seedPicture(QSize size, QImage::Format format)
{
    QImage picture(size, format);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.fillRect(QRect(QPoint(0, 0), size / 2), QColor(0, 170, 0));
    painter.fillRect(QRect(QPoint(size.width() / 2, 0), size / 2), QColor(0, 0, 200, 160));
    painter.setPen(QColor(230, 230, 230));
    painter.drawEllipse(QRect(QPoint(0, 0), size).adjusted(8, 8, -8, -8));
    return picture;
}

std::vector<std::pair<const char*, QByteArray>> seeds()
{
    const QImage rgb = seedPicture({160, 120}, QImage::Format_RGB32);
    const QImage alpha = seedPicture({160, 120}, QImage::Format_ARGB32);
    QImage gifSource(96, 72, QImage::Format_RGB32);  // at most 8 colours, as the GIF writer needs
    gifSource.fill(QColor(0, 64, 128));
    QPainter(&gifSource).fillRect(10, 10, 40, 30, QColor(255, 255, 0));
    return {
        {"PNG", encoded(rgb, "png")},
        {"PNG with alpha", encoded(alpha, "png")},
        {"PNG with a palette", encoded(rgb.convertToFormat(QImage::Format_Indexed8), "png")},
        {"PNG of 16 bits", plainPng({64, 48}, true, 16)},
        {"PNG with text", pngWithText(rgb, "zTXt", 3, 1000)},
        {"JPEG", encoded(rgb, "jpeg")},
        {"progressive JPEG", encoded(rgb, "jpeg", 90, true)},
        {"JPEG with comments", jpegWithComments(encoded(rgb, "jpeg"), 3, 100)},
        {"GIF", gif(gifSource)},
        {"BMP", encoded(rgb, "bmp")},
        {"BMP with a palette", encoded(rgb.convertToFormat(QImage::Format_Indexed8), "bmp")},
    };
}

// The PNG with the CRC of every whole chunk made right again, so that a mutation reaches past
// libpng's first check.
QByteArray withSoundCrcs(QByteArray png)
{
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const qint64 length = qFromBigEndian<quint32>(png.constData() + at);
        if (length > png.size() - at - 12)
            break;
        qToBigEndian(pngCrc(png.mid(at + 4, 4 + length)), png.data() + at + 8 + length);
        at += 12 + length;
    }
    return png;
}

class Mutator {
public:
    explicit Mutator(unsigned seed) : random_(seed) {}

    QByteArray mutate(QByteArray bytes, const QByteArray& other)
    {
        for (int step = 0, steps = below(4) + 1; step < steps && !bytes.isEmpty(); ++step)
            mutateOnce(bytes, other);
        return bytes.startsWith("\x89PNG") && below(2) ? withSoundCrcs(bytes) : bytes;
    }

private:
    std::mt19937 random_;

    int below(int n) { return std::uniform_int_distribution<int>(0, std::max(0, n - 1))(random_); }
    qsizetype at(const QByteArray& bytes) { return below(int(bytes.size())); }

    void mutateOnce(QByteArray& bytes, const QByteArray& other)
    {
        static constexpr quint8 edges[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF};
        switch (below(8)) {
        case 0:  // bits flipped
            for (int i = below(8) + 1; i > 0; --i)
                bytes[at(bytes)] = char(bytes[at(bytes)] ^ (1 << below(8)));
            break;
        case 1:  // bytes set to edge values
            for (int i = below(4) + 1; i > 0; --i)
                bytes[at(bytes)] = char(edges[below(6)]);
            break;
        case 2:  // a 16- or 32-bit field near the start raised, as a size in a header
            if (bytes.size() > 40) {
                const qsizetype field = below(40);
                if (below(2))
                    qToBigEndian(quint16(0xFFFF - below(0x4000)), bytes.data() + field);
                else
                    qToLittleEndian(quint16(0x3FFF + below(0x4000)), bytes.data() + field);
            }
            break;
        case 3:  // a span cut out
            bytes.remove(at(bytes), below(64) + 1);
            break;
        case 4: {  // a span repeated, as a chunk, segment or scan is
            const qsizetype from = at(bytes);
            const QByteArray span = bytes.mid(from, below(512) + 1);
            bytes.insert(from, span.repeated(below(8) + 1));
            break;
        }
        case 5:  // random bytes inserted
            for (int i = below(16) + 1; i > 0; --i)
                bytes.insert(at(bytes), char(below(256)));
            break;
        case 6:  // cut short
            bytes.truncate(at(bytes) + 1);
            break;
        case 7:  // spliced with another file
            bytes = bytes.left(at(bytes)) + other.mid(below(int(other.size())));
            break;
        }
    }
};

}  // namespace

int gDecoderMessages = 0;

#ifdef Q_OS_LINUX
// Starts the peak of resident memory again from what is resident now; gives that.
qint64 resetPeakKiB()
{
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly))
        reset.write("5");
    return test_support::statusKib("VmRSS");
}
#else
qint64 resetPeakKiB()
{
    return 0;
}
#endif

int main(int argc, char** argv)
{
    // Each broken file makes a decoder complain; the complaints are counted, not printed.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
        ++gDecoderMessages;
    });
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const auto number = [&](const char* name, int fallback) {
        const qsizetype at = arguments.indexOf(QLatin1String(name));
        return at > 0 ? arguments.value(at + 1).toInt() : fallback;
    };
    const int files = number("--files", 3000);
    const unsigned seed = unsigned(number("--seed", 1));

    std::map<QString, int> outcomes;
    double slowest = 0, total = 0;
    QString slowestWhat;
    QByteArray slowestBytes;
    double mostMiB = 0;
    QString mostWhat;
    QElapsedTimer clock;
    // Reads `bytes` as a dropped file's, noting its time and memory; gives its outcome.
    const auto read = [&](const QByteArray& bytes, qreal ratio, const QString& what) {
        const qint64 resident = resetPeakKiB();
        clock.start();
        const artwork::BoardPicture board =
            artwork::boardPictureOf({bytes, std::nullopt}, artwork::boardPictureSize(ratio));
        const double seconds = clock.nsecsElapsed() / 1e9;
        if (const double mib = (test_support::statusKib("VmHWM") - resident) / 1024.0; mib > mostMiB) {
            mostMiB = mib;
            mostWhat = what;
        }
        total += seconds;
        const QString outcome = board.refusal ? artwork::refusalText(*board.refusal) : QStringLiteral("played");
        ++outcomes[outcome];
        if (seconds > slowest) {
            slowest = seconds;
            slowestBytes = bytes;
            slowestWhat = what;
        }
        return std::pair{outcome, seconds};
    };

    int count = 0;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--replay")); at > 0) {
        for (const QString& folder : arguments.mid(at + 1)) {
            const QFileInfoList found = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
            if (found.isEmpty()) {
                std::printf("FAIL: no file to replay in %s\n", qPrintable(folder));
                return 1;
            }
            for (const QFileInfo& info : found) {
                QFile file(info.filePath());
                if (!file.open(QIODevice::ReadOnly)) {
                    std::printf("FAIL: cannot read %s\n", qPrintable(info.filePath()));
                    return 1;
                }
                const QByteArray bytes = file.readAll();
                for (const qreal ratio : {1.0, 2.0}) {
                    const QString what =
                        QStringLiteral("%1/%2 at %3x").arg(QDir(folder).dirName(), info.fileName()).arg(ratio);
                    const auto [outcome, seconds] = read(bytes, ratio, what);
                    std::printf("%-60s %6.1f ms  %s\n", qPrintable(what), seconds * 1000, qPrintable(outcome));
                    ++count;
                }
            }
        }
    } else {
        const auto kinds = seeds();
        Mutator mutator(seed);
        for (; count < files; ++count) {
            const auto& [kind, bytes] = kinds[size_t(count) % kinds.size()];
            const QByteArray mutated = mutator.mutate(bytes, kinds[size_t(count * 7 + 3) % kinds.size()].second);
            read(mutated, count % 2 ? 2 : 1,
                 QStringLiteral("file %1, a mutated %2 of %3 bytes").arg(count).arg(kind).arg(mutated.size()));
        }
    }
    const double limit = std::chrono::duration<double>(artwork::kDropTimeLimit).count();
    std::printf("%d %s, %.1f s in all, %d complaints of the decoders:\n", count,
                arguments.contains(QStringLiteral("--replay"))
                    ? "readings of saved files"
                    : qPrintable(QStringLiteral("mutated files (seed %1)").arg(seed)),
                total, gDecoderMessages);
    for (const auto& [outcome, times] : outcomes)
        std::printf("  %5d %s\n", times, qPrintable(outcome));
    std::printf("the slowest: %.3f s (%s); the limit: %.1f s\n", slowest, qPrintable(slowestWhat), limit);
    std::printf("the most memory: %.1f MiB at the peak (%s); the limit: %.0f MiB\n", mostMiB, qPrintable(mostWhat),
                kMostMiB);
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--keep-slowest")); at > 0) {
        QFile kept(arguments.value(at + 1));
        if (!kept.open(QIODevice::WriteOnly) || kept.write(slowestBytes) != slowestBytes.size())
            return 2;
    }
    return slowest <= limit && mostMiB <= kMostMiB ? 0 : 1;
}
