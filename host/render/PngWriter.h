#pragma once

#include <QImage>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Encodes pictures as PNG on worker threads while the caller draws the next frames. The caller's
// thread writes the files, whole (see AtomicFile) and in the order the pictures were given, so
// that the writer holds one file open at a time however many encoders run. A
// bounded number of pictures is in flight at once, about two per worker within a memory budget:
// write() waits while the workers are behind.
class PngWriter {
public:
    // Up to `threads` encoders, started as the pictures come; 0 means one per processor this
    // process may run on.
    explicit PngWriter(unsigned threads = 0);
    ~PngWriter();  // drops the pictures not yet written: nothing of them remains
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    // Queues `picture` (QImage::Format_RGB32, owning its pixels) to be written to `path`.
    // Throws CommandFailure, naming the file and the cause, when an earlier file failed.
    void write(QImage picture, std::string path);
    // Waits until every file is in place; throws CommandFailure for the first that failed.
    void finish();

    // The processors this process may run on (its affinity, as taskset or a container sets it).
    static unsigned usableProcessors();

private:
    struct Job;
    void startWorker();
    void work();
    void putOldestInPlace();
    void putFinishedInPlace();

    std::mutex mutex_;
    std::condition_variable workWaits_, jobDone_;
    std::deque<std::shared_ptr<Job>> toEncode_;  // guarded by mutex_
    std::deque<std::shared_ptr<Job>> inFlight_;  // in the order given; the caller's thread only
    bool stopping_ = false;                      // guarded by mutex_
    unsigned maxWorkers_;
    std::size_t maxInFlight_ = 0;  // set by the first picture's size
    std::vector<std::thread> workers_;
};
