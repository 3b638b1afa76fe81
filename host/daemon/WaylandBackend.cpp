#include "WaylandBackend.h"

#include <QCoreApplication>

#include <csignal>
#include <unistd.h>

WaylandBackend::WaylandBackend(bool replace)
    : claim_(connection_.socket(), replace), idle_(openWaylandIdleSource(connection_)), cover_(connection_),
      power_(connection_)
{
    connect(idle_.get(), &WaylandIdleSource::idleApproaching, this, &DisplayBackend::idleApproaching);
    connect(idle_.get(), &WaylandIdleSource::approachInterrupted, this, &DisplayBackend::approachInterrupted);
    connect(idle_.get(), &WaylandIdleSource::idleBegan, this, &DisplayBackend::idleBegan);
    connect(idle_.get(), &WaylandIdleSource::inputReturned, this, &DisplayBackend::inputReturned);
    connect(&claim_, &WaylandSessionClaim::replaced, this, &DisplayBackend::replaced);
    connect(&connection_, &WaylandConnection::lost, this,
            [this](const std::string& why) { end("the Wayland compositor " + why); });
    connect(idle_.get(), &WaylandIdleSource::lost, this, &WaylandBackend::end);
}

WaylandBackend::~WaylandBackend() = default;

std::string WaylandBackend::description() const
{
    return "Wayland display " + connection_.name() + ", idle from " + idle_->name();
}

void WaylandBackend::setIdleDelay(int seconds, int noticeMs)
{
    idle_->setDelay(seconds, noticeMs);
}

void WaylandBackend::forceActive()
{
    idle_->watchForInput();
}

void WaylandBackend::resetIdle()
{
    idle_->restart();
}

unsigned long WaylandBackend::idleMilliseconds() const
{
    return idle_->idleMilliseconds();
}

std::optional<unsigned long> WaylandBackend::idleAtStart() const
{
    // The idle protocols count from the notification's creation: a new daemon learns of
    // idleness after its own delay, whatever happened before.
    return std::nullopt;
}

std::string WaylandBackend::foreignIdleTimeout()
{
    // Every client has idle notifications of its own: no other program can change the daemon's.
    return {};
}

void WaylandBackend::showCover()
{
    cover_.show();
}

void WaylandBackend::hideCover()
{
    cover_.hide();
}

void WaylandBackend::raiseCover()
{
    cover_.raise();
}

void WaylandBackend::letThrough(pid_t saverChild)
{
    // Nothing to arrange: the compositor stacks the child's later full-screen surfaces on top.
    saverChild_ = saverChild;
}

void WaylandBackend::holdInput()
{
    // Nothing to take: the compositor sends the keys to the full-screen surface on top.
}

void WaylandBackend::releaseInput()
{
    // Before a locker starts: the cover goes back on top, so that its keyboard focus, which the
    // locker takes, says when the locker holds the keyboard.
    if (cover_.shown())
        cover_.raise();
}

bool WaylandBackend::keyboardHeldByAnother()
{
    // A Wayland client learns only of its own surfaces' focus: the keyboard counts as another
    // client's once the raised cover had it and lost it.
    return cover_.shown() && cover_.keyboardTaken();
}

void WaylandBackend::powerOff()
{
    power_.off();
}

void WaylandBackend::powerOn()
{
    power_.on();
}

QProcessEnvironment WaylandBackend::saverEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The compositor's own surfaces, even beside an Xwayland DISPLAY.
    environment.insert("QT_QPA_PLATFORM", "wayland");
    return environment;
}

void WaylandBackend::end(const std::string& why)
{
    // The saver's own connection breaks as well; it must not outlive the daemon either way.
    if (saverChild_ > 0)
        kill(saverChild_, SIGTERM);
    const std::string line = "saverhost: " + why + "; the daemon ends\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
    QCoreApplication::exit(1);
}
