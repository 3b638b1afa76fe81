#include "SheetTest.h"

#include "BundleLoader.h"
#include "OwnXServer.h"
#include "TempDir.h"
#include "daemon/DisplayClaim.h"
#include "daemon/WaylandSessionClaim.h"
#include "daemon/XConnection.h"
#include "settings/ModulePreview.h"
#include "settings/PreviewArea.h"
#include "settings/SettingsWindow.h"

#include <saverkit/ScreenSaverView.h>
#include <saverkit/host/HostServices.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <unistd.h>

using namespace saverkit;

namespace {

using namespace sheetui;

// The settings window on the bundles this build made.
class SettingsWindowTest : public SheetTest {
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        HostServices::useLiveClock();
        setenv("SAVERHOST_SAVERS", SAVER_BUNDLE_BUILD_DIR, 1);
        modules = discoverBundles();
        window = std::make_unique<SettingsWindow>(modules,
                                                  [this](const BundleInfo& m) { tested.push_back(m.moduleName); });
        window->show();
    }

    void TearDown() override
    {
        window.reset();
        unsetenv("SAVERHOST_SAVERS");
        SheetTest::TearDown();
    }

    int indexOf(const char* moduleName) const
    {
        auto found = std::find_if(modules.begin(), modules.end(),
                                  [&](const BundleInfo& m) { return m.moduleName == moduleName; });
        EXPECT_NE(found, modules.end()) << moduleName;
        return int(found - modules.begin());
    }

    // Waits for the preview's timer to show a picture with something drawn on it.
    bool previewShowsAPicture() const
    {
        return QTest::qWaitFor(
            [this] {
                const QImage& picture = window->previewArea()->picture();
                if (picture.isNull())
                    return false;
                for (int y = 0; y < picture.height(); ++y)
                    for (int x = 0; x < picture.width(); ++x)
                        if ((picture.pixel(x, y) & 0xFFFFFF) != 0)
                            return true;
                return false;
            },
            20000);
    }

    QPushButton* button(const char* name) const { return window->findChild<QPushButton*>(name); }

    std::vector<BundleInfo> modules;
    std::unique_ptr<SettingsWindow> window;
    std::vector<std::string> tested;
};

TEST_F(SettingsWindowTest, ListsTheModulesAndPreviewsTheSelectedOne)
{
    auto* list = window->findChild<QListWidget*>("modules");
    ASSERT_NE(list, nullptr);
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    EXPECT_TRUE(names.contains("Crawlgrid  1.0.2")) << names.join(", ").toStdString();
    EXPECT_TRUE(names.contains("Astrowhirl  1.1.2")) << names.join(", ").toStdString();

    for (const char* module : {"crawlgrid", "astrowhirl"}) {
        window->selectModule(indexOf(module));
        ASSERT_NE(window->preview(), nullptr) << module;
        EXPECT_TRUE(window->preview()->view().isPreview());
        EXPECT_TRUE(previewShowsAPicture()) << module;
        EXPECT_EQ(window->previewArea()->picture().size(),
                  QSize(SettingsWindow::previewWidth, SettingsWindow::previewHeight));
    }
}

TEST_F(SettingsWindowTest, OptionsShowsTheSheetOnTheWindowAndSavingAppliesToThePreview)
{
    window->selectModule(indexOf("crawlgrid"));
    ASSERT_TRUE(previewShowsAPicture());
    QTest::mouseClick(button("options"), Qt::LeftButton);
    Window* sheet = window->preview()->view().configureSheet();
    QWidget* sheetWidget = Application::sheetWidget(sheet);
    ASSERT_NE(sheetWidget, nullptr);
    EXPECT_TRUE(sheetWidget->isVisible());
    EXPECT_EQ(sheetWidget->parentWidget(), window.get());
    EXPECT_EQ(sheetWidget->windowModality(), Qt::WindowModal);

    type(sheet, "IBantSizeField", "9");
    click(sheet, "saveButton");
    EXPECT_FALSE(sheetWidget->isVisible());
    EXPECT_NE(storeFile("crawlgrid").find("antSize=9\n"), std::string::npos);
    // The running preview took the new cell size: its sheet refills from its memory.
    window->preview()->view().configureSheet();
    EXPECT_EQ(text(sheet, "IBantSizeField"), "9");
}

TEST_F(SettingsWindowTest, AtItsSmallestEveryModuleNameShowsWhole)
{
    window->resize(1, 1);
    QCoreApplication::processEvents();
    auto* list = window->findChild<QListWidget*>("modules");
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->count(), 0);
    for (int i = 0; i < list->count(); ++i) {
        const QString name = list->item(i)->text();
        EXPECT_GE(list->viewport()->width(), list->fontMetrics().horizontalAdvance(name) + 2 * 2) << name.toStdString();
    }
}

TEST_F(SettingsWindowTest, TestRunsTheSelectedModule)
{
    window->selectModule(indexOf("astrowhirl"));
    QTest::mouseClick(button("test"), Qt::LeftButton);
    EXPECT_EQ(tested, std::vector<std::string>{"astrowhirl"});
}

TEST_F(SettingsWindowTest, SavesTheDaemonsOptionsWithTheListsSelectionAsItsModule)
{
    auto* list = window->findChild<QListWidget*>("modules");
    ASSERT_EQ(list->count(), int(modules.size()) + 1);
    EXPECT_EQ(list->item(list->count() - 1)->text(), "Random");
    window->selectModule(indexOf("astrowhirl"));
    window->findChild<QSpinBox*>("startAfter")->setValue(5);
    window->findChild<QSpinBox*>("lockAfter")->setValue(2);
    QLineEdit* command = window->findChild<QLineEdit*>("lockCommand");
    command->selectAll();
    QTest::keyClicks(command, "loginctl lock-session");
    QTest::mouseClick(button("saveDaemon"), Qt::LeftButton);
    EXPECT_EQ(storeFile("saverhost"),
              "[General]\nblankDelay=0\nidleDelay=300\nlockCommand=loginctl lock-session\n"
              "lockDelay=120\nmodule=astrowhirl\n");

    window->selectModule(list->count() - 1);
    EXPECT_EQ(window->preview(), nullptr);
    EXPECT_FALSE(button("test")->isEnabled());
    QTest::mouseClick(button("saveDaemon"), Qt::LeftButton);
    EXPECT_NE(storeFile("saverhost").find("\nmodule=random\n"), std::string::npos);
}

TEST_F(SettingsWindowTest, ShowsTheStoredOptionsAndKeepsSecondsThatWereNotTouched)
{
    writeFile(configDir.file("saverhost.ini"), "[General]\nidleDelay=90\nblankDelay=600\nmodule=crawlgrid\n");
    window = std::make_unique<SettingsWindow>(modules, nullptr);
    EXPECT_TRUE(window->selectDaemonModule(window->daemonModule()));
    ASSERT_NE(window->preview(), nullptr);
    EXPECT_EQ(window->preview()->info().moduleName, "crawlgrid");
    EXPECT_EQ(window->findChild<QSpinBox*>("startAfter")->value(), 2);  // 90 s shows as 2 minutes
    EXPECT_EQ(window->findChild<QSpinBox*>("blankAfter")->value(), 10);
    EXPECT_EQ(window->findChild<QSpinBox*>("lockAfter")->text(), "Never");
    window->findChild<QSpinBox*>("blankAfter")->setValue(0);
    QTest::mouseClick(button("saveDaemon"), Qt::LeftButton);
    EXPECT_EQ(storeFile("saverhost"),
              "[General]\nblankDelay=0\nidleDelay=90\nlockCommand=\nlockDelay=-1\nmodule=crawlgrid\n");
}

TEST_F(SettingsWindowTest, SaysWhetherADaemonRunsOnThisDisplay)
{
    OwnXServer server("320x240");
    ASSERT_FALSE(server.display().empty());
    const std::string previous = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    setenv("DISPLAY", server.display().c_str(), 1);
    {
        window = std::make_unique<SettingsWindow>(modules, nullptr);
        auto* state = window->findChild<QLabel*>("daemonState");
        ASSERT_NE(state, nullptr);
        EXPECT_TRUE(state->text().startsWith("No saverhost daemon runs on this display"))
            << state->text().toStdString();
        XConnection connection;
        DisplayClaim claim(connection, false);
        QTest::mouseClick(button("saveDaemon"), Qt::LeftButton);
        EXPECT_EQ(state->text().toStdString(),
                  "A saverhost daemon runs on this display (PID " + std::to_string(getpid())
                      + ") and follows these settings.");
    }
    if (previous.empty())
        unsetenv("DISPLAY");
    else
        setenv("DISPLAY", previous.c_str(), 1);
}

// In a Wayland session the daemon's line looks at the lock of the compositor's socket; no
// compositor needs to run for that.
TEST_F(SettingsWindowTest, SaysWhetherADaemonRunsOnThisWaylandDisplay)
{
    TempDir runtime;
    const char* previous = std::getenv("XDG_RUNTIME_DIR");
    const std::string previousRuntime = previous ? previous : "";
    setenv("XDG_RUNTIME_DIR", runtime.str().c_str(), 1);
    setenv("WAYLAND_DISPLAY", "wayland-9", 1);
    {
        window = std::make_unique<SettingsWindow>(modules, nullptr);
        auto* state = window->findChild<QLabel*>("daemonState");
        ASSERT_NE(state, nullptr);
        EXPECT_TRUE(state->text().startsWith("No saverhost daemon runs on this display"))
            << state->text().toStdString();
        WaylandSessionClaim claim(runtime.file("wayland-9"), false);
        QTest::mouseClick(button("saveDaemon"), Qt::LeftButton);
        EXPECT_EQ(state->text().toStdString(),
                  "A saverhost daemon runs on this display (PID " + std::to_string(getpid())
                      + ") and follows these settings.");
    }
    unsetenv("WAYLAND_DISPLAY");
    if (previousRuntime.empty())
        unsetenv("XDG_RUNTIME_DIR");
    else
        setenv("XDG_RUNTIME_DIR", previousRuntime.c_str(), 1);
}

}  // namespace
