#include "MutterIdleMonitor.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace {

const char* const service = "org.gnome.Mutter.IdleMonitor";
const char* const path = "/org/gnome/Mutter/IdleMonitor/Core";
const char* const interface = "org.gnome.Mutter.IdleMonitor";
// A call to the monitor never holds the daemon longer than this.
constexpr int callTimeoutMs = 2000;
// Idleness so short at a restart that the delay's watch may as well count from the last input.
constexpr unsigned long minimumIdleForReturnWatchMs = 1000;

}  // namespace

bool MutterIdleMonitor::offered()
{
    SessionBus bus("saverhost-idle-probe");
    if (!bus.connection().isConnected())
        return false;
    const QDBusReply<bool> reply = bus.connection().interface()->isServiceRegistered(service);
    return reply.isValid() && reply.value();
}

MutterIdleMonitor::MutterIdleMonitor()
{
    QDBusConnection& bus = bus_.connection();
    bus.connect(service, path, interface, "WatchFired", this, SLOT(watchFired(uint)));
    watcher_.setConnection(bus);
    watcher_.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    watcher_.addWatchedService(service);
    connect(&watcher_, &QDBusServiceWatcher::serviceUnregistered, this,
            [this] { emit lost("GNOME's idle monitor left the session bus"); });
    bus.connect(QString(), "/org/freedesktop/DBus/Local", "org.freedesktop.DBus.Local", "Disconnected", this,
                SLOT(busLost()));
}

MutterIdleMonitor::~MutterIdleMonitor()
{
    remove(idleWatch_);
    remove(activeWatch_);
    remove(returnWatch_);
    remove(noticeWatch_);
    remove(nearWatch_);
}

void MutterIdleMonitor::setDelay(int seconds, int noticeMs)
{
    delaySeconds_ = seconds;
    noticeMs_ = noticeMs;
    restart();
}

void MutterIdleMonitor::watchForInput()
{
    if (!activeWatch_)
        activeWatch_ = call("AddUserActiveWatch");
}

void MutterIdleMonitor::restart()
{
    remove(activeWatch_);
    watchIdleness();
}

void MutterIdleMonitor::watchIdleness()
{
    // The monitor counts idleness from the last input, not from the watch: for the delay to
    // count from now (the end of an inhibit, the daemon's start) the watch is for the delay
    // beyond the idleness so far. A longer watch would stand for every later idle period too,
    // so the next input puts the plain delay's watch back.
    remove(returnWatch_);
    remove(idleWatch_);
    remove(noticeWatch_);
    if (nearWatch_) {
        remove(nearWatch_);
        emit approachInterrupted();
    }
    if (delaySeconds_ <= 0)
        return;
    const unsigned long idle = idleMilliseconds();
    const qulonglong delayMs = qulonglong(delaySeconds_) * 1000;
    idleWatch_ = call("AddIdleWatch", {QVariant::fromValue<qulonglong>(delayMs + idle)});
    if (noticeMs_ > 0 && qulonglong(noticeMs_) < delayMs)
        noticeWatch_ = call("AddIdleWatch", {QVariant::fromValue<qulonglong>(delayMs - qulonglong(noticeMs_) + idle)});
    if (idle >= minimumIdleForReturnWatchMs)
        returnWatch_ = call("AddUserActiveWatch");
}

unsigned long MutterIdleMonitor::idleMilliseconds() const
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, "GetIdletime");
    const QDBusReply<qulonglong> reply = bus_.connection().call(message, QDBus::Block, callTimeoutMs);
    return reply.isValid() ? static_cast<unsigned long>(reply.value()) : 0;
}

void MutterIdleMonitor::watchFired(uint id)
{
    if (id == 0)
        return;
    if (id == idleWatch_) {
        emit idleBegan();
    } else if (id == noticeWatch_) {
        if (!nearWatch_)
            nearWatch_ = call("AddUserActiveWatch");
        emit idleApproaching();
    } else if (id == nearWatch_) {
        nearWatch_ = 0;
        emit approachInterrupted();
    } else if (id == activeWatch_) {
        // A user-active watch fires once and is gone.
        activeWatch_ = 0;
        emit inputReturned();
    } else if (id == returnWatch_) {
        returnWatch_ = 0;
        watchIdleness();
    }
}

void MutterIdleMonitor::busLost()
{
    emit lost("the session bus went away, and with it GNOME's idle monitor");
}

uint MutterIdleMonitor::call(const char* method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    const QDBusReply<uint> reply = bus_.connection().call(message, QDBus::Block, callTimeoutMs);
    return reply.isValid() ? reply.value() : 0;
}

void MutterIdleMonitor::remove(uint& watch)
{
    if (!watch)
        return;
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, "RemoveWatch");
    message.setArguments({watch});
    bus_.connection().call(message, QDBus::NoBlock);
    watch = 0;
}
