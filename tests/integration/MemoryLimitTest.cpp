// `saverhost render` of the OpenGL module under an address-space limit. Mesa's software
// rasteriser starts a thread per core, each with its stack and heap, and crashes or hangs where
// an allocation fails while it sets up: under limits from about 300 MB to 1.6 GB it did. A
// render must end as a render should: with its picture, or with one line and exit 1.
#include "Process.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

TEST(RenderUnderAMemoryLimit, EndsWithItsPictureOrOneLine)
{
    struct Row {
        const char* kilobytes;
        const char* size;
    };
    // Below about 420 MB the driver used to crash or hang while it built the star's display
    // list, and below 390 MB it failed in three lines of its own and ours.
    const Row rows[] = {{"300000", "64x48"},  {"350000", "64x48"},     {"380000", "64x48"},    {"400000", "64x48"},
                        {"420000", "64x48"},  {"450000", "64x48"},     {"600000", "64x48"},    {"1000000", "64x48"},
                        {"2000000", "64x48"}, {"420000", "1920x1080"}, {"1000000", "800x600"}, {"1500000", "800x600"}};
    for (const Row& row : rows) {
        TempDir home;
        std::vector<std::string> env = currentEnvironment();
        env.push_back("HOME=" + home.str());
        env.push_back("SAVERHOST_SAVERS=" BUILD_SAVERS_DIR);
        ChildProcess render({"/bin/sh", "-c", std::string("ulimit -v ") + row.kilobytes + " && exec \"$0\" \"$@\"",
                             SAVERHOST_BINARY, "render", "astrowhirl", "--frames", "30", "--size", row.size, "--out",
                             home.str(), "--config-dir", home.str()},
                            env);
        const ProcessResult result = render.finish(60000);
        SCOPED_TRACE(std::string("ulimit -v ") + row.kilobytes + ", " + row.size + "\n" + result.err);
        if (result.status == 0) {
            EXPECT_TRUE(std::filesystem::exists(home.path() / "astrowhirl-000029.png"));
            EXPECT_EQ(result.err, "");
        } else {
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.err, "saverhost: out of memory\n");
        }
    }
}

}  // namespace
