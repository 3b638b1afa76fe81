// `saverhost defaults` against the bytes of the module's settings file.
#include "HostProcess.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// Works on the fixture module, with a config folder of each test's own, so that no settings carry
// over between tests.
class Defaults : public testing::Test {
protected:
    // Puts the subcommand first and the config folder last, so a test names only what it varies,
    // such as "read", "fixture".
    ProcessResult defaults(std::vector<std::string> args)
    {
        args.insert(args.begin(), "defaults");
        args.insert(args.end(), {"--config-dir", config.str()});
        return host.run(args);
    }

    // Read straight from the disk, so an error shared by the program's reader and writer can't
    // hide.
    std::string fileBytes() const { return readFile(config.path() / "fixture.ini"); }

    TempDir config;
    HostProcess host;
};

TEST_F(Defaults, WriteStoresTextOrCheckedValues)
{
    EXPECT_EQ(defaults({"write", "fixture", "title", "two words"}).status, 0);
    EXPECT_EQ(defaults({"write", "fixture", "antSize", "-int", "-12"}).status, 0);
    EXPECT_EQ(defaults({"write", "fixture", "torus", "-bool", "YES"}).status, 0);
    EXPECT_EQ(defaults({"write", "fixture", "zoom", "-float", "0.25"}).status, 0);
    // With no type given the value is plain text: -07 keeps its zero and is not taken for an
    // option.
    EXPECT_EQ(defaults({"write", "fixture", "typed", "-07"}).status, 0);
    // Keys are stored in alphabetical order, not in the order written, and YES becomes true.
    EXPECT_EQ(fileBytes(), "[General]\nantSize=-12\ntitle=two words\ntorus=true\ntyped=-07\nzoom=0.25\n");

    const ProcessResult all = defaults({"read", "fixture"});
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.out, "antSize = -12\ntitle = two words\ntorus = true\ntyped = -07\nzoom = 0.25\n");
    const ProcessResult one = defaults({"read", "fixture", "title"});
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(one.out, "two words\n");
}

TEST_F(Defaults, BadValueLeavesTheFileAsItWas)
{
    ASSERT_EQ(defaults({"write", "fixture", "antSize", "-int", "5"}).status, 0);
    // A value is stored first so that a failed write has something it could damage.
    const std::string before = fileBytes();
    EXPECT_EQ(defaults({"write", "fixture", "antSize", "-int", "five"}).status, 2);
    EXPECT_EQ(defaults({"write", "fixture", "antSize", "-long", "5"}).status, 2);
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(Defaults, ReadOfAnAbsentKeyFailsWithStatusOne)
{
    const ProcessResult result = defaults({"read", "fixture", "nothing"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("fixture has no key \"nothing\""), std::string::npos) << result.err;
    ASSERT_EQ(defaults({"write", "fixture", "antSize", "3"}).status, 0);
    EXPECT_NE(defaults({"read", "fixture", "antsise"}).err.find("did you mean \"antSize\"?"), std::string::npos);
}

TEST_F(Defaults, ReadOfAnEmptyStoreSaysThereAreNoSettingsYet)
{
    const ProcessResult result = defaults({"read", "fixture"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "saverhost: fixture has no settings yet (its first run writes them)\n");
}

// The real modules, which stamp their stores on their first run.
class FirstRunDefaults : public testing::Test {
protected:
    // Leaves the subcommand to the caller, since these tests use render as well as defaults.
    ProcessResult saverhost(std::vector<std::string> args)
    {
        args.insert(args.end(), {"--config-dir", config.str()});
        return host.run(args);
    }

    TempDir config;
    HostProcess host{BUILD_SAVERS_DIR};
};

TEST_F(FirstRunDefaults, AValueWrittenBeforeTheFirstRunIsUsedByItAndKept)
{
    ASSERT_EQ(saverhost({"defaults", "write", "crawlgrid", "antSize", "-int", "3"}).status, 0);
    const std::string stored = readFile(config.path() / "crawlgrid.ini");
    // Writing one key also fills in other settings of the module and its version, before any run.
    for (const char* line : {"antSize=3\n", "antNumber=2\n", "version=1.0.2\n", "forceDelay=300\n"})
        EXPECT_NE(stored.find(line), std::string::npos) << line << " in:\n" << stored;

    TempDir out;
    ASSERT_EQ(saverhost({"render", "crawlgrid", "--size", "120x90", "--frames", "60", "--out", out.str()}).status, 0);
    // The run must keep the file byte for byte, not put a default back over the 3.
    EXPECT_EQ(readFile(config.path() / "crawlgrid.ini"), stored);
    // 3-pixel cells, each painted as a 2x2 square: the third column and row of every cell stay black.
    const QImage picture(QString::fromStdString((out.path() / "crawlgrid-000059.png").string()));
    // A picture that failed to load has size 0 x 0 and stops the test here. Frames count from 0,
    // so the 60th is 000059.
    ASSERT_EQ(picture.size(), QSize(120, 90));
    int painted = 0;
    for (int row = 0; row < 90; ++row)
        for (int x = 0; x < 120; ++x)
            if ((picture.pixel(x, row) & 0xffffff) != 0) {
                ++painted;
                // Image rows count from the top and view rows from the bottom: row 89 is y = 0.
                // Within a cell only the offsets 0 and 1 may be painted.
                const int y = 89 - row;
                EXPECT_TRUE(x % 3 != 2 && y % 3 != 2) << x << "," << y;
            }
    // An all-black picture would pass the loop above, so some paint must be there.
    EXPECT_GT(painted, 20);
}

TEST_F(FirstRunDefaults, AnUnknownKeyIsRefusedWithTheModulesKeysAndWritesNothing)
{
    const ProcessResult result = saverhost({"defaults", "write", "crawlgrid", "antSise", "3"});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("crawlgrid has no key \"antSise\"; did you mean \"antSize\"? (its keys: antNumber, antSize,"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    // A refused key leaves not even an empty store behind.
    EXPECT_TRUE(config.entries().empty());

    ASSERT_EQ(saverhost({"defaults", "write", "astrowhirl", "zoom", "-float", "-20"}).status, 0);
    const std::string stored = readFile(config.path() / "astrowhirl.ini");
    EXPECT_NE(stored.find("zoom=-20\n"), std::string::npos) << stored;
    EXPECT_NE(stored.find("version=1.1.2\n"), std::string::npos) << stored;
    // Keys are matched by case: zoom is known, Zoom is not.
    EXPECT_EQ(saverhost({"defaults", "write", "astrowhirl", "Zoom", "-20"}).status, 2);
    EXPECT_EQ(readFile(config.path() / "astrowhirl.ini"), stored);
}

TEST_F(Defaults, DeleteRemovesAKeyOrTheWholeStore)
{
    ASSERT_EQ(defaults({"write", "fixture", "a", "1"}).status, 0);
    ASSERT_EQ(defaults({"write", "fixture", "b", "2"}).status, 0);
    EXPECT_EQ(defaults({"delete", "fixture", "a"}).status, 0);
    EXPECT_EQ(fileBytes(), "[General]\nb=2\n");
    // Deleting what is not there gives status 1, for a key as for the whole store.
    EXPECT_EQ(defaults({"delete", "fixture", "a"}).status, 1);
    EXPECT_EQ(defaults({"delete", "fixture"}).status, 0);
    EXPECT_FALSE(std::filesystem::exists(config.path() / "fixture.ini"));
    EXPECT_EQ(defaults({"delete", "fixture"}).status, 1);
}

TEST_F(Defaults, GarbageFileReadsAsEmptyWithoutACrash)
{
    // The length is given because the text begins with a zero byte, which would otherwise end it
    // at once.
    writeFile(config.path() / "fixture.ini", std::string("\0\xff[[=\n=\n\x01garbage", 17));
    const ProcessResult result = defaults({"read", "fixture", "antSize"});
    EXPECT_EQ(result.status, 1);
    // A write still works on such a file, and its value can be read back.
    EXPECT_EQ(defaults({"write", "fixture", "antSize", "-int", "3"}).status, 0);
    EXPECT_EQ(defaults({"read", "fixture", "antSize"}).out, "3\n");
}

}  // namespace
