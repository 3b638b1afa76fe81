// Out of memory is a failure of the command, in one line with exit status 1: never a crash,
// an abort, or a complaint about the user's input.
#include "HostProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Leaves the process no memory for a picture of 2^26 pixels (256 MiB) while it has plenty for
// a small one. The address sanitizer reserves terabytes of address space at its start, which a
// limit on the address space would refuse; there its allocator's own limit stands in.
void withoutMemoryForLargePictures(HostProcess& host)
{
#if defined(__SANITIZE_ADDRESS__)
    const char* options = std::getenv("ASAN_OPTIONS");
    host.setEnvironment("ASAN_OPTIONS",
                        std::string(options ? options : "")
                            + ":allocator_may_return_null=1:max_allocation_size_mb=128");
#else
    host.setLimit("--as=" + std::to_string(320 << 20));
#endif
}

TEST(OutOfMemory, APictureThatCannotBeAllocatedEndsTheRender)
{
    TempDir out, config;
    HostProcess host;
    withoutMemoryForLargePictures(host);
    const ProcessResult small = host.run(
        {"render", "fixture", "--size", "64x48", "--frames", "1", "--out", out.str(), "--config-dir", config.str()});
    ASSERT_EQ(small.status, 0) << small.err;
    const ProcessResult large = host.run({"render", "fixture", "--size", "16384x4096", "--frames", "1", "--out",
                                          out.str(), "--config-dir", config.str()});
    EXPECT_EQ(large.status, 1) << large.err;
    const std::string last = "saverhost: fixture: out of memory for its 16384 x 4096 picture\n";
    ASSERT_GE(large.err.size(), last.size()) << large.err;
    EXPECT_EQ(large.err.substr(large.err.size() - last.size()), last) << large.err;
    EXPECT_EQ(large.err.find("refused"), std::string::npos) << large.err;
    EXPECT_EQ(out.entries(), std::vector<std::string>{"fixture-000000.png"});
}

// An allocation that fails inside the module, on the virtual clock and on the event loop alike.
TEST(OutOfMemory, AFailedAllocationInAFrameIsOneLine)
{
    for (const std::vector<std::string>& command : {std::vector<std::string>{"render", "fixture", "--size", "64x48"},
                                                    std::vector<std::string>{"run", "fixture", "--window"}}) {
        SCOPED_TRACE(command.front());
        TempDir out, config;
        std::vector<std::string> args = command;
        args.insert(args.end(), {"--config-dir", config.str()});
        if (command.front() == "render")
            args.insert(args.end(), {"--out", out.str()});
        HostProcess host;
        host.setEnvironment("FIXTURE_OUT_OF_MEMORY", "1");
        const ProcessResult result = host.run(args, 20000);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "saverhost: out of memory\n");
        EXPECT_TRUE(out.entries().empty());
    }
}

// The video encoders' own allocations fail inside their libraries, which call it an error of
// their own: every limit ends with the video or with one line saying what ran out.
TEST(OutOfMemory, AVideoEncoderShortOfMemoryIsOneLine)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than these limits leave";
#endif
    for (const char* format : {"mp4", "webm"})
        for (const int megabytes : {300, 450, 600, 1000}) {
            SCOPED_TRACE(std::string(format) + " under " + std::to_string(megabytes) + " MB");
            TempDir out, config;
            HostProcess host;
            host.setLimit("--as=" + std::to_string(megabytes << 20));
            const std::string video = out.str() + "/fixture." + format;
            const ProcessResult result = host.run({"render", "fixture", "--size", "1920x1080", "--frames", "10",
                                                   "--video", video, "--config-dir", config.str()});
            if (result.status == 0) {
                EXPECT_EQ(out.entries(), std::vector<std::string>{std::string("fixture.") + format});
            } else {
                EXPECT_EQ(result.status, 1);
                EXPECT_EQ(result.err, "saverhost: out of memory\n");
                EXPECT_TRUE(out.entries().empty());
            }
        }
}

}  // namespace
