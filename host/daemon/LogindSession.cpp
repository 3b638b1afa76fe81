#include "LogindSession.h"

#include "Daemon.h"
#include "HostError.h"
#include <saverkit/Log.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusVariant>

#include <unistd.h>

using namespace saverkit;

namespace {

constexpr const char* login1 = "org.freedesktop.login1";
constexpr const char* managerPath = "/org/freedesktop/login1";
constexpr const char* managerInterface = "org.freedesktop.login1.Manager";
constexpr const char* sessionInterface = "org.freedesktop.login1.Session";
constexpr const char* userInterface = "org.freedesktop.login1.User";
constexpr const char* propertiesInterface = "org.freedesktop.DBus.Properties";

// A bus that does not answer holds nothing up for longer than this.
constexpr int callTimeoutMs = 5000;
// logind lets a delay inhibitor hold a sleep back for 5 s unless configured otherwise
// (InhibitDelayMaxSec); the lock gets most of that, and the log says when it ran out.
constexpr int sleepLockBoundMs = 4000;

// A Lock signal this soon after a lock was held or failed is that lock's own echo.
constexpr std::chrono::seconds lockEchoSpan{3};

// What the daemon's user should know when logind cannot be followed.
constexpr const char* withoutLogind = "no lock from loginctl lock-session or before sleep, no idle hint for logind";

QString oneLineText(const QString& text)
{
    return QString::fromStdString(oneLine(text.toStdString()));
}

struct SessionLookup {
    bool logindThere = true;
    QString path;     // empty when no session was found
    QString problem;  // why none was found
};

bool isNoLogind(const QDBusError& error)
{
    return error.type() == QDBusError::ServiceUnknown || error.name() == "org.freedesktop.DBus.Error.NameHasNoOwner";
}

QDBusMessage managerCall(const char* method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(login1, managerPath, managerInterface, method);
    call.setArguments(arguments);
    return call;
}

QVariant loginProperty(QDBusConnection& bus, const QString& path, const char* interface, const char* name,
                       QDBusError& error)
{
    QDBusMessage call = QDBusMessage::createMethodCall(login1, path, propertiesInterface, "Get");
    call.setArguments({QString(interface), QString(name)});
    const QDBusReply<QDBusVariant> reply = bus.call(call, QDBus::Block, callTimeoutMs);
    if (!reply.isValid()) {
        error = reply.error();
        return {};
    }
    return reply.value().variant();
}

// The session named by XDG_SESSION_ID, else the one this process runs in, else (a user service
// runs in none) the graphical session logind names as the user's display.
SessionLookup findSession(QDBusConnection& bus)
{
    SessionLookup found;
    const auto ask = [&](const QDBusMessage& call) {
        const QDBusReply<QDBusObjectPath> reply = bus.call(call, QDBus::Block, callTimeoutMs);
        if (reply.isValid())
            return reply.value().path();
        if (isNoLogind(reply.error()))
            found.logindThere = false;
        if (found.problem.isEmpty())
            found.problem = reply.error().message();
        return QString();
    };
    const QString id = qEnvironmentVariable("XDG_SESSION_ID");
    if (!id.isEmpty())
        found.path = ask(managerCall("GetSession", {id}));
    if (found.path.isEmpty() && found.logindThere)
        found.path = ask(managerCall("GetSessionByPID", {uint(getpid())}));
    if (found.path.isEmpty() && found.logindThere) {
        const QString user = ask(managerCall("GetUser", {uint(getuid())}));
        QDBusError error;
        const QVariant display
            = user.isEmpty() ? QVariant() : loginProperty(bus, user, userInterface, "Display", error);
        if (display.canConvert<QDBusArgument>()) {
            const QDBusArgument structure = display.value<QDBusArgument>();
            QString displayId;
            QDBusObjectPath displayPath;
            structure.beginStructure();
            structure >> displayId >> displayPath;
            structure.endStructure();
            if (!displayId.isEmpty())
                found.path = displayPath.path();
        }
    }
    return found;
}

}  // namespace

LogindSession::LogindSession(Daemon& daemon, const HostSettings& settings) : daemon_(daemon), settings_(settings)
{
    lockBound_.setSingleShot(true);
    lockBound_.setInterval(sleepLockBoundMs);
    connect(&lockBound_, &QTimer::timeout, this, [this] {
        logMessage("the locker did not hold the keyboard within %d s; letting the system sleep",
                   sleepLockBoundMs / 1000);
        releaseInhibitor();
    });
    connect(&daemon_, &Daemon::lockHeld, this, [this] {
        lockHeldAt_ = std::chrono::steady_clock::now();
        lockSettled();
    });
    connect(&daemon_, &Daemon::lockFailed, this, &LogindSession::lockSettled);
    connect(&daemon_, &Daemon::activeChanged, this, &LogindSession::setIdleHint);
}

LogindSession::~LogindSession()
{
    // The saver goes with the daemon: the session is no longer idle.
    if (idleHint_ && !session_.isEmpty()) {
        QDBusMessage call = QDBusMessage::createMethodCall(login1, session_, sessionInterface, "SetIdleHint");
        call.setArguments({false});
        bus_.connection().call(call, QDBus::Block, 1000);
    }
}

void LogindSession::follow()
{
    QDBusConnection& bus = bus_.connection();
    if (!bus.isConnected()) {
        logMessage("no system bus (%s); running without logind: %s",
                   oneLineText(bus.lastError().message()).toLocal8Bit().constData(), withoutLogind);
        return;
    }
    const SessionLookup session = findSession(bus);
    if (!session.logindThere) {
        logMessage("logind is not on the system bus; running without it: %s", withoutLogind);
        return;
    }
    followed_ = true;
    bus.connect(login1, managerPath, managerInterface, "PrepareForSleep", this, SLOT(sleepComing(bool)));
    if (session.path.isEmpty()) {
        logMessage("logind knows no session of this daemon (%s); only sleep is followed",
                   oneLineText(session.problem).toLocal8Bit().constData());
    } else {
        session_ = session.path;
        bus.connect(login1, session_, sessionInterface, "Lock", this, SLOT(sessionLockAsked()));
        bus.connect(login1, session_, sessionInterface, "Unlock", this, SLOT(sessionUnlockAsked()));
        // Asked after subscribing: the subscriptions are on their way while logind answers.
        QDBusError error;
        const QString id = loginProperty(bus, session_, sessionInterface, "Id", error).toString();
        logMessage("following logind session %s", oneLineText(id.isEmpty() ? session_ : id).toLocal8Bit().constData());
        // A daemon that ended during the saver may have left the hint set.
        setIdleHint(daemon_.active());
    }
    logindWatcher_.setConnection(bus);
    logindWatcher_.setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
    logindWatcher_.addWatchedService(login1);
    connect(&logindWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this, &LogindSession::logindRestarted);
    updateInhibitor();
}

void LogindSession::logindRestarted(const QString&, const QString&, const QString& newOwner)
{
    if (newOwner.isEmpty())
        return;
    logMessage("logind started again; following it");
    sleeping_ = false;
    releaseInhibitor();
    updateInhibitor();
    setIdleHint(daemon_.active());
}

void LogindSession::applySettings(const HostSettings& settings)
{
    settings_ = settings;
    if (waitingLock_ && !sleepLocks())
        releaseInhibitor();
    updateInhibitor();
}

void LogindSession::sessionLockAsked()
{
    // A lock command that asks logind to lock (`loginctl lock-session`) makes logind send the
    // session's Lock: taken for a new request, it would start the lock command again, and so on
    // for ever. The echo comes while the lock is being taken, when asking again does nothing, or
    // just after the lock was held. After a failed lock, a new Lock is a new request.
    if (std::chrono::steady_clock::now() - lockHeldAt_ < lockEchoSpan)
        return;
    daemon_.lock();
}

void LogindSession::sessionUnlockAsked()
{
    daemon_.unlock();
}

void LogindSession::sleepComing(bool start)
{
    if (!start) {
        sleeping_ = false;
        waitingLock_ = false;
        lockBound_.stop();
        logMessage("the system woke from sleep");
        updateInhibitor();
        return;
    }
    if (sleeping_)
        return;
    sleeping_ = true;
    if (!sleepLocks()) {
        logMessage("the system goes to sleep; %s, so the screen is not locked",
                   settings_.lockOnSleep ? "no lockCommand is set" : "lockOnSleep is off");
        releaseInhibitor();
        return;
    }
    logMessage("the system goes to sleep; locking the screen first");
    // Set before the lock: a lock that cannot start says so at once.
    waitingLock_ = true;
    lockBound_.start();
    daemon_.lock();
}

bool LogindSession::sleepLocks() const
{
    return settings_.lockOnSleep && settings_.lockCommand.find_first_not_of(" \t\n") != std::string::npos;
}

void LogindSession::updateInhibitor()
{
    if (!followed_ || sleeping_)
        return;
    // An inhibitor with nothing to wait for would only show the system as held back.
    if (!sleepLocks()) {
        releaseInhibitor();
        return;
    }
    if (inhibitor_.isValid() || inhibiting_)
        return;
    inhibiting_ = true;
    const QDBusPendingCall call = bus_.connection().asyncCall(
        managerCall("Inhibit", {"sleep", "saverhost", "lock the screen before sleep", "delay"}), callTimeoutMs);
    auto* answer = new QDBusPendingCallWatcher(call, this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answer) {
        answer->deleteLater();
        inhibiting_ = false;
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *answer;
        if (reply.isError()) {
            logMessage("logind refused a sleep inhibitor (%s); the system may sleep before the screen is locked",
                       oneLineText(reply.error().message()).toLocal8Bit().constData());
            return;
        }
        // Asked for before a sleep or a settings change that makes it needless: it goes with
        // the reply.
        if (!sleeping_ && sleepLocks())
            inhibitor_ = reply.value();
    });
}

void LogindSession::releaseInhibitor()
{
    waitingLock_ = false;
    lockBound_.stop();
    inhibitor_ = QDBusUnixFileDescriptor();
}

void LogindSession::lockSettled()
{
    if (waitingLock_)
        releaseInhibitor();
}

void LogindSession::setIdleHint(bool idle)
{
    if (session_.isEmpty())
        return;
    idleHint_ = idle;
    QDBusMessage call = QDBusMessage::createMethodCall(login1, session_, sessionInterface, "SetIdleHint");
    call.setArguments({idle});
    auto* answer = new QDBusPendingCallWatcher(bus_.connection().asyncCall(call, callTimeoutMs), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answer) {
        answer->deleteLater();
        const QDBusPendingReply<> reply = *answer;
        // Said once: a logind that refuses refuses every time.
        if (reply.isError() && !idleHintRefused_) {
            idleHintRefused_ = true;
            logMessage("logind refused the session's idle hint (%s)",
                       oneLineText(reply.error().message()).toLocal8Bit().constData());
        }
    });
}
