// The kept rasteriser-thread counts: what one start keeps the next finds under the same key,
// and a run whose frames no longer fit their period with the kept count forgets it.
#include "RasteriserThreadCache.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class KeptCounts : public testing::Test {
protected:
    void SetUp() override { setenv("XDG_CACHE_HOME", cache.str().c_str(), 1); }
    void TearDown() override { unsetenv("XDG_CACHE_HOME"); }
    TempDir cache;
};

void burnCpu(double seconds)
{
    const double until = RasteriserThreadCache::processCpuSeconds() + seconds;
    while (RasteriserThreadCache::processCpuSeconds() < until) {}
}

TEST_F(KeptCounts, EachKeyKeepsItsOwnCount)
{
    EXPECT_FALSE(RasteriserThreadCache::kept("a 960x600@30").has_value());
    RasteriserThreadCache::keep("a 960x600@30", 2, 0.01);
    RasteriserThreadCache::keep("a 1920x1080@30", 4, 0.02);
    RasteriserThreadCache::keep("hardware", 0, 0);
    EXPECT_EQ(RasteriserThreadCache::kept("a 960x600@30"), 2);
    EXPECT_EQ(RasteriserThreadCache::kept("a 1920x1080@30"), 4);
    EXPECT_EQ(RasteriserThreadCache::kept("hardware"), 0);
    EXPECT_FALSE(RasteriserThreadCache::kept("a 960x600").has_value());
    RasteriserThreadCache::keep("a 960x600@30", 1, 0.005);
    EXPECT_EQ(RasteriserThreadCache::kept("a 960x600@30"), 1);
    RasteriserThreadCache::forget("a 960x600@30");
    EXPECT_FALSE(RasteriserThreadCache::kept("a 960x600@30").has_value());
    EXPECT_EQ(RasteriserThreadCache::kept("a 1920x1080@30"), 4);
}

// 500 frames a second: a second of frames that take no time keeps the count, one of frames
// that take more CPU than their period forgets it.
TEST_F(KeptCounts, FramesThatMissTheirPeriodForgetTheCount)
{
    for (const bool slow : {false, true}) {
        SCOPED_TRACE(slow ? "slow frames" : "quick frames");
        RasteriserThreadCache::keep("key", 1, 0.001);
        KeptCountWatch watch("key", 1, 500);
        for (int frame = 0; frame <= 500; ++frame) {
            if (slow)
                burnCpu(0.0025);
            watch.frameDrawn();
        }
        EXPECT_EQ(RasteriserThreadCache::kept("key").has_value(), !slow);
    }
}

}  // namespace
