// artwork/dropped_picture_reader.h: dropped picture files read on a thread of their own, one at a time, each
// answered within the time limit, so that the window goes on painting and taking input meanwhile.
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

#include "artwork/dropped_picture.h"

namespace artwork {

// Reads one dropped file at a time as readBoardPicture does, on a plain thread of
// its own (one that needs no event loop and no file descriptor), and cuts the
// pieces on this object's thread. A read not done within its time limit
// (kDropTimeLimit unless given) is answered then: "datoteka se čita predugo"
// while the file is still being read, "slika je prevelika" while it is being
// decoded; its picture, should it come later, is thrown away. While a thread
// runs, also one answered that way and still waiting on its file in the
// system, no other starts: a file that never answers holds one thread, never
// more. A thread that cannot be started is answered "nema dovoljno sistemskih
// resursa", from the event loop like every other answer.
//
// Destroying the reader while a picture is being decoded waits for the
// decoding's end (within the limits of picture_screening.h, about a second);
// a read still waiting on its file is left to end by itself, touching nothing
// but what it shares with no one, so that quitting never waits on a file.
class DroppedPictureReader final : public QObject {
    Q_OBJECT
public:
    // What the thread makes of the file's bytes once read: boardPictureOf, or
    // a decoding that a test holds up to see what happens meanwhile.
    using Decoding = std::function<BoardPicture(platform::FileContents, QSize)>;

    explicit DroppedPictureReader(QObject* parent = nullptr, std::chrono::milliseconds limit = kDropTimeLimit,
                                  Decoding decoding = boardPictureOf);
    ~DroppedPictureReader() override;

    // True from a start until its thread has ended, also past its answer.
    [[nodiscard]] bool busy() const { return job_ != nullptr; }

    // The reading threads of every reader that have not ended yet, also those
    // of readers that are gone: a thread whose read waits in the system holds
    // no exit handler's wait, so the program ends at once while there is one.
    [[nodiscard]] static int threadsRunning();

    // Starts reading `path` for a screen of the given device pixel ratio (> 0);
    // false, and nothing done, while busy. Once it gives true, `finished`
    // follows, from the event loop.
    bool start(const platform::LocalPath& path, qreal devicePixelRatio);

signals:
    // Once for each start, on this object's thread.
    void finished(const artwork::DroppedPicture& picture);

private:
    struct Job;

    void ended(const std::shared_ptr<Job>& job, const BoardPicture& board);
    void timeUp();
    [[nodiscard]] DroppedPicture refusal(DropRefusal why) const;  // of the file being read

    std::shared_ptr<Job> job_;
    bool answered_ = false;
    QString fileName_;
    qreal ratio_ = 1;
    std::chrono::milliseconds limit_;
    Decoding decoding_;
    QTimer timer_;
};

}  // namespace artwork
