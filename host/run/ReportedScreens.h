#pragma once

#include "ScreenLayout.h"

#include <QList>

#include <vector>

class QScreen;
// The application's screens as the window system reports them, in its order.
std::vector<ReportedScreen> reportedScreens(const QList<QScreen*>& screens);
