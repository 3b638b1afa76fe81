/*
 * Watches the X server's idle counter through one SYNC alarm that alternates between two waits.
 * setThreshold() stores the limit and arm() asks the server for an event; the handler added in the
 * constructor then reads the counter again, updates reached_, arms the opposite wait and emits a
 * signal if the state changed. Without the counter, counter_ stays 0 and setThreshold() does
 * nothing.
 */
#include "IdleTimeAlarm.h"

#include "XConnection.h"

#include <X11/Xlib.h>
#include <X11/extensions/sync.h>

#include <cstring>

namespace {

// The low half is unsigned, so it joins without sign extension: high 1 and low 5 give 4294967301.
long long valueOf(const XSyncValue& value)
{
    return (static_cast<long long>(XSyncValueHigh32(value)) << 32) | XSyncValueLow32(value);
}

}  // namespace

IdleTimeAlarm::IdleTimeAlarm(XConnection& connection) : connection_(connection)
{
    Display* display = connection.display();
    int errorBase = 0, major = 0, minor = 0;
    if (!XSyncQueryExtension(display, &eventBase_, &errorBase) || !XSyncInitialize(display, &major, &minor)) {
        // The query may have filled this in before the initialization failed; -1 makes the event
        // handler ignore everything.
        eventBase_ = -1;
        return;
    }
    int count = 0;
    XSyncSystemCounter* counters = XSyncListSystemCounters(display, &count);
    for (int i = 0; i < count; ++i)
        if (std::strcmp(counters[i].name, "IDLETIME") == 0)
            counter_ = counters[i].counter;
    if (counters)
        XSyncFreeSystemCounterList(counters);
    connection.addEventHandler([this](XEvent& event) {
        if (eventBase_ < 0 || event.type != eventBase_ + XSyncAlarmNotify)
            return;
        const auto& notify = reinterpret_cast<const XSyncAlarmNotifyEvent&>(event);
        if (!alarm_ || notify.alarm != alarm_)
            return;
        // The counter now decides, not the event: a reset of ours may have overtaken it.
        const bool reached = threshold_ > 0 && idleNow() >= static_cast<long long>(threshold_);
        const bool changed = reached != reached_;
        reached_ = reached;
        // An alarm goes quiet once it has fired: the next one waits for the change to come.
        arm();
        if (!changed)
            return;
        if (reached)
            emit this->reached();
        else
            emit interrupted();
    });
}

IdleTimeAlarm::~IdleTimeAlarm()
{
    if (alarm_)
        XSyncDestroyAlarm(connection_.display(), alarm_);
}

void IdleTimeAlarm::setThreshold(unsigned long milliseconds)
{
    if (!counter_ || milliseconds == threshold_)
        return;
    threshold_ = milliseconds;
    const bool wasReached = reached_;
    // Cleared before arm(), which would otherwise wait for input instead of the new threshold.
    // With 90000 ms idle, going from 60000 to 30000 emits interrupted() here, and the alarm's
    // event then brings reached() again.
    reached_ = false;
    arm();
    if (wasReached)
        emit interrupted();
}

void IdleTimeAlarm::arm()
{
    Display* display = connection_.display();
    if (threshold_ == 0) {
        if (alarm_)
            XSyncDestroyAlarm(display, alarm_);
        alarm_ = 0;
        XFlush(display);
        return;
    }
    // Comparisons, not transitions: a threshold passed already, or input that came before
    // the alarm was set, fires it at once.
    XSyncAlarmAttributes attributes{};
    attributes.trigger.counter = counter_;
    attributes.trigger.value_type = XSyncAbsolute;
    // With a threshold of 60000 the alarm waits for 60000 or more, and once that is reached for
    // 59999 or less, so the two conditions never overlap.
    XSyncIntToValue(&attributes.trigger.wait_value, int(reached_ ? threshold_ - 1 : threshold_));
    attributes.trigger.test_type = reached_ ? XSyncNegativeComparison : XSyncPositiveComparison;
    XSyncIntToValue(&attributes.delta, 0);
    attributes.events = True;
    const unsigned long mask
        = XSyncCACounter | XSyncCAValueType | XSyncCAValue | XSyncCATestType | XSyncCADelta | XSyncCAEvents;
    if (alarm_)
        XSyncChangeAlarm(display, alarm_, mask, &attributes);
    else
        alarm_ = XSyncCreateAlarm(display, mask, &attributes);
    XFlush(display);
}

long long IdleTimeAlarm::idleNow() const
{
    XSyncValue value;
    // A failed query counts as no idleness, which the handler takes as not reached.
    if (!XSyncQueryCounter(connection_.display(), counter_, &value))
        return 0;
    return valueOf(value);
}
