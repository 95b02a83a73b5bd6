// Every fast row against the scalar reference on random pixels: lengths that are not
// multiples of the vector width, rows starting at odd pixels, both destination kinds and the
// boundary opacities. Then whole draws with each path forced.
#include <array>
#include <ostream>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/surface/blend.h"
#include "engine/surface/surface.h"
#include "surface_maker.h"

namespace glint {
namespace blend {
// Has to live in the enum's own namespace, because googletest finds PrintTo by argument-dependent
// lookup. It makes failure messages show the path's name.
void PrintTo(TBlendPath path, std::ostream* os) { *os << PathName(path); }
} // namespace blend
namespace {

using blend::TBlendPath;
using blend::RowFunction;
using blend::TRowKernels;
using test::RandomPixel;
using test::RandomSurface;

// Holds a pointer to member rather than a function, so that one entry picks the same row function
// out of both the fast table and the reference table.
struct Kernel {
    const char* name;
    RowFunction TRowKernels::*row;
};

// This list is kept by hand. A row function added to TRowKernels is compared with the reference
// only once it has an entry here.
constexpr Kernel kKernels[] = {
    {"normalOpacity", &TRowKernels::normalOpacity},
    {"normalAlpha", &TRowKernels::normalAlpha},
    {"normalAlphaOpacity", &TRowKernels::normalAlphaOpacity},
    {"screen", &TRowKernels::screen},
    {"overlay", &TRowKernels::overlay},
    {"linearLight", &TRowKernels::linearLight},
    {"addition", &TRowKernels::addition},
    {"maxOpaque", &TRowKernels::maxOpaque},
    {"colorOpacity", &TRowKernels::colorOpacity},
    {"colorMask", &TRowKernels::colorMask},
    {"colorMaskOpacity", &TRowKernels::colorMaskOpacity},
};

// Skipping in SetUp keeps the test body from running, so no test here calls vector code that the
// processor cannot execute.
class BlendPathTest : public ::testing::TestWithParam<TBlendPath> {
protected:
    void SetUp() override
    {
        if (!blend::IsPathSupported(GetParam())) GTEST_SKIP() << "processor lacks " << blend::PathName(GetParam());
    }
};

// Both kernels blend in place, starting from equal copies of the destination. The fixed seed makes
// a failure repeatable with the same pixels.
TEST_P(BlendPathTest, RowsMatchTheScalarReference)
{
    const TRowKernels& fast = blend::KernelsFor(GetParam());
    const TRowKernels& reference = blend::scalar::Kernels();
    std::mt19937 rng(1234);
    // The longest run ends at 3 + 63 = 66, which leaves at least four untouched pixels behind it.
    // The comparison covers all 70, so a kernel that writes before the offset or past the length
    // fails as well.
    constexpr int kMax = 70;
    constexpr int kOpacities[] = {1, 2, 127, 128, 129, 254, 255, 0};
    for (const Kernel& kernel : kKernels) {
        // The lengths sit on and beside multiples of 4 and 8, so they cover an empty row, a row
        // with only a tail, whole vectors and vectors plus a tail.
        for (int length : {0, 1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 63}) {
            // Offsets of 1 and 3 pixels move the pointers by 4 and 12 bytes, off any 16-byte
            // boundary the buffer starts on, so the kernels must not assume aligned rows.
            for (int offset : {0, 1, 3}) {
                for (bool destAlpha : {false, true}) {
                    for (int opacity : kOpacities) {
                        std::vector<uint32_t> source(kMax), dest(kMax);
                        for (auto& p : source) p = RandomPixel(rng);
                        for (auto& p : dest) p = RandomPixel(rng);
                        std::vector<uint32_t> expected = dest;
                        const blend::TRowArgs args{RandomPixel(rng), static_cast<uint8_t>(opacity), destAlpha};
                        (reference.*kernel.row)(expected.data() + offset, source.data() + offset, length, args);
                        (fast.*kernel.row)(dest.data() + offset, source.data() + offset, length, args);
                        for (int i = 0; i < kMax; ++i) {
                            ASSERT_EQ(dest[static_cast<std::size_t>(i)], expected[static_cast<std::size_t>(i)])
                                << kernel.name << " length " << length << " offset " << offset << " destAlpha "
                                << destAlpha << " opacity " << opacity << " at " << i;
                        }
                    }
                }
            }
        }
    }
}

TEST_P(BlendPathTest, EveryByteCombinationOfOneChannel)
{
    // All 65536 (source, destination) byte pairs through each kernel, with alphas from the
    // same pairs, at three opacities: the reordered integer forms must hold everywhere.
    const TRowKernels& fast = blend::KernelsFor(GetParam());
    const TRowKernels& reference = blend::scalar::Kernels();
    std::vector<uint32_t> source(65536), dest(65536);
    for (uint32_t s = 0; s < 256; ++s)
        for (uint32_t d = 0; d < 256; ++d) {
            // The source byte is the high half of the index and the destination byte the low half:
            // a mismatch at i = 0x90C8 means s = 0x90 and d = 0xC8.
            const std::size_t i = s * 256 + d;
            // Repeats s in all four bytes, then flips the top alpha bit when d >= 128, so that a
            // colour byte meets two different alphas. For s = 0x10 and d = 0xC8 this gives
            // 0x90101010.
            source[i] = s * 0x01010101u ^ (d << 24 & 0x80000000u);
            // Likewise flips the top bit of the green byte when s >= 128, so green can fall on the
            // other side of 128 from red and blue. For s = 0x90 and d = 0x20 this gives
            // 0x2020A020.
            dest[i] = d * 0x01010101u ^ (s << 8 & 0x8000u);
        }
    for (const Kernel& kernel : kKernels) {
        for (int opacity : {255, 128, 77}) {
            for (bool destAlpha : {false, true}) {
                // The row of 65536 pixels is a multiple of both vector widths, so this test
                // exercises vector bodies; tails are left to the random rows above.
                std::vector<uint32_t> expected = dest, actual = dest;
                const blend::TRowArgs args{0xC0FF4010, static_cast<uint8_t>(opacity), destAlpha};
                (reference.*kernel.row)(expected.data(), source.data(), 65536, args);
                (fast.*kernel.row)(actual.data(), source.data(), 65536, args);
                ASSERT_EQ(actual, expected) << kernel.name << " opacity " << opacity << " destAlpha " << destAlpha;
            }
        }
    }
}

// Goes through the public draw calls, so clipping and the choice of row function are compared too,
// not just the kernels.
TEST_P(BlendPathTest, DrawsOfSubRectanglesMatchTheScalarPath)
{
    std::mt19937 rng(99);
    for (int round = 0; round < 40; ++round) {
        // The different periods of the round number mix the alpha settings of source, destination
        // and mask across the 40 rounds.
        const bool sourceAlpha = round % 2 == 0, destAlpha = round % 3 != 0;
        Ref<TSurface> source = RandomSurface(rng, 37, 11, sourceAlpha);
        Ref<TSurface> mask = RandomSurface(rng, 37, 11, round % 4 != 1);
        Ref<TSurface> original = RandomSurface(rng, 41, 13, destAlpha);
        // The cast to int comes before the subtraction, so dx really runs from -2 to 6. A negative
        // dx starts left of the surface and exercises clipping there.
        const int sx = static_cast<int>(rng() % 7), dx = static_cast<int>(rng() % 9) - 2;
        // The right edge can reach 6 + 5 + 29 = 40, beyond the 37-pixel source, so some rounds
        // also clip on the source side.
        const TRect sourceRect{sx, 1, sx + 5 + static_cast<int>(rng() % 30), 10};
        const TRect destRect{dx, 2, 41, 13};
        // Every fifth round is fully opaque, because a random byte would seldom hit the separate
        // code for opacity 255.
        const uint8_t opacity = static_cast<uint8_t>(round % 5 == 0 ? 255 : rng() % 256);
        const uint32_t colour = RandomPixel(rng);
        for (int mode = 0; mode <= 5; ++mode) {
            for (bool colourDraw : {false, true}) {
                Ref<TSurface> expected = Create<TSurface>(), actual = Create<TSurface>();
                for (TSurface* s : {expected.Get(), actual.Get()}) {
                    s->SetSize(41, 13);
                    s->SetHasAlpha(destAlpha);
                    // Both surfaces are filled by the same call under the same path, so they start
                    // out equal before the paths part.
                    ASSERT_TRUE(s->DrawSurface(original.Get(), {0, 0, 41, 13}, {0, 0, 41, 13}, 255, 0));
                }
                auto draw = [&](TSurface& s) {
                    return colourDraw ? s.DrawColor(colour, mask.Get(), sourceRect, destRect, opacity, mode)
                                      : s.DrawSurface(source.Get(), sourceRect, destRect, opacity, mode);
                };
                bool drewExpected;
                {
                    // The inner block ends the scalar override before the tested path is forced,
                    // so the two overrides do not overlap.
                    blend::TScopedBlendPath scalar(TBlendPath::Scalar);
                    drewExpected = draw(*expected);
                }
                blend::TScopedBlendPath forced(GetParam());
                // The return values have to match as well, including a false from a draw that is
                // clipped away.
                EXPECT_EQ(draw(*actual), drewExpected);
                for (int y = 0; y < 13; ++y)
                    for (int x = 0; x < 41; ++x)
                        ASSERT_EQ(actual->GetPixel(x, y), expected->GetPixel(x, y))
                            << "round " << round << " mode " << mode << " colour " << colourDraw << " at " << x << ","
                            << y;
            }
        }
    }
}

// Scalar is listed too and compares the reference with itself, which checks the harness. The names
// become part of the test names, so PathName must return distinct strings made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Paths, BlendPathTest,
                         ::testing::Values(TBlendPath::Scalar, TBlendPath::Sse2, TBlendPath::Avx2),
                         [](const ::testing::TestParamInfo<TBlendPath>& info) {
                             return std::string(blend::PathName(info.param));
                         });

TEST(BlendPathChoiceTest, ForcingAPathSticksUntilRestored)
{
    const TBlendPath before = blend::GetBlendPath();
    {
        blend::TScopedBlendPath scalar(TBlendPath::Scalar);
        EXPECT_TRUE(scalar.Ok());
        EXPECT_EQ(blend::GetBlendPath(), TBlendPath::Scalar);
        // Compares addresses, not contents: the active table must be the scalar table itself.
        EXPECT_EQ(&blend::ActiveKernels(), &blend::scalar::Kernels());
    }
    EXPECT_EQ(blend::GetBlendPath(), before);
    EXPECT_NE(blend::GetBlendPath(), TBlendPath::Scalar) << "x86-64 has at least SSE2";
}

} // namespace
} // namespace glint
