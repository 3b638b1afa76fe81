// Which reported screens get a view, which is the main one and how the views are stacked.
#include "run/ScreenLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One set of reported screens with the layout expected from it. The numbers in fates, main and
// stacking are positions in screens.
struct LayoutCase {
    const char* what;
    std::vector<ReportedScreen> screens;
    std::vector<std::string> fates;  // per screen: "view", "same as N" or "covered"
    int main;
    std::vector<int> stacking;  // bottom first
};

// Turns a choice into text so that a mismatch can be read in the test's output. The sameAs index
// is used for SameAreaAs alone, so its value in other fates is not compared.
std::string describe(const ScreenChoice& choice)
{
    switch (choice.fate) {
    case ScreenFate::View: return "view";
    case ScreenFate::SameAreaAs: return "same as " + std::to_string(choice.sameAs);
    case ScreenFate::Covered: return "covered";
    }
    // Reached only by a value outside the three cases, and it matches no expected fate.
    return "?";
}

ReportedScreen screen(const char* name, int x, int y, int width, int height, bool primary = false)
{
    return {name, QRect(x, y, width, height), primary};
}

// A screen loses its view when others cover it, even if it takes several. Halves at 0 to 719 and
// 720 to 1439 hide a 1440-wide screen, but with nothing at 700 to 739 that screen stays and hides
// them. When the main screen is covered, the view holding its top-left corner takes over: (900,
// 100) lies in the right half, so main is 1. Of the four quarters only Q1 contains (0, 0), which
// makes it main.
const LayoutCase cases[] = {
    {"one screen", {screen("A", 0, 0, 800, 600, true)}, {"view"}, 0, {0}},
    {"side by side: the main view on top",
     {screen("A", 0, 0, 800, 600, true), screen("B", 800, 0, 640, 480)},
     {"view", "view"},
     0,
     {1, 0}},
    {"mirrored: one view, the main screen's",
     {screen("A", 0, 0, 800, 600), screen("B", 0, 0, 800, 600, true)},
     {"same as 1", "view"},
     1,
     {1}},
    {"mirrored, no primary: the first",
     {screen("A", 0, 0, 800, 600), screen("B", 0, 0, 800, 600)},
     {"view", "same as 0"},
     0,
     {0}},
    {"three mirrored, the last main",
     {screen("A", 0, 0, 800, 600), screen("B", 0, 0, 800, 600), screen("C", 0, 0, 800, 600, true)},
     {"same as 2", "same as 2", "view"},
     2,
     {2}},
    {"halves and a spanning main: the half at its corner becomes main",
     {screen("L", 0, 0, 720, 600), screen("R", 720, 0, 720, 600), screen("ALL", 0, 0, 1440, 600, true)},
     {"view", "view", "covered"},
     0,
     {1, 0}},
    {"spanning screen reported first",
     {screen("ALL", 0, 0, 1440, 600), screen("L", 0, 0, 720, 600, true), screen("R", 720, 0, 720, 600)},
     {"covered", "view", "view"},
     1,
     {2, 1}},
    {"covered main whose corner lies in the right half",
     {screen("L", 0, 0, 720, 600), screen("R", 720, 0, 720, 600), screen("P", 900, 100, 300, 300, true)},
     {"view", "view", "covered"},
     1,
     {0, 1}},
    {"a screen inside another gets no view",
     {screen("BIG", 0, 0, 1440, 600, true), screen("SMALL", 100, 100, 200, 200)},
     {"view", "covered"},
     0,
     {0}},
    {"overlapping in part: both keep their view, the main one on top",
     {screen("A", 0, 0, 800, 600, true), screen("B", 400, 0, 800, 600)},
     {"view", "view"},
     0,
     {1, 0}},
    {"overlapping in part, the main one second",
     {screen("A", 0, 0, 800, 600), screen("B", 400, 0, 800, 600, true)},
     {"view", "view"},
     1,
     {0, 1}},
    {"mirrored halves under a spanning screen",
     {screen("L", 0, 0, 720, 600, true), screen("L2", 0, 0, 720, 600), screen("R", 720, 0, 720, 600),
      screen("ALL", 0, 0, 1440, 600)},
     {"view", "same as 0", "view", "covered"},
     0,
     {2, 0}},
    {"a gap between the halves: the spanning screen keeps its view and covers them",
     {screen("ALL", 0, 0, 1440, 600), screen("L", 0, 0, 700, 600), screen("R", 740, 0, 700, 600)},
     {"view", "covered", "covered"},
     0,
     {0}},
    {"four overlapping quarters cover the main screen together",
     {screen("ALL", 0, 0, 200, 200, true), screen("Q1", 0, 0, 120, 120), screen("Q2", 100, 0, 100, 120),
      screen("Q3", 0, 100, 120, 100), screen("Q4", 100, 100, 100, 100)},
     {"covered", "view", "view", "view", "view"},
     1,
     {2, 3, 4, 1}},
};

TEST(ScreenLayout, KeepsOneViewPerVisibleAreaWithTheMainOnTop)
{
    for (const LayoutCase& c : cases) {
        // Adds the row's description to each failure below, since the checks themselves show just
        // values.
        SCOPED_TRACE(c.what);
        const ScreenLayout layout = layOutScreens(c.screens);
        std::vector<std::string> fates;
        // There is one choice per reported screen in the reported order, which is what lets the
        // two lists be compared directly.
        for (const ScreenChoice& choice : layout.choices)
            fates.push_back(describe(choice));
        EXPECT_EQ(fates, c.fates);
        EXPECT_EQ(layout.main, c.main);
        // Holds the screens with a view and no others. The main one comes last, which is on top,
        // and the rest keep their reported order: the four quarters give 2, 3, 4, 1.
        EXPECT_EQ(layout.stacking, c.stacking);
    }
}

TEST(ScreenLayout, NoScreensNoMain)
{
    const ScreenLayout layout = layOutScreens({});
    // With no screens there is no valid index, so main is -1 and must be checked before it is used
    // as one.
    EXPECT_EQ(layout.main, -1);
    EXPECT_TRUE(layout.stacking.empty());
}

}  // namespace
