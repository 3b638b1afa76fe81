#include "SaverChild.h"

#include "run/ReleaseGate.h"

#include <saverkit/host/HostServices.h>

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace saverkit;

namespace {

// How long a child may take to end on SIGTERM before it is killed.
constexpr int stopGraceMs = 2000;

}  // namespace

SaverChild::SaverChild() = default;

SaverChild::~SaverChild()
{
    // The daemon's end waits for its children, so none outlives it.
    stop();
    for (const std::unique_ptr<QProcess>& process : ending_) {
        // Its end, which the wait reports, must not take it out of the list being walked.
        process->disconnect(this);
        if (!process->waitForFinished(stopGraceMs)) {
            process->kill();
            process->waitForFinished(stopGraceMs);
        }
    }
}

void SaverChild::start(const std::string& module, const QProcessEnvironment& environment)
{
    launch(module, environment, -1);
}

void SaverChild::prepare(const std::string& module, const QProcessEnvironment& environment)
{
    // A socket pair, not a pipe: a child that died meanwhile makes the release fail, not raise
    // SIGPIPE in the daemon.
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return;  // no ready saver: it starts the usual way when it is wanted
    OwnedDescriptor held(ends[0]), go(ends[1]);
    launch(module, environment, held.get());
    if (process_)
        release_ = std::move(go);
}

void SaverChild::release()
{
    if (!release_)
        return;
    const char go = 1;
    [[maybe_unused]] const ssize_t sent = send(release_.get(), &go, 1, MSG_NOSIGNAL);
    release_.reset();
}

bool SaverChild::waiting() const
{
    return release_ && running();
}

void SaverChild::launch(const std::string& module, QProcessEnvironment environment, int held)
{
    stop();
    module_ = module;
    process_ = std::make_unique<QProcess>();
    QProcess& process = *process_;
    if (held >= 0)
        environment.insert(releaseDescriptorVariable, QString::number(held));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    const pid_t daemon = getpid();
    process.setChildProcessModifier([daemon, held] {
        // Gone with the daemon, even when the daemon is killed outright.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != daemon)
            _exit(1);
        // The one descriptor the child inherits; the daemon's end stays behind.
        if (held >= 0 && fcntl(held, F_SETFD, 0) != 0)
            _exit(1);
    });
    // The same program that runs the daemon: /proc/self/exe as the kernel resolved it.
    process.setProgram(QCoreApplication::applicationFilePath());
    process.setArguments({"--config-dir", QString::fromStdString(HostServices::configDirectory()), "run",
                          QString::fromStdString(module)});
    connect(&process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        const bool cleanly = status == QProcess::NormalExit && code == 0;
        // For a crash the code is the signal's number.
        const std::string how
            = (status == QProcess::CrashExit ? "was killed by signal " : "exited with status ") + std::to_string(code);
        // Later: the process object must not be deleted inside its own signal.
        process_.release()->deleteLater();
        release_.reset();
        emit ended(cleanly, how);
    });
    connect(&process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        const std::string how = "could not start: " + process_->errorString().toStdString();
        process_.release()->deleteLater();
        release_.reset();
        emit ended(false, how);
    });
    process.start();
}

void SaverChild::stop()
{
    // A prepared child sees its socket close and ends at once, quietly.
    release_.reset();
    if (!process_)
        return;
    std::unique_ptr<QProcess> process = std::move(process_);
    process->disconnect(this);
    if (process->state() == QProcess::NotRunning)
        return;
    QProcess* ending = process.get();
    connect(ending, &QProcess::finished, this, [this, ending] {
        const auto it = std::find_if(ending_.begin(), ending_.end(), [&](const auto& p) { return p.get() == ending; });
        if (it != ending_.end()) {
            it->release()->deleteLater();
            ending_.erase(it);
        }
    });
    QTimer::singleShot(stopGraceMs, ending, &QProcess::kill);
    ending->terminate();
    ending_.push_back(std::move(process));
}

bool SaverChild::running() const
{
    return process_ && process_->state() != QProcess::NotRunning;
}

pid_t SaverChild::pid() const
{
    return process_ ? pid_t(process_->processId()) : 0;
}
