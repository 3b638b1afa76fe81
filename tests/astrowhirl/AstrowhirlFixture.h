#pragma once

#include "AstrowhirlView.h"
#include "TempDir.h"
#include <saverkit/ScreenSaverDefaults.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace astrotest {

// The module's settings store (in the fixture's config folder while a test runs).
saverkit::ScreenSaverDefaults& defaults();

// A 128 x 128 8-bit greyscale TGA with every pixel `grey`, exactly header + pixels long.
std::vector<std::uint8_t> validTGA(std::uint8_t grey = 255);

// A rendered picture, rows top to bottom, 0xAARRGGBB.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
    bool operator==(const Picture&) const = default;
};
int red(std::uint32_t p);
int green(std::uint32_t p);
int blue(std::uint32_t p);
bool isBlack(std::uint32_t p);

// Test pictures are 160 x 120: at the default zoom of -15 one GL unit of the orbit plane is
// this many pixels, and the whirl's centre is at (80, 60) counted from the top left.
constexpr int pictureWidth = 160;
constexpr int pictureHeight = 120;
constexpr double pixelsPerUnit = 60 / (15 * 0.41421356);  // half the height over 15 tan 22.5
// The pixel at orbit-plane point (x, y) units from the centre, with tilt 90.
std::uint32_t pixelAtUnits(const Picture& picture, double x, double y);

// Makes every star black (invisible when blended additively) and parks it 3 units above the
// centre, so that tests light only the stars they place.
void darkenAllStars(AstrowhirlView& view);
void placeStar(AstrowhirlView& view, int index, int r, int g, int b, float angle, float dist);

// The second the fixture's clock stands still at.
constexpr std::time_t fixedClockSeconds = 1'000'000'000;

// Every test runs against a bundle of its own in a temporary folder:
//   <tmp>/Astrowhirl.saver/Resources/star.tga   the built-in star the build drew
//   <tmp>/AstrowhirlImages/                      the image folder (created by tests that want it)
//   <tmp>/config/                                the settings store
// with a clock that stands still and the log captured.
class AstrowhirlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path bundlePath() const { return root_.path() / "Astrowhirl.saver"; }
    std::filesystem::path builtInStarPath() const { return bundlePath() / "Resources" / "star.tga"; }
    std::filesystem::path imageFolder() const { return root_.path() / "AstrowhirlImages"; }
    // The user's own image folder, in a data folder ($XDG_DATA_HOME) of the test's own.
    std::filesystem::path userImageFolder() const { return root_.path() / "data/saverhost/savers/AstrowhirlImages"; }
    std::filesystem::path settingsFile() const { return root_.path() / "config" / "astrowhirl.ini"; }
    std::filesystem::path tempPath(const std::string& name) const { return root_.path() / name; }

    // Settings as a run of the current version leaves them; tests then change single keys.
    void storeCurrentSettings();

    // A view created and started on a frame of the given size.
    std::unique_ptr<AstrowhirlView> startedView(int width, int height);
    static Picture picture(AstrowhirlView& view);

    std::vector<std::string> logLines;

private:
    TempDir root_;
};

}  // namespace astrotest
