// A kit installed without its path library, as a broken package leaves it: this program runs
// on copies of libsaverkit.so and libsaverkit-core.so in a folder of their own (ctest puts it
// first on the library path). Whole pixels are still drawn; paths are not, and the log says
// once why.
#include "MappedCairo.h"
#include <saverkit/BezierPath.h>
#include <saverkit/host/Canvas.h>
#include <saverkit/testing/TestHooks.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>
#include <vector>

using namespace saverkit;

namespace {

TEST(PathLibraryAbsent, WholePixelsAreDrawnAndAMissingPathLibraryIsSaidOnce)
{
    Dl_info kit{};
    ASSERT_NE(dladdr(reinterpret_cast<const void*>(&BezierPath::defaultLineWidth), &kit), 0);
    ASSERT_EQ(std::string(kit.dli_fname), std::string(KIT_WITHOUT_PATHS) + "/libsaverkit.so");

    std::vector<std::string> logged;
    TestHooks::captureLogWith([&logged](const std::string& line) { logged.push_back(line); });
    const Color red = Color::colorWithCalibratedRed(1, 0, 0, 1);
    for (int canvases = 0; canvases < 2; ++canvases) {
        Canvas canvas(20, 10);
        BezierPath path = BezierPath::bezierPath();
        path.moveToPoint(Point{1, 1});
        path.lineToPoint(Point{15, 2});
        path.lineToPoint(Point{7, 9});
        path.closePath();
        canvas.fillPath(path, red, true);
        canvas.strokePath(path, red, true);
        canvas.strokeLine(Point{0, 0}, Point{20, 10}, 2, red, true);
        canvas.fillRect(makeRect(0.5, 0.5, 3, 3), red, true);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(canvas.pixelAt(x, y), 0xff000000u) << "at (" << x << ", " << y << ")";
        canvas.fillRect(makeRect(2, 3, 4, 5), red, true);
        EXPECT_EQ(canvas.pixelAt(2, 3), 0xffff0000u);
        EXPECT_EQ(canvas.pixelAt(5, 7), 0xffff0000u);
        EXPECT_EQ(canvas.pixelAt(6, 7), 0xff000000u);
    }
    TestHooks::captureLogWith({});
    EXPECT_EQ(logged,
              std::vector<std::string>{"cannot draw paths: the path library cannot be loaded: " KIT_WITHOUT_PATHS
                                       "/libsaverkit-paths.so: cannot open shared object file: No such file "
                                       "or directory"});
    EXPECT_FALSE(cairoMapped());
}

}  // namespace
