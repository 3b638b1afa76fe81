// `saverhost render` of the OpenGL module under an address-space limit. Mesa's software
// rasteriser starts a thread per core, each with its stack and heap: under a limit between
// about 300 MB and 1.6 GB it used to crash (or hang) while making its first context. A render
// must end as a render should: with its picture, or with one line and exit 1.
#include "Process.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

TEST(RenderUnderAMemoryLimit, EndsWithItsPictureOrOneLine)
{
    for (const char* kilobytes : {"1000000", "1500000"}) {
        TempDir home;
        std::vector<std::string> env = currentEnvironment();
        env.push_back("HOME=" + home.str());
        env.push_back("SAVERHOST_SAVERS=" BUILD_SAVERS_DIR);
        ChildProcess render({"/bin/sh", "-c", std::string("ulimit -v ") + kilobytes + " && exec \"$0\" \"$@\"",
                             SAVERHOST_BINARY, "render", "astrowhirl", "--frames", "10", "--out", home.str(),
                             "--config-dir", home.str()},
                            env);
        const ProcessResult result = render.finish(60000);
        SCOPED_TRACE(std::string("ulimit -v ") + kilobytes + "\n" + result.err);
        if (result.status == 0) {
            EXPECT_TRUE(std::filesystem::exists(home.path() / "astrowhirl-000009.png"));
        } else {
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
        }
    }
}

}  // namespace
