#pragma once

#include "Crawlgrid.h"

#include "TempDir.h"
#include <saverkit/ScreenSaverDefaults.h>
#include <saverkit/host/Canvas.h>
#include <saverkit/host/HostServices.h>
#include <saverkit/testing/TestHooks.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Views of the module on a settings store in a fresh temporary folder, drawing into their own
// canvas, on a clock the test sets.
class CrawlgridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saverkit::HostServices::setConfigDirectory(configDir.str());
        saverkit::TestHooks::resetAllDefaults();
        setClock(1000000);
    }

    void TearDown() override
    {
        dropViews();
        saverkit::TestHooks::resetAllocationFailure();
        saverkit::HostServices::useLiveClock();
        saverkit::TestHooks::resetAllDefaults();
    }

    static saverkit::ScreenSaverDefaults* store()
    {
        return saverkit::ScreenSaverDefaults::defaultsForModuleWithName("crawlgrid");
    }

    // A store that already holds this version's stamp, so views read what the test stores.
    static void stampStore() { store()->setObject(Crawlgrid::version, "version"); }

    // A view created on the current store, current for drawing.
    Crawlgrid& makeView(int width, int height)
    {
        views.push_back(std::make_unique<Crawlgrid>());
        Crawlgrid& view = *views.back();
        EXPECT_TRUE(view.initWithFrame(saverkit::makeRect(0, 0, width, height), false));
        saverkit::HostServices::setCurrentContext(&view.canvas()->context());
        return view;
    }

    void dropViews()
    {
        saverkit::HostServices::setCurrentContext(nullptr);
        views.clear();
    }

    void setClock(std::time_t seconds)
    {
        now = seconds;
        saverkit::TestHooks::useFixedClock(seconds);
    }

    // Every pixel of the view, bottom row first.
    static std::vector<std::uint32_t> pixels(const Crawlgrid& view)
    {
        std::vector<std::uint32_t> all;
        const saverkit::Canvas& canvas = *view.canvas();
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                all.push_back(canvas.pixelAt(x, y));
        return all;
    }

    static bool allBlack(const Crawlgrid& view)
    {
        for (std::uint32_t p : pixels(view))
            if ((p & 0xFFFFFF) != 0)
                return false;
        return true;
    }

    TempDir configDir;
    std::time_t now = 0;
    std::vector<std::unique_ptr<Crawlgrid>> views;
};
