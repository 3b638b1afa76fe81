/*
 * Exercises the view tree, the canvas behind a saver view and the screen registry. A view added to
 * another belongs to it and sees the window set on its ancestor. initWithFrame checks the size and
 * makes the canvas, setFrameSize resizes it afterwards, and BezierPath drawing lands in it while
 * its context is the current one. Current context and screen list are held by HostServices outside
 * the views, so they outlast a single test unless reset.
 */
#include <saverkit/Screen.h>
#include <saverkit/ScreenSaverView.h>
#include <saverkit/host/Canvas.h>
#include <saverkit/host/HostServices.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <unistd.h>

using namespace saverkit;

namespace {
// Counts its destruction, to see who owns whom.
struct CountedView : View {
    int* destroyed;
    explicit CountedView(int* counter) : destroyed(counter) {}
    ~CountedView() override { ++*destroyed; }
};
}  // namespace

TEST(View, SuperviewOwnsSubviewsAndRemovingDestroys)
{
    int destroyed = 0;
    {
        // The inner scope ends root's life before the last check: the removal accounts for the
        // first destruction, root's own end for the second.
        View root;
        auto first = std::make_unique<CountedView>(&destroyed);
        // The raw pointer has to be taken before the move, which leaves the unique_ptr empty.
        View* firstView = first.get();
        root.addSubview(std::move(first));
        root.addSubview(std::make_unique<CountedView>(&destroyed));
        ASSERT_EQ(root.subviews().size(), 2u);
        EXPECT_EQ(firstView->superview(), &root);
        firstView->removeFromSuperview();
        EXPECT_EQ(destroyed, 1);
        ASSERT_EQ(root.subviews().size(), 1u);
        root.removeFromSuperview();  // no superview: nothing happens
    }
    EXPECT_EQ(destroyed, 2);
}

TEST(View, WindowIsInheritedFromTheSuperview)
{
    HostServices::setScreens({Screen(7, makeRect(0, 0, 800, 600))});
    Window window(Screen::mainScreen());
    View root;
    auto child = std::make_unique<View>();
    View* childView = child.get();
    root.addSubview(std::move(child));
    // The child is attached before root has a window, so the later setWindow on root must show
    // through an existing link.
    EXPECT_EQ(childView->window(), nullptr);
    root.setWindow(&window);
    EXPECT_EQ(childView->window(), &window);
    ASSERT_NE(childView->window()->screen(), nullptr);
    EXPECT_EQ(childView->window()->screen()->screenNumber(), 7);
}

TEST(View, BoundsHaveTheFramesSizeAtTheOrigin)
{
    View view;
    view.setFrameOrigin({10, 20});
    view.setFrameSize({300.5, 200});
    EXPECT_EQ(view.frame(), makeRect(10, 20, 300.5, 200));
    EXPECT_EQ(view.bounds(), makeRect(0, 0, 300.5, 200));
}

TEST(ScreenSaverView, InitRejectsSizesNoCanvasCanHave)
{
    // -0.5 would truncate to 0, a size that is accepted, so the check has to look at the value
    // before truncation.
    for (Size size : {Size{-1, 10}, Size{10, -0.5}, Size{NAN, 10}, Size{10, INFINITY}, Size{1e12, 10}}) {
        ScreenSaverView view;
        EXPECT_FALSE(view.initWithFrame(Rect{{}, size}, false)) << size.width << " x " << size.height;
        EXPECT_EQ(view.canvas(), nullptr);
    }
}

TEST(ScreenSaverView, InitMakesABlackCanvasOfTheTruncatedSize)
{
    ScreenSaverView view;
    ASSERT_TRUE(view.initWithFrame(makeRect(5, 5, 64.9, 48.2), true));
    EXPECT_TRUE(view.isPreview());
    ASSERT_NE(view.canvas(), nullptr);
    EXPECT_EQ(view.canvas()->width(), 64);
    EXPECT_EQ(view.canvas()->height(), 48);
    // (63, 47) is the last pixel of 64 x 48; black here includes full alpha. The bounds below keep
    // the fractions that the canvas drops.
    EXPECT_EQ(view.canvas()->pixelAt(63, 47), 0xff000000u);
    EXPECT_EQ(view.bounds(), makeRect(0, 0, 64.9, 48.2));

    ScreenSaverView empty;
    EXPECT_TRUE(empty.initWithFrame(makeRect(0, 0, 0, 0), false));
}

namespace {
// Resident memory of this process. The first field of statm is read just to get past it; the
// second counts pages, so 256 pages of 4096 bytes give 1 MiB. If the file can't be read the result
// is 0.
double residentMiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1 << 20);
}
}  // namespace

// A 4K picture is 32 MiB: a view that only draws through OpenGL must not pay for it.
TEST(ScreenSaverView, TheCanvasCostsNoMemoryUntilSomethingDrawsOnIt)
{
    ScreenSaverView view;
    const double before = residentMiB();
    ASSERT_TRUE(view.initWithFrame(makeRect(0, 0, 3840, 2160), false));
    view.setFrameSize({3840, 2100});
    EXPECT_EQ(view.canvas()->takeDamage(), (std::vector<PixelRect>{{0, 0, 3840, 2100}}));
    EXPECT_LT(residentMiB() - before, 8);  // the address sanitizer's shadow of it takes 4

    // The fill needs a current context to reach this canvas. It is cleared again before the view,
    // which owns the canvas, goes out of scope.
    HostServices::setCurrentContext(&view.canvas()->context());
    BezierPath::fillRect(makeRect(0, 0, 3840, 2100));
    HostServices::setCurrentContext(nullptr);
    // 3840 x 2100 pixels of 4 bytes are about 30.8 MiB, hence a limit just below that. The fill
    // leaves the pixels black, so memory, not colour, shows that they were written.
    EXPECT_GT(residentMiB() - before, 28);
    EXPECT_EQ(view.canvas()->pixelAt(3839, 2099), 0xff000000u);
    EXPECT_EQ(view.canvas()->width(), 3840);
    EXPECT_EQ(view.canvas()->takeDamage(), (std::vector<PixelRect>{{0, 0, 3840, 2100}}));
}

TEST(ScreenSaverView, AnimationFlagAndResizeFollowTheHostsCalls)
{
    ScreenSaverView view;
    ASSERT_TRUE(view.initWithFrame(makeRect(0, 0, 10, 10), false));
    EXPECT_FALSE(view.isAnimating());
    view.startAnimation();
    EXPECT_TRUE(view.isAnimating());
    view.stopAnimation();
    EXPECT_FALSE(view.isAnimating());
    view.setFrameSize({20.7, 5});
    EXPECT_EQ(view.canvas()->width(), 20);
    EXPECT_EQ(view.canvas()->height(), 5);
    view.setFrameSize({-3, 5});  // a size the canvas cannot take keeps the picture
    EXPECT_EQ(view.canvas()->width(), 20);
    EXPECT_FALSE(view.hasConfigureSheet());
    EXPECT_EQ(view.configureSheet(), nullptr);
}

TEST(Screen, FirstRegisteredIsMainAndPointersSurviveReRegistering)
{
    // Starts from an empty list, since an earlier test may have left its screens registered.
    HostServices::setScreens({});
    EXPECT_EQ(Screen::mainScreen(), nullptr);
    HostServices::setScreens({Screen(1, makeRect(0, 0, 1920, 1080)), Screen(2, makeRect(1920, 0, 1280, 1024), 2.0)});
    ASSERT_EQ(Screen::screens().size(), 2u);
    Screen* second = Screen::screens()[1];
    EXPECT_EQ(Screen::mainScreen()->screenNumber(), 1);
    EXPECT_EQ(second->devicePixelRatio(), 2.0);
    // The monitor list changes: a window still holding the second screen sees its new frame.
    HostServices::setScreens({Screen(2, makeRect(0, 0, 2560, 1440))});
    // Screen 2 is matched by its number, so it keeps its address while its frame changes, and it
    // becomes main because it now comes first.
    EXPECT_EQ(Screen::mainScreen(), second);
    EXPECT_EQ(second->frame(), makeRect(0, 0, 2560, 1440));
    HostServices::setScreens({});
}
