#include "TempDir.h"
#include <saverkit/VersionCheck.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace saverkit;

namespace {

// The fuzzers' seeds, with the inputs they once crashed on, run in every build: each version
// database gives one of the three messages.
TEST(HostileInputTest, EveryVersionSeedGivesOneOfTheThreeMessages)
{
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SAVER_FUZZ_CORPUS "/version")) {
        const std::string message = VersionCheck::messageForDocument(readFile(entry.path()), "crawlgrid", "1.0.2");
        EXPECT_TRUE(message == VersionCheck::couldNotConnect || message == VersionCheck::upToDate
                    || message == VersionCheck::newVersionAvailable)
            << entry.path() << ": " << message;
        ++seeds;
    }
    EXPECT_GT(seeds, 0);
}

TEST(HostileInputTest, VersionStringHoldingANulByteIsNotTheRelease)
{
    const std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                                 "<key>crawlgrid</key><string>1.0.2"
        + std::string(1, '\0') + "x</string></dict></plist>";
    EXPECT_EQ(VersionCheck::messageForDocument(document, "crawlgrid", "1.0.2"), VersionCheck::newVersionAvailable);
}

}  // namespace
