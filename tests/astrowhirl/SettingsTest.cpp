/*
 * Checks what a view makes of the settings store when it is initialised, in three situations:
 * current settings with one odd value, no settings at all, and settings of another version. Odd
 * values are corrected in the view only, while the other two cases write a full set of defaults to
 * the file. Each test prepares the store, runs initWithFrame, then compares the view's fields and
 * the file's text.
 */
#include "AstrowhirlFixture.h"

#include <saverkit/ScreenSaverDefaults.h>
#include <saverkit/testing/TestHooks.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace saverkit;

using namespace astrotest;

namespace {

using Store = std::function<void(ScreenSaverDefaults&)>;

// One change to otherwise good settings and the fields expected from it. startMode comes last with
// a default, so that only the case that changes it has to name it.
struct RuleCase {
    const char* name;
    Store store;
    std::int32_t colorMode;
    float zoom;
    float tilt;
    std::int32_t startMode = 0;
};

// The file a first run of this version leaves.
constexpr const char* firstRunFile = "[General]\ncolorMode=0\nimage=star\nmainScreenOnly=false\nstartMode=0\ntilt=90\n"
                                     "version=1.1.2\nzoom=-15\n";

}  // namespace

class SettingsTest : public AstrowhirlTest {};

// Values out of range take their defaults in memory; the stored file stays byte for byte.
TEST_F(SettingsTest, RulesWhenRead)
{
    // Both ends of a range are valid: zoom -41 to -5, tilt 0 to 180. NaN compares false with any
    // bound, so a test for "too small or too large" alone would let it pass. An absent tilt
    // becomes 0, which is in range and stays; for zoom 0 is out of range, so -15 results. 2^32 + 1
    // cut to 32 bits would be 1, a valid mode, so the range has to be checked before narrowing.
    // startMode has no range: 5 is kept.
    const RuleCase cases[] = {
        {"zoom -41 is valid", [](auto& d) { d.setFloat(-41, "zoom"); }, 0, -41, 90},
        {"zoom -5 is valid", [](auto& d) { d.setFloat(-5, "zoom"); }, 0, -5, 90},
        {"zoom -41.5", [](auto& d) { d.setFloat(-41.5f, "zoom"); }, 0, -15, 90},
        {"zoom -4.9", [](auto& d) { d.setFloat(-4.9f, "zoom"); }, 0, -15, 90},
        {"zoom NaN", [](auto& d) { d.setFloat(NAN, "zoom"); }, 0, -15, 90},
        {"zoom absent", [](auto& d) { d.removeObject("zoom"); }, 0, -15, 90},
        {"tilt 0 is valid", [](auto& d) { d.setFloat(0, "tilt"); }, 0, -15, 0},
        {"tilt 180 is valid", [](auto& d) { d.setFloat(180, "tilt"); }, 0, -15, 180},
        {"tilt 180.5", [](auto& d) { d.setFloat(180.5f, "tilt"); }, 0, -15, 90},
        {"tilt -0.5", [](auto& d) { d.setFloat(-0.5f, "tilt"); }, 0, -15, 90},
        {"tilt NaN", [](auto& d) { d.setFloat(NAN, "tilt"); }, 0, -15, 90},
        {"tilt absent reads 0", [](auto& d) { d.removeObject("tilt"); }, 0, -15, 0},
        {"colour mode 2", [](auto& d) { d.setInteger(2, "colorMode"); }, 2, -15, 90},
        {"colour mode 7", [](auto& d) { d.setInteger(7, "colorMode"); }, 0, -15, 90},
        {"colour mode -1", [](auto& d) { d.setInteger(-1, "colorMode"); }, 0, -15, 90},
        {"colour mode 2^32 + 1", [](auto& d) { d.setInteger(4294967297L, "colorMode"); }, 0, -15, 90},
        {"start mode as read", [](auto& d) { d.setInteger(5, "startMode"); }, 0, -15, 90, 5},
    };
    for (const RuleCase& c : cases) {
        // Writes every key again, so a value changed or removed by the case before does not carry
        // over.
        storeCurrentSettings();
        c.store(defaults());
        ASSERT_TRUE(defaults().synchronize());
        // Read after synchronize() and before the view exists, so any write by the view would show
        // as a difference.
        const std::string stored = readFile(settingsFile());

        AstrowhirlView view;
        ASSERT_TRUE(view.initWithFrame(makeRect(0, 0, 32, 32), false)) << c.name;
        EXPECT_EQ(view.colorMode, c.colorMode) << c.name;
        EXPECT_EQ(view.zoom, c.zoom) << c.name;
        EXPECT_EQ(view.tilt, c.tilt) << c.name;
        EXPECT_EQ(view.startMode, c.startMode) << c.name;
        EXPECT_EQ(readFile(settingsFile()), stored) << c.name;
    }
}

TEST_F(SettingsTest, FirstRunWritesTheDefaults)
{
    AstrowhirlView view;
    ASSERT_TRUE(view.initWithFrame(makeRect(0, 0, 32, 32), false));
    // The store starts empty here, so the whole text comes from the view.
    EXPECT_EQ(readFile(settingsFile()), firstRunFile);

    TestHooks::resetAllDefaults();  // read back what reached the file
    ScreenSaverDefaults& d = defaults();
    EXPECT_EQ(d.stringForKey("version"), "1.1.2");
    EXPECT_EQ(d.integerForKey("startMode"), 0);
    EXPECT_EQ(d.integerForKey("colorMode"), 0);
    EXPECT_EQ(d.floatForKey("zoom"), -15);
    EXPECT_EQ(d.floatForKey("tilt"), 90);
    EXPECT_EQ(d.stringForKey("image"), "star");
    // A false value alone would not show that the key was written, hence the question for the key
    // itself.
    EXPECT_TRUE(d.hasKey("mainScreenOnly"));
    EXPECT_FALSE(d.boolForKey("mainScreenOnly"));
    EXPECT_EQ(view.zoom, -15);
    EXPECT_EQ(view.tilt, 90);
    EXPECT_EQ(view.selectedImageIndex, 0);
}

TEST_F(SettingsTest, ForeignVersionIsReplacedInFull)
{
    storeCurrentSettings();
    // Only the version is wrong. The other values are all valid and all differ from the defaults,
    // so a single key carried over would be noticed.
    defaults().setObject("1.0.9", "version");
    defaults().setInteger(2, "colorMode");
    defaults().setInteger(1, "startMode");
    defaults().setFloat(-30, "zoom");
    defaults().setFloat(45, "tilt");
    defaults().setBool(true, "mainScreenOnly");
    defaults().setObject("blue", "image");
    ASSERT_TRUE(defaults().synchronize());

    AstrowhirlView view;
    ASSERT_TRUE(view.initWithFrame(makeRect(0, 0, 32, 32), false));
    EXPECT_EQ(view.colorMode, 0);
    EXPECT_EQ(view.startMode, 0);
    EXPECT_EQ(view.zoom, -15);
    EXPECT_EQ(view.tilt, 90);
    EXPECT_FALSE(view.mainScreenOnly);
    EXPECT_EQ(readFile(settingsFile()), firstRunFile);

    // The checks above cover the view and the text; from here the values are parsed from the file
    // again, not taken from memory.
    TestHooks::resetAllDefaults();
    EXPECT_EQ(defaults().stringForKey("version"), "1.1.2");
    EXPECT_EQ(defaults().integerForKey("colorMode"), 0);
    EXPECT_EQ(defaults().integerForKey("startMode"), 0);
    EXPECT_EQ(defaults().floatForKey("zoom"), -15);
    EXPECT_EQ(defaults().floatForKey("tilt"), 90);
    EXPECT_FALSE(defaults().boolForKey("mainScreenOnly"));
    EXPECT_EQ(defaults().stringForKey("image"), "star");
}
