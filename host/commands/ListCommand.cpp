/*
 * Prints a table of the usable bundles on stdout and names the broken ones, with their problem, on
 * stderr. With --verbose a second table follows that shows how a run would spread its views over
 * the screens. Both tables are made in two passes, one to find the column widths and one to print.
 * Broken bundles, an empty list and a missing display all still end with status 0.
 */
#include "Arguments.h"
#include "BundleLoader.h"
#include "Commands.h"
#include "HostError.h"
#include "run/DisplayCheck.h"
#include "run/ReportedScreens.h"
#include "run/SessionServices.h"
#include "run/ToolkitStart.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Width by height, then the position with its sign: a 1920 by 1080 screen at x -1920, y 0 gives
// 1920x1080-1920+0. The minus comes from to_string, so only the plus is added here.
std::string geometryText(const QRect& r)
{
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + (r.x() < 0 ? "" : "+") + std::to_string(r.x())
        + (r.y() < 0 ? "" : "+") + std::to_string(r.y());
}

// The screens the display reports and which of them `run` makes views for.
void printScreens(Arguments& args)
{
    // Declared outside the try because startApplication needs the check after it. Only a
    // UsageError counts as having no display; other exceptions go on to the caller.
    std::unique_ptr<DisplayCheck> display;
    try {
        display = std::make_unique<DisplayCheck>();
    } catch (const UsageError&) {
        std::printf("\nscreens: none, there is no display\n");
        return;
    }
    stayOffTheSessionBus();
    const std::unique_ptr<QApplication> app = startApplication(*display, args.qtArgc, args.qtArgv);
    const std::vector<ReportedScreen> screens = reportedScreens(QGuiApplication::screens());
    const ScreenLayout layout = layOutScreens(screens);
    // Three columns that share the index of `screens`. The names are complete before the views are
    // worked out, so sameAs may point at a later screen as well as an earlier one.
    std::vector<std::string> names, geometries, views;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        names.push_back(oneLine(screens[i].name.toStdString()));
        geometries.push_back(geometryText(screens[i].geometry));
    }
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const ScreenChoice& choice = layout.choices[i];
        if (choice.fate == ScreenFate::SameAreaAs)
            views.push_back("none (same area as " + names[std::size_t(choice.sameAs)] + ")");
        else if (choice.fate == ScreenFate::Covered)
            views.push_back("none (covered by other screens)");
        else
            views.push_back(int(i) == layout.main ? "main view" : "view");
    }
    // The starting widths are the lengths of the headings "screen" and "geometry", so a column is
    // never narrower than its heading.
    std::size_t nameWidth = 6, geometryWidth = 8;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        nameWidth = std::max(nameWidth, names[i].size());
        geometryWidth = std::max(geometryWidth, geometries[i].size());
    }
    std::printf("\n%-*s  %-*s  %s\n", int(nameWidth), "screen", int(geometryWidth), "geometry", "view");
    for (std::size_t i = 0; i < screens.size(); ++i)
        std::printf("%-*s  %-*s  %s\n", int(nameWidth), names[i].c_str(), int(geometryWidth), geometries[i].c_str(),
                    views[i].c_str());
}

}  // namespace

int listCommand(Arguments& args)
{
    const bool verbose = args.takeFlag("--verbose");
    args.expectEnd();
    const std::vector<BundleInfo> bundles = discoverBundles();
    // As long as "module" and "version". Skipped bundles do not widen the table.
    std::size_t nameWidth = 6, versionWidth = 7;
    for (const BundleInfo& info : bundles)
        if (info.problem.empty()) {
            nameWidth = std::max(nameWidth, info.moduleName.size());
            versionWidth = std::max(versionWidth, info.version.size());
        }
    bool any = false;
    for (const BundleInfo& info : bundles) {
        if (!info.problem.empty()) {
            std::fprintf(stderr, "saverhost: skipping %s: %s\n", oneLine(info.path).c_str(),
                         oneLine(info.problem).c_str());
            continue;
        }
        // The heading waits for the first usable bundle, so stdout gets no bare heading when there
        // is none.
        if (!any)
            std::printf("%-*s  %-*s  %s\n", int(nameWidth), "module", int(versionWidth), "version", "bundle");
        any = true;
        std::printf("%-*s  %-*s  %s\n", int(nameWidth), info.moduleName.c_str(), int(versionWidth),
                    info.version.c_str(), info.path.c_str());
    }
    // Also reached when bundles were found but each had a problem.
    if (!any) {
        std::fprintf(stderr, "saverhost: no modules installed; searched:\n");
        for (const std::string& folder : bundleSearchPath())
            std::fprintf(stderr, "  %s\n", folder.c_str());
    }
    if (verbose)
        printScreens(args);
    return 0;
}
