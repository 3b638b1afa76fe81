#include "Daemon.h"

#include "DisplayBackend.h"
#include "HostError.h"
#include <saverkit/Log.h>

using namespace saverkit;

namespace {

// A child that dies is started again this many times per activation.
constexpr int maxRestarts = 1;

}  // namespace

Daemon::Daemon(DisplayBackend& display, const HostSettings& settings) : display_(display), settings_(settings)
{
    display_.setIdleDelay(settings_.idleDelay);
    connect(&display_, &DisplayBackend::idleBegan, this, [this] {
        // A running locker holds the screen; the saver would only come over it.
        if (!inhibited_ && !lockCommand_.running())
            activate();
    });
    connect(&display_, &DisplayBackend::inputReturned, this, &Daemon::deactivate);
    connect(&child_, &SaverChild::ended, this, &Daemon::childEnded);
    connect(&lockCommand_, &LockCommand::locked, this, [this] {
        if (active_)
            deactivate();
    });
    blankTimer_.setSingleShot(true);
    lockTimer_.setSingleShot(true);
    connect(&blankTimer_, &QTimer::timeout, this, &Daemon::blank);
    connect(&lockTimer_, &QTimer::timeout, this, &Daemon::lock);
}

Daemon::~Daemon()
{
    child_.stop();
    display_.letThrough(0);
    display_.hideCover();
}

void Daemon::applySettings(const HostSettings& settings)
{
    const bool delaysChanged = settings.blankDelay != settings_.blankDelay || settings.lockDelay != settings_.lockDelay;
    if (settings.idleDelay != settings_.idleDelay && !inhibited_)
        display_.setIdleDelay(settings.idleDelay);
    settings_ = settings;
    if (active_ && delaysChanged)
        scheduleTimers();
}

void Daemon::setInhibited(bool inhibited)
{
    if (inhibited == inhibited_)
        return;
    inhibited_ = inhibited;
    display_.setIdleDelay(inhibited ? 0 : settings_.idleDelay);
    // The idle delay counts from the end of the last inhibit, or from the last input if later.
    if (!inhibited && !active_)
        display_.resetIdle();
}

void Daemon::activate()
{
    if (active_)
        return;
    active_ = true;
    blanked_ = false;
    restarts_ = 0;
    since_ = std::time(nullptr);
    activeSince_ = std::chrono::steady_clock::now();
    display_.showCover();
    // Asked for rather than idle: the server's saver state goes on too, so input ends it.
    display_.forceActive();
    shownModule_ = choice_.choose(settings_.module);
    startSaver();
    scheduleTimers();
    emit activeChanged(true);
}

void Daemon::deactivate()
{
    if (!active_)
        return;
    active_ = false;
    since_ = std::time(nullptr);
    blankTimer_.stop();
    lockTimer_.stop();
    display_.hideCover();
    child_.stop();
    display_.letThrough(0);
    display_.powerOn();
    display_.resetIdle();
    emit activeChanged(false);
}

void Daemon::lock()
{
    lockCommand_.run(settings_.lockCommand);
}

void Daemon::simulateUserActivity()
{
    display_.resetIdle();
    deactivate();
}

unsigned Daemon::activeSeconds() const
{
    if (!active_)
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
    return active_ && !shownModule_.empty() ? shownModule_ : settings_.module;
}

std::string Daemon::displayDescription() const
{
    return display_.description();
}

void Daemon::startSaver()
{
    if (shownModule_.empty())
        return;
    child_.start(shownModule_, display_.saverEnvironment());
    display_.letThrough(child_.pid());
}

void Daemon::childEnded(bool cleanly, const std::string& how)
{
    display_.letThrough(0);
    if (!active_)
        return;
    // `run` ends by itself, with status 0, on the user's key or mouse movement.
    if (cleanly) {
        deactivate();
        return;
    }
    display_.raiseCover();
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
    schedule(lockTimer_, settings_.lockDelay, settings_.lockDelay >= 0);
}

void Daemon::blank()
{
    if (!active_)
        return;
    blanked_ = true;
    child_.stop();
    display_.letThrough(0);
    display_.raiseCover();
    display_.powerOff();
}
