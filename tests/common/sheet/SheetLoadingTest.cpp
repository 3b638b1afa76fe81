#include <saverkit/Bundle.h>
#include <saverkit/CheckBox.h>
#include <saverkit/SheetOwner.h>
#include <saverkit/TextField.h>
#include <saverkit/testing/TestHooks.h>

#include <QApplication>

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace saverkit;

namespace {

// An owner asking the Crawlgrid interface file for outlets and actions it may not have.
class Owner : public SheetOwner {
public:
    explicit Owner(std::string textOutlet, std::string actionName = "closeSheet_save:")
        : textOutlet_(std::move(textOutlet)), actionName_(std::move(actionName))
    {
    }

    void connectSheet(SheetConnector& connector) override
    {
        connector.window(sheet);
        connector.outlet(textOutlet_.c_str(), field);
        connector.outlet("IBtorusMode", box);
        for (const char* name : {"updateConfigureSheet:", "closeSheet_cancel:", "checkUpdates:"})
            connector.action(name, [](void*) {});
        connector.action(actionName_.c_str(), [this](void*) { ++saves; });
    }

    Window* sheet = nullptr;
    TextField* field = nullptr;
    CheckBox* box = nullptr;
    int saves = 0;

private:
    std::string textOutlet_, actionName_;
};

std::vector<std::string> logged;

class SheetLoading : public testing::Test {
protected:
    void SetUp() override
    {
        logged.clear();
        TestHooks::captureLogWith([](const std::string& line) { logged.push_back(line); });
    }
    void TearDown() override { TestHooks::captureLogWith({}); }
};

TEST_F(SheetLoading, ConnectsOutletsAndActionsOnce)
{
    Owner owner("IBantSizeField");
    Window* sheet = loadNibNamed("Crawlgrid", owner);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(owner.sheet, sheet);
    ASSERT_NE(owner.field, nullptr);
    owner.field->setStringValue("  42 cells");
    EXPECT_EQ(owner.field->intValue(), 42);
    EXPECT_EQ(owner.field->floatValue(), 42.0f);
    EXPECT_EQ(loadNibNamed("Crawlgrid", owner), sheet);
    EXPECT_TRUE(logged.empty());
}

TEST_F(SheetLoading, AnythingMissingConnectsNothingAndSaysWhat)
{
    struct Case {
        const char* outlet;
        const char* action;
        const char* file;
        const char* line;
    } cases[] = {
        {"IBnoSuchField", "closeSheet_save:", "Crawlgrid", "options sheet Crawlgrid: no text field IBnoSuchField"},
        {"IBtorusMode", "closeSheet_save:", "Crawlgrid", "options sheet Crawlgrid: not a text field IBtorusMode"},
        {"IBantSizeField", "closeSheet_keep:", "Crawlgrid",
         "options sheet Crawlgrid: no action closeSheet_save: for saveButton"},
        {"IBantSizeField", "closeSheet_save:", "NoSuchSheet", "options sheet NoSuchSheet: no interface file"},
    };
    for (const Case& c : cases) {
        logged.clear();
        Owner owner(c.outlet, c.action);
        EXPECT_EQ(loadNibNamed(c.file, owner), nullptr) << c.line;
        EXPECT_EQ(owner.sheet, nullptr);
        EXPECT_EQ(owner.box, nullptr) << "nothing connected when something is missing";
        EXPECT_EQ(logged, std::vector<std::string>{c.line});
    }
}

TEST_F(SheetLoading, AnInterfaceFileThatIsNotARegularFileIsNotOpened)
{
    const std::string fifo = Bundle::bundleForClass(typeid(Owner)).resourcePath() + "/Fifo.ui";
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);  // opened to read, it would block for good
    Owner owner("IBantSizeField");
    EXPECT_EQ(loadNibNamed("Fifo", owner), nullptr);
    unlink(fifo.c_str());
    EXPECT_EQ(logged, std::vector<std::string>{"options sheet Fifo: " + fifo + " is not a regular file"});
}

}  // namespace
