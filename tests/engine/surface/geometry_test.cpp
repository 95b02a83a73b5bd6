// Rotated, scaled and shifted draws on small pictures, with positions worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/surface/surface.h"
#include "surface_maker.h"

namespace glint {
namespace {

using test::MakeSurface;

// Every pixel different: 0xFF0000yx.
Ref<TSurface> Numbered(int w, int h)
{
    Ref<TSurface> s = MakeSurface(w, h, true, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s->ScanLine(y)[x] = 0xFF000000u | static_cast<uint32_t>(y << 4 | x);
    return s;
}

TEST(DrawTransformedTest, QuarterTurnSamplesNearestEvenWhenSmooth)
{
    // At 90 degrees, u = 65536 * (4 - y) and v = 65536 * x about the centre (2, 2). A
    // destination without alpha shows whether smoothing ran: nearest sampling forces alpha
    // 255, smoothing would keep the stored alpha byte 0.
    Ref<TSurface> source = Numbered(4, 4);
    Ref<TSurface> dest = MakeSurface(4, 4, false, 0x00123456);
    EXPECT_TRUE(dest->DrawTransformed(source.Get(), {2, 2}, 90.0, true, 1.0, 1.0, 0.0, 0.0));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint32_t expected = y == 0 ? 0xFF123456u : source->GetPixel(4 - y, x);
            EXPECT_EQ(dest->GetPixel(x, y), expected) << x << "," << y;
        }
}

TEST(DrawTransformedTest, OnlyTheBoxAroundTheTurnedSourceIsRewritten)
{
    // A 2 x 2 source at scale 1, centred on a 12 x 12 surface, spans 5..7; the box widened by 2
    // spans 3..9. At angle 0 the positions equal the destination's, all outside the source.
    Ref<TSurface> source = Numbered(2, 2);
    Ref<TSurface> dest = MakeSurface(12, 12, true, 0x80ABCDEF);
    EXPECT_TRUE(dest->DrawTransformed(source.Get(), {6, 6}, 0.0, false, 1.0, 1.0, 0.0, 0.0));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool inBox = x >= 3 && x < 9 && y >= 3 && y < 9;
            EXPECT_EQ(dest->GetPixel(x, y), inBox ? 0x00ABCDEFu : 0x80ABCDEFu) << x << "," << y;
        }
    // Unequal scales process every pixel: the source lands at the origin.
    EXPECT_TRUE(dest->DrawTransformed(source.Get(), {0, 0}, 0.0, false, 1.0, 2.0, 0.0, 0.0));
    EXPECT_EQ(dest->GetPixel(1, 1), 0xFF000001u);
    EXPECT_EQ(dest->GetPixel(1, 2), 0xFF000011u);
    EXPECT_EQ(dest->GetPixel(11, 11), 0x00ABCDEFu);
}

TEST(DrawTransformedTest, ZeroOrBrokenParametersDrawNothing)
{
    Ref<TSurface> source = Numbered(4, 4);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double angle, scaleX, scaleY, offsetX;
    } cases[] = {{0, 0, 1, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {nan, 1, 1, 0}, {0, nan, nan, 0}, {0, 1, 1, INFINITY}};
    for (const Case& c : cases) {
        Ref<TSurface> dest = MakeSurface(4, 4, true, 0x80ABCDEF);
        EXPECT_TRUE(dest->DrawTransformed(source.Get(), {2, 2}, c.angle, true, c.scaleX, c.scaleY, c.offsetX, 0));
        if (!std::isnan(c.angle)) {
            EXPECT_TRUE(dest->DrawScaled(source.Get(), true, c.scaleX, c.scaleY, c.offsetX, 0));
        }
        EXPECT_EQ(dest->GetPixel(1, 1), 0x80ABCDEFu);
    }
    Ref<TSurface> dest = MakeSurface(4, 4, true, 0);
    Ref<TSurface> empty = Create<TSurface>();
    EXPECT_TRUE(dest->DrawTransformed(empty.Get(), {0, 0}, 0, false, 1, 1, 0, 0));
    EXPECT_TRUE(dest->DrawScaled(empty.Get(), false, 1, 1, 0, 0));
    EXPECT_TRUE(dest->DrawShifted(empty.Get(), 0.5, 0.5));
    EXPECT_FALSE(empty->DrawScaled(source.Get(), false, 1, 1, 0, 0)) << "no pixels to draw on";
    EXPECT_FALSE(dest->DrawTransformed(nullptr, {0, 0}, 0, false, 1, 1, 0, 0));
}

TEST(DrawScaledTest, MirrorStartsFromTheSourcesFarEdge)
{
    // scaleX = -1: u = 4 * 65536 - 65536 * x, so x = 0 falls just outside and x = 1..3 take
    // the source columns 3..1.
    Ref<TSurface> source = Numbered(4, 2);
    Ref<TSurface> dest = MakeSurface(4, 2, true, 0x80ABCDEF);
    EXPECT_TRUE(dest->DrawScaled(source.Get(), false, -1.0, 1.0, 0.0, 0.0));
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(dest->GetPixel(0, y), 0x00ABCDEFu);
        for (int x = 1; x < 4; ++x) EXPECT_EQ(dest->GetPixel(x, y), source->GetPixel(4 - x, y)) << x << "," << y;
    }
}

TEST(DrawScaledTest, SmoothSamplingBlendsIntoTheDestinationAtTheEdges)
{
    // offsetX = 0.5: fx = 32768. Blue 0, 100, 201; the fourth neighbour of x = 2 is the
    // destination pixel (0): 201 + floor(32768 * -201 / 65536) = 100, alpha 255 - 128 = 127.
    Ref<TSurface> source = MakeSurface(3, 1, true, 0);
    source->ScanLine(0)[0] = 0xFF000000;
    source->ScanLine(0)[1] = 0xFF000064;
    source->ScanLine(0)[2] = 0xFF0000C9;
    Ref<TSurface> dest = MakeSurface(4, 1, true, 0);
    EXPECT_TRUE(dest->DrawScaled(source.Get(), true, 1.0, 1.0, 0.5, 0.0));
    EXPECT_EQ(dest->GetPixel(0, 0), 0xFF000032u);
    EXPECT_EQ(dest->GetPixel(1, 0), 0xFF000096u);
    EXPECT_EQ(dest->GetPixel(2, 0), 0x7F000064u);
    EXPECT_EQ(dest->GetPixel(3, 0), 0x00000000u);
}

TEST(DrawScaledTest, PositionsDoNotWrapOnWideSurfaces)
{
    // scale 0.1: step 655360, so x * step passes 2^32 near x = 6554; in 32 bits the position
    // would wrap back into the 8-pixel source.
    Ref<TSurface> source = Numbered(8, 1);
    Ref<TSurface> dest = MakeSurface(16384, 1, true, 0x80ABCDEF);
    EXPECT_TRUE(dest->DrawScaled(source.Get(), false, 0.1, 1.0, 0.0, 0.0));
    EXPECT_EQ(dest->GetPixel(0, 0), 0xFF000000u);
    for (int x = 1; x < 16384; ++x) ASSERT_EQ(dest->GetPixel(x, 0), 0x00ABCDEFu) << x;
    // An offset past 32 bits saturates instead of wrapping.
    EXPECT_TRUE(dest->DrawScaled(source.Get(), false, 1.0, 1.0, 65536.0, 0.0));
    EXPECT_EQ(dest->GetPixel(0, 0), 0x00000000u);
}

TEST(DrawShiftedTest, HalfPixelMixesNeighbours)
{
    // fx = 0.5 gives wx = 63, fy = 0 gives wy = 127. Source blue 64, 200 on a destination
    // without alpha holding 0; row 0 mixes with the (outside) row above at 1/128:
    // x0: (64*63 >> 7) = 31, then 31*127 >> 7 = 30; x1: 64 + (136*63 >> 7) = 130 -> 128;
    // x2: 200 + floor(-200*63/128) = 101 -> 100; x3 lies past the far edge.
    Ref<TSurface> source = MakeSurface(2, 1, true, 0);
    source->ScanLine(0)[0] = 0xFF000040;
    source->ScanLine(0)[1] = 0xFF0000C8;
    Ref<TSurface> dest = MakeSurface(4, 2, false, 0xFF000000);
    EXPECT_TRUE(dest->DrawShifted(source.Get(), 0.5, 0.0));
    EXPECT_EQ(dest->GetPixel(0, 0), 0xFF00001Eu);
    EXPECT_EQ(dest->GetPixel(1, 0), 0xFF000080u);
    EXPECT_EQ(dest->GetPixel(2, 0), 0xFF000064u);
    EXPECT_EQ(dest->GetPixel(3, 0), 0xFF000000u);
    // Row 1 keeps 1/128 of the source: 130 + floor(-130*127/128) = 1.
    EXPECT_EQ(dest->GetPixel(1, 1), 0xFF000001u);
}

TEST(DrawShiftedTest, PastTheFarEdgesAlphaIsCleared)
{
    Ref<TSurface> source = Numbered(2, 2);
    Ref<TSurface> dest = MakeSurface(5, 5, true, 0x80ABCDEF);
    EXPECT_TRUE(dest->DrawShifted(source.Get(), 0.25, 0.25));
    EXPECT_EQ(dest->GetPixel(3, 1), 0x00ABCDEFu);
    EXPECT_EQ(dest->GetPixel(1, 4), 0x00ABCDEFu);
    EXPECT_NE(dest->GetPixel(1, 1) >> 24, 0u);
}

TEST(DrawShiftedTest, WholeOffsetsCopyAndFractionsAbove1GoThroughATemporary)
{
    Ref<TSurface> source = Numbered(3, 2);
    Ref<TSurface> dest = MakeSurface(6, 5, true, 0x11111111);
    EXPECT_TRUE(dest->DrawShifted(source.Get(), 2.0, 1.0));
    EXPECT_EQ(dest->GetPixel(2, 1), source->GetPixel(0, 0));
    EXPECT_EQ(dest->GetPixel(4, 2), source->GetPixel(2, 1));
    EXPECT_EQ(dest->GetPixel(1, 1), 0x11111111u);

    // (1.5, 2.25) equals the sub-pixel shift by (0.5, 0.25) made on a (w + 3) x (h + 3)
    // surface and copied whole to (1, 2).
    Ref<TSurface> staged = MakeSurface(6, 5, true, 0);
    EXPECT_TRUE(staged->DrawShifted(source.Get(), 0.5, 0.25));
    Ref<TSurface> shifted = MakeSurface(8, 8, true, 0x22222222);
    EXPECT_TRUE(shifted->DrawShifted(source.Get(), 1.5, 2.25));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(shifted->GetPixel(x + 1, y + 2), staged->GetPixel(x, y)) << x << "," << y;
    EXPECT_EQ(shifted->GetPixel(0, 0), 0x22222222u);
}

TEST(DrawShiftedTest, NegativeAndNearlyWholeFractionsKeepSaneWeights)
{
    Ref<TSurface> source = Numbered(3, 3);
    // A negative fraction counts as 0: a plain copy.
    Ref<TSurface> dest = MakeSurface(5, 5, true, 0);
    EXPECT_TRUE(dest->DrawShifted(source.Get(), -0.5, -0.25));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(dest->GetPixel(x, y), source->GetPixel(x, y));
    // A fraction that rounds to 65536 gives weight 0, a shift by a whole pixel, not weight 127.
    Ref<TSurface> nearly = MakeSurface(5, 5, true, 0);
    EXPECT_TRUE(nearly->DrawShifted(source.Get(), 0.9999999999, 0.9999999999));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(nearly->GetPixel(x + 1, y + 1), source->GetPixel(x, y)) << x << "," << y;
}

} // namespace
} // namespace glint
