#include "AstrowhirlFixture.h"
#include "Process.h"
#include "TempDir.h"

#include <saverkit/OpenGLView.h>
#include <saverkit/ScreenSaverDefaults.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

using namespace saverkit;

namespace fs = std::filesystem;

namespace {

// Long runs meant for the sanitizer build, where any memory error, undefined behaviour or leak
// ends the process with a report; the normal build runs them as a plain end-to-end check.

// Crawlgrid through the real host and bundle: colonies that end within a second and erase at
// once, on a virtual clock of three frames a second, so thousands of colonies and erases go by.
TEST(SoakTest, CrawlgridCyclesColoniesAndErasesThroughTheHost)
{
    TempDir scratch;
    const std::string host
        = shellQuoted(SAVERHOST_BINARY) + " --config-dir " + shellQuoted((scratch.path() / "config").string());
    std::string settings;
    for (const char* pair : {"version 1.0.2", "forceDelay -int 1", "freezeDelay -int 0", "antSize -int 2",
                             "antNumber -int 12", "colorMode -int 1", "colorNumber -int 64"})
        settings += host + " defaults write crawlgrid " + pair + " && ";
    fs::create_directories(scratch.path() / "out");
    const ProcessResult run
        = runShell(settings + "SAVERHOST_SAVERS=" + shellQuoted(SAVER_BUNDLES) + " " + host
                       + " render crawlgrid --size 320x200 --frames 20000 --fps 3 --every 5000 --seed 11 --out out",
                   scratch.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    for (const char* frame : {"004999", "009999", "014999", "019999"})
        EXPECT_TRUE(fs::is_regular_file(scratch.path() / "out" / ("crawlgrid-" + std::string(frame) + ".png")))
            << frame;
}

class AstrowhirlSoakTest : public astrotest::AstrowhirlTest {};

// Astrowhirl in the headless GL context: the view resized between sizes as small as a pixel,
// and its texture reloaded from the built-in star and a user image in turn, frame after frame.
TEST_F(AstrowhirlSoakTest, ResizesAndTextureReloads)
{
    storeCurrentSettings();
    fs::create_directories(imageFolder());
    writeFile(imageFolder() / "grey.tga", astrotest::validTGA(128));
    auto view = startedView(160, 120);
    view->buildImageList("star");
    ASSERT_EQ(view->images.size(), 2u);

    const std::array<Size, 5> sizes = {{{160, 120}, {1, 1}, {97, 13}, {640, 400}, {2, 300}}};
    for (int frame = 0; frame < 1500; ++frame) {
        if (frame % 25 == 0)
            view->setFrameSize(sizes[std::size_t(frame / 25) % sizes.size()]);
        if (frame % 40 == 0) {
            view->selectedImageIndex = (frame / 40) % 2;
            view->LoadGLTextures();
            ASSERT_EQ(view->selectedImageIndex, (frame / 40) % 2) << "frame " << frame;
            ASSERT_NE(view->texture[0].texID, 0u) << "frame " << frame;
        }
        view->animateOneFrame();
    }
    const astrotest::Picture last = picture(*view);
    EXPECT_EQ(last.width, 2);
    EXPECT_EQ(last.height, 300);
    EXPECT_TRUE(logLines.empty()) << logLines.front();
}

}  // namespace
