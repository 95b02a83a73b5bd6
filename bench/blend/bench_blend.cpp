// Pixels per second (items_per_second) of the per-frame blends: a 640 x 480 source with varied alpha drawn
// onto an opaque 640 x 480 destination by DrawSurface, beside pixman compositing the same
// pixels (and memcpy for the plain copy). Each case is <case>/glint and <case>/pixman; the
// glint rows also run on the forced SSE2 and scalar paths for comparison.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/surface/blend.h"
#include "engine/surface/surface.h"

namespace {

using glint::Ref;
using glint::TSurface;
using glint::blend::BlendPath;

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

void Glint(benchmark::State& state, BlendPath path, bool alphaSource, uint8_t opacity, int mode)
{
    Pictures& p = Shared();
    glint::blend::ScopedBlendPath forced(path);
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
        benchmark::RegisterBenchmark((name + "/glint_sse2").c_str(), Glint, BlendPath::Sse2, c.alphaSource, c.opacity,
                                     c.mode);
        benchmark::RegisterBenchmark((name + "/glint_scalar").c_str(), Glint, BlendPath::Scalar, c.alphaSource,
                                     c.opacity, c.mode);
    }
    return 0;
}

const int kRegistered = Register();

} // namespace
