#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QMetaType>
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
    // A new connection in place of one that the bus closed.
    void reconnect()
    {
        QDBusConnection::disconnectFromBus(name_);
        connection_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name_);
    }

private:
    // Qt's table of registered types is made with the first type registered, and goes at exit in
    // the reverse order of what was made. Made here, before the bus's own thread, it goes after
    // that thread, so a message the thread still reads as the process ends finds the bus's
    // types; made by the bus, it went first, and Qt warned of "an invalid type" at exit.
    int registeredFirst_ = qRegisterMetaType<QDBusObjectPath>();
    QString name_;
    QDBusConnection connection_;
};
