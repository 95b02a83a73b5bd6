// The surface's pixels, the clip step, the repetition per dirty rectangle and the blending
// draws; the blend rows themselves live in the blend files.
#include "engine/surface/surface.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "engine/foundation/log.h"
#include "engine/foundation/param_iface.h"
#include "engine/foundation/variant.h"
#include "engine/surface/blend.h"
#include "engine/surface/image_limits.h"

namespace glint {
namespace {

constexpr uint32_t kAlphaMask = 0xFF000000u;
constexpr int kAlignment = 64;

// The draws use the source's ScanLine results without a null test, so this has to pass before a
// row is read.
bool HasPixels(ISurface& surface) { return surface.GetWidth() > 0 && surface.GetHeight() > 0 && surface.ScanLine(0); }

} // namespace

// The new sizes are stored last, so a refused size or a failed allocation leaves a 0 x 0 surface
// without rows.
void TSurface::SetSize(int width, int height)
{
    // The same size again keeps the buffer (cleared): surfaces redrawn every frame are not
    // reallocated unless their size changes.
    if (m_pixels && width == m_width && height == m_height) {
        Clear();
        return;
    }
    // The row pointers point into the buffer, so both are dropped together before any of the early
    // returns below.
    m_pixels.reset();
    m_rows.clear();
    m_width = 0;
    m_height = 0;
    if (width == 0 && height == 0) return;
    // Past this check the pixel count is at most 2^25, which keeps the byte count here and the
    // 32-bit totals of GetStatistics from overflowing.
    if (!WithinImageLimits(width, height)) {
        LogError("surface", "refused surface size " + std::to_string(width) + " x " + std::to_string(height));
        return;
    }
    // With just one side zero the sizes are kept but there is no buffer, which is why the
    // accessors also test m_rows.empty().
    if (width > 0 && height > 0) {
        const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        // aligned_alloc wants a size that is a multiple of the alignment.
        const std::size_t bytes = (pixels * sizeof(uint32_t) + kAlignment - 1) / kAlignment * kAlignment;
        // For example, 5 x 4 pixels need 80 bytes and get 128.
        auto* buffer = static_cast<uint32_t*>(std::aligned_alloc(kAlignment, bytes));
        if (!buffer) {
            LogError("surface", "out of memory for a surface of " + std::to_string(width) + " x " +
                                    std::to_string(height));
            return;
        }
        std::memset(buffer, 0, bytes);
        m_pixels.reset(buffer);
        m_rows.resize(static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y) m_rows[static_cast<std::size_t>(y)] = buffer + static_cast<std::size_t>(y) * width;
    }
    m_width = width;
    m_height = height;
}

// The pointer gives direct access, past the clip and the forced alpha of SetPixel, and is good
// only until SetSize replaces the buffer. Null for a row outside the surface or when there is no
// buffer.
uint32_t* TSurface::ScanLine(int y)
{
    if (y < 0 || y >= m_height || m_rows.empty()) return nullptr;
    return m_rows[static_cast<std::size_t>(y)];
}

// Reading ignores the clip; 0 outside the surface cannot be told apart from a stored zero pixel.
uint32_t TSurface::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || m_rows.empty()) return 0;
    return m_rows[static_cast<std::size_t>(y)][x];
}

// Pixels outside the surface or the enabled clip rectangle are dropped silently. A surface without
// alpha keeps its alpha byte at 255 here, whatever the caller passes.
void TSurface::SetPixel(int x, int y, uint32_t pixel)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || m_rows.empty()) return;
    if (m_clipEnabled && (x < m_clipRect.left || x >= m_clipRect.right || y < m_clipRect.top || y >= m_clipRect.bottom))
        return;
    m_rows[static_cast<std::size_t>(y)][x] = m_hasAlpha ? pixel : pixel | kAlphaMask;
}

// Ends the repetition per dirty rectangle but leaves the region stored; the next AddDirtyRect
// switches the repetition on again over the old rectangles as well.
void TSurface::SetClipRect(bool enabled, const TRect& rect)
{
    m_clipEnabled = enabled;
    m_clipRect = rect;
    m_dirtyMode = false;
}

// A narrowing holds indexes into the region, and merging removes and reorders entries, so it is
// dropped before the region changes. The returned count can be lower than before the call when the
// new rectangle joins several old ones.
int TSurface::AddDirtyRect(const TRect& rect)
{
    DropNarrowing();
    m_region.AddRect(rect);
    if (m_region.GetCount() > 0) {
        m_clipEnabled = true;
        m_dirtyMode = true;
    }
    return m_region.GetCount();
}

// Clipping is switched off altogether, including a clip set through SetClipRect.
void TSurface::ClearDirtyRects()
{
    DropNarrowing();
    m_region.Clear();
    m_clipEnabled = false;
    m_dirtyMode = false;
}

// Zeroes the whole buffer, alpha bytes included, without regard to the clip.
void TSurface::Clear()
{
    if (m_pixels) std::memset(m_pixels.get(), 0, static_cast<std::size_t>(m_width) * m_height * sizeof(uint32_t));
}

// The threshold itself counts as transparent: at 128 an alpha of 128 is transparent and 129
// opaque. A surface without a buffer reports three zeros and still returns true.
bool TSurface::GetStatistics(IParamCollection* params, int threshold)
{
    if (!params) return false;
    int32_t transparent = 0;
    int32_t opaque = 0;
    for (int y = 0; y < m_height && !m_rows.empty(); ++y) {
        const uint32_t* row = m_rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < m_width; ++x) {
            if (static_cast<int>(row[x] >> 24) <= threshold) ++transparent;
            else ++opaque;
        }
    }
    params->SetValue("PixelsCount", TVariant(static_cast<int32_t>(int64_t{m_width} * m_height)));
    params->SetValue("TransparentCount", TVariant(transparent));
    params->SetValue("OpaqueCount", TVariant(opaque));
    return true;
}

// Draws are 1:1, so a cut on one side shifts all the others by the same offset. Example: a
// destination at left -5, 20 wide, on a 100 pixel surface with a 16 pixel source at left 0 gives k
// in [5, 16), hence destLeft 0, sourceLeft 5 and width 11.
bool TSurface::ClipStep(const TRect& destRect, int sourceCount, const TRect* sourceRects, const int* sourceWidths,
                        const int* sourceHeights, ClipResult& result) const
{
    // Every cut only narrows the range of offsets (k across, l down) from the rectangles'
    // top-left corners, so the step is the intersection of those ranges; 64 bits keep the
    // differences of extreme coordinates exact.
    const int64_t dl = destRect.left, dt = destRect.top;
    int64_t kMin = std::max<int64_t>(0, -dl), kMax = std::min(destRect.Width(), int64_t{m_width} - dl);
    int64_t lMin = std::max<int64_t>(0, -dt), lMax = std::min(destRect.Height(), int64_t{m_height} - dt);
    if (m_clipEnabled) {
        kMin = std::max(kMin, int64_t{m_clipRect.left} - dl);
        kMax = std::min(kMax, int64_t{m_clipRect.right} - dl);
        lMin = std::max(lMin, int64_t{m_clipRect.top} - dt);
        lMax = std::min(lMax, int64_t{m_clipRect.bottom} - dt);
    }
    for (int i = 0; i < sourceCount; ++i) {
        const TRect& s = sourceRects[i];
        // A source rectangle that starts outside its picture moves the start inwards: left = -3
        // raises kMin to 3, so the first column read is 0.
        kMin = std::max<int64_t>(kMin, -int64_t{s.left});
        kMax = std::min({kMax, s.Width(), int64_t{sourceWidths[i]} - s.left});
        lMin = std::max<int64_t>(lMin, -int64_t{s.top});
        lMax = std::min({lMax, s.Height(), int64_t{sourceHeights[i]} - s.top});
    }
    // The result is reset before the test, so on false it holds defaults and not a partial area.
    result = ClipResult{};
    if (kMin >= kMax || lMin >= lMax) return false;
    // The range now lies inside the surface and every source, so these sums are valid pixel
    // coordinates and fit in int.
    result.destLeft = static_cast<int>(dl + kMin);
    result.destTop = static_cast<int>(dt + lMin);
    result.width = static_cast<int>(kMax - kMin);
    result.height = static_cast<int>(lMax - lMin);
    for (int i = 0; i < sourceCount; ++i) {
        result.sourceLeft[i] = static_cast<int>(sourceRects[i].left + kMin);
        result.sourceTop[i] = static_cast<int>(sourceRects[i].top + lMin);
    }
    return true;
}

// Outside dirty mode the draw runs once. In dirty mode it runs once for each repeated rectangle
// that meets destRect, with m_clipRect set to the overlap, which is how the rectangle reaches
// ClipStep inside the draw. The result is true when at least one run drew.
template <class Draw>
bool TSurface::RepeatPerDirtyRect(const TRect& destRect, Draw draw)
{
    if (!(m_clipEnabled && m_dirtyMode)) return draw();
    bool drew = false;
    ForEachRepeatedRect([&](const TRect& dirty) {
        TRect overlap;
        if (!IntersectRect(dirty, destRect, overlap)) return;
        m_clipRect = overlap;
        if (draw()) drew = true;
    });
    return drew;
}

// Limits the repetition to the dirty rectangles that meet the area. A nested call filters the list
// already in force, so it can only shrink it, and the indexes stay in their order. The returned
// state has to go back through RestoreDirtyRepetition, innermost first.
TSurface::TDirtyNarrowing TSurface::NarrowDirtyRepetition(const TRect& area)
{
    std::vector<int> next;
    const auto keep = [&](int i) {
        TRect dirty;
        TRect overlap;
        if (m_region.GetRect(i, dirty) && IntersectRect(dirty, area, overlap)) next.push_back(i);
    };
    if (m_narrowed) {
        for (const int i : m_narrowedRects) keep(i);
    } else {
        for (int i = 0; i < m_region.GetCount(); ++i) keep(i);
    }
    // The new list is complete by now; moving the old one out any earlier would empty it while
    // keep still walks it.
    TDirtyNarrowing previous{std::move(m_narrowedRects), m_narrowed, m_regionGeneration};
    m_narrowedRects = std::move(next);
    m_narrowed = true;
    return previous;
}

// The saved list is moved out, so each saved state serves for one restore.
void TSurface::RestoreDirtyRepetition(TDirtyNarrowing&& previous)
{
    // A region changed meanwhile has no narrowing left to restore.
    if (previous.generation != m_regionGeneration) return;
    m_narrowedRects = std::move(previous.previous);
    m_narrowed = previous.wasNarrowed;
}

// Has to accompany every change of the region: the raised generation makes states saved earlier by
// NarrowDirtyRepetition stale, so their old indexes are never put back.
void TSurface::DropNarrowing()
{
    ++m_regionGeneration;
    m_narrowed = false;
    m_narrowedRects.clear();
}

// The arguments are checked once here, before any repetition; DrawSurfaceOnce relies on that for
// its rows and for the mode range.
bool TSurface::DrawSurface(ISurface* source, const TRect& sourceRect, const TRect& destRect, uint8_t opacity, int mode)
{
    if (!m_pixels || !source || mode < kBlendNormal || mode > kBlendMaxOpaque || !HasPixels(*source)) return false;
    return RepeatPerDirtyRect(destRect, [&] { return DrawSurfaceOnce(*source, sourceRect, destRect, opacity, mode); });
}

bool TSurface::DrawSurfaceOnce(ISurface& source, const TRect& sourceRect, const TRect& destRect, uint8_t opacity,
                               int mode)
{
    const int sw = source.GetWidth(), sh = source.GetHeight();
    ClipResult area;
    if (!ClipStep(destRect, 1, &sourceRect, &sw, &sh, area)) return false;
    // The result tells whether the clip left an area, not whether pixels changed, so a fully
    // transparent draw still returns true.
    if (opacity == 0) return true;

    const blend::TRowKernels& kernels = blend::ActiveKernels();
    blend::RowFunction row = nullptr;
    // A null row stands for the plain copy below, chosen only in normal mode for a source without
    // alpha at opacity 255. The default case can only be kBlendMaxOpaque, as DrawSurface has
    // refused modes outside the range.
    switch (mode) {
    case kBlendNormal:
        if (!source.GetHasAlpha()) row = opacity == 255 ? nullptr : kernels.normalOpacity;
        else row = opacity == 255 ? kernels.normalAlpha : kernels.normalAlphaOpacity;
        break;
    case kBlendScreen: row = kernels.screen; break;
    case kBlendOverlay: row = kernels.overlay; break;
    case kBlendLinearLight: row = kernels.linearLight; break;
    case kBlendAddition: row = kernels.addition; break;
    default: row = kernels.maxOpaque; break;
    }
    const blend::TRowArgs args{0, opacity, m_hasAlpha};
    for (int j = 0; j < area.height; ++j) {
        uint32_t* dest = m_rows[static_cast<std::size_t>(area.destTop + j)] + area.destLeft;
        const uint32_t* src = source.ScanLine(area.sourceTop[0] + j) + area.sourceLeft[0];
        // memmove: the source may be this surface.
        if (!row) std::memmove(dest, src, static_cast<std::size_t>(area.width) * sizeof(uint32_t));
        else row(dest, src, area.width, args);
    }
    return true;
}

// Paints one colour through the mask's alpha; the mask's own colours are not used. Only normal
// mode asks whether the mask has alpha at all, the other modes read its alpha byte as stored.
bool TSurface::DrawColor(uint32_t colour, ISurface* mask, const TRect& sourceRect, const TRect& destRect,
                         uint8_t opacity, int mode)
{
    if (!m_pixels || !mask || mode < kBlendNormal || mode > kBlendMaxOpaque || !HasPixels(*mask)) return false;
    return RepeatPerDirtyRect(destRect,
                              [&] { return DrawColorOnce(colour, *mask, sourceRect, destRect, opacity, mode); });
}

bool TSurface::DrawColorOnce(uint32_t colour, ISurface& mask, const TRect& sourceRect, const TRect& destRect,
                             uint8_t opacity, int mode)
{
    const int mw = mask.GetWidth(), mh = mask.GetHeight();
    ClipResult area;
    if (!ClipStep(destRect, 1, &sourceRect, &mw, &mh, area)) return false;

    const blend::TRowKernels& kernels = blend::ActiveKernels();
    const int colourAlpha = static_cast<int>(colour >> 24);
    auto destRow = [&](int j) { return m_rows[static_cast<std::size_t>(area.destTop + j)] + area.destLeft; };
    auto maskRow = [&](int j) { return mask.ScanLine(area.sourceTop[0] + j) + area.sourceLeft[0]; };

    if (mode == kBlendNormal) {
        // Colour alpha and opacity become one weight: 128 and 128 give 16384 / 255 = 64. It is 255
        // only when both are 255, so the tests for 255 below really mean full strength.
        const int c = colourAlpha * opacity / 255;
        const bool maskAlpha = mask.GetHasAlpha();
        // Full strength and no mask alpha leave nothing to blend, so the area is simply filled.
        if (!maskAlpha && c == 255) {
            const uint32_t fill = m_hasAlpha ? colour : colour | kAlphaMask;
            for (int j = 0; j < area.height; ++j) std::fill_n(destRow(j), area.width, fill);
            return true;
        }
        const blend::TRowArgs args{colour, static_cast<uint8_t>(c), m_hasAlpha};
        // A mask without alpha counts as solid: its row function gets a null source and works from
        // the arguments alone.
        blend::RowFunction row = !maskAlpha ? kernels.colorOpacity
                                 : c == 255 ? kernels.colorMask
                                            : kernels.colorMaskOpacity;
        for (int j = 0; j < area.height; ++j) row(destRow(j), maskAlpha ? maskRow(j) : nullptr, area.width, args);
        return true;
    }

    if (mode == kBlendMaxOpaque) {
        // The colour's own alpha takes no part here.
        for (int j = 0; j < area.height; ++j) {
            uint32_t* dest = destRow(j);
            const uint32_t* m = maskRow(j);
            for (int i = 0; i < area.width; ++i) {
                // The shift divides by 256, so mask alpha 255 at opacity 255 yields 254.
                const int c = (static_cast<int>(m[i] >> 24) * opacity) >> 8;
                // Only a weaker value is skipped; a tie is written, so of two equal draws the
                // later one sets the colour.
                if (c < static_cast<int>(dest[i] >> 24)) continue;
                dest[i] = m_hasAlpha ? (colour & ~kAlphaMask) | (static_cast<uint32_t>(c) << 24) : colour;
            }
        }
        return true;
    }

    // Modes 1 to 4 are the surface rows over a source made of the colour with the mask's alpha,
    // at the opacity (o * cA) >> 8: their weight (sA * o') >> 8 is then (mA * ((o * cA) >> 8)) >> 8.
    blend::RowFunction row = mode == kBlendScreen        ? kernels.screen
                             : mode == kBlendOverlay     ? kernels.overlay
                             : mode == kBlendLinearLight ? kernels.linearLight
                                                         : kernels.addition;
    // For example, opacity 200 with colour alpha 128 gives 25600 >> 8 = 100.
    const blend::TRowArgs args{colour, static_cast<uint8_t>((opacity * colourAlpha) >> 8), m_hasAlpha};
    // The tinted source is built in pieces on the stack, so no draw allocates, whatever its width:
    // 600 pixels run as 256, 256 and 88.
    constexpr int kChunk = 256;
    std::array<uint32_t, kChunk> tinted;
    for (int j = 0; j < area.height; ++j) {
        uint32_t* dest = destRow(j);
        const uint32_t* m = maskRow(j);
        for (int done = 0; done < area.width; done += kChunk) {
            const int n = std::min(kChunk, area.width - done);
            for (int i = 0; i < n; ++i) tinted[static_cast<std::size_t>(i)] = (colour & ~kAlphaMask) | (m[done + i] & kAlphaMask);
            row(dest + done, tinted.data(), n, args);
        }
    }
    return true;
}

// A copy through a stencil: any non-zero mask alpha copies the source pixel whole, without
// blending, and zero leaves the destination alone.
bool TSurface::DrawMasked(ISurface* source, const TRect& sourceRect, ISurface* mask, const TRect& maskRect,
                          const TRect& destRect)
{
    if (!m_pixels || !source || !mask || !HasPixels(*source) || !HasPixels(*mask)) return false;
    // Index 0 is the source and index 1 the mask, here and in the clip result; clipping them in
    // one step keeps both aligned with the destination.
    const TRect rects[2] = {sourceRect, maskRect};
    const int widths[2] = {source->GetWidth(), mask->GetWidth()};
    const int heights[2] = {source->GetHeight(), mask->GetHeight()};
    ClipResult area;
    if (!ClipStep(destRect, 2, rects, widths, heights, area)) return false;
    // Zero changes nothing in the copy; on a surface without alpha the mask forces each written
    // alpha byte to 255.
    const uint32_t forced = m_hasAlpha ? 0 : kAlphaMask;
    for (int j = 0; j < area.height; ++j) {
        uint32_t* dest = m_rows[static_cast<std::size_t>(area.destTop + j)] + area.destLeft;
        const uint32_t* src = source->ScanLine(area.sourceTop[0] + j) + area.sourceLeft[0];
        const uint32_t* m = mask->ScanLine(area.sourceTop[1] + j) + area.sourceLeft[1];
        for (int i = 0; i < area.width; ++i) {
            if (m[i] & kAlphaMask) dest[i] = src[i] | forced;
        }
    }
    return true;
}

// Copies the pixels as they are, alpha bytes included, with no mode or opacity. An empty source or
// surface leaves ClipStep no range, so false comes back before a row is read; a source with a size
// must also have rows.
bool TSurface::CopyWhole(ISurface& source, int x, int y)
{
    const int sw = source.GetWidth(), sh = source.GetHeight();
    const TRect sourceRect{0, 0, sw, sh};
    // Saturated: a far corner beyond the 32-bit range is off this surface anyway.
    auto clampToInt = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    const TRect destRect{x, y, clampToInt(int64_t{x} + sw), clampToInt(int64_t{y} + sh)};
    ClipResult area;
    if (!ClipStep(destRect, 1, &sourceRect, &sw, &sh, area)) return false;
    for (int j = 0; j < area.height; ++j) {
        std::memmove(m_rows[static_cast<std::size_t>(area.destTop + j)] + area.destLeft,
                     source.ScanLine(area.sourceTop[0] + j) + area.sourceLeft[0],
                     static_cast<std::size_t>(area.width) * sizeof(uint32_t));
    }
    return true;
}

} // namespace glint
