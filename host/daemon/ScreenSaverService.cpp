/*
 * Puts the daemon on the session bus: two adaptors take the calls and pass them to this service or
 * straight to the daemon. Inhibits are kept per client, and the daemon is told whether one is left
 * after each change, be it a call, a client leaving or the bus going away. Lock() calls are parked
 * and answered when the daemon reports that the lock is held or has failed. publish() sets up
 * everything tied to a connection, and runs again after each reconnect.
 */
#include "ScreenSaverService.h"

#include "BusNames.h"
#include "Daemon.h"
#include <saverkit/Log.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

using namespace saverkit;

namespace {

// How often a bus that went away is looked for again.
constexpr int reconnectMs = 2000;
// Lock() calls that wait for the lock being taken, at most.
constexpr std::size_t maxWaitingLocks = 64;

}  // namespace

ScreenSaverService::ScreenSaverService(Daemon& daemon) : daemon_(daemon)
{
    // An empty text stands for success in answerLocks(); lockFailed passes its own text on.
    connect(&daemon_, &Daemon::lockHeld, this, [this] { answerLocks({}); });
    connect(&daemon_, &Daemon::lockFailed, this, &ScreenSaverService::answerLocks);
    reconnect_.setInterval(reconnectMs);
    // Runs at each interval until a connection is there, then stops itself and registers
    // everything anew on it.
    connect(&reconnect_, &QTimer::timeout, this, [this] {
        bus_.reconnect();
        if (bus_.connection().isConnected()) {
            reconnect_.stop();
            logMessage("the session bus is back");
            publish();
        }
    });
    // Both adaptors are children of this object, which deletes them. They have to exist before
    // publish() exports the object with its adaptors.
    auto* screenSaver = new ScreenSaverAdaptor(this);
    new DaemonStatusAdaptor(this);
    // A signal emitted by the adaptor goes out on the bus, so this passes the daemon's change on
    // to listening applications.
    connect(&daemon_, &Daemon::activeChanged, screenSaver, &ScreenSaverAdaptor::ActiveChanged);
    watcher_.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(&watcher_, &QDBusServiceWatcher::serviceUnregistered, this, &ScreenSaverService::clientLeft);
}

ScreenSaverService::~ScreenSaverService()
{
    // Free the names before the display claim goes, so a daemon taking over finds them free.
    QDBusConnection& bus = bus_.connection();
    if (!bus.isConnected())
        return;
    for (const QString& name : owned_)
        bus.interface()->unregisterService(name);
    for (const char* path : {BusNames::screenSaverPath, BusNames::screenSaverShortPath})
        bus.unregisterObject(path);
}

void ScreenSaverService::publish()
{
    QDBusConnection& bus = bus_.connection();
    if (!bus.isConnected()) {
        logMessage("no session bus (%s); running without org.freedesktop.ScreenSaver, so applications cannot "
                   "inhibit the saver",
                   bus.lastError().message().toLocal8Bit().constData());
        return;
    }
    // After a reconnect the watcher must follow the new connection, or clients leaving it would go
    // unnoticed.
    watcher_.setConnection(bus);
    bus.connect(QString(), "/org/freedesktop/DBus/Local", "org.freedesktop.DBus.Local", "Disconnected", this,
                SLOT(busLost()));
    // The list starts empty on each connection and takes in just the names obtained below, which
    // are the ones the destructor gives back.
    owned_.clear();
    for (const char* path : {BusNames::screenSaverPath, BusNames::screenSaverShortPath})
        bus.registerObject(path, this, QDBusConnection::ExportAdaptors);
    for (const char* name : {BusNames::screenSaverService, BusNames::daemonService}) {
        // Without queueing, a name held by another process is refused at once instead of falling
        // to this daemon later; and once owned here it cannot be taken over.
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
            name, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
        if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
            owned_ << name;
        else
            logMessage("%s is already owned on the session bus; running without it", name);
    }
}

std::uint32_t ScreenSaverService::inhibit(const QString& application, const QString& reason)
{
    // Calls of the adaptors' slots carry the context of the object they adapt: this one.
    const QString client = message().service();
    // The client is known by its bus name, which the sender cannot choose, while application and
    // reason are just texts it supplied.
    const std::optional<std::uint32_t> cookie
        = inhibits_.add(client.toStdString(), application.toStdString(), reason.toStdString());
    // The error reply replaces the normal one, so the 0 returned here is not sent.
    if (!cookie) {
        sendErrorReply(QDBusError::LimitsExceeded,
                       QString("this client holds %1 inhibits already").arg(InhibitList::maxPerClient));
        return 0;
    }
    // One watch covers a client however many inhibits it holds, so it is added with the first.
    if (!watcher_.watchedServices().contains(client)) {
        watcher_.addWatchedService(client);
        forgetIfGone(client);
    }
    daemon_.setInhibited(true);
    return *cookie;
}

void ScreenSaverService::forgetIfGone(const QString& client)
{
    // A client that left before the watch was in place (it sent Inhibit and died) is never
    // reported gone. Asked after the watch, the bus tells whether it still is there: from then
    // on its leaving is reported.
    QDBusConnection& bus = bus_.connection();
    // Asked without blocking, so the daemon goes on while the answer is under way.
    const QDBusPendingCall call = bus.interface()->asyncCall("NameHasOwner", client);
    auto* answer = new QDBusPendingCallWatcher(call, this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this, client](QDBusPendingCallWatcher* answer) {
        const QDBusPendingReply<bool> reply = *answer;
        answer->deleteLater();
        // The client may have dropped its inhibits, or been reported gone, before the answer came;
        // then nothing is left to do. A failed query proves nothing and changes nothing.
        if (reply.isValid() && !reply.value() && inhibits_.holds(client.toStdString()))
            clientLeft(client);
    });
}

void ScreenSaverService::uninhibit(std::uint32_t cookie)
{
    if (!inhibits_.remove(cookie)) {
        sendErrorReply(QDBusError::InvalidArgs, QString("no inhibit has the cookie %1").arg(cookie));
        return;
    }
    // With two inhibits held, removing one leaves the daemon inhibited; removing the second lets
    // it go. The client's watch stays until it leaves the bus.
    daemon_.setInhibited(!inhibits_.empty());
}

void ScreenSaverService::busLost()
{
    const std::size_t dropped = inhibits_.all().size();
    // Walks a copy, since remove() changes the list that all() shows.
    for (const auto& [cookie, inhibit] : std::map(inhibits_.all()))
        inhibits_.remove(cookie);
    for (const QString& client : watcher_.watchedServices())
        watcher_.removeWatchedService(client);
    daemon_.setInhibited(false);
    // The waiting callers were on the lost connection, so their replies have nowhere to go.
    lockCalls_.clear();
    logMessage("the session bus went away; %zu inhibit%s dropped, the idle delay holds again; looking for the bus "
               "every %d s",
               dropped, dropped == 1 ? "" : "s", reconnectMs / 1000);
    reconnect_.start();
}

// Returning early when already locked sends the ordinary empty reply at once, which tells the
// caller that the lock is held.
void ScreenSaverService::lock()
{
    if (daemon_.locked())
        return;
    // A flood of calls while one lock is being taken must not grow the daemon.
    if (lockCalls_.size() >= maxWaitingLocks) {
        sendErrorReply(QDBusError::LimitsExceeded, "a lock is being taken; too many calls wait for it already");
        return;
    }
    // The reply is held back and the call stored before the lock is asked for, so an outcome
    // signalled from within daemon_.lock() would still find it.
    setDelayedReply(true);
    lockCalls_.push_back(message());
    daemon_.lock();
}

void ScreenSaverService::answerLocks(const QString& failure)
{
    // The list is emptied before the replies go out, so each call is answered once. One outcome
    // answers all the calls waiting at that moment.
    std::vector<QDBusMessage> calls = std::move(lockCalls_);
    lockCalls_.clear();
    for (const QDBusMessage& call : calls)
        bus_.connection().send(failure.isEmpty()
                                   ? call.createReply()
                                   : call.createErrorReply(QDBusError::Failed, "the lock failed: " + failure));
}

// Reached from the watcher and from forgetIfGone(). It drops all the client's inhibits at once,
// while those of other clients keep the daemon inhibited.
void ScreenSaverService::clientLeft(const QString& client)
{
    watcher_.removeWatchedService(client);
    inhibits_.removeClient(client.toStdString());
    daemon_.setInhibited(!inhibits_.empty());
}

ScreenSaverAdaptor::ScreenSaverAdaptor(ScreenSaverService* service) : QDBusAbstractAdaptor(service), service_(*service)
{
}

uint ScreenSaverAdaptor::Inhibit(const QString& application, const QString& reason)
{
    return service_.inhibit(application, reason);
}

void ScreenSaverAdaptor::UnInhibit(uint cookie)
{
    service_.uninhibit(cookie);
}

bool ScreenSaverAdaptor::GetActive()
{
    return service_.daemon().active();
}

bool ScreenSaverAdaptor::SetActive(bool active)
{
    if (active)
        service_.daemon().activate();
    else
        service_.daemon().deactivate();
    // Tells whether the daemon is in the asked state when the call returns, not merely that the
    // request was passed on.
    return service_.daemon().active() == active;
}

uint ScreenSaverAdaptor::GetActiveTime()
{
    return service_.daemon().activeSeconds();
}

uint ScreenSaverAdaptor::GetSessionIdleTime()
{
    return service_.daemon().idleSeconds();
}

void ScreenSaverAdaptor::SimulateUserActivity()
{
    service_.daemon().simulateUserActivity();
}

void ScreenSaverAdaptor::Lock()
{
    service_.lock();
}

DaemonStatusAdaptor::DaemonStatusAdaptor(ScreenSaverService* service)
    : QDBusAbstractAdaptor(service), service_(*service)
{
}

// Qt sends the returned bool as the first value of the reply and the reference parameters after
// it, in this order. Applications and reasons are filled in the same pass, so equal positions
// belong to the same inhibit; an application with two inhibits appears twice.
bool DaemonStatusAdaptor::Status(qlonglong& since, QString& module, QStringList& applications, QStringList& reasons,
                                 QStringList& notes)
{
    Daemon& daemon = service_.daemon();
    since = qlonglong(daemon.since());
    module = QString::fromStdString(daemon.module());
    for (const auto& [cookie, inhibit] : service_.inhibits().all()) {
        applications << QString::fromStdString(inhibit.application);
        reasons << QString::fromStdString(inhibit.reason);
    }
    for (const std::string& line : daemon.notes())
        notes << QString::fromStdString(line);
    return daemon.active();
}
