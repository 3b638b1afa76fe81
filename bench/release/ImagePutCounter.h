#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

// Counts the image puts (PutImage, and MIT-SHM's ShmPutImage) that the clients of an X server
// send it, through the server's RECORD extension: a program that shows one picture per frame
// puts once per frame, so this is its frame rate as the server sees it.
class ImagePutCounter {
public:
    explicit ImagePutCounter(const std::string& display);
    ~ImagePutCounter();
    ImagePutCounter(const ImagePutCounter&) = delete;
    ImagePutCounter& operator=(const ImagePutCounter&) = delete;

    bool isCounting() const { return context_ != 0; }
    long count() const { return count_.load(); }

private:
    struct _XDisplay* control_ = nullptr;
    struct _XDisplay* data_ = nullptr;
    unsigned long context_ = 0;
    std::atomic<long> count_{0};
    std::atomic<bool> stopping_{false};
    std::thread reader_;
};
