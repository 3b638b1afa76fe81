#include "Daemon.h"

#include "DisplayBackend.h"
#include "HostError.h"
#include <saverkit/Log.h>

#include <algorithm>

using namespace saverkit;

namespace {

// A child that dies is started again this many times per activation.
constexpr int maxRestarts = 1;

// How long before the idle delay the saver's process starts, to be ready at the delay: enough
// for its start on a loaded machine, short enough that it is rarely started for nothing. A
// short delay gets half of itself.
constexpr int preparedLeadMs = 2000;

int noticeFor(int idleDelaySeconds)
{
    return std::min(preparedLeadMs, idleDelaySeconds * 1000 / 2);
}

// How long past its notice a saver made ready waits for the delay: the display may have let
// the delay go without a word (another program switched the X server's saver off meanwhile).
constexpr int preparedGraceMs = 3000;

// How long a locker has to take the keyboard, and how often the daemon looks whether it has.
constexpr int lockTakeoverMs = 10000;
constexpr int lockProbeMs = 200;

std::string localTime(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::string delay(int seconds, int never)
{
    return seconds == never ? "never" : std::to_string(seconds) + " s";
}

}  // namespace

Daemon::Daemon(DisplayBackend& display, const HostSettings& settings) : display_(display), settings_(settings)
{
    display_.setIdleDelay(settings_.idleDelay, noticeFor(settings_.idleDelay));
    connect(&display_, &DisplayBackend::idleApproaching, this, &Daemon::prepareSaver);
    connect(&display_, &DisplayBackend::approachInterrupted, this, &Daemon::dropPreparedSaver);
    connect(&display_, &DisplayBackend::idleBegan, this, [this] {
        if (!inhibited_ && state_ == State::Inactive)
            activateFor("after the idle delay");
    });
    connect(&display_, &DisplayBackend::inputReturned, this, [this] {
        // While a locker takes over, input is the locker's to judge.
        if (state_ == State::Active)
            end("input");
    });
    connect(&child_, &SaverChild::ended, this, &Daemon::childEnded);
    connect(&lockCommand_, &LockCommand::exited, this, &Daemon::lockerExited);
    for (QTimer* timer : {&blankTimer_, &lockTimer_, &lockDeadline_, &preparedDeadline_})
        timer->setSingleShot(true);
    connect(&preparedDeadline_, &QTimer::timeout, this, &Daemon::dropPreparedSaver);
    connect(&blankTimer_, &QTimer::timeout, this, &Daemon::blank);
    connect(&lockTimer_, &QTimer::timeout, this, &Daemon::lock);
    lockProbe_.setInterval(lockProbeMs);
    connect(&lockProbe_, &QTimer::timeout, this, &Daemon::checkLockHeld);
    lockDeadline_.setInterval(lockTakeoverMs);
    connect(&lockDeadline_, &QTimer::timeout, this, [this] {
        failLock("lock command " + inQuotes(lockCommand_.commandLine()) + " did not take the keyboard within "
                 + std::to_string(lockTakeoverMs / 1000) + " s");
    });
    // A daemon before this one ended during the saver: the user is away still, so the saver
    // (and the lock, once its delay has passed) comes at once, not at the next idleness.
    if (const std::optional<unsigned long> idle = display_.idleAtStart())
        QTimer::singleShot(0, this, [this, ms = *idle] {
            if (state_ != State::Inactive)
                return;
            activateFor("the display was idle already");
            activeSince_ -= std::chrono::milliseconds(ms);
            scheduleTimers();
        });
}

Daemon::~Daemon()
{
    child_.stop();
    display_.letThrough(0);
    display_.releaseInput();
    display_.hideCover();
}

void Daemon::applySettings(const HostSettings& settings)
{
    if (settings == settings_)
        return;
    const bool delaysChanged = settings.blankDelay != settings_.blankDelay || settings.lockDelay != settings_.lockDelay;
    // A saver made ready for the module that was chosen before is not the one wanted now.
    if (settings.module != settings_.module)
        dropPreparedSaver();
    settings_ = settings;
    logMessage("settings reloaded: idle delay %d s, blank delay %s, lock delay %s, module %s", settings_.idleDelay,
               delay(settings_.blankDelay, 0).c_str(), delay(settings_.lockDelay, -1).c_str(),
               inQuotes(settings_.module).c_str());
    updateIdleDelay();
    if (active() && delaysChanged)
        scheduleTimers();
}

void Daemon::setInhibited(bool inhibited)
{
    if (inhibited == inhibited_)
        return;
    inhibited_ = inhibited;
    if (inhibited)
        dropPreparedSaver();
    updateIdleDelay();
    // The idle delay counts from the end of the last inhibit, or from the last input if later.
    if (!inhibited && !active())
        display_.resetIdle();
}

void Daemon::updateIdleDelay()
{
    // A locker of the daemon's own runs its saver until the blank delay: the server's
    // timeout must not fire inside it.
    const int seconds = inhibited_ || state_ == State::Locked ? 0 : settings_.idleDelay;
    display_.setIdleDelay(seconds, noticeFor(seconds));
}

void Daemon::activate()
{
    activateFor("asked for");
}

void Daemon::activateFor(const char* why)
{
    if (state_ != State::Inactive)
        return;
    state_ = State::Active;
    blanked_ = false;
    restarts_ = 0;
    since_ = std::time(nullptr);
    activeSince_ = std::chrono::steady_clock::now();
    // A saver made ready for this moment is the pick.
    shownModule_ = child_.waiting() ? child_.module() : choice_.choose(settings_.module);
    logMessage("saver started (%s): module %s", why, inQuotes(shownModule_).c_str());
    display_.showCover();
    display_.holdInput();
    // Asked for rather than idle: the display counts as idle too, so input ends it.
    display_.forceActive();
    startSaver();
    scheduleTimers();
    emit activeChanged(true);
}

void Daemon::deactivate()
{
    if (state_ == State::Locking || state_ == State::Locked)
        logMessage("the saver stays, though asked to end: the screen is locked, or being locked");
    end("asked to end");
}

void Daemon::end(const char* why)
{
    if (state_ == State::Inactive)
        return;
    // Only the locker ends a lock.
    if (state_ == State::Locking || state_ == State::Locked)
        return;
    state_ = State::Inactive;
    since_ = std::time(nullptr);
    blankTimer_.stop();
    lockTimer_.stop();
    display_.hideCover();
    display_.releaseInput();
    child_.stop();
    display_.letThrough(0);
    display_.powerOn();
    display_.resetIdle();
    updateIdleDelay();
    logMessage("saver ended: %s", why);
    emit activeChanged(false);
}

void Daemon::lock()
{
    // Asked again while locked (a sleep coming, say): the lock holds already.
    if (state_ == State::Locked)
        emit lockHeld();
    if (state_ == State::Locking || state_ == State::Locked)
        return;
    lockTimer_.stop();
    if (settings_.lockCommand.find_first_not_of(" \t\n") == std::string::npos) {
        // Nothing to hand the screen to: what is on screen stays as it is.
        const std::string cause = "no lock command is set";
        lockFailure_ = LockFailure{std::time(nullptr), cause};
        logMessage("lock failed: %s", cause.c_str());
        emit lockFailed(QString::fromStdString(cause));
        return;
    }
    logMessage("lock asked: %s", inQuotes(settings_.lockCommand).c_str());
    if (state_ == State::Inactive)
        activateFor("to lock");
    // The locker can take the keyboard only once the daemon lets it go; the cover and the
    // saver stay up until it has.
    display_.releaseInput();
    keyboardTakenBefore_ = display_.keyboardHeldByAnother();
    state_ = State::Locking;
    std::string problem;
    if (!lockCommand_.start(settings_.lockCommand, problem)) {
        failLock(problem);
        return;
    }
    lockProbe_.start();
    lockDeadline_.start();
}

void Daemon::unlock()
{
    // With no lock to end, an unlock still ends the saver, as input would.
    if (state_ != State::Locking && state_ != State::Locked) {
        end("unlocked");
        return;
    }
    lockProbe_.stop();
    lockDeadline_.stop();
    lockCommand_.stop();
    state_ = State::Active;
    end("unlocked");
}

void Daemon::checkLockHeld()
{
    // The keyboard is taken, and was not before: the locker holds it. A client that held it
    // as the lock began makes the answer meaningless until it lets go.
    const bool taken = display_.keyboardHeldByAnother();
    if (keyboardTakenBefore_)
        keyboardTakenBefore_ = taken;
    else if (taken)
        lockTaken();
}

void Daemon::lockTaken()
{
    lockProbe_.stop();
    lockDeadline_.stop();
    lockFailure_.reset();
    const std::string command = inQuotes(lockCommand_.commandLine());
    // The locker's windows are up (a grab needs a window on screen): the saver gives way.
    child_.stop();
    display_.letThrough(0);
    display_.hideCover();
    if (!lockCommand_.running()) {
        // A command that asks another program to lock (loginctl lock-session) has ended: that
        // program holds the screen, and the daemon is done.
        logMessage("lock held: the screen is locked by the program that %s asked", command.c_str());
        state_ = State::Active;
        end("locked by another program");
    } else {
        logMessage("lock held: %s holds the keyboard", command.c_str());
        state_ = State::Locked;
        lockedSince_ = std::time(nullptr);
        updateIdleDelay();
    }
    emit lockHeld();
}

void Daemon::lockerExited(bool cleanly, const std::string& how)
{
    const std::string command = inQuotes(lockCommand_.commandLine());
    if (state_ == State::Locked) {
        if (cleanly) {
            state_ = State::Active;
            end("unlocked");
        } else {
            failLock("lock command " + command + " " + how + " while locked");
        }
    } else if (state_ == State::Locking && !cleanly) {
        failLock("lock command " + command + " " + how + " before it held the keyboard");
    }
    // A command that exits 0 while the lock is being taken may have asked another program to
    // lock: the keyboard is watched until the deadline.
}

void Daemon::failLock(const std::string& cause)
{
    lockProbe_.stop();
    lockDeadline_.stop();
    lockCommand_.stop();
    lockFailure_ = LockFailure{std::time(nullptr), cause};
    const bool wasLocked = state_ == State::Locked;
    state_ = State::Active;
    logMessage("lock failed: %s; the saver covers the screen", cause.c_str());
    if (wasLocked) {
        restarts_ = 0;
        updateIdleDelay();
    }
    display_.showCover();
    display_.raiseCover();
    display_.holdInput();
    display_.forceActive();
    if (!blanked_ && !child_.running())
        startSaver();
    emit lockFailed(QString::fromStdString(cause));
}

void Daemon::simulateUserActivity()
{
    display_.resetIdle();
    end("user activity was simulated");
}

unsigned Daemon::activeSeconds() const
{
    if (!active())
        return 0;
    return unsigned(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - activeSince_).count());
}

unsigned Daemon::idleSeconds() const
{
    return unsigned(display_.idleMilliseconds() / 1000);
}

std::string Daemon::module() const
{
    return active() && !shownModule_.empty() ? shownModule_ : settings_.module;
}

std::vector<std::string> Daemon::notes() const
{
    std::vector<std::string> lines;
    const std::string command = inQuotes(lockCommand_.commandLine());
    if (state_ == State::Locking)
        lines.push_back("locking: waiting for " + command + " to take the keyboard");
    else if (state_ == State::Locked)
        lines.push_back("locked since " + localTime(lockedSince_) + " by " + command);
    if (lockFailure_)
        lines.push_back("lock failed at " + localTime(lockFailure_->when) + ": " + lockFailure_->cause);
    const std::string foreign = display_.foreignIdleTimeout();
    if (!foreign.empty())
        lines.push_back(foreign);
    lines.push_back("watching " + display_.description());
    return lines;
}

void Daemon::startSaver()
{
    if (shownModule_.empty())
        return;
    // Made ready before the delay: activateFor chose its module.
    if (child_.waiting())
        child_.release();
    else
        child_.start(shownModule_, display_.saverEnvironment());
    display_.letThrough(child_.pid());
}

void Daemon::prepareSaver()
{
    if (inhibited_ || state_ != State::Inactive || child_.running())
        return;
    const std::string module = choice_.choose(settings_.module);
    if (module.empty())
        return;
    child_.prepare(module, display_.saverEnvironment());
    preparedDeadline_.start(noticeFor(settings_.idleDelay) + preparedGraceMs);
}

void Daemon::dropPreparedSaver()
{
    if (state_ == State::Inactive && child_.waiting())
        child_.stop();
}

void Daemon::childEnded(bool cleanly, const std::string& how)
{
    display_.letThrough(0);
    if (state_ != State::Active && state_ != State::Locking)
        return;
    // `run` ends by itself, with status 0, on the user's key or mouse movement, which reach
    // it only while the daemon does not hold them. While a lock is taken, the screen stays.
    if (cleanly && state_ == State::Active) {
        end("input");
        return;
    }
    display_.raiseCover();
    if (state_ == State::Locking)
        return;
    const std::string module = inQuotes(shownModule_);
    if (restarts_ < maxRestarts) {
        ++restarts_;
        logMessage("saver %s %s; starting it again", module.c_str(), how.c_str());
        startSaver();
    } else {
        logMessage("saver %s %s again; the screen stays black until input", module.c_str(), how.c_str());
    }
}

void Daemon::scheduleTimers()
{
    const auto elapsed
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - activeSince_);
    const auto schedule = [&](QTimer& timer, int seconds, bool wanted) {
        timer.stop();
        if (wanted)
            timer.start(int(std::max<long long>(0, seconds * 1000LL - elapsed.count())));
    };
    schedule(blankTimer_, settings_.blankDelay, settings_.blankDelay > 0 && !blanked_);
    schedule(lockTimer_, settings_.lockDelay, settings_.lockDelay >= 0 && state_ == State::Active);
}

void Daemon::blank()
{
    if (!active())
        return;
    blanked_ = true;
    child_.stop();
    display_.letThrough(0);
    display_.raiseCover();
    display_.powerOff();
}
