/*
 * Decides which monitors get a view, which of them is the main one and in what order the views are
 * stacked. Identical screens are merged first, then screens covered by others are dropped, and the
 * main screen is picked from what is left. The steps share layout.choices, whose entries have the
 * same indices as the reported screens.
 */
#include "ScreenLayout.h"

#include <QGuiApplication>
#include <QRegion>
#include <QScreen>

#include <algorithm>
#include <numeric>

namespace {

long long area(const QRect& r)
{
    return r.isEmpty() ? 0 : static_cast<long long>(r.width()) * r.height();
}

// Screens of identical geometry collapse onto one: the primary among them, else the first.
void mergeSameAreas(const std::vector<ReportedScreen>& screens, ScreenLayout& layout)
{
    for (std::size_t i = 0; i < screens.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (layout.choices[j].fate != ScreenFate::View || screens[j].geometry != screens[i].geometry)
                continue;
            if (screens[i].primary && !screens[j].primary) {
                layout.choices[j] = {ScreenFate::SameAreaAs, int(i)};
                // Screens merged into j earlier must follow it to i. If 1 was merged into 0 and
                // primary 2 now replaces 0, then 1 has to point to 2.
                for (ScreenChoice& other : layout.choices)
                    if (other.fate == ScreenFate::SameAreaAs && other.sameAs == int(j))
                        other.sameAs = int(i);
            } else {
                layout.choices[i] = {ScreenFate::SameAreaAs, int(j)};
            }
            // At most one earlier screen of this geometry is still kept, so there is no other to
            // find.
            break;
        }
    }
}

// Drops, largest first, each screen that the others still kept cover whole. Every drop leaves
// the union of the kept screens as it was, so the visible area stays covered.
void dropCoveredScreens(const std::vector<ReportedScreen>& screens, ScreenLayout& layout)
{
    std::vector<int> order(screens.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return area(screens[a].geometry) > area(screens[b].geometry); });
    auto kept = [&](int i) { return layout.choices[i].fate == ScreenFate::View; };
    // Size order matters: a 3840x1080 screen over two 1920x1080 halves is tested first and
    // dropped, and both halves stay. Starting with the small ones would drop the halves instead.
    for (int candidate : order) {
        if (!kept(candidate))
            continue;
        QRegion others;
        int keptOthers = 0;
        for (std::size_t i = 0; i < screens.size(); ++i)
            if (int(i) != candidate && kept(int(i))) {
                others += screens[i].geometry;
                ++keptOthers;
            }
        // An empty geometry is covered by nothing at all, so without the count the last kept
        // screen could be dropped too.
        if (keptOthers > 0 && QRegion(screens[candidate].geometry).subtracted(others).isEmpty())
            layout.choices[candidate] = {ScreenFate::Covered, -1};
    }
}

int chooseMain(const std::vector<ReportedScreen>& screens, const ScreenLayout& layout)
{
    auto kept = [&](std::size_t i) { return layout.choices[i].fate == ScreenFate::View; };
    const auto primary
        = std::find_if(screens.begin(), screens.end(), [](const ReportedScreen& s) { return s.primary; });
    if (primary != screens.end()) {
        const std::size_t p = std::size_t(primary - screens.begin());
        if (kept(p))
            return int(p);
        // The primary was dropped, so the kept screen that shows its top left corner stands in for
        // it.
        for (std::size_t i = 0; i < screens.size(); ++i)
            if (kept(i) && screens[i].geometry.contains(primary->geometry.topLeft()))
                return int(i);
    }
    for (std::size_t i = 0; i < screens.size(); ++i)
        if (kept(i))
            return int(i);
    return -1;
}

}  // namespace

ScreenLayout layOutScreens(const std::vector<ReportedScreen>& screens)
{
    ScreenLayout layout;
    layout.choices.resize(screens.size());
    mergeSameAreas(screens, layout);
    dropCoveredScreens(screens, layout);
    layout.main = chooseMain(screens, layout);
    // Bottom to top with the main screen last: kept screens 0, 1 and 2 with main 1 give 0, 2, 1.
    for (std::size_t i = 0; i < screens.size(); ++i)
        if (layout.choices[i].fate == ScreenFate::View && int(i) != layout.main)
            layout.stacking.push_back(int(i));
    if (layout.main >= 0)
        layout.stacking.push_back(layout.main);
    return layout;
}

std::vector<ReportedScreen> reportedScreens(const QList<QScreen*>& screens)
{
    std::vector<ReportedScreen> reported;
    for (QScreen* screen : screens)
        reported.push_back({screen->name(), screen->geometry(), screen == QGuiApplication::primaryScreen()});
    return reported;
}
