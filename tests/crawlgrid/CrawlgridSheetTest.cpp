/*
 * Drives the options sheet as a user would and checks what reaches the view and the settings file.
 * A test first fills the store, then creates the view, which reads it, then opens the sheet, which
 * shows the view's values; typing and clicking change only the widgets until the save button
 * copies them to the view and the store. Saving also leaves flags on the view that make its next
 * frame rebuild and erase. The store, the clock and the current drawing context are shared by the
 * whole process, so the order of setup and teardown matters.
 */
#include "SheetTest.h"

#include "LocalHttpServer.h"
#include "TestName.h"

#include "Crawlgrid.h"
#include <saverkit/VersionCheck.h>
#include <saverkit/host/Canvas.h>
#include <saverkit/host/HostServices.h>
#include <saverkit/testing/TestHooks.h>

#include <QColorDialog>

#include <memory>

using namespace saverkit;

namespace {

using namespace sheetui;

class CrawlgridSheet : public SheetTest {
protected:
    void TearDown() override
    {
        // The current context belongs to the view's canvas, so it is cleared before the view goes;
        // otherwise it would point at a destroyed object.
        HostServices::setCurrentContext(nullptr);
        view.reset();
        SheetTest::TearDown();
    }

    // A view on a store stamped with this version, holding the given settings.
    Crawlgrid& viewWith(std::initializer_list<std::pair<const char*, long>> settings)
    {
        ScreenSaverDefaults* store = ScreenSaverDefaults::defaultsForModuleWithName("crawlgrid");
        store->setObject(Crawlgrid::version, "version");
        for (const auto& [key, value] : settings)
            store->setInteger(value, key);
        // The settings are written out before the view exists, because it takes them over when it
        // is created. Tests that compare the file also rely on this write.
        store->synchronize();
        return firstRunView();
    }

    // Works on whatever the store holds: a first run only if nothing was stored before, which is
    // why viewWith can end here too. A second call destroys the earlier view, so references to it
    // must not be kept.
    Crawlgrid& firstRunView()
    {
        view = std::make_unique<Crawlgrid>();
        EXPECT_TRUE(view->initWithFrame(makeRect(0, 0, 120, 90), false));
        HostServices::setCurrentContext(&view->canvas()->context());
        return *view;
    }

    // The qualification is needed: this member hides the helper of the same name.
    Window* openSheet() { return sheetui::openSheet(*view); }

    std::unique_ptr<Crawlgrid> view;
};

TEST_F(CrawlgridSheet, ShowsTheSettingsTheFirstRunUses)
{
    firstRunView();
    Window* sheet = openSheet();
    EXPECT_EQ(text(sheet, "IBversionNumberField"), "1.0.2");
    EXPECT_EQ(text(sheet, "IBUpdatesInfo"), "");
    EXPECT_TRUE(checked(sheet, "IBviewAnt"));
    EXPECT_EQ(text(sheet, "IBantSizeField"), "5");
    EXPECT_EQ(text(sheet, "IBantNumberField"), "10");
    EXPECT_FALSE(checked(sheet, "IBantsCentered"));
    EXPECT_EQ(text(sheet, "IBforceDelayField"), "5");
    EXPECT_EQ(text(sheet, "IBfreezeDelayField"), "10");
    EXPECT_EQ(widget<QComboBox>(sheet, "IBcolorMode")->currentIndex(), 0);
    EXPECT_EQ(text(sheet, "IBcolorNumber"), "256");
    EXPECT_FALSE(widget(sheet, "IBstartColor")->isEnabled());
    EXPECT_FALSE(widget(sheet, "IBendColor")->isEnabled());
    EXPECT_TRUE(checked(sheet, "IBtorusMode"));
    // A second request has to hand out the same window, since other tests keep using their pointer
    // after reopening.
    EXPECT_EQ(view->configureSheet(), sheet) << "loaded once per view";
    EXPECT_TRUE(hasFixedSize(sheet));
}

TEST_F(CrawlgridSheet, RunTimeIsShownInWholeMinutesAndStoredBackInSeconds)
{
    // Whole minutes lose the rest: 90 / 60 shows 1, and saving stores 1 * 60 = 60, so a save
    // without an edit still shortens the run by 30 seconds.
    viewWith({{"forceDelay", 90}, {"antSize", 3}, {"antNumber", 4}, {"colorNumber", 12}});
    Window* sheet = openSheet();
    EXPECT_EQ(text(sheet, "IBforceDelayField"), "1");
    click(sheet, "saveButton");
    EXPECT_EQ(view->forceDelay, 60);
    EXPECT_NE(storeFile("crawlgrid").find("forceDelay=60\n"), std::string::npos) << storeFile("crawlgrid");
}

TEST_F(CrawlgridSheet, ColourWellsFollowTheRampModeAndAreReadBackEvenWhenDisabled)
{
    Crawlgrid& v = viewWith({{"colorMode", 1}, {"antSize", 3}, {"antNumber", 4}, {"colorNumber", 12}});
    // Set on the view after creation and before opening, so the sheet picks them up. The values
    // have more digits than an 8-bit colour channel can hold, and the exact comparisons below show
    // that saving untouched wells does not round them.
    v.startColor = HSBColor{0.123456f, 0.654321f, 0.5f};
    v.endColor = HSBColor{0.9f, 0.25f, 0.75f};
    Window* sheet = openSheet();
    EXPECT_FALSE(widget(sheet, "IBstartColor")->isEnabled());
    choose(sheet, "IBcolorMode", 3);
    EXPECT_TRUE(widget(sheet, "IBstartColor")->isEnabled());
    EXPECT_TRUE(widget(sheet, "IBendColor")->isEnabled());
    choose(sheet, "IBcolorMode", 2);
    EXPECT_FALSE(widget(sheet, "IBstartColor")->isEnabled());
    EXPECT_FALSE(widget(sheet, "IBendColor")->isEnabled());

    // Mode 2 is chosen at this point, so both wells are disabled while the save reads them.
    click(sheet, "saveButton");
    EXPECT_EQ(v.colorMode, 2);
    EXPECT_EQ(v.startColor.hue, 0.123456f);
    EXPECT_EQ(v.startColor.saturation, 0.654321f);
    EXPECT_EQ(v.endColor.brightness, 0.75f);
    // After the reset the value has to come from what the save wrote, not from the settings object
    // used so far.
    TestHooks::resetAllDefaults();
    EXPECT_EQ(ScreenSaverDefaults::defaultsForModuleWithName("crawlgrid")->floatForKey("startColor.hue"), 0.123456f);
}

// The pixels of a colour well as the user sees it.
QImage wellPixels(Window* sheet, const char* name)
{
    QWidget* well = widget(sheet, name);
    return well ? well->grab().toImage() : QImage();
}

// The mask drops alpha, so results compare directly with 0xRRGGBB values.
QRgb centreOf(const QImage& image)
{
    return image.pixel(image.width() / 2, image.height() / 2) & 0xffffff;
}

TEST_F(CrawlgridSheet, ColourWellsShowTheirColourDimmedWhenDisabledTheSameAtEveryOpening)
{
    Crawlgrid& v = viewWith({{"colorMode", 1}, {"antSize", 3}, {"antNumber", 4}, {"colorNumber", 12}});
    // Both wells get the same colour, so the picture of one can serve as the expected picture of
    // the other.
    v.startColor = HSBColor{0.0f, 1.0f, 1.0f};  // red
    v.endColor = HSBColor{0.0f, 1.0f, 1.0f};
    Window* sheet = openSheet();
    Application::sheetWidget(sheet)->show();

    const QRgb dimmed = centreOf(wellPixels(sheet, "IBstartColor"));
    // Still red, at half strength over a light face: neither the colour itself, nor grey, nor darker.
    EXPECT_EQ(qGreen(dimmed), qBlue(dimmed)) << std::hex << dimmed;
    // Half red over a neutral face of brightness F gives red (255 + F) / 2 and green F / 2, a
    // difference of about 127 whatever F is. Full strength would give 255 and grey 0, both outside
    // 64 to 192.
    EXPECT_GT(qRed(dimmed) - qGreen(dimmed), 64) << std::hex << dimmed;
    EXPECT_LT(qRed(dimmed) - qGreen(dimmed), 192) << std::hex << dimmed;
    EXPECT_GT(qGreen(dimmed), 64) << std::hex << dimmed;
    const QImage disabled = wellPixels(sheet, "IBstartColor");
    // Opening again while disabled must start from the true colour; dimming the already dimmed one
    // would make each picture paler than the last.
    for (int opening = 0; opening < 3; ++opening) {
        SCOPED_TRACE(opening);
        view->configureSheet();
        EXPECT_EQ(wellPixels(sheet, "IBstartColor"), disabled);
        EXPECT_EQ(wellPixels(sheet, "IBendColor"), disabled);
    }

    choose(sheet, "IBcolorMode", 3);
    const QImage enabled = wellPixels(sheet, "IBstartColor");
    EXPECT_EQ(centreOf(enabled), 0xff0000u);
    EXPECT_EQ(wellPixels(sheet, "IBendColor"), enabled);
    // The frame around the swatch is the same in both states.
    for (QPoint edge : {QPoint(0, enabled.height() / 2), QPoint(enabled.width() / 2, 0),
                        QPoint(enabled.width() - 1, enabled.height() / 2)})
        EXPECT_EQ(enabled.pixel(edge), disabled.pixel(edge)) << edge.x() << "," << edge.y();
    choose(sheet, "IBcolorMode", 2);
    EXPECT_EQ(wellPixels(sheet, "IBstartColor"), disabled);
    EXPECT_EQ(wellPixels(sheet, "IBendColor"), disabled);
}

TEST_F(CrawlgridSheet, ColourPickedAsRedGivesHueSaturationAndBrightness)
{
    viewWith({{"colorMode", 3}, {"antSize", 3}, {"antNumber", 4}, {"colorNumber", 12}});
    Window* sheet = openSheet();
    click(sheet, "IBendColor");
    // The click returns with the chooser still open as a child of the sheet's widget, so the test
    // can find it and answer it.
    auto* chooser = Application::sheetWidget(sheet)->findChild<QColorDialog*>();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->windowTitle().toStdString(), "Choose a colour") << "the sheets' spelling";
    chooser->setCurrentColor(QColor::fromRgb(0, 0, 255));
    chooser->accept();
    click(sheet, "saveButton");
    // The picked colour is pure blue, which lies at 240 of 360 degrees; the view keeps hue as a
    // fraction of the full circle.
    EXPECT_FLOAT_EQ(view->endColor.hue, 240.0f / 360.0f);
    EXPECT_FLOAT_EQ(view->endColor.saturation, 1.0f);
    EXPECT_FLOAT_EQ(view->endColor.brightness, 1.0f);
}

TEST_F(CrawlgridSheet, SaveStoresEverySettingAndRestartsThePicture)
{
    Crawlgrid& v = viewWith({{"antSize", 3}, {"antNumber", 4}, {"colorNumber", 12}, {"forceDelay", 300}});
    for (int i = 0; i < 20; ++i)
        v.animateOneFrame();
    ASSERT_TRUE(v.isInited);
    Window* sheet = openSheet();
    // The three switches are absent from this store and start off, so one click each turns them
    // on, as the file below expects.
    click(sheet, "IBviewAnt");
    type(sheet, "IBantSizeField", "7");
    type(sheet, "IBantNumberField", "3");
    click(sheet, "IBantsCentered");
    type(sheet, "IBforceDelayField", "2");
    type(sheet, "IBfreezeDelayField", "4");
    choose(sheet, "IBcolorMode", 1);
    type(sheet, "IBcolorNumber", "1000");
    click(sheet, "IBtorusMode");
    // Moving the clock separates the moment of saving from the start of the run, so the target
    // time checked below can only come from the save.
    now += 7;
    TestHooks::useFixedClock(now);
    click(sheet, "saveButton");

    // The whole file is compared, so a key too many or too few fails as well. Typed 1000 colours
    // are cut to 256, and 2 minutes become 120 seconds.
    EXPECT_EQ(storeFile("crawlgrid"),
              "[General]\n"
              "antNumber=3\nantSize=7\nantsCentered=true\ncolorMode=1\ncolorNumber=256\n"
              "endColor.brightness=0\nendColor.hue=0\nendColor.saturation=0\n"
              "forceDelay=120\nfreezeDelay=4\n"
              "startColor.brightness=0\nstartColor.hue=0\nstartColor.saturation=0\n"
              "torusMode=true\nversion=1.0.2\nviewAnt=true\n");
    EXPECT_EQ(v.footSize, 6);
    EXPECT_TRUE(v.isErasing);
    EXPECT_FALSE(v.isInited);
    EXPECT_TRUE(v.shouldReAlloc);
    EXPECT_FALSE(v.shouldWait);
    // The target is the present moment, so the erase starts without the 4 seconds of freeze time.
    EXPECT_EQ(v.targetTime, now);
    EXPECT_FALSE(Application::sheetWidget(sheet)->isVisible());

    v.animateOneFrame();  // rebuilt for the new cell size, and erasing from this frame on
    EXPECT_FALSE(v.shouldReAlloc);
    // 120 / 7 gives 17 whole columns.
    EXPECT_EQ(v.width_b, 120 / 7);
    EXPECT_EQ(v.allocatedAnts, 3);
}

struct Typed {
    const char* field;
    const char* typed;
    const char* stored;  // the line the store file gets
};

// Googletest finds this by argument lookup, so it has to stay in the namespace of Typed; it makes
// failures show readable text for the parameter.
void PrintTo(const Typed& t, std::ostream* out)
{
    *out << t.field << " typed \"" << t.typed << "\"";
}

class CrawlgridSheetTyping : public CrawlgridSheet, public testing::WithParamInterface<Typed> {};

TEST_P(CrawlgridSheetTyping, StoresWhatTheFieldReads)
{
    viewWith({{"antSize", 3}, {"antNumber", 4}, {"colorNumber", 12}});
    Window* sheet = openSheet();
    type(sheet, GetParam().field, GetParam().typed);
    click(sheet, "saveButton");
    // The line breaks on both sides make it a whole-line match: without the last one, "antSize=1"
    // would also be found in "antSize=12".
    EXPECT_NE(storeFile("crawlgrid").find(std::string("\n") + GetParam().stored + "\n"), std::string::npos)
        << GetParam().field << " typed " << GetParam().typed << "\n"
        << storeFile("crawlgrid");
}

// Text is read up to the first character that is no digit, so "12px" gives 12 and "abc" gives 0.
// Sizes and counts are then raised to at least 1 and colours held to 256, while delays may stay
// negative: -2 minutes become -120 seconds. A huge delay stops at the largest 32-bit value instead
// of wrapping.
INSTANTIATE_TEST_SUITE_P(
    Fields, CrawlgridSheetTyping,
    testing::Values(Typed{"IBantSizeField", "abc", "antSize=1"}, Typed{"IBantSizeField", "12px", "antSize=12"},
                    Typed{"IBantSizeField", "-4", "antSize=1"}, Typed{"IBantNumberField", "many", "antNumber=1"},
                    Typed{"IBcolorNumber", "lots", "colorNumber=1"}, Typed{"IBcolorNumber", "1000", "colorNumber=256"},
                    Typed{"IBforceDelayField", "soon", "forceDelay=0"}, Typed{"IBforceDelayField", "0", "forceDelay=0"},
                    Typed{"IBforceDelayField", "-2", "forceDelay=-120"},
                    Typed{"IBforceDelayField", "99999999999", "forceDelay=2147483647"},
                    Typed{"IBfreezeDelayField", "later", "freezeDelay=0"},
                    Typed{"IBfreezeDelayField", "-5", "freezeDelay=-5"}),
    [](const testing::TestParamInfo<Typed>& info) {
        // Googletest needs a distinct name for each case, so a pair of field and typed text may
        // appear only once.
        return testNameFrom(std::string(info.param.field) + " " + info.param.typed);
    });

TEST_F(CrawlgridSheet, CancelChangesNothingAndTheNextOpeningShowsTheOldValues)
{
    Crawlgrid& v = viewWith({{"antSize", 3}, {"antNumber", 4}, {"colorNumber", 12}, {"forceDelay", 300}});
    const std::string stored = storeFile("crawlgrid");
    Window* sheet = openSheet();
    type(sheet, "IBantSizeField", "9");
    choose(sheet, "IBcolorMode", 3);
    click(sheet, "IBtorusMode");
    click(sheet, "cancelButton");
    EXPECT_EQ(v.antSize, 3);
    EXPECT_EQ(v.colorMode, 0);
    EXPECT_FALSE(v.shouldReAlloc);
    EXPECT_EQ(storeFile("crawlgrid"), stored);

    // The same window comes back, so its edited widgets must be filled from the view again.
    EXPECT_EQ(openSheet(), sheet);
    EXPECT_EQ(text(sheet, "IBantSizeField"), "3");
    EXPECT_EQ(widget<QComboBox>(sheet, "IBcolorMode")->currentIndex(), 0);
    EXPECT_FALSE(widget(sheet, "IBstartColor")->isEnabled());
}

TEST_F(CrawlgridSheet, VersionCheckShowsItsMessageUntilTheSheetIsOpenedAgain)
{
    // The server offers the version the view already has, so the check must report that it is up
    // to date.
    LocalHttpServer server(
        LocalHttpServer::document("<?xml version=\"1.0\"?><plist "
                                  "version=\"1.0\"><dict><key>crawlgrid</key><string>1.0.2</string></dict></plist>"));
    setenv("SAVERHOST_VERSION_URL", server.url().c_str(), 1);
    firstRunView();
    Window* sheet = openSheet();
    click(sheet, "checkUpdatesButton");
    EXPECT_EQ(text(sheet, "IBUpdatesInfo"), VersionCheck::upToDate);
    openSheet();
    EXPECT_EQ(text(sheet, "IBUpdatesInfo"), "");
    // The environment outlives the test, so the address is removed again for those that follow.
    unsetenv("SAVERHOST_VERSION_URL");
}

}  // namespace
