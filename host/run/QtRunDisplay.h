#pragma once

#include "run/RunDisplay.h"

// The monitors and windows of a run through Qt's platform plugin: Wayland sessions, and
// whatever other platform the toolkit is asked for. Needs the application object.
class QtRunDisplay : public RunDisplay {
    Q_OBJECT
public:
    QtRunDisplay();

    std::vector<RunMonitor> monitors() const override;
    std::unique_ptr<ViewSurface> makeSurface(std::uintptr_t key, const QString& title, bool endsOnInput) override;
};
