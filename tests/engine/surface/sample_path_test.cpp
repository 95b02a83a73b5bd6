// Every fast sampling row against the scalar reference: seeded random positions and steps of
// both signs, aimed so that the source is met mid-row, lengths around the vector widths, both
// destination kinds, padded and unevenly spaced source rows. Then whole turned and scaled
// draws with each path forced.
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/surface/blend.h"
#include "engine/surface/sample.h"
#include "engine/surface/surface.h"
#include "surface_maker.h"

namespace glint {
namespace {

using blend::TBlendPath;
using blend::TSampleArgs;
using blend::SampleFunction;
using blend::TSampleKernels;
using blend::TSamplePosition;
using test::RandomPixel;
using test::RandomSurface;

// Positions and steps are fixed point with 16 fraction bits, so this is one whole pixel: 98304 is
// pixel 1 plus a half, and -1 lies just before pixel 0.
constexpr int64_t kOne = 65536;

// Both ends are included, and low must not exceed high.
int64_t Uniform(std::mt19937& rng, int64_t low, int64_t high)
{
    // The engine yields the same numbers everywhere, but the standard leaves the distribution's
    // algorithm to the library. A failing round therefore repeats with the same standard library
    // and may turn into a different case with another.
    return std::uniform_int_distribution<int64_t>(low, high)(rng);
}

// A source of width x height pixels whose rows lie stride apart in one buffer, or, when
// uneven, in separate buffers.
struct Source {
    // rows and args hold pointers into these vectors, so a Source has to be used where it was
    // built: the args of a copy would still point into the original's vectors.
    std::vector<uint32_t> buffer;
    // Growing the outer vector moves the inner ones, and a moved vector keeps its heap block, so
    // the pointers already stored in rows stay valid while later rows are added.
    std::vector<std::vector<uint32_t>> separate;
    std::vector<const uint32_t*> rows;
    TSampleArgs args;

    Source(std::mt19937& rng, int width, int height, int stride, bool uneven)
    {
        if (uneven) {
            for (int y = 0; y < height; ++y) {
                // The 5 spare pixels leave room for the shifted start below. Row y begins y % 3
                // pixels into its buffer, so with width 6 row 2 uses pixels 2 to 7 of 11, and the
                // distance between rows follows no fixed stride.
                separate.emplace_back(static_cast<std::size_t>(width) + 5);
                for (auto& p : separate.back()) p = RandomPixel(rng);
                rows.push_back(separate.back().data() + y % 3);
            }
        } else {
            // The last row gets no padding, so the buffer ends with the last pixel of the source:
            // 3 x 7 at stride 6 takes 6 * 6 + 3 = 39 pixels. A read beyond that pixel leaves the
            // allocation, where a memory checker can see it.
            buffer.resize(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height - 1) +
                          static_cast<std::size_t>(width));
            for (auto& p : buffer) p = RandomPixel(rng);
            for (int y = 0; y < height; ++y) rows.push_back(buffer.data() + static_cast<std::size_t>(y) * stride);
            // Only evenly spaced rows can be described by one pointer and a stride. With separate
            // buffers these two fields are left as they were constructed, and rows alone says
            // where the pixels are.
            args.pixels = buffer.data();
            args.stride = stride;
        }
        // Taken only after the last push_back, since growing rows may move its storage and leave
        // an earlier pointer dangling.
        args.rows = rows.data();
        args.width = width;
        args.height = height;
    }
};

// A step from the kinds that matter: none, whole and half pixels, small and large, both signs,
// and the 32-bit extremes a tiny scale saturates to.
int64_t RandomStep(std::mt19937& rng)
{
    static constexpr std::array<int64_t, 12> kSteps = {
        0, 1, -1, kOne, -kOne, kOne / 2, -3 * kOne / 2, 43691, -56756, 2147483647, -2147483648LL, 1 << 20};
    // A third of the steps come from the table, a third stay within 3 pixels either way, and the
    // rest reach up to 2^24, which is 256 pixels per destination pixel.
    switch (rng() % 3) {
    case 0: return kSteps[rng() % kSteps.size()];
    case 1: return Uniform(rng, -3 * kOne, 3 * kOne);
    default: return Uniform(rng, -(int64_t{1} << 24), int64_t{1} << 24);
    }
}

// A start that puts pixel `aim` of the row at a random position in or just around a side of
// `side` pixels, or occasionally anywhere.
int64_t AimedStart(std::mt19937& rng, int64_t step, int aim, int side)
{
    // One start in eight ignores the aim and lies up to 2^40, or 2^24 pixels, away, so that
    // positions too large for 32 bits occur as well.
    if (rng() % 8 == 0) return Uniform(rng, -(int64_t{1} << 40), int64_t{1} << 40);
    // The target runs from a little over two pixels before the source to a little over two past
    // its end, so both edges, their neighbours and the inside all come up. For a side of 8 that is
    // -131075 to 655363.
    const int64_t target = Uniform(rng, -2 * kOne - 3, (side + 2) * kOne + 3);
    // Solves start + aim * step = target. With step 65536, aim 4 and target 32768 the start is
    // -229376, and the row reaches half a pixel into the source at its pixel 4.
    return target - aim * step;
}

class SamplePathTest : public ::testing::TestWithParam<TBlendPath> {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so instructions the processor does not
        // have are never executed.
        if (!blend::IsPathSupported(GetParam())) GTEST_SKIP() << "processor lacks " << blend::PathName(GetParam());
    }
};

struct Kind {
    const char* name;
    // A pointer to member picks the same sampler out of whichever kernel table it is applied to,
    // which lets one loop compare both samplers across two tables.
    SampleFunction TSampleKernels::*row;
};
constexpr Kind kKinds[] = {{"nearest", &TSampleKernels::nearest}, {"smooth", &TSampleKernels::smooth}};

// One row from original, sampled by the scalar rows and by the path's rows.
struct RowResults {
    std::vector<uint32_t> expected, actual;
};
// Both rows start as full copies of original and are later compared whole, not just over the
// sampled length. A kernel that writes before offset or past offset + length therefore fails too.
// The caller must make original at least offset + length pixels long.
RowResults SampleBoth(TBlendPath path, const Kind& kind, const std::vector<uint32_t>& original, int offset, int length,
                      const TSamplePosition& at, const TSampleArgs& args)
{
    RowResults r{original, original};
    (blend::scalar::SampleTable().*kind.row)(r.expected.data() + offset, length, at, args);
    (blend::SampleKernelsFor(path).*kind.row)(r.actual.data() + offset, length, at, args);
    return r;
}

TEST_P(SamplePathTest, RowsMatchTheScalarReference)
{
    std::mt19937 rng(2024);
    struct Size {
        int width, height;
    };
    constexpr Size kSizes[] = {{1, 1}, {1, 6}, {6, 1}, {2, 2}, {3, 7}, {8, 8}, {9, 4}, {17, 3}, {33, 2}, {64, 5}};
    constexpr int kLengths[] = {0, 1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 63, 100};
    // The largest offset and length, 3 + 100, end at 103, so at least 7 untouched pixels follow
    // each row to reveal a write past its end.
    constexpr int kMax = 110;
    for (const Size& size : kSizes) {
        for (int layout = 0; layout < 3; ++layout) {
            // Tight rows, padded rows, rows in separate buffers.
            Source source(rng, size.width, size.height, size.width + (layout == 1 ? 3 : 0), layout == 2);
            for (int length : kLengths) {
                for (int round = 0; round < 12; ++round) {
                    TSamplePosition at;
                    at.du = RandomStep(rng);
                    // Every fourth round keeps v constant along the row, as in a draw that is
                    // scaled but not turned.
                    at.dv = round % 4 == 0 ? 0 : RandomStep(rng);
                    // Length 0 has no pixel to aim at, and the test also avoids a remainder by
                    // zero.
                    const int aim = length > 0 ? static_cast<int>(rng() % static_cast<unsigned>(length)) : 0;
                    at.u = AimedStart(rng, at.du, aim, size.width);
                    // Half the time v is aimed at the same pixel as u, so that both coordinates
                    // come near the source together. Two independent aims would often leave the
                    // row outside it altogether.
                    at.v = AimedStart(rng, at.dv, rng() % 2 ? aim : 0, size.height);
                    // Starting 0 to 3 pixels into the buffer varies the alignment of the
                    // destination.
                    const int offset = static_cast<int>(rng() % 4);
                    std::vector<uint32_t> original(kMax);
                    for (auto& p : original) p = RandomPixel(rng);
                    for (bool destAlpha : {false, true}) {
                        source.args.destHasAlpha = destAlpha;
                        for (const Kind& kind : kKinds) {
                            const RowResults r = SampleBoth(GetParam(), kind, original, offset, length, at, source.args);
                            ASSERT_EQ(r.actual, r.expected)
                                << kind.name << " " << size.width << "x" << size.height << " layout " << layout
                                << " length " << length << " offset " << offset << " destAlpha " << destAlpha
                                << " u " << at.u << " v " << at.v << " du " << at.du << " dv " << at.dv;
                        }
                    }
                }
            }
        }
    }
}

TEST_P(SamplePathTest, EveryFractionOfOneStep)
{
    // All 65536 fractions along u (with a few fractions along v), then along v: the 16-bit
    // weights must agree with the 32-bit products everywhere, including the fraction 32768
    // and above, whose lanes read as negative.
    const TSampleKernels& fast = blend::SampleKernelsFor(GetParam());
    const TSampleKernels& reference = blend::scalar::SampleTable();
    std::mt19937 rng(7);
    // Two rows of two pixels. In the first row each channel changes by the full 255, alternately
    // down and up, which gives the largest products with the fraction in both signs. Later rounds
    // use random pixels.
    std::vector<uint32_t> pixels = {0xFF00FF00u, 0x00FF00FFu, 0x01FE7F80u, 0xFE0180FFu};
    for (int round = 0; round < 3; ++round) {
        const std::vector<const uint32_t*> rows = {pixels.data(), pixels.data() + 2};
        TSampleArgs args;
        args.rows = rows.data();
        args.pixels = pixels.data();
        args.stride = 2;
        args.width = 2;
        args.height = 2;
        for (bool destAlpha : {false, true}) {
            args.destHasAlpha = destAlpha;
            for (int64_t across : {int64_t{0}, int64_t{1}, int64_t{32767}, int64_t{32768}, int64_t{65535}}) {
                for (bool alongU : {true, false}) {
                    // Starting at 0 with step 1, pixel i of the row has exactly the fraction i, so
                    // 65536 pixels run through all fractions between source pixels 0 and 1. The
                    // other coordinate stays at across, which is below one pixel, so all four
                    // neighbours lie inside the source.
                    const TSamplePosition at = alongU ? TSamplePosition{0, across, 1, 0} : TSamplePosition{across, 0, 0, 1};
                    std::vector<uint32_t> expected(65536, RandomPixel(rng));
                    std::vector<uint32_t> actual = expected;
                    reference.smooth(expected.data(), 65536, at, args);
                    fast.smooth(actual.data(), 65536, at, args);
                    ASSERT_EQ(actual, expected) << "across " << across << " alongU " << alongU << " destAlpha "
                                                << destAlpha << " round " << round;
                }
            }
        }
        for (auto& p : pixels) p = RandomPixel(rng);
    }
}

TEST_P(SamplePathTest, LargeSourcesIndexCorrectly)
{
    // Sides up to the fast rows' 16-bit indexing limit, and one past it (scalar inside).
    std::mt19937 rng(5);
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{20000, 2}, Size{2, 20000}, Size{32767, 1}, Size{1, 32767}, Size{32768, 1}}) {
        Source source(rng, size.width, size.height, size.width, false);
        for (int round = 0; round < 20; ++round) {
            TSamplePosition at;
            // With steps of up to 64 pixels, 200 samples can span 199 * 64 = 12736 source pixels,
            // so a single row uses indices that lie far apart.
            at.du = Uniform(rng, -64 * kOne, 64 * kOne);
            at.dv = Uniform(rng, -64 * kOne, 64 * kOne);
            at.u = AimedStart(rng, at.du, 40, size.width);
            at.v = AimedStart(rng, at.dv, 40, size.height);
            std::vector<uint32_t> original(200);
            for (auto& p : original) p = RandomPixel(rng);
            for (bool destAlpha : {false, true}) {
                source.args.destHasAlpha = destAlpha;
                for (const Kind& kind : kKinds) {
                    const RowResults r = SampleBoth(GetParam(), kind, original, 0, 200, at, source.args);
                    ASSERT_EQ(r.actual, r.expected) << kind.name << " " << size.width << "x" << size.height << " round "
                                                << round;
                }
            }
        }
    }
}

// The pixels, row by row, of a copy of original after prepare(copy) and, on the forced path,
// draw(copy).
template <class Prepare, class Draw>
std::vector<uint32_t> DrawnOnCopy(TSurface& original, TBlendPath path, Prepare prepare, Draw draw)
{
    const int w = original.GetWidth(), h = original.GetHeight();
    // The copy is filled and prepared before the path is forced, so the runs being compared begin
    // with the same pixels and differ only in how draw is carried out.
    Ref<TSurface> copy = Create<TSurface>();
    copy->SetSize(w, h);
    copy->SetHasAlpha(original.GetHasAlpha());
    EXPECT_TRUE(copy->DrawSurface(&original, {0, 0, w, h}, {0, 0, w, h}, 255, 0));
    prepare(*copy);
    {
        // The inner block limits the lifetime of forced to the draw; the copying above and the
        // reading below happen outside it.
        blend::TScopedBlendPath forced(path);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has
        // to return the pixels.
        EXPECT_TRUE(draw(*copy));
    }
    std::vector<uint32_t> out;
    for (int y = 0; y < h; ++y) out.insert(out.end(), copy->ScanLine(y), copy->ScanLine(y) + w);
    return out;
}
constexpr auto kAsItIs = [](TSurface&) {};

TEST_P(SamplePathTest, TurnedAndScaledDrawsMatchTheScalarPath)
{
    std::mt19937 rng(31);
    // Quarter turns, angles a hair away from zero on both sides, and angles beyond a full turn:
    // 750 is two turns plus 30.
    constexpr double kAngles[] = {0, 90, 180, 270, 30, -30, 45, 1e-3, 359.9, 750, -1e-9};
    constexpr double kScales[] = {1, 1.5, 0.5, -1, -2.5, 0.01, 100, 1.0 / 3};
    for (int round = 0; round < 300; ++round) {
        const int sw = 1 + static_cast<int>(rng() % 40), sh = 1 + static_cast<int>(rng() % 40);
        const int dw = 1 + static_cast<int>(rng() % 70), dh = 1 + static_cast<int>(rng() % 30);
        Ref<TSurface> source = RandomSurface(rng, sw, sh, rng() % 2 == 0);
        Ref<TSurface> original = RandomSurface(rng, dw, dh, rng() % 3 != 0);
        const double angle = rng() % 3 == 0 ? std::uniform_real_distribution<double>(-400, 400)(rng)
                                            : kAngles[rng() % std::size(kAngles)];
        const double scaleX = rng() % 3 == 0 ? std::uniform_real_distribution<double>(-3, 3)(rng)
                                             : kScales[rng() % std::size(kScales)];
        // Equal scales half the time, where only the box around the turned source is rewritten.
        const double scaleY = rng() % 2 == 0 ? scaleX : kScales[rng() % std::size(kScales)];
        const double offsetX = std::uniform_real_distribution<double>(-30, 30)(rng);
        const double offsetY = rng() % 4 == 0 ? 0.0 : std::uniform_real_distribution<double>(-30, 30)(rng);
        const TPoint centre{static_cast<int>(Uniform(rng, -20, dw + 20)), static_cast<int>(Uniform(rng, -20, dh + 20))};
        // The geometric draws rewrite the surface whatever its clip rectangle or dirty region.
        const int clip = static_cast<int>(rng() % 3);
        for (bool smooth : {false, true}) {
            for (bool scaled : {false, true}) {
                // prepare and draw each run twice, once per path, so their random values are drawn
                // beforehand. A call to rng inside them would give the two runs different cases.
                auto prepare = [&](TSurface& dest) {
                    if (clip == 1) dest.SetClipRect(true, {1, 1, dw / 2, dh / 2});
                    if (clip == 2) {
                        // The + 1 keeps the first rectangle from being empty on a surface 1 or 2
                        // pixels wide. On wider ones a gap remains between the two: at dw = 30
                        // they cover columns 0 to 10 and 15 to 29.
                        dest.AddDirtyRect({0, 0, dw / 3 + 1, dh});
                        dest.AddDirtyRect({dw / 2, dh / 2, dw, dh});
                    }
                };
                auto draw = [&](TSurface& dest) {
                    return scaled ? dest.DrawScaled(source.Get(), smooth, scaleX, scaleY, offsetX, offsetY)
                                  : dest.DrawTransformed(source.Get(), centre, angle, smooth, scaleX, scaleY, offsetX,
                                                         offsetY);
                };
                // Element 0 is the scalar reference, element 1 the path under test.
                const std::vector<uint32_t> results[2] = {DrawnOnCopy(*original, TBlendPath::Scalar, prepare, draw),
                                                          DrawnOnCopy(*original, GetParam(), prepare, draw)};
                ASSERT_EQ(results[1], results[0])
                    << "round " << round << (scaled ? " scaled" : " turned") << " smooth " << smooth << " source "
                    << sw << "x" << sh << " dest " << dw << "x" << dh << " angle " << angle << " scale " << scaleX
                    << "," << scaleY << " offset " << offsetX << "," << offsetY << " centre " << centre.x << ","
                    << centre.y;
            }
        }
    }
}

TEST_P(SamplePathTest, DrawsOntoItselfMatchTheScalarPath)
{
    // A surface turned onto itself reads pixels its own row has just rewritten.
    std::mt19937 rng(77);
    for (int round = 0; round < 40; ++round) {
        const int w = 1 + static_cast<int>(rng() % 40), h = 1 + static_cast<int>(rng() % 20);
        Ref<TSurface> original = RandomSurface(rng, w, h, round % 2 == 0);
        const double angle = std::uniform_real_distribution<double>(-180, 180)(rng);
        const double scale = std::uniform_real_distribution<double>(0.3, 3)(rng);
        for (bool smooth : {false, true}) {
            // The surface passed in is both source and destination, so the order of reads and
            // writes matters: a path that loads several source pixels before storing the first
            // result would see old values where the scalar row sees new ones. The second draw
            // works on the outcome of the first, and a failure of either makes the lambda return
            // false.
            auto draw = [&](TSurface& s) {
                return s.DrawTransformed(&s, {w / 2, h / 2}, angle, smooth, scale, scale, 0.5, -0.25) &&
                       s.DrawScaled(&s, smooth, -scale, scale, 1.5, 0);
            };
            const std::vector<uint32_t> results[2] = {DrawnOnCopy(*original, TBlendPath::Scalar, kAsItIs, draw),
                                                      DrawnOnCopy(*original, GetParam(), kAsItIs, draw)};
            ASSERT_EQ(results[1], results[0]) << "round " << round << " smooth " << smooth;
        }
    }
}

TEST_P(SamplePathTest, ExtremeTransformsMatchTheScalarPath)
{
    // Scales whose steps saturate or vanish, offsets and centres far off the surface: the
    // positions leave 32 bits and the box grows without bound or collapses.
    std::mt19937 rng(3);
    // The step is 65536 / scale. A scale of 1e-5 asks for 6553600000, beyond the 32-bit maximum of
    // 2147483647, while 1e300 leaves nothing of it. DrawScaled takes neither angle nor centre, so
    // those two matter to the turned draws only.
    struct Case {
        double angle, scaleX, scaleY, offsetX, offsetY;
        TPoint centre;
    } cases[] = {
        {30, 1e-300, 1e-300, 0, 0, {5, 5}},       {30, 1e300, 1e300, 0, 0, {5, 5}},
        {-60, 1e-5, 1e-5, 0, 0, {0, 0}},          {0, 1e5, 1e5, 3, 3, {2, 2}},
        {45, 1.5, 1.5, 1e9, -1e9, {5, 5}},        {10, -1e-300, 1e300, 0, 0, {1, 1}},
        {90, 2, 2, 0, 0, {2000000000, -2000000000}}, {1e-12, 1, 1, -32768, 0, {5, 5}},
        {720, 0.75, -0.75, 2.5, 2.5, {-7, 40}},   {180, 1, 1, -1e-9, 1e-9, {6, 6}},
    };
    for (const Case& c : cases) {
        Ref<TSurface> source = RandomSurface(rng, 9, 7, true);
        // A width of 37 is no multiple of 4 or 8, so a full row leaves 1 or 5 pixels over after
        // whole vectors.
        Ref<TSurface> original = RandomSurface(rng, 37, 13, rng() % 2 == 0);
        for (bool smooth : {false, true}) {
            for (bool scaled : {false, true}) {
                auto draw = [&](TSurface& dest) {
                    return scaled ? dest.DrawScaled(source.Get(), smooth, c.scaleX, c.scaleY, c.offsetX, c.offsetY)
                                  : dest.DrawTransformed(source.Get(), c.centre, c.angle, smooth, c.scaleX, c.scaleY,
                                                         c.offsetX, c.offsetY);
                };
                const std::vector<uint32_t> results[2] = {DrawnOnCopy(*original, TBlendPath::Scalar, kAsItIs, draw),
                                                          DrawnOnCopy(*original, GetParam(), kAsItIs, draw)};
                ASSERT_EQ(results[1], results[0]) << "angle " << c.angle << " scale " << c.scaleX << "," << c.scaleY
                                                  << " smooth " << smooth << " scaled " << scaled;
            }
        }
    }
}

// For Scalar the whole-draw tests run the same path twice, which shows only that a draw repeats
// exactly.
INSTANTIATE_TEST_SUITE_P(Paths, SamplePathTest, ::testing::Values(TBlendPath::Scalar, TBlendPath::Sse2, TBlendPath::Avx2),
                         [](const ::testing::TestParamInfo<TBlendPath>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs them to be distinct, so PathName has to keep to
                             // that.
                             return std::string(blend::PathName(info.param));
                         });

TEST(SamplePathChoiceTest, TheSamplersFollowTheBlendPath)
{
    // This must be a named variable: a temporary would be destroyed at the end of the statement,
    // before the check below.
    blend::TScopedBlendPath scalar(TBlendPath::Scalar);
    // Comparing addresses shows that the very same table is chosen, not merely one that gives
    // equal results.
    EXPECT_EQ(&blend::ActiveSampleKernels(), &blend::scalar::SampleTable());
}

TEST(SampleSpanTest, SpansOfRowsThatMeetTheSourceMidway)
{
    // In pixels: u = -3.5, -2.5, ... with v inside a 2 x 2 source; pixels 4 and 5 have
    // 0 <= u < 2, and pixel 3 too when the span starts at -1.
    struct Case {
        TSamplePosition at;
        int count;
        // The smallest position that still counts as meeting the source. In the second case -kOne
        // lets in pixel 3, whose u is -0.5.
        int64_t lowest;
        // A half-open range of destination pixels. In the first case u is 0.5 at pixel 4, 1.5 at
        // pixel 5 and 2.5 at pixel 6, which gives 4 and 6. A row that misses the source gives 0
        // and 0.
        int first, last;
    } cases[] = {
        {{-7 * kOne / 2, kOne, kOne, 0}, 10, 0, 4, 6},
        {{-7 * kOne / 2, kOne, kOne, 0}, 10, -kOne, 3, 6},
        {{5 * kOne / 2, kOne, -kOne, 0}, 10, 0, 1, 3}, // backwards: 2.5 is outside, 1.5 and 0.5 inside
        {{kOne, kOne, 0, 0}, 7, 0, 0, 7},              // standing still inside
        {{kOne, 3 * kOne, 0, 0}, 7, 0, 0, 0},          // v outside
        {{0, 0, 1 << 30, -(1 << 30)}, 7, 0, 0, 1},
    };
    for (const Case& c : cases) {
        // The two limits are exclusive ends for u and v, so position 2.0 is already outside. In
        // the last case one step of 2^30 moves 16384 pixels, which leaves only pixel 0 inside.
        const blend::TSampleSpan span = blend::FindSampleSpan(c.at, c.count, c.lowest, 2 * kOne, 2 * kOne);
        EXPECT_EQ(span.first, c.first) << c.at.u << " " << c.at.du;
        EXPECT_EQ(span.last, c.last) << c.at.u << " " << c.at.du;
    }
}

} // namespace
} // namespace glint
