#pragma once

#include <QObject>

#include <sys/types.h>

#include <vector>

class XConnection;

// Black windows over every monitor, one for each area that gets a view of the saver child,
// above every other window and past the window manager, with no pointer shown: what the
// screen shows from the first instant of the saver, while a saver child starts, after one
// died and once the monitors are blanked. They follow monitors that RandR adds, removes or
// moves.
class BlackCover : public QObject {
    Q_OBJECT
public:
    explicit BlackCover(XConnection& connection);
    ~BlackCover() override;

    // Maps the windows on top of everything, all in one go.
    void show();
    void hide();
    bool shown() const { return shown_; }
    // Puts the windows back on top (a saver child's windows went away).
    void raise();
    // Windows that process `pid` maps over a monitor go above that monitor's black, whatever
    // the window manager does with them: the saver child's views.
    void letThrough(pid_t pid) { letThrough_ = pid; }

    struct Area {
        int x, y, width, height;
    };
    const std::vector<Area>& monitors() const { return areas_; }

private:
    void rebuild();
    void stackBelow(unsigned long window);
    void stackBelowWindowsOf(pid_t pid);
    bool belongsTo(unsigned long window, pid_t pid) const;

    XConnection& connection_;
    int randrEventBase_ = -1;
    unsigned long cursor_ = 0;
    std::vector<Area> areas_;
    std::vector<unsigned long> windows_;
    bool shown_ = false;
    pid_t letThrough_ = 0;
};
