#include "engine/surface/region.h"

#include <vector>

#include <gtest/gtest.h>

namespace glint {
namespace {

std::vector<TRect> RectsOf(const TRegion& region)
{
    std::vector<TRect> rects;
    for (int i = 0; i < region.GetCount(); ++i) {
        TRect r;
        EXPECT_TRUE(region.GetRect(i, r));
        rects.push_back(r);
    }
    return rects;
}

TEST(RectTest, IntersectionAndBounds)
{
    struct Case {
        TRect a, b;
        bool intersects;
        TRect overlap;
        TRect bounds;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, true, {5, 5, 10, 10}, {0, 0, 15, 15}},
        // Touching along an edge or at a corner is no intersection.
        {{0, 0, 10, 10}, {10, 0, 20, 10}, false, {}, {0, 0, 20, 10}},
        {{0, 0, 10, 10}, {10, 10, 20, 20}, false, {}, {0, 0, 20, 20}},
        {{0, 0, 10, 10}, {2, 2, 4, 4}, true, {2, 2, 4, 4}, {0, 0, 10, 10}},
        // An empty rectangle meets nothing, though its bounds with another may be non-empty.
        {{3, 3, 3, 8}, {0, 0, 10, 10}, false, {}, {0, 0, 10, 10}},
        {{-5, -5, 0, 0}, {-10, -1, 5, 5}, true, {-5, -1, 0, 0}, {-10, -5, 5, 5}},
    };
    for (const Case& c : cases) {
        TRect overlap;
        EXPECT_EQ(IntersectRect(c.a, c.b, overlap), c.intersects);
        if (c.intersects) {
            EXPECT_EQ(overlap, c.overlap);
        }
        TRect bounds;
        EXPECT_TRUE(BoundingRect(c.a, c.b, bounds));
        EXPECT_EQ(bounds, c.bounds);
    }
    TRect bounds;
    EXPECT_FALSE(BoundingRect({5, 5, 5, 5}, {5, 5, 5, 5}, bounds));
}

TEST(RegionTest, AddRectMergesInPasses)
{
    struct Case {
        const char* what;
        std::vector<TRect> added;
        std::vector<TRect> expected;
    } cases[] = {
        {"a rectangle that overlaps none is appended last, the others untouched",
         {{0, 0, 10, 10}, {20, 0, 30, 10}, {40, 40, 50, 50}},
         {{0, 0, 10, 10}, {20, 0, 30, 10}, {40, 40, 50, 50}}},
        {"rectangles sharing only an edge stay two", {{0, 0, 10, 10}, {10, 0, 20, 10}},
         {{0, 0, 10, 10}, {10, 0, 20, 10}}},
        {"an overlapping rectangle takes the stored one's place at the end",
         {{0, 0, 10, 10}, {50, 50, 60, 60}, {5, 5, 15, 15}},
         {{50, 50, 60, 60}, {0, 0, 15, 15}}},
        {"an empty rectangle is appended unchanged", {{0, 0, 10, 10}, {5, 5, 5, 9}},
         {{0, 0, 10, 10}, {5, 5, 5, 9}}},
        {"a rectangle covering all swallows them", {{0, 0, 2, 2}, {4, 4, 6, 6}, {8, 0, 9, 1}, {-1, -1, 10, 10}},
         {{-1, -1, 10, 10}}},
    };
    for (const Case& c : cases) {
        TRegion region;
        for (const TRect& r : c.added) region.AddRect(r);
        EXPECT_EQ(RectsOf(region), c.expected) << c.what;
    }
}

TEST(RegionTest, LaterPassCatchesARectangleSkippedEarlier)
{
    // The new rectangle meets A only. The first downward pass passes C (above A in the list)
    // before A makes the union grow; the second pass catches C and, in the same pass, B,
    // which the union with C reaches.
    TRegion region;
    region.AddRect({0, 0, 10, 10});  // A
    region.AddRect({6, 15, 30, 25}); // B
    region.AddRect({0, 10, 5, 20});  // C, touching A only along an edge
    ASSERT_EQ(region.GetCount(), 3);
    region.AddRect({8, 8, 20, 11});
    EXPECT_EQ(RectsOf(region), (std::vector<TRect>{{0, 0, 30, 25}}));

    // Rectangles left alone keep their relative order, the merged one goes last.
    TRegion kept;
    kept.AddRect({100, 0, 110, 10});
    kept.AddRect({0, 0, 10, 10});
    kept.AddRect({200, 0, 210, 10});
    kept.AddRect({5, 5, 15, 15});
    EXPECT_EQ(RectsOf(kept), (std::vector<TRect>{{100, 0, 110, 10}, {200, 0, 210, 10}, {0, 0, 15, 15}}));
}

TEST(RegionTest, NoTwoRectanglesOverlapAfterManyAdds)
{
    TRegion region;
    unsigned seed = 7;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
    };
    for (int i = 0; i < 300; ++i) {
        const int x = next(600), y = next(440);
        region.AddRect({x, y, x + 1 + next(40), y + 1 + next(40)});
        const std::vector<TRect> rects = RectsOf(region);
        for (std::size_t a = 0; a < rects.size(); ++a)
            for (std::size_t b = a + 1; b < rects.size(); ++b) {
                TRect overlap;
                ASSERT_FALSE(IntersectRect(rects[a], rects[b], overlap)) << "after add " << i;
            }
    }
    region.Clear();
    EXPECT_EQ(region.GetCount(), 0);
    TRect r;
    EXPECT_FALSE(region.GetRect(0, r));
}

} // namespace
} // namespace glint
