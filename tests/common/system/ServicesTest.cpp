#include <saverkit/Allocation.h>
#include <saverkit/Beep.h>
#include <saverkit/Clock.h>
#include <saverkit/Log.h>
#include <saverkit/host/HostServices.h>
#include <saverkit/testing/TestHooks.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <regex>
#include <unistd.h>
#include <vector>

using namespace saverkit;

TEST(Log, WritesOneStampedLinePerMessageOnStandardError)
{
    testing::internal::CaptureStderr();
    logMessage("Circum = %f", 2.5);
    logMessage("two\nlines");
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string pid = std::to_string(getpid());
    const std::regex line("[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} test_host_services\\[" + pid
                          + "\\]: Circum = 2\\.500000\n[A-Z][a-z]{2} [ 0-9][0-9] [0-9:]{8} test_host_services\\[" + pid
                          + "\\]: two\nlines\n");
    EXPECT_TRUE(std::regex_match(err, line)) << err;
}

TEST(Log, TestsCanCaptureTheMessages)
{
    std::vector<std::string> lines;
    TestHooks::captureLogWith([&](const std::string& text) { lines.push_back(text); });
    logMessage("one_point_oh = %f", 1.0);
    logMessage("%s", std::string(5000, 'x').c_str());  // long messages are not cut
    TestHooks::captureLogWith(nullptr);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "one_point_oh = 1.000000");
    EXPECT_EQ(lines[1].size(), 5000u);
}

namespace {
int rung = 0;
void ring()
{
    ++rung;
}
}  // namespace

TEST(Beep, HeadlessBeepsAreCountedAndLogged)
{
    std::vector<std::string> lines;
    TestHooks::captureLogWith([&](const std::string& text) { lines.push_back(text); });
    const int before = TestHooks::beepCount();
    beep();
    EXPECT_EQ(TestHooks::beepCount(), before + 1);
    EXPECT_EQ(lines, std::vector<std::string>{"beep"});
    HostServices::setRinger(ring);
    beep();
    HostServices::setRinger(nullptr);
    TestHooks::captureLogWith(nullptr);
    EXPECT_EQ(rung, 1);
    EXPECT_EQ(TestHooks::beepCount(), before + 2);
    EXPECT_EQ(lines.size(), 1u);
}

TEST(Clock, LiveVirtualAndFixedModes)
{
    HostServices::useLiveClock();
    const std::time_t before = std::time(nullptr);
    const std::time_t now = Clock::now();
    EXPECT_GE(now, before);
    EXPECT_LE(now, std::time(nullptr));

    HostServices::useVirtualClock(30);
    EXPECT_EQ(Clock::now(), 1000000000);  // before the first frame
    const std::pair<long, std::time_t> frames[]
        = {{0, 1000000000}, {29, 1000000000}, {30, 1000000001}, {9000, 1000000300}, {8999, 1000000299}};
    for (const auto& [frame, seconds] : frames) {
        HostServices::setClockFrame(frame);
        EXPECT_EQ(Clock::now(), seconds) << frame;
    }
    HostServices::useVirtualClock(7.5);
    HostServices::setClockFrame(15);
    EXPECT_EQ(Clock::now(), 1000000002);

    TestHooks::useFixedClock(12345);
    EXPECT_EQ(Clock::now(), 12345);
    HostServices::useLiveClock();
}

TEST(Allocation, ZeroFilledAndFailingOnOverflowOrWhenTestsSaySo)
{
    auto* block = static_cast<unsigned char*>(allocZeroed(100, 4));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(block[i], 0);
    freeBlock(block);
    EXPECT_EQ(allocZeroed(SIZE_MAX / 2, 4), nullptr);

    TestHooks::failAllocationWhen([](std::size_t bytes) { return bytes == 3844; });
    EXPECT_EQ(allocZeroed(961, 4), nullptr);
    void* other = allocZeroed(960, 4);
    EXPECT_NE(other, nullptr);
    freeBlock(other);
    TestHooks::resetAllocationFailure();
    void* again = allocZeroed(961, 4);
    EXPECT_NE(again, nullptr);
    freeBlock(again);
    freeBlock(nullptr);
}
