// artwork/dropped_picture_reader.cpp: dropped picture files read on a thread of their own, one at a time, each
// answered within the time limit, so that the window goes on painting and taking input meanwhile.
#include "artwork/dropped_picture_reader.h"

#include <QMetaObject>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/bounded_file_read.h"

namespace artwork {
namespace {

std::atomic<int> gThreadsRunning = 0;

}  // namespace

// What the reading thread and the reader share. The reader lets go of a job
// by clearing `receiver` under the lock; the thread tells its end only while
// it is set, so it never reaches a reader that is gone.
struct DroppedPictureReader::Job {
    enum class Stage { Reading, Decoding, Done };

    std::mutex lock;
    std::condition_variable stageChanged;
    Stage stage = Stage::Reading;
    DroppedPictureReader* receiver = nullptr;
    std::atomic<bool> stop = false;
};

DroppedPictureReader::DroppedPictureReader(QObject* parent, std::chrono::milliseconds limit, Decoding decoding)
    : QObject(parent), limit_(limit), decoding_(std::move(decoding))
{
    timer_.setSingleShot(true);
    timer_.setInterval(limit);
    connect(&timer_, &QTimer::timeout, this, &DroppedPictureReader::timeUp);
}

DroppedPictureReader::~DroppedPictureReader()
{
    if (!job_)
        return;
    std::unique_lock lock(job_->lock);
    job_->receiver = nullptr;
    job_->stop = true;
    // A decoder is Qt's code, and Qt goes with the application object: wait
    // for it. A read touches nothing of Qt's: it is left in the system, and
    // stops at its next block.
    job_->stageChanged.wait(lock, [this] { return job_->stage != Job::Stage::Decoding; });
}

bool DroppedPictureReader::start(const platform::LocalPath& path, qreal devicePixelRatio)
{
    if (busy())
        return false;
    auto job = std::make_shared<Job>();
    job->receiver = this;
    const QSize target = boardPictureSize(devicePixelRatio);
    const auto deadline = std::chrono::steady_clock::now() + limit_;
    fileName_ = path.fileName();
    ratio_ = devicePixelRatio;
    answered_ = false;
    ++gThreadsRunning;
    try {
        std::thread([job, path, target, deadline, decoding = decoding_] {
            platform::FileContents contents = readDroppedFile(path, deadline, &job->stop);
            bool decode = false;
            {
                const std::lock_guard lock(job->lock);
                decode = !job->stop;
                job->stage = decode ? Job::Stage::Decoding : Job::Stage::Done;
                job->stageChanged.notify_all();
            }
            BoardPicture board;
            if (decode) {
                board = decoding(std::move(contents), target);
                const std::lock_guard lock(job->lock);
                job->stage = Job::Stage::Done;
                job->stageChanged.notify_all();
            }
            {
                // Told also after an answer at the limit: the reader takes no other file until then.
                const std::lock_guard lock(job->lock);
                if (DroppedPictureReader* receiver = job->receiver)
                    QMetaObject::invokeMethod(
                        receiver, [receiver, job, board] { receiver->ended(job, board); }, Qt::QueuedConnection);
            }
            --gThreadsRunning;
        }).detach();
    } catch (const std::system_error&) {
        --gThreadsRunning;
        // Answered as any other refusal, once the drop that asked is over.
        QMetaObject::invokeMethod(
            this, [this, refused = refusal(DropRefusal::NoResources)] { emit finished(refused); },
            Qt::QueuedConnection);
        return true;
    }
    job_ = std::move(job);
    timer_.start();
    return true;
}

void DroppedPictureReader::ended(const std::shared_ptr<Job>& job, const BoardPicture& board)
{
    if (job != job_)
        return;
    timer_.stop();
    job_.reset();
    if (answered_)
        return;  // answered at the limit already
    if (board.refusal) {
        emit finished(refusal(*board.refusal));
        return;
    }
    DroppedPicture dropped;
    dropped.fileName = fileName_;
    dropped.pieces = cutPieces(board.picture, ratio_);
    emit finished(dropped);
}

void DroppedPictureReader::timeUp()
{
    if (!job_ || answered_)
        return;
    answered_ = true;
    bool reading = false;
    {
        // The thread is told to stop; the reader stays busy until it has.
        const std::lock_guard lock(job_->lock);
        job_->stop = true;
        reading = job_->stage == Job::Stage::Reading;
    }
    emit finished(refusal(reading ? DropRefusal::ReadTooLong : DropRefusal::TooLarge));
}

int DroppedPictureReader::threadsRunning()
{
    return gThreadsRunning;
}

DroppedPicture DroppedPictureReader::refusal(DropRefusal why) const
{
    DroppedPicture dropped;
    dropped.fileName = fileName_;
    dropped.refusal = why;
    return dropped;
}

}  // namespace artwork
