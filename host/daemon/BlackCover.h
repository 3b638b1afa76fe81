#pragma once

#include <QObject>
#include <QTimer>

#include <sys/types.h>

#include <chrono>
#include <vector>

class XConnection;

// Black windows over every monitor, one for each area that gets a view of the saver child,
// above every other window and past the window manager, with no pointer shown: what the
// screen shows from the first instant of the saver, while a saver child starts, after one
// died and once the monitors are blanked. They follow monitors that RandR adds, removes or
// moves. While shown, a window that another client maps or raises (a dialog, a window
// manager's activation, a notification) is put back below them and the saver child's views.
class BlackCover : public QObject {
    Q_OBJECT
public:
    explicit BlackCover(XConnection& connection);
    ~BlackCover() override;

    // Maps the windows on top of everything, all in one go.
    void show();
    void hide();
    bool shown() const { return shown_; }
    // Puts the windows back on top, below the saver child's views.
    void raise();
    // Windows that process `pid` maps go above the black: the saver child's views.
    void letThrough(pid_t pid);
    unsigned long cursor() const { return cursor_; }

    struct Area {
        int x, y, width, height;
    };
    const std::vector<Area>& monitors() const { return areas_; }

private:
    void rebuild();
    void findViewsOf(pid_t pid);
    // The saver's views, then the black windows, on top of every other window; nothing
    // happens when they are there already, so the restacking's own events end here.
    void keepOnTop();
    // keepOnTop at most once a frame: against a program that raises itself whenever it is
    // covered, the daemon wins each round without burning a core.
    void keepOnTopSoon();
    void restack();
    bool othersAbove(const std::vector<unsigned long>& stack) const;
    bool belongsTo(unsigned long window, pid_t pid) const;

    XConnection& connection_;
    int randrEventBase_ = -1;
    unsigned long cursor_ = 0;
    std::vector<Area> areas_;
    std::vector<unsigned long> windows_;
    std::vector<unsigned long> views_;  // the saver child's top-level windows
    bool shown_ = false;
    pid_t letThrough_ = 0;
    QTimer keepOnTopLater_;
    std::chrono::steady_clock::time_point lastRestack_;
};
