// Row loops of the blends: one table of row functions per processor path (plain scalar, SSE2,
// AVX2) computing the same integer formulas bit for bit. The scalar functions are the
// reference the fast paths are tested against; the surface draws through the active table.
#pragma once

#include <cstdint>

namespace glint::blend {

enum class TBlendPath { Scalar, Sse2, Avx2 };

// What a row function needs besides its rows. For the colour rows, opacity is the effective
// opacity c that already includes the colour's own alpha.
struct TRowArgs {
    uint32_t colour = 0;
    uint8_t opacity = 255;
    bool destHasAlpha = false;
};

// dest and source rows hold count pixels 0xAARRGGBB; source is the mask row for the colour
// rows (unused by colorOpacity). Rows may start anywhere: no alignment is assumed.
using RowFunction = void (*)(uint32_t* dest, const uint32_t* source, int count, const TRowArgs& args);

struct TRowKernels {
    RowFunction normalOpacity;      // mode 0, source without alpha, opacity < 255
    RowFunction normalAlpha;        // mode 0, source with alpha, opacity 255
    RowFunction normalAlphaOpacity; // mode 0, source with alpha, opacity < 255
    RowFunction screen;             // mode 1
    RowFunction overlay;            // mode 2
    RowFunction linearLight;        // mode 3
    RowFunction addition;           // mode 4
    RowFunction maxOpaque;          // mode 5
    RowFunction colorOpacity;       // colour, mode 0, mask without alpha, c < 255 (mask unread)
    RowFunction colorMask;          // colour, mode 0, mask with alpha, c = 255
    RowFunction colorMaskOpacity;   // colour, mode 0, mask with alpha, c < 255
};

// The table of the active path: AVX2 where the processor has it, else SSE2 (the x86-64
// baseline), else scalar.
const TRowKernels& ActiveKernels() noexcept;
// The table of one path; the scalar table where the processor lacks the path.
const TRowKernels& KernelsFor(TBlendPath path) noexcept;
bool IsPathSupported(TBlendPath path) noexcept;
TBlendPath GetBlendPath() noexcept;
// Chooses the path for every later draw (tests and benchmarks force each one); false and no
// change when the processor lacks it.
bool SetBlendPath(TBlendPath path) noexcept;
const char* PathName(TBlendPath path) noexcept;

// Restores the previous path when it goes.
class TScopedBlendPath {
public:
    explicit TScopedBlendPath(TBlendPath path) noexcept : m_previous(GetBlendPath()) { m_ok = SetBlendPath(path); }
    ~TScopedBlendPath() { SetBlendPath(m_previous); }
    TScopedBlendPath(const TScopedBlendPath&) = delete;
    TScopedBlendPath& operator=(const TScopedBlendPath&) = delete;
    bool Ok() const noexcept { return m_ok; }

private:
    TBlendPath m_previous;
    bool m_ok = false;
};

// The reference rows, one pixel at a time, written as the formulas read.
namespace scalar {
void NormalOpacity(uint32_t* dest, const uint32_t* source, int count, const TRowArgs& args);
void NormalAlpha(uint32_t* dest, const uint32_t* source, int count, const TRowArgs& args);
void NormalAlphaOpacity(uint32_t* dest, const uint32_t* source, int count, const TRowArgs& args);
void Screen(uint32_t* dest, const uint32_t* source, int count, const TRowArgs& args);
void Overlay(uint32_t* dest, const uint32_t* source, int count, const TRowArgs& args);
void LinearLight(uint32_t* dest, const uint32_t* source, int count, const TRowArgs& args);
void Addition(uint32_t* dest, const uint32_t* source, int count, const TRowArgs& args);
void MaxOpaque(uint32_t* dest, const uint32_t* source, int count, const TRowArgs& args);
void ColorOpacity(uint32_t* dest, const uint32_t* mask, int count, const TRowArgs& args);
void ColorMask(uint32_t* dest, const uint32_t* mask, int count, const TRowArgs& args);
void ColorMaskOpacity(uint32_t* dest, const uint32_t* mask, int count, const TRowArgs& args);
const TRowKernels& Kernels() noexcept;
} // namespace scalar

} // namespace glint::blend
