// A kit installed without its sheet library, as a broken package leaves it: this program runs
// on copies of libsaverkit.so and libsaverkit-core.so in a folder of their own (ctest puts it
// first on the library path). A module still draws, without a widget toolkit in the process;
// its sheet says in one line what is missing.
#include "TempDir.h"
#include <saverkit/ModuleExport.h>
#include <saverkit/SheetOwner.h>
#include <saverkit/host/Canvas.h>
#include <saverkit/host/HostServices.h>
#include <saverkit/testing/TestHooks.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace saverkit;

namespace {

// The widget toolkit's libraries this process has mapped, by name.
std::set<std::string> mappedToolkit()
{
    std::set<std::string> found;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        for (const char* library : {"libQt6Gui.so", "libQt6Widgets.so", "libQt6UiTools.so"})
            if (line.find(library) != std::string::npos)
                found.insert(library);
    return found;
}

TEST(SheetLibraryAbsent, AModuleDrawsAndItsSheetSaysWhatIsMissing)
{
    Dl_info kit{};
    ASSERT_NE(dladdr(reinterpret_cast<const void*>(&loadNibNamed), &kit), 0);
    ASSERT_EQ(std::string(kit.dli_fname), std::string(KIT_WITHOUT_SHEET) + "/libsaverkit.so");

    const TempDir config;
    HostServices::setConfigDirectory(config.str());
    void* module = dlopen(CRAWLGRID_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto create = reinterpret_cast<SaverCreateViewFunction>(dlsym(module, SAVER_FACTORY_SYMBOL));
    ASSERT_NE(create, nullptr);
    std::unique_ptr<ScreenSaverView> view(create("Crawlgrid"));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->initWithFrame(makeRect(0, 0, 64, 48), false));
    HostServices::setCurrentContext(&view->canvas()->context());
    view->startAnimation();
    bool drew = false;
    for (int frame = 0; frame < 200 && !drew; ++frame) {
        view->animateOneFrame();
        for (int y = 0; y < 48 && !drew; ++y)
            for (int x = 0; x < 64 && !drew; ++x)
                drew = (view->canvas()->pixelAt(x, y) & 0xffffff) != 0;
    }
    EXPECT_TRUE(drew);
    EXPECT_EQ(mappedToolkit(), std::set<std::string>{});

    std::vector<std::string> logged;
    TestHooks::captureLogWith([&logged](const std::string& line) { logged.push_back(line); });
    EXPECT_EQ(view->configureSheet(), nullptr);
    EXPECT_EQ(view->configureSheet(), nullptr);  // asked again: the same line, nothing else
    TestHooks::captureLogWith({});
    const std::string line = "options sheet Crawlgrid: the sheet library cannot be loaded: " KIT_WITHOUT_SHEET
                             "/libsaverkit-sheet.so: cannot open shared object file: No such file or directory";
    EXPECT_EQ(logged, (std::vector<std::string>{line, line}));
    EXPECT_EQ(mappedToolkit(), std::set<std::string>{});

    HostServices::setCurrentContext(nullptr);
    view.reset();
}

}  // namespace
