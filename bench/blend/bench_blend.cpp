// Pixels per second (items_per_second) of the per-frame blends: a 640 x 480 source with varied alpha drawn
// onto an opaque 640 x 480 destination by DrawSurface, beside pixman compositing the same
// pixels (and memcpy for the plain copy). Then the turned draws: a 256 x 256 picture rotated
// by 30 degrees and scaled by 1.5 through DrawTransformed, nearest and smooth, beside pixman
// drawing it with the same affine transform and its nearest and bilinear filters. Each case
// is <case>/glint and <case>/pixman; the glint rows also run on the forced SSE2 and scalar
// paths for comparison.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "engine/surface/blend.h"
#include "engine/surface/surface.h"

namespace {

using glint::Ref;
using glint::TSurface;
using glint::blend::TBlendPath;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int64_t kPixels = int64_t{kWidth} * kHeight;

// A picture with alpha varying over the whole range, with transparent and opaque stretches
// like a sprite sheet's, and colours that change from pixel to pixel.
uint32_t SourcePixel(int x, int y)
{
    const uint32_t alpha = static_cast<uint32_t>((x * 3 + y * 5 + ((x * y) >> 4)) & 511);
    const uint32_t a = alpha < 64 ? 0 : alpha > 447 ? 255 : (alpha - 64) * 255 / 383;
    const uint32_t colour = static_cast<uint32_t>(x * 2654435761u ^ y * 40503u) & 0x00FFFFFFu;
    return a << 24 | colour;
}

struct Pictures {
    Ref<TSurface> source = glint::Create<TSurface>();
    Ref<TSurface> opaqueSource = glint::Create<TSurface>();
    Ref<TSurface> dest = glint::Create<TSurface>();
    // pixman's a8r8g8b8 is premultiplied: the same alphas, colours scaled by them.
    std::vector<uint32_t> premultiplied = std::vector<uint32_t>(kPixels);
    std::vector<uint32_t> pixmanDest = std::vector<uint32_t>(kPixels, 0xFF404040u);

    Pictures()
    {
        source->SetSize(kWidth, kHeight);
        source->SetHasAlpha(true);
        opaqueSource->SetSize(kWidth, kHeight);
        dest->SetSize(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t p = SourcePixel(x, y);
                source->ScanLine(y)[x] = p;
                opaqueSource->ScanLine(y)[x] = p | 0xFF000000u;
                dest->ScanLine(y)[x] = 0xFF404040u;
                const uint32_t a = p >> 24;
                uint32_t pm = a << 24;
                for (int shift = 0; shift < 24; shift += 8) pm |= (((p >> shift) & 0xFF) * a / 255) << shift;
                premultiplied[static_cast<std::size_t>(y * kWidth + x)] = pm;
            }
    }
};

Pictures& Shared()
{
    static Pictures pictures;
    return pictures;
}

void SetRate(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kPixels);
}

void Glint(benchmark::State& state, TBlendPath path, bool alphaSource, uint8_t opacity, int mode)
{
    Pictures& p = Shared();
    glint::blend::TScopedBlendPath forced(path);
    if (!forced.Ok()) {
        state.SkipWithError("processor lacks this path");
        return;
    }
    TSurface* source = alphaSource ? p.source.Get() : p.opaqueSource.Get();
    const glint::TRect all{0, 0, kWidth, kHeight};
    for (auto _ : state) {
        benchmark::DoNotOptimize(p.dest->DrawSurface(source, all, all, opacity, mode));
        benchmark::ClobberMemory();
    }
    SetRate(state);
}

void Pixman(benchmark::State& state, pixman_op_t op, bool halfMask)
{
    Pictures& p = Shared();
    pixman_image_t* src =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, p.premultiplied.data(), kWidth * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, p.pixmanDest.data(), kWidth * 4);
    pixman_image_t* mask = nullptr;
    if (halfMask) {
        const pixman_color_t half{0, 0, 0, 0x8000};
        mask = pixman_image_create_solid_fill(&half);
    }
    for (auto _ : state) {
        pixman_image_composite32(op, src, mask, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    if (mask) pixman_image_unref(mask);
    pixman_image_unref(dst);
    pixman_image_unref(src);
    SetRate(state);
}

void Memcpy(benchmark::State& state)
{
    Pictures& p = Shared();
    for (auto _ : state) {
        std::memcpy(p.dest->ScanLine(0), p.opaqueSource->ScanLine(0), kPixels * sizeof(uint32_t));
        benchmark::ClobberMemory();
    }
    SetRate(state);
}

// The turned picture is 1.5 * 256 * (cos 30 + sin 30) = 524.6 pixels across; on a 528 x 528
// destination the box DrawTransformed rewrites is the whole surface, so both sides write the
// same pixels.
constexpr int kPictureSide = 256;
constexpr int kTurnSide = 528;
constexpr int64_t kTurnPixels = int64_t{kTurnSide} * kTurnSide;
constexpr double kTurnAngle = 30.0;
constexpr double kTurnScale = 1.5;
// The centre point is fixed in both coordinate systems: the offsets bring the picture's
// centre under the destination's.
constexpr int kTurnCentre = kTurnSide / 2;
constexpr double kTurnOffset = kPictureSide / 2.0 - kTurnCentre;

struct TurnPictures {
    Ref<TSurface> picture = glint::Create<TSurface>();
    Ref<TSurface> dest = glint::Create<TSurface>();
    std::vector<uint32_t> premultiplied = std::vector<uint32_t>(int64_t{kPictureSide} * kPictureSide);
    std::vector<uint32_t> pixmanDest = std::vector<uint32_t>(kTurnPixels);

    TurnPictures()
    {
        picture->SetSize(kPictureSide, kPictureSide);
        picture->SetHasAlpha(true);
        dest->SetSize(kTurnSide, kTurnSide);
        dest->SetHasAlpha(true);
        const Pictures& p = Shared();
        for (int y = 0; y < kPictureSide; ++y)
            for (int x = 0; x < kPictureSide; ++x) {
                picture->ScanLine(y)[x] = p.source->GetPixel(x, y);
                premultiplied[static_cast<std::size_t>(y * kPictureSide + x)] =
                    p.premultiplied[static_cast<std::size_t>(y * kWidth + x)];
            }
    }
};

TurnPictures& SharedTurn()
{
    static TurnPictures pictures;
    return pictures;
}

void GlintTurn(benchmark::State& state, TBlendPath path, bool smooth)
{
    TurnPictures& p = SharedTurn();
    glint::blend::TScopedBlendPath forced(path);
    if (!forced.Ok()) {
        state.SkipWithError("processor lacks this path");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(p.dest->DrawTransformed(p.picture.Get(), {kTurnCentre, kTurnCentre}, kTurnAngle,
                                                         smooth, kTurnScale, kTurnScale, kTurnOffset, kTurnOffset));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTurnPixels);
}

void PixmanTurn(benchmark::State& state, pixman_filter_t filter)
{
    TurnPictures& p = SharedTurn();
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kPictureSide, kPictureSide,
                                                   p.premultiplied.data(), kPictureSide * 4);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kTurnSide, kTurnSide, p.pixmanDest.data(), kTurnSide * 4);
    // The map from destination to picture that DrawTransformed uses: turned about the centre
    // point, shrunk by the scale, shifted by the offsets.
    const double radians = kTurnAngle * std::numbers::pi / 180.0;
    const double c = std::cos(radians) / kTurnScale, s = std::sin(radians) / kTurnScale;
    pixman_f_transform_t f;
    pixman_f_transform_init_identity(&f);
    f.m[0][0] = c;
    f.m[0][1] = -s;
    f.m[0][2] = kTurnCentre + kTurnOffset - (c - s) * kTurnCentre;
    f.m[1][0] = s;
    f.m[1][1] = c;
    f.m[1][2] = kTurnCentre + kTurnOffset - (s + c) * kTurnCentre;
    pixman_transform_t t;
    pixman_transform_from_pixman_f_transform(&t, &f);
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, filter, nullptr, 0);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kTurnSide, kTurnSide);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(dst);
    pixman_image_unref(src);
    state.SetItemsProcessed(state.iterations() * kTurnPixels);
}

struct Case {
    const char* name;
    bool alphaSource;
    uint8_t opacity;
    int mode;
    pixman_op_t op; // unused for copy
    bool halfMask;
};

constexpr Case kCases[] = {
    {"normal_alpha", true, 255, glint::kBlendNormal, PIXMAN_OP_OVER, false},
    {"normal_opacity", true, 128, glint::kBlendNormal, PIXMAN_OP_OVER, true},
    {"screen", true, 255, glint::kBlendScreen, PIXMAN_OP_SCREEN, false},
    {"overlay", true, 255, glint::kBlendOverlay, PIXMAN_OP_OVERLAY, false},
    {"addition", true, 255, glint::kBlendAddition, PIXMAN_OP_ADD, false},
    {"copy", false, 255, glint::kBlendNormal, PIXMAN_OP_SRC, false},
};

int Register()
{
    for (const Case& c : kCases) {
        const std::string name = c.name;
        benchmark::RegisterBenchmark((name + "/glint").c_str(), Glint, glint::blend::GetBlendPath(), c.alphaSource,
                                     c.opacity, c.mode);
        if (name == "copy") benchmark::RegisterBenchmark("copy/memcpy", Memcpy);
        else benchmark::RegisterBenchmark((name + "/pixman").c_str(), Pixman, c.op, c.halfMask);
        benchmark::RegisterBenchmark((name + "/glint_sse2").c_str(), Glint, TBlendPath::Sse2, c.alphaSource, c.opacity,
                                     c.mode);
        benchmark::RegisterBenchmark((name + "/glint_scalar").c_str(), Glint, TBlendPath::Scalar, c.alphaSource,
                                     c.opacity, c.mode);
    }
    struct Turn {
        const char* name;
        bool smooth;
        pixman_filter_t filter;
    };
    for (const Turn& t : {Turn{"rotate_nearest", false, PIXMAN_FILTER_NEAREST},
                          Turn{"rotate_smooth", true, PIXMAN_FILTER_BILINEAR}}) {
        const std::string name = t.name;
        benchmark::RegisterBenchmark((name + "/glint").c_str(), GlintTurn, glint::blend::GetBlendPath(), t.smooth);
        benchmark::RegisterBenchmark((name + "/pixman").c_str(), PixmanTurn, t.filter);
        benchmark::RegisterBenchmark((name + "/glint_sse2").c_str(), GlintTurn, TBlendPath::Sse2, t.smooth);
        benchmark::RegisterBenchmark((name + "/glint_scalar").c_str(), GlintTurn, TBlendPath::Scalar, t.smooth);
    }
    return 0;
}

const int kRegistered = Register();

} // namespace
