#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <memory>
#include <vector>

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

// The daemon's one connection to the X server of $DISPLAY, read by the event loop: it wakes
// only when the server sends something. Every event goes to every handler. Errors of requests
// on other clients' windows (one may vanish at any moment) are ignored.
class XConnection : public QObject {
    Q_OBJECT
public:
    // Throws CommandFailure when the display cannot be opened.
    XConnection();
    // Takes over a connection opened already; `lostLine` is what is said when the server goes away.
    XConnection(Display* opened, const char* lostLine);
    ~XConnection() override;
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    Display* display() const { return display_; }
    unsigned long root() const;
    // The display's name, as $DISPLAY gives it.
    std::string name() const;

    void addEventHandler(std::function<void(XEvent&)> handler);
    // Runs when the server goes away, just before the process ends with one line on stderr
    // (Xlib allows no return from there): the place to stop the child.
    static void setConnectionLostHandler(std::function<void()> handler);

private:
    void watch();
    void dispatchPending();

    Display* display_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::vector<std::function<void(XEvent&)>> handlers_;
};
