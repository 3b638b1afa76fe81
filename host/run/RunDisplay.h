#pragma once

#include "run/ScreenLayout.h"
#include "run/ViewSurface.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <vector>

// One monitor as the window system reports it.
struct RunMonitor {
    std::uintptr_t key = 0;  // the same for as long as the monitor exists
    ReportedScreen reported;
    double devicePixelRatio = 1;
    QRect availableGeometry;  // what the desktop's panels leave of it
};

// The window system a run shows its views on: its monitors, told as they change, and the
// windows it makes for views.
class RunDisplay : public QObject {
    Q_OBJECT
public:
    // In the window system's order.
    virtual std::vector<RunMonitor> monitors() const = 0;
    // A window on the monitor `key`, titled `title`, not yet shown; with `endsOnInput` it has no
    // cursor and reports the user's input.
    virtual std::unique_ptr<ViewSurface> makeSurface(std::uintptr_t key, const QString& title, bool endsOnInput) = 0;

signals:
    // A monitor was plugged in, resized or made primary: the list is worth reading again.
    void monitorsChanged();
    // The monitor is going; its windows should go with it now.
    void monitorRemoved(std::uintptr_t key);
};
