// `saverhost render` of the OpenGL module under an address-space limit. Mesa's software
// rasteriser starts a thread per core, each with its stack and heap: under a limit between
// about 300 MB and 1.6 GB it used to crash (or hang) while making its first context. A render
// must end as a render should: with its picture, or with one line and exit 1.
#include "Process.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The render's last picture, made under `limit` (an argument of ulimit -v; none when empty).
ProcessResult renderUnder(const std::string& limit, const TempDir& home)
{
    std::vector<std::string> env = currentEnvironment();
    env.push_back("HOME=" + home.str());
    env.push_back("SAVERHOST_SAVERS=" BUILD_SAVERS_DIR);
    const std::string ulimit = limit.empty() ? "" : "ulimit -v " + limit + " && ";
    ChildProcess render({"/bin/sh", "-c", ulimit + "exec \"$0\" \"$@\"", SAVERHOST_BINARY, "render", "astrowhirl",
                         "--frames", "10", "--seed", "3", "--out", home.str(), "--config-dir", home.str()},
                        env);
    return render.finish(60000);
}

TEST(RenderUnderAMemoryLimit, EndsWithItsPictureOrOneLine)
{
    const TempDir free;
    ASSERT_EQ(renderUnder("", free).status, 0);
    const std::string picture = readFile(free.path() / "astrowhirl-000009.png");
    ASSERT_FALSE(picture.empty());
    for (const char* kilobytes : {"1000000", "1500000"}) {
        const TempDir home;
        const ProcessResult result = renderUnder(kilobytes, home);
        SCOPED_TRACE(std::string("ulimit -v ") + kilobytes + "\n" + result.err);
        if (result.status == 0) {
            // The picture it would make without the limit, not one the limit spoilt.
            EXPECT_TRUE(readFile(home.path() / "astrowhirl-000009.png") == picture) << "another picture";
        } else {
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
        }
    }
}

}  // namespace
