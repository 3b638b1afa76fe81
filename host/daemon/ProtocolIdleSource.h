#pragma once

#include "WaylandIdleSource.h"

#include <chrono>
#include <cstdint>

struct wl_seat;
struct ext_idle_notifier_v1;
struct org_kde_kwin_idle;

// The compositor's idle protocol, ext_idle_notifier_v1 or the older org_kde_kwin_idle, which
// work alike: a notification object per timeout, "idle" once the seat has been quiet that long,
// "resumed" at the next input. A notification counts from its creation, so restarting the count
// is making new ones: the delay's and, beside it, the notice's, which ends that much earlier.
class ProtocolIdleSource : public WaylandIdleSource {
    Q_OBJECT
public:
    enum class Protocol { ext, kde };
    // `manager` is the bound global of `protocol`; `seat` the seat whose input counts.
    ProtocolIdleSource(Protocol protocol, void* manager, wl_seat* seat);
    ~ProtocolIdleSource() override;

    std::string name() const override;
    void setDelay(int seconds, int noticeMs) override;
    void watchForInput() override;
    void restart() override;
    unsigned long idleMilliseconds() const override;

    // What both protocols' events come to.
    void idled(void* notification);
    void resumed(void* notification);

private:
    void* create(std::uint32_t milliseconds);
    void destroy(void*& notification);

    Protocol protocol_;
    void* manager_;
    wl_seat* seat_;
    int delaySeconds_ = 0;
    int noticeMs_ = 0;
    void* delayed_ = nullptr;  // the delay's notification
    void* notice_ = nullptr;   // the notice's, ending noticeMs_ before it
    bool near_ = false;        // the notice's has said "idle"
    void* watch_ = nullptr;    // the shortest one, while the next input is watched for
    bool idle_ = false;
    std::chrono::steady_clock::time_point lastInput_ = std::chrono::steady_clock::now();
};
