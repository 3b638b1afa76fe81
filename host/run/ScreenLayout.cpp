/*
 * Decides which reported screens get a view, which of them is main and how the views stack.
 * layOutScreens gives every screen a View choice, and the passes then change that shared layout in
 * a fixed order: equal geometries are merged, covered screens are dropped, and the main screen is
 * picked from those left. Each pass looks only to screens still marked View, and every index
 * refers to the caller's vector.
 */
#include "ScreenLayout.h"

#include <algorithm>
#include <numeric>

namespace {

long long area(const QRect& r)
{
    // Widened before multiplying, so that a huge geometry does not overflow int.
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
                // Screens merged into j earlier must follow it to i. With three equal screens and
                // only the last primary, 1 points at 0 until 0 yields to 2; then both point at 2.
                for (ScreenChoice& other : layout.choices)
                    if (other.fate == ScreenFate::SameAreaAs && other.sameAs == int(j))
                        other.sameAs = int(i);
            } else {
                layout.choices[i] = {ScreenFate::SameAreaAs, int(j)};
            }
            // At most one earlier screen of this geometry is still View, so the first match
            // settles i.
            break;
        }
    }
}

// The parts of `pieces` outside `cut`: each piece that `cut` overlaps leaves up to four, the
// bands above and below it and the parts left and right of it between them.
std::vector<QRect> subtracted(const std::vector<QRect>& pieces, const QRect& cut)
{
    std::vector<QRect> rest;
    for (const QRect& piece : pieces) {
        const QRect overlap = piece.intersected(cut);
        if (overlap.isEmpty()) {
            rest.push_back(piece);
            continue;
        }
        // QRect's right() and bottom() are inclusive; adding 1 gives edges whose differences are
        // sizes. A 100x100 piece at 0,0 cut by its right half has cutLeft 50 and cutRight 100, so
        // only the left part, 50 wide, is not empty.
        const int left = piece.left(), right = piece.right() + 1, top = piece.top(), bottom = piece.bottom() + 1;
        const int cutLeft = overlap.left(), cutRight = overlap.right() + 1;
        const int cutTop = overlap.top(), cutBottom = overlap.bottom() + 1;
        const QRect bands[]
            = {QRect(left, top, right - left, cutTop - top), QRect(left, cutBottom, right - left, bottom - cutBottom),
               QRect(left, cutTop, cutLeft - left, cutBottom - cutTop),
               QRect(cutRight, cutTop, right - cutRight, cutBottom - cutTop)};
        for (const QRect& band : bands)
            if (!band.isEmpty())
                rest.push_back(band);
    }
    return rest;
}

// Drops, largest first, each screen that the others still kept cover whole. Every drop leaves
// the union of the kept screens as it was, so the visible area stays covered.
void dropCoveredScreens(const std::vector<ReportedScreen>& screens, ScreenLayout& layout)
{
    std::vector<int> order(screens.size());
    std::iota(order.begin(), order.end(), 0);
    // A 3840x1080 desktop over two 1920x1080 monitors is thus dropped first; smallest first, both
    // monitors would go instead.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return area(screens[a].geometry) > area(screens[b].geometry); });
    // Reads the choices as they change, so two screens are never each dropped because of the
    // other.
    auto kept = [&](int i) { return layout.choices[i].fate == ScreenFate::View; };
    for (int candidate : order) {
        if (!kept(candidate))
            continue;
        std::vector<QRect> uncovered;
        if (!screens[candidate].geometry.isEmpty())
            uncovered.push_back(screens[candidate].geometry);
        int keptOthers = 0;
        for (std::size_t i = 0; i < screens.size(); ++i)
            if (int(i) != candidate && kept(int(i))) {
                uncovered = subtracted(uncovered, screens[i].geometry);
                ++keptOthers;
            }
        // A lone screen of empty geometry has nothing uncovered either; the count keeps it.
        if (keptOthers > 0 && uncovered.empty())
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
        // The first primary wins its merge, so here it was covered.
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
    // Must precede the covering pass, which would drop the first of two equal screens even if it
    // were primary.
    mergeSameAreas(screens, layout);
    dropCoveredScreens(screens, layout);
    layout.main = chooseMain(screens, layout);
    for (std::size_t i = 0; i < screens.size(); ++i)
        if (layout.choices[i].fate == ScreenFate::View && int(i) != layout.main)
            layout.stacking.push_back(int(i));
    if (layout.main >= 0)
        layout.stacking.push_back(layout.main);
    return layout;
}
