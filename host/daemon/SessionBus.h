#pragma once

#include <QDBusConnection>
#include <QString>

// A connection of its own to the session bus, closed when this goes: before the program's
// static objects go, so that no late message from the bus meets a half-ended Qt at exit.
class SessionBus {
public:
    explicit SessionBus(const QString& name)
        : name_(name), connection_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name))
    {
    }
    ~SessionBus() { QDBusConnection::disconnectFromBus(name_); }
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    QDBusConnection& connection() { return connection_; }

private:
    QString name_;
    QDBusConnection connection_;
};
