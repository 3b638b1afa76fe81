// `saverhost render` of the OpenGL module under an address-space limit. Mesa's software
// rasteriser starts a thread per core, each with its stack and heap, and crashes or hangs where
// an allocation fails while it sets up: under limits from about 300 MB to 1.6 GB it did. A
// render must end as a render should: with its picture, or with one line and exit 1.
#include "Process.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr const char* lastFrame = "astrowhirl-000029.png";

// The render's last picture at `size`, made under `limit` (an argument of ulimit -v; none when
// empty).
ProcessResult renderUnder(const std::string& limit, const std::string& size, const TempDir& home)
{
    std::vector<std::string> env = currentEnvironment();
    env.push_back("HOME=" + home.str());
    env.push_back("SAVERHOST_SAVERS=" BUILD_SAVERS_DIR);
    const std::string ulimit = limit.empty() ? "" : "ulimit -v " + limit + " && ";
    ChildProcess render({"/bin/sh", "-c", ulimit + "exec \"$0\" \"$@\"", SAVERHOST_BINARY, "render", "astrowhirl",
                         "--frames", "30", "--size", size, "--seed", "3", "--out", home.str(), "--config-dir",
                         home.str()},
                        env);
    return render.finish(60000);
}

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
    // The picture each size gives without a limit: a limited render that works draws the same.
    std::map<std::string, std::string> pictures;
    for (const Row& row : rows)
        if (!pictures.count(row.size)) {
            const TempDir free;
            ASSERT_EQ(renderUnder("", row.size, free).status, 0) << row.size;
            pictures[row.size] = readFile(free.path() / lastFrame);
            ASSERT_FALSE(pictures[row.size].empty()) << row.size;
        }
    for (const Row& row : rows) {
        const TempDir home;
        const ProcessResult result = renderUnder(row.kilobytes, row.size, home);
        SCOPED_TRACE(std::string("ulimit -v ") + row.kilobytes + ", " + row.size + "\n" + result.err);
        if (result.status == 0) {
            EXPECT_TRUE(readFile(home.path() / lastFrame) == pictures[row.size]) << "another picture";
            EXPECT_EQ(result.err, "");
        } else {
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.err, "saverhost: out of memory\n");
        }
    }
}

}  // namespace
