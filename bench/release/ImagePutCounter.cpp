/*
 * Two connections to one X server do the work: control_ creates and tears down the record context,
 * while data_ carries the recorded requests. A reader thread drains data_ and the callback raises
 * the atomic count_, so count() can be read from another thread. A constructor that fails part way
 * leaves context_ at 0 and starts no thread.
 */
#include "ImagePutCounter.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>

#include <poll.h>

namespace {
constexpr unsigned char kShmPutImage = 3;  // MIT-SHM's minor opcode
}

ImagePutCounter::ImagePutCounter(const std::string& display)
{
    control_ = XOpenDisplay(display.c_str());
    data_ = XOpenDisplay(display.c_str());
    int major = 0, minor = 0;
    if (!control_ || !data_ || !XRecordQueryVersion(control_, &major, &minor))
        return;
    XRecordRange* range = XRecordAllocRange();
    range->core_requests.first = range->core_requests.last = X_PutImage;
    int shmMajor = 0, event = 0, error = 0;
    if (XQueryExtension(control_, "MIT-SHM", &shmMajor, &event, &error)) {
        range->ext_requests.ext_major.first = range->ext_requests.ext_major.last = static_cast<unsigned char>(shmMajor);
        range->ext_requests.ext_minor.first = range->ext_requests.ext_minor.last = kShmPutImage;
    }
    XRecordClientSpec clients = XRecordAllClients;
    context_ = XRecordCreateContext(control_, 0, &clients, 1, &range, 1);
    XFree(range);
    // The server must have created the context before data_ names it, because requests on separate
    // connections have no order between them.
    XSync(control_, False);
    if (!context_)
        return;
    auto intercept = [](XPointer self, XRecordInterceptData* data) {
        // The stream also carries start and end markers, which are not puts. Every piece of data
        // has to be freed, counted or not.
        if (data->category == XRecordFromClient)
            ++reinterpret_cast<ImagePutCounter*>(self)->count_;
        XRecordFreeData(data);
    };
    if (!XRecordEnableContextAsync(data_, context_, intercept, reinterpret_cast<XPointer>(this))) {
        XRecordFreeContext(control_, context_);
        context_ = 0;
        return;
    }
    reader_ = std::thread([this] {
        while (!stopping_) {
            XRecordProcessReplies(data_);
            pollfd connection{ConnectionNumber(data_), POLLIN, 0};
            // The 50 ms limit lets the loop notice stopping_ even when nothing arrives.
            poll(&connection, 1, 50);
        }
    });
}

ImagePutCounter::~ImagePutCounter()
{
    stopping_ = true;
    // The reader uses data_, so it must end before that connection is closed.
    if (reader_.joinable())
        reader_.join();
    if (context_) {
        XRecordDisableContext(control_, context_);
        XRecordFreeContext(control_, context_);
        XSync(control_, False);
    }
    if (data_)
        XCloseDisplay(data_);
    if (control_)
        XCloseDisplay(control_);
}
