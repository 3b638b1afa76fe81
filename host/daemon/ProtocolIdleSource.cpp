/*
 * Turns the idle events of two Wayland protocols into one set of signals. restart() throws the
 * notification objects away and creates new ones from the stored delay and notice. Their events
 * come back through the listeners to idled() and resumed(), which tell the objects apart by
 * pointer and keep idle_, near_ and lastInput_ in step. The types stay behind void pointers, so
 * protocol_ must decide each cast.
 */
#include "ProtocolIdleSource.h"

#include "ext-idle-notify-v1-client-protocol.h"
#include "idle-client-protocol.h"

#include <algorithm>

namespace {

// The input watch's timeout: the seat is idle for it at once, so the next input is "resumed".
constexpr std::uint32_t watchMs = 1;

// `data` is the source that create() passed when it added the listener. Being templates, these two
// functions fit the listener tables of both protocols.
template<typename Notification> void onIdle(void* data, Notification* notification)
{
    static_cast<ProtocolIdleSource*>(data)->idled(notification);
}

template<typename Notification> void onResumed(void* data, Notification* notification)
{
    static_cast<ProtocolIdleSource*>(data)->resumed(notification);
}

const ext_idle_notification_v1_listener extListener{onIdle, onResumed};
const org_kde_kwin_idle_timeout_listener kdeListener{onIdle, onResumed};

}  // namespace

ProtocolIdleSource::ProtocolIdleSource(Protocol protocol, void* manager, wl_seat* seat)
    : protocol_(protocol), manager_(manager), seat_(seat)
{
}

ProtocolIdleSource::~ProtocolIdleSource()
{
    // The notifications go first, while the manager and the seat they were made from still exist.
    destroy(delayed_);
    destroy(notice_);
    destroy(watch_);
    if (protocol_ == Protocol::ext)
        ext_idle_notifier_v1_destroy(static_cast<ext_idle_notifier_v1*>(manager_));
    else
        org_kde_kwin_idle_destroy(static_cast<org_kde_kwin_idle*>(manager_));
    wl_seat_destroy(seat_);
}

std::string ProtocolIdleSource::name() const
{
    return protocol_ == Protocol::ext ? "ext_idle_notifier_v1" : "org_kde_kwin_idle";
}

void ProtocolIdleSource::setDelay(int seconds, int noticeMs)
{
    delaySeconds_ = seconds;
    noticeMs_ = noticeMs;
    restart();
}

void ProtocolIdleSource::watchForInput()
{
    // A watch already running is kept, so repeated calls create one object.
    if (!watch_)
        watch_ = create(watchMs);
}

void ProtocolIdleSource::restart()
{
    destroy(watch_);
    destroy(delayed_);
    destroy(notice_);
    idle_ = false;
    lastInput_ = std::chrono::steady_clock::now();
    const std::uint32_t delayMs = std::uint32_t(std::max(delaySeconds_, 0)) * 1000;
    if (delayMs > 0)
        delayed_ = create(delayMs);
    // With a delay of 300 s and a notice of 10000 ms this one fires after 290000 ms. A notice as
    // long as the delay or longer gets none.
    if (delayMs > 0 && noticeMs_ > 0 && std::uint32_t(noticeMs_) < delayMs)
        notice_ = create(delayMs - std::uint32_t(noticeMs_));
    // The old notice object is gone and can no longer say "resumed", so an approach already
    // announced is called off here.
    if (near_) {
        near_ = false;
        emit approachInterrupted();
    }
}

unsigned long ProtocolIdleSource::idleMilliseconds() const
{
    // Until some notification has fired the quiet time is unknown here, and 0 is reported.
    if (!idle_)
        return 0;
    return static_cast<unsigned long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - lastInput_).count());
}

void ProtocolIdleSource::idled(void* notification)
{
    // The first event dates the last input back by the timeout that has just run out: 290 s for
    // the notice above, 300 s for the delay, nothing for the input watch. Later events of the same
    // quiet spell keep that date.
    if (!idle_) {
        idle_ = true;
        std::chrono::milliseconds quiet(0);
        if (notification == delayed_ || notification == notice_)
            quiet = std::chrono::seconds(delaySeconds_);
        if (notification == notice_)
            quiet -= std::chrono::milliseconds(noticeMs_);
        lastInput_ = std::chrono::steady_clock::now() - quiet;
    }
    if (notification == notice_) {
        near_ = true;
        emit idleApproaching();
    } else if (notification == delayed_) {
        emit idleBegan();
    }
}

void ProtocolIdleSource::resumed(void* notification)
{
    idle_ = false;
    lastInput_ = std::chrono::steady_clock::now();
    if (notification == notice_) {
        // The delay's and the input watch's own "resumed" tell the rest.
        if (near_) {
            near_ = false;
            emit approachInterrupted();
        }
        return;
    }
    // The watch serves for one input; watchForInput() has to be called again for the next.
    destroy(watch_);
    emit inputReturned();
}

void* ProtocolIdleSource::create(std::uint32_t milliseconds)
{
    if (protocol_ == Protocol::ext) {
        auto* notification = ext_idle_notifier_v1_get_idle_notification(static_cast<ext_idle_notifier_v1*>(manager_),
                                                                        milliseconds, seat_);
        ext_idle_notification_v1_add_listener(notification, &extListener, this);
        return notification;
    }
    auto* timeout = org_kde_kwin_idle_get_idle_timeout(static_cast<org_kde_kwin_idle*>(manager_), seat_, milliseconds);
    org_kde_kwin_idle_timeout_add_listener(timeout, &kdeListener, this);
    return timeout;
}

// Takes the pointer by reference and clears it, so a second call does nothing and create() can
// fill it again.
void ProtocolIdleSource::destroy(void*& notification)
{
    if (!notification)
        return;
    if (protocol_ == Protocol::ext)
        ext_idle_notification_v1_destroy(static_cast<ext_idle_notification_v1*>(notification));
    else
        org_kde_kwin_idle_timeout_release(static_cast<org_kde_kwin_idle_timeout*>(notification));
    notification = nullptr;
}
