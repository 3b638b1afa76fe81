/*
 * Controls a running daemon over the session bus. The three commands share one path, which sets up
 * the Qt application, makes a single blocking call and turns the reply into printed status lines
 * or an exit status. Failures to connect or to get an answer leave as CommandFailure.
 */
#include "Arguments.h"
#include "Commands.h"
#include "HostError.h"
#include "daemon/BusNames.h"
#include "daemon/SessionBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDateTime>
#include <QStringList>

#include <cstdio>

namespace {

// Calls the running daemon; throws CommandFailure when there is none.
QDBusMessage callDaemon(const char* interface, const char* method, const QVariantList& arguments = {})
{
    SessionBus session("saverhost-control");
    QDBusConnection& bus = session.connection();
    if (!bus.isConnected())
        throw CommandFailure("no session bus, so no daemon to ask (" + bus.lastError().message().toStdString() + ")");
    QDBusMessage call
        = QDBusMessage::createMethodCall(BusNames::daemonService, BusNames::screenSaverPath, interface, method);
    call.setArguments(arguments);
    // Blocks for at most 5000 ms; a timeout comes back as an error message and is reported below
    // as no answer.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // Both names mean that nobody owns the daemon's bus name, which is told apart from a
        // daemon that failed to answer.
        if (reply.errorName() == "org.freedesktop.DBus.Error.ServiceUnknown"
            || reply.errorName() == "org.freedesktop.DBus.Error.NameHasNoOwner")
            throw CommandFailure("no saverhost daemon is running in this session");
        throw CommandFailure("the daemon did not answer: " + oneLine(reply.errorMessage().toStdString()));
    }
    return reply;
}

int printStatus()
{
    const QDBusMessage reply = callDaemon(BusNames::daemonInterface, "Status");
    const QVariantList values = reply.arguments();
    // The values are read by position: active, start in seconds since the epoch, module,
    // applications, reasons, notes. The count is checked first so that the indexing stays in
    // range.
    if (values.size() != 6)
        throw CommandFailure("the daemon's answer is not a status");
    const bool active = values[0].toBool();
    const QDateTime since = QDateTime::fromSecsSinceEpoch(values[1].toLongLong());
    const QStringList applications = values[3].toStringList();
    const QStringList reasons = values[4].toStringList();
    std::printf("%s since %s, module %s\n", active ? "active" : "inactive",
                since.toString("yyyy-MM-dd HH:mm:ss").toStdString().c_str(),
                oneLine(values[2].toString().toStdString()).c_str());
    // Applications and reasons are parallel lists; an application without a matching reason is
    // printed with an empty one.
    for (qsizetype i = 0; i < applications.size(); ++i)
        std::printf("inhibited by %s: %s\n", oneLine(applications[i].toStdString()).c_str(),
                    i < reasons.size() ? oneLine(reasons[i].toStdString()).c_str() : "");
    for (const QString& note : values[5].toStringList())
        std::printf("%s\n", oneLine(note.toStdString()).c_str());
    return 0;
}

int daemonControlCommand(Arguments& args, const std::string& what)
{
    args.expectEnd();
    QCoreApplication app(args.qtArgc, args.qtArgv);
    if (what == "status")
        return printStatus();
    // Here `what` is "activate" or "deactivate", so the comparison gives the state to ask for.
    const QDBusMessage reply = callDaemon(BusNames::screenSaverInterface, "SetActive", {what == "activate"});
    // value(0) of an empty reply is an invalid variant that reads as false, so an answer without a
    // value counts as a refusal.
    if (reply.arguments().value(0).toBool())
        return 0;
    throw CommandFailure("the daemon did not " + what + " the saver");
}

}  // namespace

int statusCommand(Arguments& args)
{
    return daemonControlCommand(args, "status");
}

int activateCommand(Arguments& args)
{
    return daemonControlCommand(args, "activate");
}

int deactivateCommand(Arguments& args)
{
    return daemonControlCommand(args, "deactivate");
}
