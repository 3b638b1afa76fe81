/*
 * Checks colour arithmetic: conversion between HSB and RGB in both directions, clamping of odd
 * input, blending, and making a colour current. Expected values pass through two helpers that
 * compare components within 1e-12, since the conversions round. The conversion test runs over one
 * table, so a new colour needs only a new row there.
 */
#include "CurrentCanvas.h"
#include <saverkit/Color.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace saverkit;

namespace {
struct Rgb {
    double r, g, b;
};
struct Hsb {
    double h, s, b;
};

void expectRgb(const Color& c, Rgb rgb)
{
    EXPECT_NEAR(c.redComponent(), rgb.r, 1e-12);
    EXPECT_NEAR(c.greenComponent(), rgb.g, 1e-12);
    EXPECT_NEAR(c.blueComponent(), rgb.b, 1e-12);
}

void expectHsb(const Color& c, Hsb hsb)
{
    EXPECT_NEAR(c.hueComponent(), hsb.h, 1e-12);
    EXPECT_NEAR(c.saturationComponent(), hsb.s, 1e-12);
    EXPECT_NEAR(c.brightnessComponent(), hsb.b, 1e-12);
}

// Colours of the hue circle and their RGB, both ways round.
const struct {
    // For hue 0.25, saturation 0.5 and brightness 0.8, the largest channel is 0.8 and the smallest
    // 0.8 * (1 - 0.5) = 0.4. Six times the hue is 1.5, halfway from yellow to green, so red is
    // 0.6. Greys have no hue of their own, and their rows expect 0.
    Hsb hsb;
    Rgb rgb;
} kTable[] = {
    {{0, 1, 1}, {1, 0, 0}},
    {{1.0 / 6, 1, 1}, {1, 1, 0}},
    {{1.0 / 3, 1, 1}, {0, 1, 0}},
    {{0.5, 1, 1}, {0, 1, 1}},
    {{2.0 / 3, 1, 1}, {0, 0, 1}},
    {{5.0 / 6, 1, 1}, {1, 0, 1}},
    {{0.25, 0.5, 0.8}, {0.6, 0.8, 0.4}},
    {{0.75, 0.25, 0.4}, {0.35, 0.3, 0.4}},
    {{0.9, 0.6, 0.5}, {0.5, 0.2, 0.38}},
    {{0, 0, 0.7}, {0.7, 0.7, 0.7}},
    {{0, 0, 0}, {0, 0, 0}},
};
}  // namespace

TEST(Color, HueSaturationBrightnessGiveTheirRgbAndBack)
{
    for (const auto& row : kTable) {
        SCOPED_TRACE(testing::Message() << "hsb " << row.hsb.h << " " << row.hsb.s << " " << row.hsb.b);
        const Color made = Color::colorWithCalibratedHue(row.hsb.h, row.hsb.s, row.hsb.b, 1);
        expectRgb(made, row.rgb);
        expectHsb(made, row.hsb);
        EXPECT_EQ(made.alphaComponent(), 1);
        // Starts from RGB alone, so hue and saturation have to be computed rather than remembered
        // from construction.
        expectHsb(Color::colorWithCalibratedRed(row.rgb.r, row.rgb.g, row.rgb.b, 1), row.hsb);
    }
}

TEST(Color, HueOneIsHueZeroButTheComponentIsKept)
{
    const Color c = Color::colorWithCalibratedHue(1, 1, 1, 1);
    expectRgb(c, {1, 0, 0});
    // The hue given at construction is kept; deriving it from the red (1, 0, 0) would give 0.
    EXPECT_EQ(c.hueComponent(), 1);
    // Out of range or not a number: clamped into [0, 1], NaN as 0.
    expectRgb(Color::colorWithCalibratedHue(0.5, 2, NAN, 1), {0, 0, 0});
    expectRgb(Color::colorWithCalibratedRed(-1, 3, 0.5, 1), {0, 1, 0.5});
}

TEST(Color, BlendsComponentByComponentAndDerivesHsbFromTheMix)
{
    const Color base = Color::colorWithCalibratedHue(0.25, 0.5, 0.8, 1);  // (0.6, 0.8, 0.4)
    // Each channel moves halfway to 1: 0.6 becomes 0.8, 0.8 becomes 0.9 and 0.4 becomes 0.7.
    expectRgb(base.blendedColorWithFraction(0.5, Color::whiteColor()), {0.8, 0.9, 0.7});
    expectRgb(base.blendedColorWithFraction(0.9, Color::whiteColor()), {0.96, 0.98, 0.94});
    expectRgb(base.blendedColorWithFraction(0.5, Color::blackColor()), {0.3, 0.4, 0.2});
    expectRgb(base.blendedColorWithFraction(0.9, Color::blackColor()), {0.06, 0.08, 0.04});
    expectRgb(base.blendedColorWithFraction(0, Color::blackColor()), {0.6, 0.8, 0.4});
    expectRgb(base.blendedColorWithFraction(1, Color::whiteColor()), {1, 1, 1});
    expectRgb(base.blendedColorWithFraction(7, Color::blackColor()), {0, 0, 0});  // fraction clamped
    expectRgb(base.blendedColorWithFraction(-1, Color::blackColor()), {0.6, 0.8, 0.4});
    expectHsb(base.blendedColorWithFraction(0.5, Color::blackColor()), {0.25, 0.5, 0.4});
    // The mix is (0.8, 0.9, 0.7), so saturation is (0.9 - 0.7) / 0.9 = 2/9 while the hue stays at
    // 0.25.
    expectHsb(base.blendedColorWithFraction(0.5, Color::whiteColor()), {0.25, 2.0 / 9, 0.9});
    const Color half = Color::colorWithCalibratedRed(0, 0, 0, 0).blendedColorWithFraction(0.25, Color::whiteColor());
    // Alpha is blended like the colour channels: a quarter of the way from 0 to 1.
    EXPECT_NEAR(half.alphaComponent(), 0.25, 1e-12);
}

TEST(Color, SetMakesTheColourCurrentInTheCurrentContext)
{
    Color::whiteColor().set();  // no context: nothing happens
    CurrentCanvas c(1, 1);
    // A new context starts with black, so the white set before it existed was not carried over.
    EXPECT_EQ(c.context().color(), Color::blackColor());
    const Color red = Color::colorWithCalibratedRed(1, 0, 0, 1);
    red.set();
    EXPECT_EQ(c.context().color(), red);
}
