/*
 * Pins down how a surface allocates, reads and writes pixels, clips, repeats draws over dirty
 * rectangles and counts pixels by alpha. Clipping is checked in two ways: as bare numbers from
 * ClipStep, and through the pixels that DrawSurface and DrawMasked leave behind. The dirty region
 * tests share a fixture with three separate rectangles, and they tell by additive blending or by
 * counting changed pixels which parts a draw reached and how often. Rectangles throughout are
 * half-open, so right and bottom lie just outside.
 */
#include "engine/surface/surface.h"
#include "surface_maker.h"

#include <climits>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "engine/foundation/param_iface.h"
#include "support/log_capture.h"

namespace glint {
namespace {

using test::MakeSurface;

TEST(SurfaceTest, SetSizeAllocatesClearPixelsAndKeepsNoContents)
{
    // The fill is non-zero, so any pixel carried over into the 4 x 4 surface would show up in the
    // check for zeros.
    Ref<TSurface> s = MakeSurface(3, 2, true, 0x12345678);
    s->SetSize(4, 4);
    EXPECT_EQ(s->GetWidth(), 4);
    EXPECT_EQ(s->GetHeight(), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(s->GetPixel(x, y), 0u);
    s->ScanLine(3)[3] = 0x12345678;
    s->SetSize(4, 4);
    EXPECT_EQ(s->GetPixel(3, 3), 0u) << "the same size again clears too";
    // Zero by zero is an accepted size that leaves no rows: ScanLine gives null even for row 0,
    // and a draw onto it returns false.
    s->SetSize(0, 0);
    EXPECT_EQ(s->ScanLine(0), nullptr);
    EXPECT_FALSE(s->DrawSurface(MakeSurface(1, 1, false, 0).Get(), {0, 0, 1, 1}, {0, 0, 1, 1}, 255, 0));
}

TEST(SurfaceTest, SetSizeRefusesImpossibleSizes)
{
    struct Case {
        // 16385 is one past the longest side accepted. 100000 x 100000 is 10,000,000,000 pixels,
        // more than 32 bits hold, so a product taken in int could wrap to a value that looks
        // acceptable. 16384 x 2049 has legal sides and fails on its 33,570,816 pixels alone.
        int w, h;
    } cases[] = {{-1, 5}, {5, -1}, {16385, 1}, {1, 16385}, {INT_MAX, INT_MAX}, {INT_MIN, 2}, {100000, 100000},
                   {8192, 8192}, {16384, 2049}}; // over the pixel limit, within the side limit
    for (const Case& c : cases) {
        // Starting from a valid 2 x 2 surface shows that a refusal also drops the former size and
        // pixels instead of keeping them.
        Ref<TSurface> s = MakeSurface(2, 2, false, 7);
        test::TLogCapture log;
        s->SetSize(c.w, c.h);
        EXPECT_EQ(s->GetWidth(), 0) << c.w << "x" << c.h;
        EXPECT_EQ(s->GetHeight(), 0) << c.w << "x" << c.h;
        EXPECT_EQ(s->ScanLine(0), nullptr);
        EXPECT_TRUE(log.Contains("[surface] refused surface size")) << c.w << "x" << c.h;
    }
    // The longest side itself is accepted, which fixes the limit between 16384 and 16385.
    Ref<TSurface> edge = Create<TSurface>();
    edge->SetSize(16384, 2);
    EXPECT_EQ(edge->GetWidth(), 16384);
    EXPECT_NE(edge->ScanLine(1), nullptr);
}

TEST(SurfaceTest, PixelAccessOutsideIsHarmless)
{
    Ref<TSurface> s = MakeSurface(4, 3, false, 0xFF000000);
    EXPECT_EQ(s->GetPixel(-1, 0), 0u);
    EXPECT_EQ(s->GetPixel(4, 0), 0u);
    EXPECT_EQ(s->GetPixel(0, 3), 0u);
    EXPECT_EQ(s->ScanLine(-1), nullptr);
    EXPECT_EQ(s->ScanLine(3), nullptr);
    s->SetPixel(-1, 0, 0x11111111);
    s->SetPixel(1, 1, 0x00ABCDEF);
    EXPECT_EQ(s->GetPixel(1, 1), 0xFFABCDEFu) << "a surface without alpha stores alpha 255";
    // Clipping stops at right and bottom, so (2, 2) is the first pixel diagonally outside this
    // rectangle, while (0, 0), written further down, is still inside it.
    s->SetClipRect(true, {0, 0, 2, 2});
    s->SetPixel(2, 2, 0x12345678);
    EXPECT_EQ(s->GetPixel(2, 2), 0xFF000000u) << "outside the clip rectangle nothing changes";
    // With alpha on, the alpha byte is stored as given, here 0, where the same colour was forced
    // to 255 before.
    s->SetHasAlpha(true);
    s->SetPixel(0, 0, 0x00ABCDEF);
    EXPECT_EQ(s->GetPixel(0, 0), 0x00ABCDEFu);
}

TEST(ClipStepTest, CutsBothRectanglesAlike)
{
    // This surface 10 x 8, the source 6 x 5.
    struct Case {
        const char* what;
        // Both rectangles are in their own surface's coordinates, and a cut at the left or top of
        // one moves the other equally. With source (0,0,6,5) and destination (-2,-3,4,2), 2
        // columns and 3 rows go: the destination starts at 0,0, the source at 2,3, and 4 x 2
        // pixels remain.
        TRect source, dest;
        bool clip;
        TRect clipRect;
        bool draws;
        // Expected results, compared only in rows where draws is true; the zeros in the other rows
        // are placeholders.
        int destLeft, destTop, width, height, sourceLeft, sourceTop;
    } cases[] = {
        {"never stretched: the smaller size", {0, 0, 6, 5}, {2, 1, 12, 9}, false, {}, true, 2, 1, 6, 5, 0, 0},
        {"negative destination corner moves the source", {0, 0, 6, 5}, {-2, -3, 4, 2}, false, {}, true, 0, 0, 4, 2, 2, 3},
        {"negative source corner moves the destination", {-1, -2, 4, 3}, {0, 0, 5, 5}, false, {}, true, 1, 2, 4, 3, 0, 0},
        {"destination overhangs the far edges", {0, 0, 6, 5}, {7, 6, 20, 20}, false, {}, true, 7, 6, 3, 2, 0, 0},
        {"source overhangs its far edges", {4, 3, 10, 10}, {0, 0, 10, 8}, false, {}, true, 0, 0, 2, 2, 4, 3},
        {"clip rectangle cuts the corner of both", {0, 0, 6, 5}, {1, 1, 7, 6}, true, {3, 2, 6, 4}, true, 3, 2, 3, 2, 2, 1},
        {"clip rectangle off the surface", {0, 0, 6, 5}, {0, 0, 6, 5}, true, {-5, -5, 2, 20}, true, 0, 0, 2, 5, 0, 0},
        {"destination right of the surface", {0, 0, 6, 5}, {10, 0, 12, 2}, false, {}, false, 0, 0, 0, 0, 0, 0},
        {"destination above the surface", {0, 0, 6, 5}, {0, -5, 5, -1}, false, {}, false, 0, 0, 0, 0, 0, 0},
        {"source right of the source", {6, 0, 8, 2}, {0, 0, 2, 2}, false, {}, false, 0, 0, 0, 0, 0, 0},
        {"source above the source", {0, -3, 6, -1}, {0, 0, 6, 2}, false, {}, false, 0, 0, 0, 0, 0, 0},
        {"empty source rectangle", {2, 2, 2, 4}, {0, 0, 5, 5}, false, {}, false, 0, 0, 0, 0, 0, 0},
        {"empty clip rectangle", {0, 0, 6, 5}, {0, 0, 6, 5}, true, {5, 5, 5, 5}, false, 0, 0, 0, 0, 0, 0},
        {"inverted destination", {0, 0, 6, 5}, {5, 5, 1, 1}, false, {}, false, 0, 0, 0, 0, 0, 0},
        {"extreme coordinates do not overflow", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {INT_MIN, 0, INT_MAX, INT_MAX},
         false, {}, false, 0, 0, 0, 0, 0, 0},
        {"extreme far edges", {0, 0, INT_MAX, INT_MAX}, {-1, -1, INT_MAX, INT_MAX}, false, {}, true, 0, 0, 5, 4, 1, 1},
    };
    for (const Case& c : cases) {
        Ref<TSurface> s = MakeSurface(10, 8, false, 0);
        if (c.clip) s->SetClipRect(true, c.clipRect);
        const int sw = 6, sh = 5;
        TSurface::ClipResult r;
        // The count of 1 stands for one source, given by its rectangle and its size. The assertion
        // is fatal because the fields of r are worth comparing only when the return value is the
        // expected one.
        ASSERT_EQ(s->ClipStep(c.dest, 1, &c.source, &sw, &sh, r), c.draws) << c.what;
        if (!c.draws) continue;
        EXPECT_EQ(r.destLeft, c.destLeft) << c.what;
        EXPECT_EQ(r.destTop, c.destTop) << c.what;
        EXPECT_EQ(r.width, c.width) << c.what;
        EXPECT_EQ(r.height, c.height) << c.what;
        EXPECT_EQ(r.sourceLeft[0], c.sourceLeft) << c.what;
        EXPECT_EQ(r.sourceTop[0], c.sourceTop) << c.what;
    }
}

TEST(ClipStepTest, NegativeDestinationDrawsTheMatchingInnerPart)
{
    Ref<TSurface> source = MakeSurface(4, 4, false, 0);
    // Each pixel holds its own position, row in the upper hex digit and column in the lower, so a
    // copied value tells where it came from.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) source->ScanLine(y)[x] = 0xFF000000u | static_cast<uint32_t>(y * 16 + x);
    Ref<TSurface> dest = MakeSurface(4, 4, false, 0xFFFFFFFF);
    EXPECT_TRUE(dest->DrawSurface(source.Get(), {0, 0, 4, 4}, {-1, -2, 3, 2}, 255, 0));
    // The destination starts at (-1, -2), so its pixel (0, 0) takes source column 1, row 2, which
    // is 0x21. Pixel (2, 1) likewise takes column 3, row 3.
    EXPECT_EQ(dest->GetPixel(0, 0), 0xFF000021u);
    EXPECT_EQ(dest->GetPixel(2, 1), 0xFF000033u);
    EXPECT_EQ(dest->GetPixel(3, 0), 0xFFFFFFFFu);
    EXPECT_EQ(dest->GetPixel(0, 2), 0xFFFFFFFFu);
}

TEST(ClipStepTest, MaskedDrawKeepsTheThreeRectanglesAligned)
{
    // A mask rectangle hanging off its surface's left moves the destination and the source by
    // the same amount.
    Ref<TSurface> source = MakeSurface(4, 1, true, 0);
    for (int x = 0; x < 4; ++x) source->ScanLine(0)[x] = 0xFF000010u + static_cast<uint32_t>(x);
    Ref<TSurface> mask = MakeSurface(4, 1, true, 0xFF000000);
    Ref<TSurface> dest = MakeSurface(4, 1, true, 0);
    // The mask rectangle begins at -1, so one column is cut from all three: drawing starts at
    // destination x 1 with source x 1 and mask x 0. Pixel 0 stays clear and pixel 3 gets source
    // column 3.
    EXPECT_TRUE(dest->DrawMasked(source.Get(), {0, 0, 4, 1}, mask.Get(), {-1, 0, 3, 1}, {0, 0, 4, 1}));
    EXPECT_EQ(dest->GetPixel(0, 0), 0u);
    EXPECT_EQ(dest->GetPixel(1, 0), 0xFF000011u);
    EXPECT_EQ(dest->GetPixel(3, 0), 0xFF000013u);
    EXPECT_FALSE(dest->DrawMasked(source.Get(), {0, 0, 4, 1}, nullptr, {0, 0, 4, 1}, {0, 0, 4, 1}));
    // The mask rectangle starts at 4, the mask's width, so no column is left to draw.
    EXPECT_FALSE(dest->DrawMasked(source.Get(), {0, 0, 4, 1}, mask.Get(), {4, 0, 8, 1}, {0, 0, 4, 1}));
}

class DirtyRegionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dest = MakeSurface(20, 10, false, 0xFF000000);
        mask = MakeSurface(20, 10, false, 0);
        // The rectangles do not overlap and cover 25, 25 and 20 pixels. Row 5 and columns 5 to 9
        // belong to none of them, which gives the tests gaps to aim at.
        dest->AddDirtyRect({0, 0, 5, 5});
        dest->AddDirtyRect({10, 0, 15, 5});
        dest->AddDirtyRect({0, 6, 5, 10});
    }
    // Addition of a dim grey: a pixel blended twice would come out twice as bright.
    bool Draw(const TRect& rect)
    {
        Ref<TSurface> grey = MakeSurface(20, 10, true, 0xFF101010);
        return dest->DrawSurface(grey.Get(), {0, 0, 20, 10}, rect, 255, kBlendAddition);
    }
    // Counts pixels that are no longer opaque black. A pixel drawn several times still counts
    // once, so repeated blending has to be checked by its value.
    int ChangedInside(const TRect& r)
    {
        int changed = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) changed += dest->GetPixel(x, y) != 0xFF000000u;
        return changed;
    }
    Ref<TSurface> dest, mask;
};

TEST_F(DirtyRegionTest, DrawRunsOncePerDirtyRectangleItMeets)
{
    EXPECT_TRUE(dest->GetClipEnabled());
    EXPECT_TRUE(dest->GetDirtyMode());
    EXPECT_TRUE(Draw({0, 0, 20, 5}));
    // 16 * 254 >> 8 = 15 once; twice would be 30.
    EXPECT_EQ(dest->GetPixel(0, 0), 0xFF0F0F0Fu);
    EXPECT_EQ(dest->GetPixel(14, 4), 0xFF0F0F0Fu);
    EXPECT_EQ(ChangedInside({0, 0, 20, 10}), 50) << "only the two rectangles it meets";
    EXPECT_EQ(dest->GetClipRect(), (TRect{10, 0, 15, 5})) << "left at the last intersection";
    // Columns 6 to 8 fall in the gap between the rectangles, so no repetition draws and the result
    // is false.
    EXPECT_FALSE(Draw({6, 0, 9, 10})) << "meets no dirty rectangle";
}

TEST_F(DirtyRegionTest, ColourDrawsRepeatToo)
{
    EXPECT_TRUE(dest->DrawColor(0xFFFFFFFF, mask.Get(), {0, 0, 20, 10}, {2, 2, 12, 8}, 255, 0));
    // The target (2,2,12,8) meets the three rectangles in 3 x 3, 2 x 3 and 3 x 2 pixels.
    EXPECT_EQ(ChangedInside({0, 0, 20, 10}), 9 + 6 + 6);
}

TEST_F(DirtyRegionTest, SetClipRectEndsTheRepetitionUntilTheNextAdd)
{
    dest->SetClipRect(false, {});
    EXPECT_EQ(dest->GetDirtyRegion().GetCount(), 3) << "the region itself stays";
    EXPECT_TRUE(Draw({0, 0, 20, 10}));
    EXPECT_EQ(ChangedInside({0, 0, 20, 10}), 200);
    // Adding a rectangle returns the new count and turns repetition back on for all four, the
    // three older ones included.
    EXPECT_EQ(dest->AddDirtyRect({18, 8, 20, 10}), 4);
    EXPECT_TRUE(dest->GetDirtyMode());
    EXPECT_TRUE(Draw({0, 0, 20, 10}));
    // This pixel lies in the new rectangle and was blended by both draws, 15 + 15 = 30 or 0x1E.
    // Its neighbour at x 17 is in no rectangle and keeps the 15 of the first draw.
    EXPECT_EQ(dest->GetPixel(19, 9), 0xFF1E1E1Eu);
    EXPECT_EQ(dest->GetPixel(17, 9), 0xFF0F0F0Fu);
}

TEST_F(DirtyRegionTest, ANarrowingLimitsTheRepetitionUntilItIsRestored)
{
    // The three rectangles: (0,0,5,5), (10,0,15,5), (0,6,5,10).
    TSurface::TDirtyNarrowing outer = dest->NarrowDirtyRepetition({0, 0, 12, 10});
    // Narrowings combine: the outer area touches all three rectangles, the inner one only the
    // second. A narrowing selects rectangles without cutting them, so all 25 pixels of the second
    // are drawn although the outer area ends at x 12.
    TSurface::TDirtyNarrowing inner = dest->NarrowDirtyRepetition({8, 0, 20, 10});
    EXPECT_TRUE(Draw({0, 0, 20, 10}));
    EXPECT_EQ(ChangedInside({0, 0, 20, 10}), 25) << "only (10,0,15,5) is in both areas";
    // Each restore takes back the state its own narrowing returned, so nested ones are undone in
    // reverse order, inner first.
    dest->RestoreDirtyRepetition(std::move(inner));
    EXPECT_TRUE(Draw({0, 0, 20, 10}));
    EXPECT_EQ(ChangedInside({0, 0, 20, 10}), 25 + 25 + 20) << "the outer narrowing keeps all three";
    dest->RestoreDirtyRepetition(std::move(outer));
    int visited = 0;
    dest->ForEachRepeatedRect([&](const TRect&) { ++visited; });
    EXPECT_EQ(visited, 3);
}

TEST_F(DirtyRegionTest, AChangeOfTheRegionDropsEveryNarrowing)
{
    TSurface::TDirtyNarrowing narrowing = dest->NarrowDirtyRepetition({0, 0, 1, 1});
    EXPECT_EQ(dest->AddDirtyRect({18, 8, 20, 10}), 4);
    // The region has changed since this state was saved, so restoring it must not bring back the
    // selection of the first rectangle alone.
    dest->RestoreDirtyRepetition(std::move(narrowing));
    int visited = 0;
    dest->ForEachRepeatedRect([&](const TRect&) { ++visited; });
    EXPECT_EQ(visited, 4) << "no stale indexes into the new region";
}

TEST_F(DirtyRegionTest, ClearDirtyRectsSwitchesClippingOff)
{
    dest->ClearDirtyRects();
    EXPECT_FALSE(dest->GetClipEnabled());
    EXPECT_FALSE(dest->GetDirtyMode());
    EXPECT_EQ(dest->GetDirtyRegion().GetCount(), 0);
    EXPECT_TRUE(Draw({0, 0, 20, 10}));
    EXPECT_EQ(ChangedInside({0, 0, 20, 10}), 200);
}

TEST_F(DirtyRegionTest, AnEmptyDirtyRectangleDrawsNothing)
{
    dest->ClearDirtyRects();
    // A rectangle of zero width still counts as an entry and turns repetition on. The draw then
    // finds nothing to cover, and does not fall back to drawing unclipped.
    EXPECT_EQ(dest->AddDirtyRect({4, 4, 4, 9}), 1);
    EXPECT_TRUE(dest->GetDirtyMode());
    EXPECT_FALSE(Draw({0, 0, 20, 10}));
    EXPECT_EQ(ChangedInside({0, 0, 20, 10}), 0);
}

// Just enough of a param collection to receive values by name.
class FakeParams : public IParamCollection {
public:
    int GetCount() const override { return static_cast<int>(values.size()); }
    void Delete(const TVariant&) override {}
    int IndexOf(std::string_view) const override { return -1; }
    bool Contains(std::string_view key) const override { return values.count(std::string(key)) != 0; }
    void Clear() override { values.clear(); }
    Ref<IParam> GetParam(const TVariant&) override { return {}; }
    bool AddParam(Ref<IParam>) override { return false; }
    // A later value under the same name replaces the earlier one; the test reads the results
    // straight from the map.
    void SetValue(std::string_view name, const TVariant& value) override { values[std::string(name)] = value; }
    TVariant GetValue(std::string_view name, const TVariant& fallback) override
    {
        auto found = values.find(std::string(name));
        return found == values.end() ? fallback : found->second;
    }
    std::map<std::string, TVariant> values;
};

TEST(SurfaceStatisticsTest, CountsPixelsByAlphaThreshold)
{
    // The fill is white with alpha 0, so only the alpha byte can decide the count. Five such
    // pixels plus the one with alpha 0x10, equal to the threshold, make six transparent; 0x11 and
    // 0xFF make two opaque.
    Ref<TSurface> s = MakeSurface(4, 2, true, 0x00FFFFFF);
    s->ScanLine(0)[0] = 0x10000000;
    s->ScanLine(0)[1] = 0x11000000;
    s->ScanLine(1)[3] = 0xFF000000;
    Ref<FakeParams> params(new FakeParams);
    EXPECT_TRUE(s->GetStatistics(params.Get(), 0x10));
    EXPECT_EQ(params->values["PixelsCount"], TVariant(8));
    EXPECT_EQ(params->values["TransparentCount"], TVariant(6)) << "alpha <= threshold";
    EXPECT_EQ(params->values["OpaqueCount"], TVariant(2));
    EXPECT_FALSE(s->GetStatistics(nullptr, 0));
}

} // namespace
} // namespace glint
