/*
 * Runs whole views from stored settings to drawn pixels, to check which texture a view ends up
 * with and on which screens it animates. Settings and image files have to be in place before the
 * view starts, and the texture is loaded during the first frame, so that frame is where load
 * errors are logged. The texture in use is recognised by drawing one star and looking at the
 * corner of its square. Screens are set for the whole process, so the tests that set them empty
 * the list again at the end.
 */
#include "AstrowhirlFixture.h"

#include <saverkit/OpenGLView.h>
#include <saverkit/Screen.h>
#include <saverkit/host/HostServices.h>
#include <saverkit/testing/TestHooks.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

using namespace saverkit;

using namespace astrotest;

namespace {

bool allBlack(const Picture& p)
{
    // Also true for a picture without pixels.
    return std::all_of(p.pixels.begin(), p.pixels.end(), isBlack);
}

}  // namespace

class ViewTest : public AstrowhirlTest {
protected:
    void storeImage(const std::string& name, bool mainScreenOnly = false)
    {
        // Writes the full settings first and then overrides two of them; the other way round, the
        // current settings could replace the values under test. The save is needed for a view that
        // reads the stored file.
        storeCurrentSettings();
        defaults().setObject(name, "image");
        defaults().setBool(mainScreenOnly, "mainScreenOnly");
        ASSERT_TRUE(defaults().synchronize());
    }
    // A view whose stored image is a white one in the image folder, after its first frame.
    std::unique_ptr<AstrowhirlView> startedViewOfAWhiteImage()
    {
        // The image and the setting that names it come before the view. The setting holds the name
        // without its extension: "white" for white.tga.
        std::filesystem::create_directories(imageFolder());
        writeFile(imageFolder() / "white.tga", validTGA(255));
        storeImage("white");
        auto view = startedView(pictureWidth, pictureHeight);
        view->animateOneFrame();
        return view;
    }
    // Draws one white star alone and tells whether the corner of its square is lit: it is with a
    // texture that is white throughout, not with the built-in star, which fades out at its edge.
    static bool spriteCornerLit(AstrowhirlView& view)
    {
        // With the other stars dark, light at the probed points can only come from the star placed
        // here.
        darkenAllStars(view);
        placeStar(view, 10, 255, 255, 255, 0, 3);
        view.animateOneFrame();
        Picture p = picture(view);
        // The centre is checked first, because a star that was not drawn at all would also have a
        // dark corner and pass for the built-in one.
        if (isBlack(pixelAtUnits(p, 3, 0)))
            ADD_FAILURE() << "the star is not drawn";
        // The probe lies 0.85 from the centre along both axes, about 1.2 away in a straight line,
        // so a round star that fades out by 1 leaves it dark.
        return !isBlack(pixelAtUnits(p, 3.85, 0.85));
    }
};

TEST_F(ViewTest, FolderImageIsTheTexture)
{
    auto view = startedViewOfAWhiteImage();
    EXPECT_TRUE(spriteCornerLit(*view));
    // Index 0 is the built-in star, so the only image in the folder is 1.
    EXPECT_EQ(view->selectedImageIndex, 1);
    EXPECT_TRUE(logLines.empty());
}

// Whatever the selected file holds: two log lines, then the built-in star, for the rest of the
// view's life; the stored choice stays.
TEST_F(ViewTest, HostileSelectedImageFallsBackToTheBuiltInStar)
{
    std::vector<std::uint8_t> cut = validTGA();
    // The header stays whole, which leaves 82 of the 16384 pixel bytes.
    cut.resize(100);
    std::vector<std::uint8_t> small = validTGA();
    small[12] = 64;
    // The name serves three times: as the file's stem, as the stored setting and as the label of a
    // failure.
    struct Hostile {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        const char* message;
    };
    const Hostile cases[] = {
        {"empty", [](auto& p) { writeFile(p, ""); }, " not a valid uncompressed TGA file"},
        {"cut", [&](auto& p) { writeFile(p, cut); }, " size does not mach"},
        {"small", [&](auto& p) { writeFile(p, small); }, " Not a valid Texture image (must be 128x128)"},
        {"folder", [](auto& p) { std::filesystem::create_directory(p); }, " not a valid uncompressed TGA file"},
    };
    for (const Hostile& h : cases) {
        // Starts each case with an empty folder, so the file of the case before cannot be picked
        // up.
        std::filesystem::remove_all(imageFolder());
        std::filesystem::create_directories(imageFolder());
        std::filesystem::path path = imageFolder() / (std::string(h.name) + ".tga");
        h.make(path);
        storeImage(h.name);
        auto view = startedView(pictureWidth, pictureHeight);
        // Cleared after the start, so the comparison covers just what the first frame logs.
        logLines.clear();
        view->animateOneFrame();
        EXPECT_EQ(logLines, (std::vector<std::string>{"unable to load texture image", h.message})) << h.name;
        EXPECT_EQ(view->selectedImageIndex, 0) << h.name;
        // This draws a further frame, so it also shows that the fallback lasts beyond the frame
        // that failed.
        EXPECT_FALSE(spriteCornerLit(*view)) << h.name;

        // Drops the values held in memory, so the next read shows what is stored and a fallback
        // that saved its own choice would be noticed.
        TestHooks::resetAllDefaults();
        EXPECT_EQ(defaults().stringForKey("image"), h.name);
    }
}

TEST_F(ViewTest, FailedReloadKeepsTheTextureInUse)
{
    auto view = startedViewOfAWhiteImage();
    std::uint32_t texture = view->texture[0].texID;

    // With both files gone, the selected image and then the built-in star fail to load, and each
    // gives two log lines, four in all.
    std::filesystem::remove(imageFolder() / "white.tga");
    std::filesystem::remove(builtInStarPath());
    logLines.clear();
    view->LoadGLTextures();
    EXPECT_EQ(logLines.size(), 4u);
    // The index falls back to 0 although the white texture is still the one drawn, so here it does
    // not tell which texture is in use.
    EXPECT_EQ(view->selectedImageIndex, 0);
    EXPECT_EQ(view->texture[0].texID, texture);
    EXPECT_TRUE(glIsTexture(texture));
    EXPECT_TRUE(spriteCornerLit(*view));
}

TEST_F(ViewTest, MainScreenOnlyLeavesOtherScreensBlackAndStopped)
{
    storeImage("star", true);
    HostServices::setScreens({Screen(7, makeRect(0, 0, 160, 120)), Screen(9, makeRect(160, 0, 160, 120))});
    // The first screen in the list is the main one. The windows are declared before the views, so
    // they outlive the views that were given their addresses.
    Window mainWindow(Screen::screens()[0]);
    Window otherWindow(Screen::screens()[1]);

    auto onMain = std::make_unique<AstrowhirlView>();
    onMain->setWindow(&mainWindow);
    auto onOther = std::make_unique<AstrowhirlView>();
    onOther->setWindow(&otherWindow);
    // Both views get the same calls, so any difference in the results comes from the screen of
    // their window.
    for (AstrowhirlView* view : {onMain.get(), onOther.get()}) {
        ASSERT_TRUE(view->initWithFrame(makeRect(0, 0, pictureWidth, pictureHeight), false));
        view->startAnimation();
        view->animateOneFrame();
    }

    EXPECT_TRUE(onMain->isAnimating());
    EXPECT_FALSE(allBlack(picture(*onMain)));
    EXPECT_FALSE(onOther->thisScreenIsOn);
    EXPECT_FALSE(onOther->isAnimating());
    // The view on the other screen must not even set up OpenGL, and its picture still has to be
    // readable and black.
    EXPECT_FALSE(onOther->_initedGL);
    EXPECT_TRUE(allBlack(picture(*onOther)));
    HostServices::setScreens({});
}

TEST_F(ViewTest, WithoutTheOptionEveryScreenAnimates)
{
    storeImage("star", false);
    HostServices::setScreens({Screen(7, makeRect(0, 0, 160, 120)), Screen(9, makeRect(160, 0, 160, 120))});
    // The second screen is the one that stays black with the option set, so it alone shows the
    // difference.
    Window otherWindow(Screen::screens()[1]);
    AstrowhirlView view;
    view.setWindow(&otherWindow);
    ASSERT_TRUE(view.initWithFrame(makeRect(0, 0, pictureWidth, pictureHeight), false));
    view.startAnimation();
    view.animateOneFrame();
    EXPECT_TRUE(view.isAnimating());
    EXPECT_FALSE(allBlack(picture(view)));
    HostServices::setScreens({});
}
