// The daemon's follower of saverhost.ini, in process: each problem with a value is said once
// while it lasts and again when it comes back, and no more is remembered than the problems of
// the file as it is now.
#include "daemon/HostSettingsWatcher.h"
#include "Eventually.h"
#include "TempDir.h"
#include <saverkit/host/HostServices.h>
#include <saverkit/testing/TestHooks.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's own count (its header comes with clang, not with gcc).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

using namespace saverkit;

namespace {

// Bytes the program holds allocated now.
std::size_t allocatedBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

class FollowedSettings : public testing::Test {
protected:
    void SetUp() override
    {
        HostServices::setConfigDirectory(dir.str());
        TestHooks::resetAllDefaults();
        TestHooks::captureLogWith([this](const std::string& line) {
            ++lines;
            last = line;
        });
    }
    void TearDown() override
    {
        TestHooks::captureLogWith(nullptr);
        TestHooks::resetAllDefaults();
        HostServices::setConfigDirectory("");
    }

    void write(const std::string& lines) { writeFile(dir.file("saverhost.ini"), "[General]\n" + lines); }
    // Lets the watcher see the file until `condition` holds.
    template<typename Condition> bool followed(Condition condition)
    {
        return eventually([&] {
            QCoreApplication::processEvents();
            return condition();
        });
    }

    int argc = 1;
    char name[10] = "settings";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    TempDir dir;
    int lines = 0;
    std::string last;
};

TEST_F(FollowedSettings, AProblemIsSaidOnceWhileItLastsAndAgainWhenItComesBack)
{
    const std::string said = "saverhost.ini: idleDelay \"soon\" is not a whole number from 1 to 32767; using 600";
    write("idleDelay=soon\n");
    HostSettingsWatcher watcher;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(last, said);
    write("idleDelay=soon\nlockDelay=5\n");
    ASSERT_TRUE(followed([&] { return watcher.settings().lockDelay == 5; }));
    EXPECT_EQ(lines, 1) << "said again while it lasted: " << last;
    write("idleDelay=30\nlockDelay=5\n");
    ASSERT_TRUE(followed([&] { return watcher.settings().idleDelay == 30; }));
    write("idleDelay=soon\nlockDelay=5\n");
    ASSERT_TRUE(followed([&] { return lines == 2; })) << "not said when it came back";
    EXPECT_EQ(last, said);
}

TEST_F(FollowedSettings, ManyDifferentBadValuesOneAfterTheOtherLeaveMemoryFlat)
{
    write("idleDelay=bad\n");
    HostSettingsWatcher watcher;
    const std::string padding(40000, 'x');
    std::size_t afterTen = 0;
    for (int i = 1; i <= 300; ++i) {
        write("idleDelay=" + padding + std::to_string(i) + "\n");
        ASSERT_TRUE(followed([&] { return lines == i + 1; })) << "value " << i << " was not read";
        if (i == 10)
            afterTen = allocatedBytes();
    }
    // Remembering every value said would hold 12 MB by now.
    EXPECT_LT(allocatedBytes(), afterTen + 2'000'000) << "grew from " << afterTen;
}

}  // namespace
