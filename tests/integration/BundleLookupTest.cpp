// Each module as a user's saverhost finds it: a copy of the bundle this build made, in a folder
// of its own, loaded by the host's bundle loader. Its interface file, its built-in star and the
// image folder beside it come from the module's own bundle lookup, with no test hook between.
#include "SheetTest.h"

#include "FrameDriver.h"
#include "LoadedBundle.h"

#include <filesystem>

using namespace saverkit;

namespace {

namespace fs = std::filesystem;
using namespace sheetui;

class BundleLookupTest : public SheetTest {
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        for (const char* bundle : {"Crawlgrid.saver", "Astrowhirl.saver"})
            fs::copy(fs::path(SAVER_BUNDLE_BUILD_DIR) / bundle, savers.path() / bundle, fs::copy_options::recursive);
        setenv("SAVERHOST_SAVERS", savers.str().c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("SAVERHOST_SAVERS");
        SheetTest::TearDown();
    }

    TempDir savers;
};

TEST_F(BundleLookupTest, CrawlgridLoadsItsSheetFromItsBundle)
{
    LoadedBundle bundle(findBundle("crawlgrid"));
    EXPECT_EQ(fs::path(bundle.info().path), savers.path() / "Crawlgrid.saver");
    FrameDriver driver(bundle, makeRect(0, 0, 64, 48), false, nullptr);
    Window* sheet = openSheet(driver.view());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(text(sheet, "IBversionNumberField"), "1.0.2");
}

TEST_F(BundleLookupTest, AstrowhirlFindsItsStarAndTheImageFolderBesideItsBundle)
{
    fs::create_directories(savers.path() / "AstrowhirlImages");
    fs::copy_file(savers.path() / "Astrowhirl.saver/Resources/star.tga",
                  savers.path() / "AstrowhirlImages/another.tga");
    ScreenSaverDefaults* store = ScreenSaverDefaults::defaultsForModuleWithName("astrowhirl");
    store->setObject("1.1.2", "version");
    store->setObject("another", "image");
    ASSERT_TRUE(store->synchronize());

    LoadedBundle bundle(findBundle("astrowhirl"));
    FrameDriver driver(bundle, makeRect(0, 0, 64, 48), false, nullptr);
    Window* sheet = openSheet(driver.view());
    ASSERT_NE(sheet, nullptr);
    auto* images = widget<QComboBox>(sheet, "IBimages");
    ASSERT_NE(images, nullptr);
    ASSERT_EQ(images->count(), 2);
    EXPECT_EQ(images->itemText(0).toStdString(), "star");
    EXPECT_EQ(images->itemText(1).toStdString(), "another");
    EXPECT_EQ(images->currentIndex(), 1);
    // Found, so the stored choice stands.
    EXPECT_NE(storeFile("astrowhirl").find("image=another\n"), std::string::npos) << storeFile("astrowhirl");
}

}  // namespace
