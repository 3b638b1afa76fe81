/*
 * Drives the module's options sheet through its real widgets and checks three places: the sheet's
 * fields, the running view and the settings file. Most tests store known settings, start a view,
 * open its sheet, change controls and then save or cancel. The view must exist before openSheet is
 * called, and settings must be stored before the view is created, since it starts from them.
 * Opening the sheet again gives the same Window, so a test may keep using its first pointer.
 */
#include "SheetTest.h"

#include "AstrowhirlFixture.h"
#include "LocalHttpServer.h"

#include <saverkit/Screen.h>
#include <saverkit/VersionCheck.h>
#include <saverkit/host/HostServices.h>

#include <QCheckBox>
#include <QSlider>

#include <algorithm>

using namespace saverkit;

namespace {

using namespace sheetui;

using astrotest::AstrowhirlTest;

// The module's own fixture (a bundle folder of its own, headless GL), driven through the sheet.
class AstrowhirlSheet : public AstrowhirlTest {
protected:
    void TearDown() override
    {
        // The view goes while the fixture's bundle path, settings and clock are still in place;
        // the base TearDown takes them away.
        view.reset();
        AstrowhirlTest::TearDown();
    }

    // Draws one frame, so the sheet opens over a view that has already run.
    AstrowhirlView& start()
    {
        view = startedView(astrotest::pictureWidth, astrotest::pictureHeight);
        view->animateOneFrame();
        return *view;
    }

    Window* openSheet() { return sheetui::openSheet(*view); }

    std::string storeFile() const { return readFile(settingsFile()); }

    // The knob dragged to `value`, as the user would.
    static void drag(Window* sheet, const char* name, int value)
    {
        widget<QSlider>(sheet, name)->setSliderPosition(value);
    }

    static QStringList titles(Window* sheet, const char* name)
    {
        QStringList all;
        auto* box = widget<QComboBox>(sheet, name);
        for (int i = 0; i < box->count(); ++i)
            all << box->itemText(i);
        return all;
    }

    std::unique_ptr<AstrowhirlView> view;
};

// Nothing is stored beforehand, so these are the values a first run starts with. The slider holds
// the zoom with its sign turned: 15 on the knob is -15 in the field.
TEST_F(AstrowhirlSheet, ShowsTheFirstRunSettingsAndAnEmptyVersionMessage)
{
    start();
    Window* sheet = openSheet();
    EXPECT_EQ(text(sheet, "IBversionNumberField"), "1.1.2");
    EXPECT_FALSE(checked(sheet, "IBstartMode"));
    EXPECT_EQ(widget<QComboBox>(sheet, "IBcolorMode")->currentIndex(), 0);
    EXPECT_EQ(widget<QSlider>(sheet, "IBzoom")->value(), 15);
    EXPECT_EQ(text(sheet, "IBzoomField"), "-15");
    EXPECT_EQ(widget<QSlider>(sheet, "IBtilt")->value(), 90);
    EXPECT_EQ(text(sheet, "IBtiltField"), "90");
    EXPECT_EQ(titles(sheet, "IBimages"), QStringList{"star"});
    EXPECT_EQ(widget<QComboBox>(sheet, "IBimages")->currentIndex(), 0);
    EXPECT_FALSE(checked(sheet, "IBmainScreenOnly"));
    EXPECT_EQ(text(sheet, "IBUpdatesInfo"), "");

    // A closed local port makes the connection fail without depending on a network. The variable
    // is removed straight after the click, so later tests do not inherit it.
    setenv("SAVERHOST_VERSION_URL",
           ("http://127.0.0.1:" + std::to_string(LocalHttpServer::closedPort()) + "/saversVersions.plist").c_str(), 1);
    click(sheet, "checkUpdatesButton");
    unsetenv("SAVERHOST_VERSION_URL");
    EXPECT_EQ(text(sheet, "IBUpdatesInfo"), VersionCheck::couldNotConnect);
    // Reopening must clear the failure message although the sheet itself is the same object.
    EXPECT_EQ(openSheet(), sheet);
    EXPECT_EQ(text(sheet, "IBUpdatesInfo"), "");
}

TEST_F(AstrowhirlSheet, NamesEverySettingOnceBesideItsControlsAtAFixedSize)
{
    start();
    Window* sheet = openSheet();
    EXPECT_TRUE(hasFixedSize(sheet));
    int zoomLabels = 0, tiltLabels = 0;
    for (const auto& [label, outlets] : formRows(sheet)) {
        // Each match adds one. "Distance" counts as a zoom label too, so a second row naming the
        // same setting in other words would bring the count to 2 and fail the test.
        zoomLabels += label.find("Zoom") != std::string::npos || label.find("Distance") != std::string::npos;
        tiltLabels += label.find("Tilt") != std::string::npos;
        if (outlets.contains("IBzoom") || outlets.contains("IBzoomField")) {
            EXPECT_EQ(label, "Zoom") << outlets.join(", ").toStdString();
        }
        if (outlets.contains("IBtilt") || outlets.contains("IBtiltField")) {
            EXPECT_EQ(label, "Tilt (degrees)") << outlets.join(", ").toStdString();
        }
    }
    EXPECT_EQ(zoomLabels, 1);
    EXPECT_EQ(tiltLabels, 1);
}

// Follows one set of changes from the knobs to the fields, then by way of Save to the view and the
// file. The view must keep its old zoom of -15 until the save.
TEST_F(AstrowhirlSheet, SlidersShowTheirValuesAndSaveStoresThem)
{
    storeCurrentSettings();
    AstrowhirlView& v = start();
    Window* sheet = openSheet();
    drag(sheet, "IBzoom", 30);
    drag(sheet, "IBtilt", 45);
    EXPECT_EQ(text(sheet, "IBzoomField"), "-30");
    EXPECT_EQ(text(sheet, "IBtiltField"), "45");
    EXPECT_EQ(v.zoom, -15.0f) << "nothing changes before the save";
    choose(sheet, "IBcolorMode", 2);
    click(sheet, "IBstartMode");
    click(sheet, "saveButton");

    EXPECT_EQ(v.zoom, -30.0f);
    EXPECT_EQ(v.tilt, 45.0f);
    EXPECT_EQ(v.colorMode, 2);
    EXPECT_EQ(v.startMode, 1);
    // The whole file is compared, so an extra key, a missing key or another number format (-30.0
    // for -30) fails here.
    EXPECT_EQ(storeFile(),
              "[General]\ncolorMode=2\nimage=star\nmainScreenOnly=false\nstartMode=1\ntilt=45\n"
              "version=1.1.2\nzoom=-30\n");
    EXPECT_FALSE(Application::sheetWidget(sheet)->isVisible());
}

// A slider holds whole numbers and cannot stand at 20.5. Saving must therefore leave the zoom
// alone when its knob was not moved, or -20.5 would be rounded.
TEST_F(AstrowhirlSheet, UnmovedSlidersKeepAFractionalZoom)
{
    storeCurrentSettings();
    astrotest::defaults().setFloat(-20.5f, "zoom");
    AstrowhirlView& v = start();
    Window* sheet = openSheet();
    click(sheet, "saveButton");
    EXPECT_EQ(v.zoom, -20.5f);
}

// After Cancel the sheet's widgets may still hold the dragged values, so opening it again has to
// refill them from the view.
TEST_F(AstrowhirlSheet, CancelAfterMovingTheSlidersChangesNothing)
{
    storeCurrentSettings();
    AstrowhirlView& v = start();
    const std::string stored = storeFile();
    Window* sheet = openSheet();
    drag(sheet, "IBzoom", 33);
    drag(sheet, "IBtilt", 10);
    click(sheet, "cancelButton");
    EXPECT_EQ(v.zoom, -15.0f);
    EXPECT_EQ(v.tilt, 90.0f);
    EXPECT_EQ(storeFile(), stored);
    openSheet();
    EXPECT_EQ(widget<QSlider>(sheet, "IBzoom")->value(), 15);
    EXPECT_EQ(text(sheet, "IBzoomField"), "-15");
    EXPECT_EQ(text(sheet, "IBtiltField"), "90");
}

// A file of three bytes is listed by name but cannot be loaded. No frame is drawn between the save
// and the checks, so the log line shows that saving itself reloads the texture. The view falls
// back to index 0 while the file keeps the user's choice.
TEST_F(AstrowhirlSheet, SavingAnImageStoresItsNameAndReloadsTheTextureAtOnce)
{
    storeCurrentSettings();
    std::filesystem::create_directories(imageFolder());
    writeFile(imageFolder() / "broken.tga", {1, 2, 3});
    AstrowhirlView& v = start();
    Window* sheet = openSheet();
    EXPECT_EQ(titles(sheet, "IBimages"), (QStringList{"star", "broken"}));
    logLines.clear();
    choose(sheet, "IBimages", 1);
    click(sheet, "saveButton");
    EXPECT_EQ(v.selectedImageIndex, 0) << "the broken image falls back to the built-in star";
    // An assertion, because front() on an empty vector is undefined.
    ASSERT_FALSE(logLines.empty());
    EXPECT_EQ(logLines.front(), "unable to load texture image");
    EXPECT_NE(storeFile().find("image=broken\n"), std::string::npos) << "the chosen name is stored";
}

TEST_F(AstrowhirlSheet, ListsAnImageInTheUsersDataFolder)
{
    storeCurrentSettings();
    std::filesystem::create_directories(userImageFolder());
    writeFile(userImageFolder() / "mine.tga", astrotest::validTGA());
    start();
    EXPECT_EQ(titles(openSheet(), "IBimages"), (QStringList{"star", "mine"}));
}

// Two screens of 160 x 120 stand side by side, and the view's window is on the second. With
// mainScreenOnly set, the view stops itself within its first frame; clearing the setting in the
// sheet must start it again without a new view.
TEST_F(AstrowhirlSheet, ClearingMainScreenOnlyRestartsAViewItHadSwitchedOff)
{
    storeCurrentSettings();
    astrotest::defaults().setBool(true, "mainScreenOnly");
    HostServices::setScreens({Screen(7, makeRect(0, 0, 160, 120)), Screen(9, makeRect(160, 0, 160, 120))});
    Window otherWindow(Screen::screens()[1]);
    view = std::make_unique<AstrowhirlView>();
    // The window is set before initWithFrame, which is why startedView cannot be used here.
    view->setWindow(&otherWindow);
    ASSERT_TRUE(view->initWithFrame(makeRect(0, 0, astrotest::pictureWidth, astrotest::pictureHeight), false));
    view->startAnimation();
    view->animateOneFrame();
    ASSERT_FALSE(view->isAnimating());

    Window* sheet = openSheet();
    EXPECT_TRUE(checked(sheet, "IBmainScreenOnly"));
    click(sheet, "IBmainScreenOnly");
    click(sheet, "saveButton");
    EXPECT_TRUE(view->thisScreenIsOn);
    EXPECT_TRUE(view->isAnimating());

    openSheet();
    click(sheet, "IBmainScreenOnly");
    click(sheet, "saveButton");
    EXPECT_FALSE(view->thisScreenIsOn) << "set again on a secondary screen: off at the next frame";
    // The view is a fixture member and would outlive the local window it was given, so it is
    // destroyed first.
    view.reset();
    HostServices::setScreens({});
}

}  // namespace
