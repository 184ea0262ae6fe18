// artwork/dropped_picture_reader.cpp: dropped picture files read on a thread of their own, one at a time, each
// answered within the time limit, so that the window goes on painting and taking input meanwhile.
#include "artwork/dropped_picture_reader.h"

#include <QMetaObject>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/bounded_file_read.h"

namespace artwork {

// What the reading thread and the reader share. The reader lets go of a job
// by clearing `receiver` under the lock; the thread posts its answer only
// while it is set, so it never reaches a reader that is gone.
struct DroppedPictureReader::Job {
    enum class Stage { Reading, Decoding, Done };

    std::mutex lock;
    std::condition_variable ended;
    Stage stage = Stage::Reading;
    DroppedPictureReader* receiver = nullptr;
    std::atomic<bool> stop = false;
};

DroppedPictureReader::DroppedPictureReader(QObject* parent, std::chrono::milliseconds limit)
    : QObject(parent), limit_(limit)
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
    // for it. A read touches nothing of Qt's and stops at its next block.
    job_->ended.wait(lock, [this] { return job_->stage != Job::Stage::Decoding; });
}

bool DroppedPictureReader::start(const platform::LocalPath& path, qreal devicePixelRatio)
{
    if (busy())
        return false;
    auto job = std::make_shared<Job>();
    job->receiver = this;
    const QSize target = boardPictureSize(devicePixelRatio);
    const auto deadline = std::chrono::steady_clock::now() + limit_;
    // Started before it is kept, so that a thread that cannot start leaves
    // the reader as it was.
    std::thread([job, path, target, deadline] {
        platform::FileContents contents = platform::readBoundedFile(path, kMaxDroppedFileBytes, deadline, &job->stop);
        {
            const std::lock_guard lock(job->lock);
            if (job->stop) {
                job->stage = Job::Stage::Done;
                job->ended.notify_all();
                return;
            }
            job->stage = Job::Stage::Decoding;
        }
        const BoardPicture board = boardPictureOf(std::move(contents), target);
        const std::lock_guard lock(job->lock);
        job->stage = Job::Stage::Done;
        job->ended.notify_all();
        if (DroppedPictureReader* receiver = job->receiver)
            QMetaObject::invokeMethod(
                receiver, [receiver, job, board] { receiver->answer(job, board); }, Qt::QueuedConnection);
    }).detach();
    job_ = std::move(job);
    answered_ = false;
    fileName_ = path.fileName();
    ratio_ = devicePixelRatio;
    timer_.start();
    return true;
}

void DroppedPictureReader::answer(const std::shared_ptr<Job>& job, const BoardPicture& board)
{
    if (job != job_)
        return;
    const bool answered = answered_;
    letGo();
    if (answered)
        return;  // answered at the limit already
    DroppedPicture dropped;
    dropped.fileName = fileName_;
    if (board.refusal)
        dropped.refusal = board.refusal;
    else
        dropped.pieces = cutPieces(board.picture, ratio_);
    emit finished(dropped);
}

void DroppedPictureReader::timeUp()
{
    if (!job_ || answered_)
        return;
    answered_ = true;
    bool stillReading = false;
    {
        // A read still waiting on its file is stopped and let go of at once;
        // a decoding keeps the reader busy until it ends.
        const std::lock_guard lock(job_->lock);
        job_->stop = true;
        stillReading = job_->stage == Job::Stage::Reading;
        if (stillReading)
            job_->receiver = nullptr;
    }
    if (stillReading)
        letGo();
    DroppedPicture dropped;
    dropped.fileName = fileName_;
    dropped.refusal = DropRefusal::TooLarge;
    emit finished(dropped);
}

void DroppedPictureReader::letGo()
{
    timer_.stop();
    job_.reset();
}

}  // namespace artwork
