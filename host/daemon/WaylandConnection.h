#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

struct wl_display;
struct wl_registry;
struct wl_interface;

// The daemon's own connection to the Wayland compositor of $WAYLAND_DISPLAY, read by the event
// loop: it wakes only when the compositor sends something, and sends what is queued before the
// loop sleeps. It keeps the compositor's globals and tells of those that come and go.
class WaylandConnection : public QObject {
    Q_OBJECT
public:
    // Throws CommandFailure when there is no compositor to connect to.
    WaylandConnection();
    ~WaylandConnection() override;
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    wl_display* display() const { return display_; }
    // The display as $WAYLAND_DISPLAY names it, and its socket's path.
    const std::string& name() const { return name_; }
    const std::string& socket() const { return socket_; }

    struct Global {
        std::string interface;
        std::uint32_t version;
    };
    const std::map<std::uint32_t, Global>& globals() const { return globals_; }
    // The name of the first global of this interface, 0 when the compositor has none.
    std::uint32_t find(const char* interface) const;
    // Binds a global at the lower of `version` and the compositor's; null for an unknown name.
    void* bind(std::uint32_t name, const wl_interface* interface, std::uint32_t version) const;
    // Waits for the compositor to answer everything sent so far; false when the connection broke.
    bool roundtrip();

signals:
    void globalAdded(std::uint32_t name, const std::string& interface);
    void globalRemoved(std::uint32_t name, const std::string& interface);
    // The compositor closed the connection or sent a protocol error.
    void lost(const std::string& why);

private:
    void readAndDispatch();
    void dispatchAndFlush();
    bool checkError();
    static void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                         std::uint32_t version);
    static void onGlobalRemove(void* data, wl_registry* registry, std::uint32_t name);

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    std::string name_, socket_;
    std::map<std::uint32_t, Global> globals_;
    std::unique_ptr<QSocketNotifier> readable_, writable_;
    bool lost_ = false;
};
