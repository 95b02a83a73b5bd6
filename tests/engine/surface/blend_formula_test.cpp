// Single pixels through every blend, expected bytes worked out by hand from the formulas.
// Each case is drawn as a row of identical pixels long enough to pass through the vector body
// and the scalar tail of every processor path.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/surface/blend.h"
#include "engine/surface/surface.h"

namespace glint {
namespace {

using blend::TBlendPath;

// 19 = 2*8 + 3 for eight-pixel vectors and 4*4 + 3 for four-pixel ones, so both widths leave a
// scalar tail. A multiple of 4 would lose the SSE2 tail.
constexpr int kRow = 19; // two AVX2 vectors and a tail of three

// Filters the paths by what this processor can run, so the formula tests pass on a machine without
// AVX2 by covering fewer paths rather than by skipping.
std::vector<TBlendPath> SupportedPaths()
{
    std::vector<TBlendPath> paths;
    for (TBlendPath p : {TBlendPath::Scalar, TBlendPath::Sse2, TBlendPath::Avx2})
        if (blend::IsPathSupported(p)) paths.push_back(p);
    return paths;
}

// Stores the pixel exactly as given, as 0xAARRGGBB, even when hasAlpha is false. Cases rely on
// this to put an alpha byte other than 255 into a surface without alpha and see what a blend does
// to it.
Ref<TSurface> RowOf(uint32_t pixel, bool hasAlpha)
{
    Ref<TSurface> surface = Create<TSurface>();
    surface->SetSize(kRow, 1);
    surface->SetHasAlpha(hasAlpha);
    for (int x = 0; x < kRow; ++x) surface->ScanLine(0)[x] = pixel;
    return surface;
}

// The ASSERT stops at the first wrong pixel but returns only from this helper, so the caller goes
// on with its next case. In the message x is printed before std::hex takes effect and stays
// decimal. An x of 16 or more points at the tail of the eight-pixel loop.
void ExpectRow(TSurface& surface, uint32_t expected, const char* what, TBlendPath path)
{
    for (int x = 0; x < kRow; ++x) {
        ASSERT_EQ(surface.GetPixel(x, 0), expected)
            << what << " on path " << blend::PathName(path) << " at x=" << x << std::hex << " got 0x"
            << surface.GetPixel(x, 0) << " expected 0x" << expected;
    }
}

// One draw with its expected pixel. The modes used here are 0 normal, 1 screen, 2 overlay, 3
// linear light, 4 addition and 5 max opaque. The opacity is cast to uint8_t for the call, so it
// has to stay within 0 to 255 or it would wrap.
struct SurfaceCase {
    const char* what;
    int mode;
    uint32_t source;
    bool sourceAlpha;
    uint32_t dest;
    bool destAlpha;
    int opacity;
    uint32_t expected;
};

// Runs the whole table once per supported path against the same expected bytes, so the paths must
// agree with the formulas and not just with each other.
void RunSurfaceCases(const std::vector<SurfaceCase>& cases)
{
    const TRect all{0, 0, kRow, 1};
    for (TBlendPath path : SupportedPaths()) {
        // Holds the path for one pass of the outer loop; its destructor restores the earlier one
        // before the next path is forced.
        blend::TScopedBlendPath forced(path);
        for (const SurfaceCase& c : cases) {
            Ref<TSurface> source = RowOf(c.source, c.sourceAlpha);
            // Drawing changes the destination in place, so a fresh row is made for every case and
            // no result leaks into the next.
            Ref<TSurface> dest = RowOf(c.dest, c.destAlpha);
            EXPECT_TRUE(dest->DrawSurface(source.Get(), all, all, static_cast<uint8_t>(c.opacity), c.mode)) << c.what;
            ExpectRow(*dest, c.expected, c.what, path);
        }
    }
}

// Below full opacity a channel is (s*o + d*(255-o) + 255) >> 8. The added 255 lets a byte blended
// with itself come back unchanged: white on white gives (255*255 + 255) >> 8 = 255 at every
// opacity. A destination pixel with alpha 0 skips the formula and takes the source pixel whole,
// alpha byte included, whatever the opacity of 100 says.
TEST(BlendFormulaTest, NormalSourceWithoutAlpha)
{
    RunSurfaceCases({
        {"opaque copy keeps every byte", 0, 0x12345678, false, 0xFFFFFFFF, true, 255, 0x12345678},
        {"opaque copy onto no alpha copies the alpha byte too", 0, 0x12345678, false, 0xFF000000, false, 255, 0x12345678},
        // (255*128 + 0 + 255) >> 8 = 128
        {"half opacity", 0, 0xFFFFFFFF, false, 0xFF000000, false, 128, 0xFF808080},
        // (255 + 0 + 255) >> 8 = 1
        {"opacity 1", 0, 0x00FFFFFF, false, 0xFF000000, false, 1, 0xFF010101},
        // (0 + 255*1 + 255) >> 8 = 1
        {"opacity 254", 0, 0xFF000000, false, 0xFFFFFFFF, false, 254, 0xFF010101},
        {"clear destination takes the source", 0, 0x12345678, false, 0x00FFFFFF, true, 100, 0x12345678},
        // R (0 + 255*128 + 255) >> 8 = 128, G (64*127 + 128*128 + 255) >> 8 = 96,
        // B (128*127 + 0 + 255) >> 8 = 64, dA = o
        {"opacity 127 with alpha", 0, 0x00004080, false, 0x40FF8000, true, 127, 0x7F806040},
    });
}

// A channel is d + ((s-d)*a >> 8) with a floor, which is not symmetric: at a = 255 black reaches 0
// but white stops at 254. Alpha is a + ((255-a)*(dA+1) >> 8); the +1 keeps it stable when a = 0,
// as 255*65 >> 8 = 64 for dA = 0x40. The clear-destination test comes before the alpha 0 test, so
// a transparent source still replaces a clear pixel.
TEST(BlendFormulaTest, NormalSourceWithAlphaOpaque)
{
    RunSurfaceCases({
        {"clear destination takes the source", 0, 0x80FF0000, true, 0x00112233, true, 255, 0x80FF0000},
        {"clear destination takes even a transparent source", 0, 0x00ABCDEF, true, 0x00112233, true, 255, 0x00ABCDEF},
        // 0 + (255*128 >> 8) = 127; alpha forced to 255
        {"half alpha onto opaque black", 0, 0x80FFFFFF, true, 0xFF000000, false, 255, 0xFF7F7F7F},
        // the difference times 1 floors to 0; dA = 1 + (254*256 >> 8) = 255
        {"alpha 1 changes no colour", 0, 0x01FFFFFF, true, 0xFF804020, true, 255, 0xFF804020},
        // 255 + floor(-255*255 / 256) = 0
        {"alpha 255 black onto white", 0, 0xFF000000, true, 0x80FFFFFF, true, 255, 0xFF000000},
        // 255*255 >> 8 = 254: alpha 255 does not reach the source colour
        {"alpha 255 white onto black", 0, 0xFFFFFFFF, true, 0x80000000, true, 255, 0xFFFEFEFE},
        {"alpha 0 keeps the pixel", 0, 0x00FFFFFF, true, 0x40102030, true, 255, 0x40102030},
        {"alpha 0 onto no alpha still forces 255", 0, 0x00FFFFFF, true, 0x00102030, false, 255, 0xFF102030},
        // R 255 + floor(-255*127/256) = 128, G 255*127 >> 8 = 126, B 64 + (64*127 >> 8) = 95,
        // dA = 127 + (128*129 >> 8) = 191
        {"alpha 127", 0, 0x7F00FF80, true, 0x80FF0040, true, 255, 0xBF807E5F},
        // 255*254 >> 8 = 253, dA = 254 + (1*256 >> 8) = 255
        {"alpha 254", 0, 0xFEFFFFFF, true, 0xFF000000, true, 255, 0xFFFDFDFD},
    });
}

// Source alpha and opacity first combine into f = a*o >> 8, which then weighs the colour. The
// order of the special cases differs from the opaque draw: f = 0 is checked first and leaves even
// a clear pixel alone. A destination without alpha also differs, keeping its alpha byte instead of
// being forced to 255.
TEST(BlendFormulaTest, NormalSourceWithAlphaAndOpacity)
{
    RunSurfaceCases({
        // f = 255*128 >> 8 = 127, 255*127 >> 8 = 126, alpha byte kept
        {"half opacity onto opaque", 0, 0xFFFFFFFF, true, 0xFF000000, false, 128, 0xFF7E7E7E},
        // f = 1*128 >> 8 = 0 leaves even a clear pixel alone
        {"zero weight beats the clear destination", 0, 0x01FFFFFF, true, 0x00123456, true, 128, 0x00123456},
        {"opacity 1 weighs nothing", 0, 0xFFFFFFFF, true, 0x80102030, true, 1, 0x80102030},
        {"clear destination takes the source with its own alpha", 0, 0x80AABBCC, true, 0x00000000, true, 128,
         0x80AABBCC},
        // f = 253, 255*253 >> 8 = 252, dA = 128 + 253 - ((128*253 + 255) >> 8) = 254
        {"opacity 254", 0, 0xFFFFFFFF, true, 0x80000000, true, 254, 0xFEFCFCFC},
        // f = 127, 128*127 >> 8 = 63; a destination without alpha keeps its alpha byte
        {"no alpha keeps the alpha byte", 0, 0xFF808080, true, 0x00000000, false, 128, 0x003F3F3F},
    });
}

// With e = a*o >> 8 and m = s*e >> 8, a channel is 255 - ((255-m)*(256-d) >> 8) and alpha is e +
// ((255-e)*dA >> 8). That alpha rule rounds down even at e = 0, turning 0x80 into 0x7F. The skip
// for a transparent source therefore matters: without it 0x40 would become 255*64 >> 8 = 63.
TEST(BlendFormulaTest, Screen)
{
    RunSurfaceCases({
        // e = 254, (255*254) >> 8 = 253, 255 - ((2*256) >> 8) = 253
        {"white onto black", 1, 0xFFFFFFFF, false, 0xFF000000, false, 255, 0xFFFDFDFD},
        // e = 254, 128*254 >> 8 = 127, 255 - (128*128 >> 8) = 191, dA = 254 + (1*128 >> 8) = 254
        {"grey onto grey", 1, 0xFF808080, true, 0x80808080, true, 255, 0xFEBFBFBF},
        {"transparent source is skipped", 1, 0x00FFFFFF, true, 0x40102030, true, 255, 0x40102030},
        // e = 0: colour stays, dA = 0 + (255*128 >> 8) = 127
        {"alpha 1 still runs the alpha rule", 1, 0x01FFFFFF, true, 0x80000000, true, 255, 0x7F000000},
        {"black onto white", 1, 0xFF000000, true, 0xFFFFFFFF, false, 255, 0xFFFFFFFF},
    });
}

// The destination byte picks the branch, per channel, at 128. With h = 255 - e, the dark side is
// (d*h >> 8) + (s*e*d >> 15) and the light side is (d*h >> 8) + ((255 - ((255-s)*(255-d) >> 7))*e
// >> 8). Cases at 127 and 128 pin the boundary, and the one with three different channels catches
// a branch taken for the whole pixel.
TEST(BlendFormulaTest, Overlay)
{
    RunSurfaceCases({
        // d = 127: (127*1 >> 8) + (254*255*127 >> 15) = 251
        {"white onto 127", 2, 0xFFFFFFFF, true, 0xFF7F7F7F, false, 255, 0xFFFBFBFB},
        // d = 128: 0 + ((255 - 0) * 254 >> 8) = 253
        {"white onto 128", 2, 0xFFFFFFFF, true, 0xFF808080, false, 255, 0xFFFDFDFD},
        // R d=127: 0; G d=128: (255 - (255*127 >> 7)) * 254 >> 8 = 2*254 >> 8 = 1; B d=0: 0
        {"black across the branch", 2, 0xFF000000, true, 0xFF7F8000, false, 255, 0xFF000100},
        // e = 127, h = 128. R s128 d32: 16 + (127*128*32 >> 15) = 31; G s64 d144:
        // 72 + ((255 - (191*111 >> 7)) * 127 >> 8) = 116; B s0 d255: 127 + (255*127 >> 8) = 253;
        // dA = 127 + (128*64 >> 8) = 159
        {"half opacity with alpha", 2, 0xFF804000, true, 0x402090FF, true, 128, 0x9F1F74FD},
    });
}

// A channel is d + (2s-255)*e/256, clamped to 0..255. The division must truncate like C++ integer
// division. An arithmetic right shift floors instead, so a path that uses one has to correct
// negative products: -254 >> 8 is -1, while -254/256 is 0.
TEST(BlendFormulaTest, LinearLight)
{
    RunSurfaceCases({
        {"white clamps at 255", 3, 0xFFFFFFFF, true, 0xFF808080, false, 255, 0xFFFFFFFF},
        {"black clamps at 0", 3, 0xFF000000, true, 0xFF808080, false, 255, 0xFF000000},
        // (2*127 - 255) * 254 / 256 truncates to 0, where a floor would give -1
        {"127 truncates toward zero", 3, 0xFF7F7F7F, true, 0xFF808080, false, 255, 0xFF808080},
        {"128 adds nothing at this weight", 3, 0xFF808080, true, 0xFF101010, false, 255, 0xFF101010},
        // e = 127. R 64 + trunc(129*127/256) = 127; G 96 + trunc(-127*127/256) = 33;
        // B 128 + trunc(-255*127/256) = 2; dA = 127 + (128*96 >> 8) = 175
        {"mixed signs with alpha", 3, 0x80C04000, true, 0x60406080, true, 255, 0xAF7F2102},
    });
}

// A channel is d + (s*e >> 8), held at 255: 16 + 253 = 269 becomes 255. A clear destination gets
// the weighted sum and alpha e, not a copy of the source pixel as in normal mode.
TEST(BlendFormulaTest, Addition)
{
    RunSurfaceCases({
        {"saturates at 255", 4, 0xFFFFFFFF, true, 0xFF101010, false, 255, 0xFFFFFFFF},
        // 128*254 >> 8 = 127
        {"grey onto black", 4, 0xFF808080, true, 0xFF000000, false, 255, 0xFF7F7F7F},
        // e = 64, 255*64 >> 8 = 63, dA = 64 + (191*0 >> 8) = 64: no clear-destination rule here
        {"onto a clear destination", 4, 0x80FFFFFF, true, 0x00000000, true, 128, 0x403F3F3F},
        {"transparent source is skipped", 4, 0x00FFFFFF, true, 0xFF000000, false, 255, 0xFF000000},
    });
}

// Nothing is mixed here. With c = a*o >> 8, the source colour replaces the pixel when c >= dA, and
// otherwise the pixel stays. Full alpha at full opacity gives only c = 254, so it cannot replace a
// pixel with alpha 255. A destination with alpha stores c, while one without alpha stores the
// source's own alpha byte, 0x80 rather than 127.
TEST(BlendFormulaTest, MaxOpaque)
{
    RunSurfaceCases({
        {"alpha 0 onto alpha 0 replaces", 5, 0x00ABCDEF, true, 0x00123456, true, 255, 0x00ABCDEF},
        // c = 254 < 255
        {"weaker alpha leaves the pixel", 5, 0xFFABCDEF, true, 0xFF123456, true, 255, 0xFF123456},
        {"equal alpha replaces, alpha c", 5, 0xFFABCDEF, true, 0xFE123456, true, 255, 0xFEABCDEF},
        {"opaque destination without alpha stays", 5, 0x80ABCDEF, true, 0xFF123456, false, 255, 0xFF123456},
        {"no alpha takes the whole source pixel", 5, 0x80ABCDEF, true, 0x00123456, false, 255, 0x80ABCDEF},
    });
}

// The return value tells whether the clipped area is non-empty, not whether pixels changed. At
// opacity 0 an overlapping draw returns true and leaves the row as it was.
TEST(BlendFormulaTest, OpacityZeroDrawsNothingButAnswersTheClip)
{
    for (int mode = 0; mode <= 5; ++mode) {
        Ref<TSurface> source = RowOf(0xFFFFFFFF, true);
        Ref<TSurface> dest = RowOf(0x80102030, true);
        EXPECT_TRUE(dest->DrawSurface(source.Get(), {0, 0, kRow, 1}, {0, 0, kRow, 1}, 0, mode)) << mode;
        // The destination starts at x = kRow, one past the last column, so clipping leaves nothing
        // and the answer is false.
        EXPECT_FALSE(dest->DrawSurface(source.Get(), {0, 0, kRow, 1}, {kRow, 0, kRow + 5, 1}, 0, mode)) << mode;
        EXPECT_EQ(dest->GetPixel(3, 0), 0x80102030u) << mode;
    }
    Ref<TSurface> source = RowOf(0xFFFFFFFF, true);
    Ref<TSurface> dest = RowOf(0x80102030, true);
    // Modes just outside 0..5 and a null source are refused with false, even though the rectangles
    // overlap and the opacity is full. The last check confirms that none of the three calls
    // touched the row.
    EXPECT_FALSE(dest->DrawSurface(source.Get(), {0, 0, kRow, 1}, {0, 0, kRow, 1}, 255, 6));
    EXPECT_FALSE(dest->DrawSurface(source.Get(), {0, 0, kRow, 1}, {0, 0, kRow, 1}, 255, -1));
    EXPECT_FALSE(dest->DrawSurface(nullptr, {0, 0, kRow, 1}, {0, 0, kRow, 1}, 255, 0));
    EXPECT_EQ(dest->GetPixel(0, 0), 0x80102030u);
}

// Like SurfaceCase, but with a single colour drawn through a mask. Only the mask's alpha byte
// weighs the draw, and only when maskAlpha is set; its colour bytes are varied to show that they
// have no effect.
struct ColourCase {
    const char* what;
    int mode;
    uint32_t colour;
    uint32_t mask;
    bool maskAlpha;
    uint32_t dest;
    bool destAlpha;
    int opacity;
    uint32_t expected;
};

// The mask takes the place of the source surface and shares its rectangle handling, so mask and
// destination rows line up pixel for pixel.
void RunColourCases(const std::vector<ColourCase>& cases)
{
    const TRect all{0, 0, kRow, 1};
    for (TBlendPath path : SupportedPaths()) {
        blend::TScopedBlendPath forced(path);
        for (const ColourCase& c : cases) {
            Ref<TSurface> mask = RowOf(c.mask, c.maskAlpha);
            Ref<TSurface> dest = RowOf(c.dest, c.destAlpha);
            EXPECT_TRUE(dest->DrawColor(c.colour, mask.Get(), all, all, static_cast<uint8_t>(c.opacity), c.mode))
                << c.what;
            ExpectRow(*dest, c.expected, c.what, path);
        }
    }
}

// The colour's alpha and the opacity combine by division, c = a*o/255, so two full values stay 255
// where a shift by 8 would give 254. Without mask alpha, c weighs the colour directly and alpha
// becomes the larger of dA and c. With mask alpha m, c = 255 uses m as the weight and a smaller c
// uses f = m*c >> 8; alpha is then dA + ((255-dA)*weight >> 8).
TEST(BlendFormulaTest, ColourNormal)
{
    RunColourCases({
        {"opaque fill", 0, 0xFF112233, 0x00000000, false, 0x00000000, false, 255, 0xFF112233},
        {"opaque fill with alpha", 0, 0xFF112233, 0x00000000, false, 0x00000000, true, 255, 0xFF112233},
        // c = 255*128/255 = 128: (0 + 255*128 + 255) >> 8 = 128, alpha kept
        {"half opacity, mask unread", 0, 0xFFFFFFFF, 0x00000000, false, 0xFF000000, false, 128, 0xFF808080},
        // c = 128*128/255 = 64: (255*64 + 255) >> 8 = 64, dA = max(32, 64)
        {"colour alpha scales the opacity", 0, 0x80FFFFFF, 0, false, 0x20000000, true, 128, 0x40404040},
        {"alpha stays at the larger", 0, 0x80FFFFFF, 0, false, 0xC0000000, true, 128, 0xC0404040},
        {"clear destination takes the colour at alpha c", 0, 0x80AABBCC, 0, false, 0x00000000, true, 128,
         0x40AABBCC},
        {"c = 0 is still drawn and changes nothing", 0, 0x00FFFFFF, 0, false, 0x80102030, true, 255, 0x80102030},
        // mask with alpha, c = 255
        {"full mask writes the colour", 0, 0xFF204060, 0xFF000000, true, 0x12345678, true, 255, 0xFF204060},
        {"empty mask leaves the colour, forces alpha", 0, 0xFF204060, 0x00FFFFFF, true, 0x00102030, false, 255,
         0xFF102030},
        {"empty mask leaves a pixel with alpha", 0, 0xFF204060, 0x00FFFFFF, true, 0x00102030, true, 255, 0x00102030},
        {"clear destination takes the colour at the mask alpha", 0, 0xFF204060, 0x80000000, true, 0x00FFFFFF, true,
         255, 0x80204060},
        // R 255 + floor(-223*128/256) = 143, G 159, B 175, dA = (127*128 >> 8) + 128 = 191
        {"half mask onto white", 0, 0xFF204060, 0x80000000, true, 0x80FFFFFF, true, 255, 0xBF8F9FAF},
        // mask with alpha, c = 128: f = 255*128 >> 8 = 127, 255*127 >> 8 = 126
        {"full mask at half opacity", 0, 0xFFFFFFFF, 0xFF000000, true, 0xFF000000, false, 128, 0xFF7E7E7E},
        {"zero weight leaves a clear pixel", 0, 0xFFFFFFFF, 0x01000000, true, 0x00123456, true, 128, 0x00123456},
        {"clear destination at alpha f", 0, 0xFFFFFFFF, 0x80000000, true, 0x00000000, true, 128, 0x40FFFFFF},
        // f = 64: 255*64 >> 8 = 63, dA = (127*64 >> 8) + 128 = 159
        {"weighted with alpha", 0, 0xFFFFFFFF, 0x80000000, true, 0x80000000, true, 128, 0x9F3F3F3F},
    });
}

// Addition and screen shift twice, first k = a*o >> 8 and then e = m*k >> 8, and each shift may
// lose one: alpha 128 under a full mask gives 127, then 126. Max opaque compares m*o >> 8 with the
// destination alpha and leaves the colour's own alpha out, though a destination without alpha
// still receives that byte.
TEST(BlendFormulaTest, ColourOtherModes)
{
    RunColourCases({
        // k = 255*128 >> 8 = 127, e = 255*127 >> 8 = 126, 255*126 >> 8 = 125
        {"addition weighs by colour alpha and mask", 4, 0x80FFFFFF, 0xFF000000, true, 0xFF101010, false, 255,
         0xFF8D8D8D},
        {"addition skips an empty mask", 4, 0x80FFFFFF, 0x00000000, true, 0x00102030, false, 255, 0x00102030},
        // k = 254, e = 128*254 >> 8 = 127, 255*127 >> 8 = 126, 255 - (129*256 >> 8) = 126,
        // dA = 127 + (128*128 >> 8) = 191
        {"screen", 1, 0xFFFFFFFF, 0x80000000, true, 0x80000000, true, 255, 0xBF7E7E7E},
        // c = 255*255 >> 8 = 254 >= 128; the colour's own alpha takes no part
        {"max opaque at alpha c", 5, 0x10AABBCC, 0xFF000000, true, 0x80000000, true, 255, 0xFEAABBCC},
        {"max opaque without alpha writes the whole colour", 5, 0x10AABBCC, 0xFF000000, true, 0x00000000, false, 255,
         0x10AABBCC},
        {"max opaque leaves a stronger pixel", 5, 0x10AABBCC, 0xFF000000, true, 0xFF000000, false, 255, 0xFF000000},
    });
}

// The mask is a yes or no test here, not a weight: alpha 1 copies the source pixel as fully as
// alpha 255 does. The source's own alpha is not tested either, so 0x00556677 is copied. Copied
// pixels get alpha 255 on a destination without alpha, while the masked-out pixel keeps its 0x40
// there too.
TEST(BlendFormulaTest, MaskedCopiesWhereTheMaskHasAlpha)
{
    Ref<TSurface> source = Create<TSurface>();
    source->SetSize(3, 1);
    source->SetHasAlpha(true);
    Ref<TSurface> mask = Create<TSurface>();
    mask->SetSize(3, 1);
    mask->SetHasAlpha(true);
    const uint32_t sourcePixels[3] = {0x11223344, 0x00556677, 0x80ABCDEF};
    const uint32_t maskPixels[3] = {0x00FFFFFF, 0x01000000, 0xFF000000};
    for (int x = 0; x < 3; ++x) {
        source->ScanLine(0)[x] = sourcePixels[x];
        mask->ScanLine(0)[x] = maskPixels[x];
    }
    for (bool destAlpha : {true, false}) {
        Ref<TSurface> dest = Create<TSurface>();
        dest->SetSize(3, 1);
        dest->SetHasAlpha(destAlpha);
        for (int x = 0; x < 3; ++x) dest->ScanLine(0)[x] = 0x40404040;
        EXPECT_TRUE(dest->DrawMasked(source.Get(), {0, 0, 3, 1}, mask.Get(), {0, 0, 3, 1}, {0, 0, 3, 1}));
        EXPECT_EQ(dest->GetPixel(0, 0), 0x40404040u);
        EXPECT_EQ(dest->GetPixel(1, 0), destAlpha ? 0x00556677u : 0xFF556677u);
        EXPECT_EQ(dest->GetPixel(2, 0), destAlpha ? 0x80ABCDEFu : 0xFFABCDEFu);
    }
}

} // namespace
} // namespace glint
