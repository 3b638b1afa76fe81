#include "AstrowhirlFixture.h"

#include <saverkit/OpenGLView.h>
#include <saverkit/ScreenSaverDefaults.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace saverkit;

using namespace astrotest;

class SceneTest : public AstrowhirlTest {
protected:
    void storeSetting(const std::function<void(ScreenSaverDefaults&)>& change)
    {
        storeCurrentSettings();
        change(defaults());
        ASSERT_TRUE(defaults().synchronize());
    }
    Picture firstFrame()
    {
        auto view = startedView(pictureWidth, pictureHeight);
        view->animateOneFrame();
        return picture(*view);
    }
    // Lit pixels outside the band around the ray from the centre to the right.
    static int litOutsideRightRay(const Picture& p)
    {
        int count = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                double dx = (x + 0.5 - p.width / 2.0) / pixelsPerUnit;
                double dy = (y + 0.5 - p.height / 2.0) / pixelsPerUnit;
                bool inBand = std::abs(dy) <= 1.1 && dx >= -1.1;
                count += !inBand && !isBlack(p.at(x, y));
            }
        return count;
    }
};

TEST_F(SceneTest, StartModeZeroPutsEveryStarOnOneRay)
{
    Picture ray = firstFrame();
    EXPECT_EQ(litOutsideRightRay(ray), 0);
    for (double d : {0.0, 1.0, 2.0, 3.0, 4.0, 4.9})
        EXPECT_FALSE(isBlack(pixelAtUnits(ray, d, 0))) << "at distance " << d;
    EXPECT_TRUE(isBlack(pixelAtUnits(ray, 6.5, 0)));

    storeSetting([](auto& d) { d.setInteger(1, "startMode"); });
    EXPECT_GT(litOutsideRightRay(firstFrame()), 0);
}

// The field follows from the clock's second alone: A and B first, then r, g, b per star, the
// angle summed in single precision and reduced in double; after the first frame star 0 has
// crossed the centre and drawn its new colour. Compared bit for bit.
TEST_F(SceneTest, ScatteredFieldFollowsFromTheSeconds)
{
    storeSetting([](auto& d) { d.setInteger(1, "startMode"); });
    auto view = startedView(32, 24);
    view->animateOneFrame();

    struct Expected {
        int r, g, b;
        float dist, angle, speed;
    } expected[AstrowhirlView::starCount];
    auto draw = [](Expected& e) {
        e.r = static_cast<int>(random() % 256);
        e.g = static_cast<int>(random() % 256);
        e.b = static_cast<int>(random() % 256);
    };
    srandom(static_cast<unsigned>(fixedClockSeconds));
    const volatile float a = static_cast<float>(random());
    const volatile float b = static_cast<float>(random());
    for (int i = 0; i < AstrowhirlView::starCount; ++i) {
        const volatile float product = b * static_cast<float>(i);
        const volatile float sum = a + product / 50.0f;
        expected[i].angle = static_cast<float>(std::fmod(static_cast<double>(sum), 360.0));
        expected[i].speed = static_cast<float>(i) / 50.0f;
        expected[i].dist = expected[i].speed * 5.0f;
        draw(expected[i]);
    }
    for (Expected& e : expected) {
        const volatile float sum = e.angle + e.speed;
        e.angle = static_cast<float>(std::fmod(static_cast<double>(sum), 360.0));
        e.dist -= 0.01f;
        if (e.dist < 0) {
            e.dist += 5.0f;
            draw(e);
        }
    }

    auto bits = [](float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return u;
    };
    for (int i = 0; i < AstrowhirlView::starCount; ++i) {
        const Star& s = view->star[i];
        EXPECT_EQ(bits(s.angle), bits(expected[i].angle)) << "star " << i;
        EXPECT_EQ(bits(s.dist), bits(expected[i].dist)) << "star " << i;
        EXPECT_EQ(bits(s.speed), bits(expected[i].speed)) << "star " << i;
        EXPECT_EQ((std::array{s.r, s.g, s.b}), (std::array{expected[i].r, expected[i].g, expected[i].b}))
            << "star " << i;
    }
}

// The same rules worked out by hand for three stars, so that a misreading the test above shares
// with the view cannot pass. At 1,000,000,000 s the first two draws are A = 1168042403 and
// B = 1559023623; in single precision (steps of 128) A = 1168042368 and B = 1559023616.
//   star 0: A + 0 = 1168042368 = 360 * 3244562 + 48                        -> angle 48
//   star 1: B / 50 = 31180472.32 -> 31180472; A + that = 1199222840 -> 1199222784
//           = 360 * 3331174 + 144                                          -> angle 144
//   star 2: 2B / 50 = 62360944.64 -> 62360944; A + that = 1230403312 -> 1230403328
//           = 360 * 3417787 + 8                                            -> angle 8
// (in double precision star 0 would be at 83 and star 1 at 235.46). Each star then draws r, g, b
// (random() mod 256: 169 105 154, 136 74 170, 113 221 102, ...). The first frame turns each by
// its speed i / 50 and moves it 0.01 inwards: star 0 crosses the centre, returns at 4.99 and
// draws the 151st to 153rd numbers after A and B, 714632941 1773499853 974278393 -> 237 205 249.
TEST_F(SceneTest, HandWorkedStarsAfterTheFirstFrame)
{
    storeSetting([](auto& d) { d.setInteger(1, "startMode"); });
    auto view = startedView(32, 24);
    view->animateOneFrame();

    struct Worked {
        int index;
        float angle, dist;
        int r, g, b;
    };
    const Worked worked[] = {
        {0, 48.0f, 4.99f, 237, 205, 249},
        {1, 144.02f, 0.09f, 136, 74, 170},
        {2, 8.04f, 0.19f, 113, 221, 102},
    };
    for (const Worked& w : worked) {
        const Star& s = view->star[w.index];
        EXPECT_FLOAT_EQ(s.angle, w.angle) << "star " << w.index;
        EXPECT_FLOAT_EQ(s.dist, w.dist) << "star " << w.index;
        EXPECT_EQ((std::array{s.r, s.g, s.b}), (std::array{w.r, w.g, w.b})) << "star " << w.index;
    }
}

// Two views set up in the same second see the same star field.
TEST_F(SceneTest, SameSecondSameField)
{
    EXPECT_EQ(firstFrame(), firstFrame());
}

// Star 24 red on the right, star 25 green on the left, every other star black and above.
TEST_F(SceneTest, TwinsOfColourModes)
{
    struct Spot {
        int red, green;
    };
    struct Mode {
        int colorMode;
        Spot right, left, top;
    };
    const int full = 200, half = 100;  // 200 at alpha 255; about half that at alpha 127
    const Mode modes[] = {
        {0, {full, 0}, {0, full}, {0, 0}},
        {1, {full, full}, {full, full}, {0, 0}},  // each twin carries the mirror star's colour
        {2, {half, half}, {0, half}, {half, 0}},  // twin of star i is star i + 1, all at alpha 127
    };
    for (const Mode& m : modes) {
        storeSetting([&](auto& d) { d.setInteger(m.colorMode, "colorMode"); });
        auto view = startedView(pictureWidth, pictureHeight);
        view->animateOneFrame();
        darkenAllStars(*view);
        placeStar(*view, 24, full, 0, 0, 0, 3);
        placeStar(*view, 25, 0, full, 0, 180, 3);
        view->blinkIndex = 1;
        view->blinkCounter = 0;
        view->animateOneFrame();
        Picture p = picture(*view);

        auto expectSpot = [&](const char* where, double x, double y, Spot s) {
            std::uint32_t pixel = pixelAtUnits(p, x, y);
            EXPECT_NEAR(red(pixel), s.red, 8) << "mode " << m.colorMode << " " << where;
            EXPECT_NEAR(green(pixel), s.green, 8) << "mode " << m.colorMode << " " << where;
            EXPECT_EQ(blue(pixel), 0) << "mode " << m.colorMode << " " << where;
        };
        expectSpot("right", 3, 0, m.right);
        expectSpot("left", -3, 0, m.left);
        expectSpot("top", 0, 3, m.top);
    }
}

TEST_F(SceneTest, BlinkIndexAdvancesEveryElevenFrames)
{
    storeSetting([](auto& d) { d.setInteger(2, "colorMode"); });
    auto view = startedView(32, 24);
    std::vector<int> changes;
    for (int frame = 1; frame <= 34; ++frame) {
        int before = view->blinkIndex;
        view->animateOneFrame();
        if (view->blinkIndex != before)
            changes.push_back(frame);
    }
    EXPECT_EQ(changes, (std::vector<int>{11, 22, 33}));
    EXPECT_EQ(view->blinkIndex, 3);
}

TEST_F(SceneTest, ResizeBetweenFramesRestartsTheField)
{
    auto view = startedView(pictureWidth, pictureHeight);
    for (int frame = 0; frame < 5; ++frame)
        view->animateOneFrame();
    view->setFrameSize(Size{128, 96});
    view->gSpin = 0;  // the spin goes on across a resize; align it with a fresh view's
    view->animateOneFrame();

    auto fresh = startedView(128, 96);
    fresh->animateOneFrame();
    Picture resized = picture(*view);
    EXPECT_EQ(resized.width, 128);
    EXPECT_EQ(resized, picture(*fresh));
}

TEST_F(SceneTest, OneDisplayListAfterRebuilds)
{
    auto view = startedView(32, 24);
    view->animateOneFrame();
    view->setFrameSize(Size{40, 30});
    view->animateOneFrame();
    view->BuildList();
    view->BuildList();

    int lists = 0;
    for (GLuint name = 1; name < 64; ++name)
        lists += glIsList(name) ? 1 : 0;
    EXPECT_EQ(lists, 1);
    EXPECT_TRUE(glIsList(view->starList));
}

TEST_F(SceneTest, ZeroHeightKeepsTheProjectionFinite)
{
    auto view = startedView(32, 24);
    view->animateOneFrame();
    for (auto [width, height] : {std::pair{32, 0}, std::pair{0, 0}, std::pair{0, 24}}) {
        view->ReSizeGLScene(width, height);
        GLfloat projection[16];
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        for (GLfloat v : projection)
            EXPECT_TRUE(std::isfinite(v)) << width << "x" << height;
    }
    view->setFrameSize(Size{32, 0});
    view->animateOneFrame();  // nothing to draw into, and nothing breaks
    int w = -1, h = -1;
    EXPECT_TRUE(view->_view->openGLContext()->readPixels(w, h).empty());
    EXPECT_EQ(h, 0);
}
