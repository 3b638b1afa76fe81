/*
 * Checks how a view takes its settings from the "crawlgrid" store when it is created. A store
 * without the expected version stamp is filled with the default values, while the view created at
 * that moment runs with a larger cell and more ants than were stored. A later creation finds the
 * stamp and runs the stored values, bounded as they are read. Tests therefore prepare the store
 * before they call makeView, then compare the view's fields, and in some cases the stored text,
 * with what is expected.
 */
#include "CrawlgridFixture.h"
#include <saverkit/testing/TestHooks.h>

#include <climits>

using namespace saverkit;

namespace {

using Settings = CrawlgridTest;

// The first-run values as the store's file holds them.
void expectStoredDefaults()
{
    // The whole text is compared, so an extra key, a missing one or another number format fails as
    // well as a wrong value.
    EXPECT_EQ(readFile(ScreenSaverDefaults::defaultsForModuleWithName("crawlgrid")->filePath()),
              "[General]\n"
              "antNumber=2\n"
              "antSize=4\n"
              "antsCentered=false\n"
              "colorMode=0\n"
              "colorNumber=256\n"
              "endColor.brightness=0\n"
              "endColor.hue=0\n"
              "endColor.saturation=0\n"
              "forceDelay=300\n"
              "freezeDelay=10\n"
              "startColor.brightness=0\n"
              "startColor.hue=0\n"
              "startColor.saturation=0\n"
              "torusMode=true\n"
              "version=1.0.2\n"
              "viewAnt=true\n");
}

// The view gets antSize 5 and antNumber 10, yet the store receives 4 and 2. The grid follows the
// running size: 1024 / 5 gives 204 columns, the remainder dropped.
TEST_F(Settings, FirstRunStoresTheDefaultsAndRunsBiggerCellsAndMoreAnts)
{
    const Crawlgrid& view = makeView(1024, 768);
    EXPECT_TRUE(view.viewAnt);
    EXPECT_EQ(view.antSize, 5);
    EXPECT_EQ(view.footSize, 4);
    EXPECT_EQ(view.antNumber, 10);
    EXPECT_EQ(view.allocatedAnts, 10);
    EXPECT_EQ(view.width_b, 204);
    EXPECT_FALSE(view.antsCentered);
    EXPECT_EQ(view.forceDelay, 300);
    EXPECT_EQ(view.freezeDelay, 10);
    EXPECT_EQ(view.colorMode, 0);
    EXPECT_EQ(view.colorNumber, 256);
    EXPECT_TRUE(view.torusMode);
    expectStoredDefaults();
}

TEST_F(Settings, NextCreationRunsWhatTheFirstRunStored)
{
    makeView(1024, 768);
    // The reset comes between the two creations so that the second view has to start from what the
    // first one stored. Its 256 columns are 1024 / 4.
    TestHooks::resetAllDefaults();
    const Crawlgrid& next = makeView(1024, 768);
    EXPECT_EQ(next.antSize, 4);
    EXPECT_EQ(next.footSize, 3);
    EXPECT_EQ(next.antNumber, 2);
    EXPECT_EQ(next.allocatedAnts, 2);
    EXPECT_EQ(next.width_b, 256);
    EXPECT_EQ(next.forceDelay, 300);
    EXPECT_TRUE(next.torusMode);
}

TEST_F(Settings, ForeignStampIsTreatedAsAFirstRun)
{
    // The stamp differs from the 1.0.2 that a first run writes. The values after it match neither
    // the running nor the stored defaults, so one that survived would show up in the checks below.
    store()->setObject("1.0.1", "version");
    store()->setInteger(9, "antSize");
    store()->setInteger(40, "antNumber");
    store()->setInteger(3, "colorMode");
    store()->setFloat(0.5f, "endColor.hue");
    const Crawlgrid& view = makeView(640, 480);
    EXPECT_EQ(view.antSize, 5);
    EXPECT_EQ(view.antNumber, 10);
    EXPECT_EQ(view.colorMode, 0);
    EXPECT_EQ(view.endColor.hue, 0.0f);
    expectStoredDefaults();
}

// Sizes and ant counts have a lower bound of 1 and no upper one, colorNumber is held to 1 to 256,
// and the delays and colorMode pass through unbounded, negatives included. Numbers too large for
// 32 bits end at the nearest int limit.
TEST_F(Settings, StoredValuesAreBoundedWhenRead)
{
    struct Case {
        const char* key;
        const char* stored;  // nullptr: the key is absent
        std::int32_t Crawlgrid::*field;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"antSize", "-3", &Crawlgrid::antSize, 1},
        {"antSize", "0", &Crawlgrid::antSize, 1},
        {"antSize", nullptr, &Crawlgrid::antSize, 1},
        {"antSize", "7", &Crawlgrid::antSize, 7},
        {"antSize", "99999999999", &Crawlgrid::antSize, INT_MAX},
        {"antNumber", "0", &Crawlgrid::antNumber, 1},
        {"antNumber", nullptr, &Crawlgrid::antNumber, 1},
        {"antNumber", "-12", &Crawlgrid::antNumber, 1},
        {"colorNumber", "300", &Crawlgrid::colorNumber, 256},
        {"colorNumber", "257", &Crawlgrid::colorNumber, 256},
        {"colorNumber", "0", &Crawlgrid::colorNumber, 1},
        {"colorNumber", "-40", &Crawlgrid::colorNumber, 1},
        {"colorNumber", nullptr, &Crawlgrid::colorNumber, 1},
        {"colorNumber", "1", &Crawlgrid::colorNumber, 1},
        {"forceDelay", "-5", &Crawlgrid::forceDelay, -5},
        {"freezeDelay", "0", &Crawlgrid::freezeDelay, 0},
        {"colorMode", "7", &Crawlgrid::colorMode, 7},
        {"colorMode", "-1", &Crawlgrid::colorMode, -1},
        {"forceDelay", "-99999999999", &Crawlgrid::forceDelay, INT_MIN},
    };
    for (const Case& c : cases) {
        TestHooks::resetAllDefaults();
        std::filesystem::remove(store()->filePath());
        TestHooks::resetAllDefaults();
        stampStore();
        // These two are set before the case's own key, which may overwrite or remove them. The
        // other way round, the antSize and antNumber cases would test 1 each time.
        store()->setInteger(1, "antSize");
        store()->setInteger(1, "antNumber");
        if (c.stored)
            store()->setObject(c.stored, c.key);
        else
            store()->removeObject(c.key);
        const Crawlgrid& view = makeView(40, 30);
        EXPECT_EQ(view.*c.field, c.expected) << c.key << " = " << (c.stored ? c.stored : "absent");
        // The foot is one pixel smaller than the cell but at least 1, so sizes 1 and 2 both give
        // 1.
        EXPECT_EQ(view.footSize, view.antSize > 1 ? view.antSize - 1 : 1) << c.key;
        // A read never writes: the stored text stays as it was.
        if (c.stored) {
            EXPECT_EQ(store()->stringForKey(c.key), c.stored);
        }
    }
}

}  // namespace
