/*
 * Turns Qt's screens into plain layout records, keeping their order and marking the one that is
 * primary.
 */
#include "ReportedScreens.h"

#include <QGuiApplication>
#include <QScreen>

std::vector<ReportedScreen> reportedScreens(const QList<QScreen*>& screens)
{
    std::vector<ReportedScreen> reported;
    for (QScreen* screen : screens)
        reported.push_back({screen->name(), screen->geometry(), screen == QGuiApplication::primaryScreen()});
    return reported;
}
