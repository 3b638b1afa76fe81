/*
 * Spreads PNG encoding over threads and leaves the disk work to the caller's. Each picture enters
 * two queues: workers take jobs from toEncode_, while the calling thread keeps inFlight_ and
 * writes out its front once that job is marked done. mutex_ guards the first queue, the done marks
 * and stopping_. A failure travels as text in the job and is thrown on the calling thread.
 */
#include "PngWriter.h"

#include "AtomicFile.h"
#include "EndingSignals.h"
#include "HostError.h"
#include "PngEncoder.h"

#include <algorithm>
#include <new>
#include <sched.h>
#include <system_error>

namespace {

// Pixels waiting or being encoded at once: 30 frames of 1080p, 7 of 4K.
constexpr std::size_t pixelBudget = std::size_t(256) << 20;

}  // namespace

// A worker fills png or error without holding the lock; setting done under mutex_ afterwards is
// what lets the calling thread read them.
struct PngWriter::Job {
    QImage picture;
    std::string path;
    bool done = false;  // guarded by mutex_ until set
    std::vector<unsigned char> png;
    std::string error;
};

unsigned PngWriter::usableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return std::max(1u, std::thread::hardware_concurrency());
    return unsigned(std::max(1, CPU_COUNT(&set)));
}

PngWriter::PngWriter(unsigned threads) : maxWorkers_(threads > 0 ? threads : usableProcessors())
{
}

void PngWriter::startWorker()
{
    // Workers never take the signals that end a render: those go to the caller's thread, which
    // holds them while it puts a file in place.
    const EndingSignalsHeld held;
    workers_.emplace_back([this] { work(); });
}

PngWriter::~PngWriter()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    workWaits_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

void PngWriter::work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        workWaits_.wait(lock, [this] { return stopping_ || !toEncode_.empty(); });
        // Tested before the queue is looked at, so queued jobs are dropped, while a picture
        // already being encoded is finished before the destructor's join returns.
        if (stopping_)
            return;
        std::shared_ptr<Job> job = toEncode_.front();
        toEncode_.pop_front();
        lock.unlock();
        try {
            job->png = encodePng(job->picture);
        } catch (const std::bad_alloc&) {
            job->error = "out of memory";
        } catch (const std::exception& error) {
            job->error = error.what();
        }
        // Drops the job's hold on the pixels, so that a finished job waiting behind a slower one
        // keeps just its compressed bytes.
        job->picture = QImage();
        lock.lock();
        job->done = true;
        jobDone_.notify_all();
    }
}

void PngWriter::write(QImage picture, std::string path)
{
    if (maxInFlight_ == 0) {
        const std::size_t bytes = std::max<std::size_t>(1, picture.sizeInBytes());
        // A 1920x1080 picture at 4 bytes a pixel takes 8294400 bytes, so the budget allows 32;
        // with 4 workers the clamp lowers that to 8. The floor of 1 lets a picture larger than the
        // budget through.
        maxInFlight_ = std::clamp<std::size_t>(pixelBudget / bytes, 1, 2 * std::size_t(maxWorkers_));
    }
    putFinishedInPlace();
    while (inFlight_.size() >= maxInFlight_)
        putOldestInPlace();
    auto job = std::make_shared<Job>();
    job->picture = std::move(picture);
    job->path = std::move(path);
    inFlight_.push_back(job);
    {
        std::lock_guard lock(mutex_);
        toEncode_.push_back(std::move(job));
    }
    // A render that writes only its last frame needs one worker, not one per processor.
    if (workers_.size() < maxWorkers_ && workers_.size() < inFlight_.size())
        startWorker();
    workWaits_.notify_one();
}

void PngWriter::finish()
{
    while (!inFlight_.empty())
        putOldestInPlace();
}

void PngWriter::putFinishedInPlace()
{
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (inFlight_.empty() || !inFlight_.front()->done)
                return;
        }
        putOldestInPlace();
    }
}

void PngWriter::putOldestInPlace()
{
    std::shared_ptr<Job> job = inFlight_.front();
    {
        std::unique_lock lock(mutex_);
        jobDone_.wait(lock, [&] { return job->done; });
    }
    // Removed before the outcome is known, so a failed file is reported once and a later call goes
    // on with the next job.
    inFlight_.pop_front();
    try {
        if (job->error.empty()) {
            AtomicFile file(job->path);
            file.write(job->png.data(), job->png.size());
            file.commit();
        }
    } catch (const std::system_error& error) {
        job->error = error.code().message();
    }
    if (!job->error.empty())
        throw CommandFailure("could not write " + oneLine(job->path) + ": " + job->error);
}
