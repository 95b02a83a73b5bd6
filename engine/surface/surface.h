// The one image type: a software buffer of 32-bit pixels 0xAARRGGBB (bytes blue, green, red,
// alpha in memory) with a has-alpha flag, the blending draws in six modes, the geometric draws,
// a clip rectangle and the dirty region that draws onto the back buffer repeat over.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/foundation/object.h"
#include "engine/surface/rect.h"
#include "engine/surface/region.h"

namespace glint {

class IParamCollection;

// Blend modes of DrawSurface and DrawColor, named in data by "/normal/screen/overlay/
// linearlight/addition/maxopaque"; any other value draws nothing.
enum TBlendMode : int {
    kBlendNormal = 0,
    kBlendScreen = 1,
    kBlendOverlay = 2,
    kBlendLinearLight = 3,
    kBlendAddition = 4,
    kBlendMaxOpaque = 5,
};

// Every draw needs this surface's pixels and a source (or mask) and answers false without
// them. Sources and masks are borrowed for the call only.
class ISurface : public virtual TAbstractObject {
public:
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    // Drops the old pixels; allocates width x height transparent black pixels (none for 0, 0).
    virtual void SetSize(int width, int height) = 0;
    // Row y, or null outside the surface.
    virtual uint32_t* ScanLine(int y) = 0;
    // 0 outside the surface.
    virtual uint32_t GetPixel(int x, int y) const = 0;
    // Ignored outside the surface and, with clipping on, outside the clip rectangle; alpha 255
    // is stored on a surface without alpha.
    virtual void SetPixel(int x, int y, uint32_t pixel) = 0;
    virtual bool GetHasAlpha() const = 0;
    // Changes the flag only, no pixel.
    virtual void SetHasAlpha(bool hasAlpha) = 0;
    // The source rectangle drawn unstretched at the destination rectangle's corner; opacity 0
    // draws nothing but still answers whether the rectangles overlapped.
    virtual bool DrawSurface(ISurface* source, const TRect& sourceRect, const TRect& destRect, uint8_t opacity,
                             int mode) = 0;
    // A colour drawn through the mask's alpha (the mask rectangle aligned with destRect).
    virtual bool DrawColor(uint32_t colour, ISurface* mask, const TRect& sourceRect, const TRect& destRect,
                           uint8_t opacity, int mode) = 0;
    // Source pixels copied where the mask's alpha is not 0; no blending, no dirty repetition.
    virtual bool DrawMasked(ISurface* source, const TRect& sourceRect, ISurface* mask, const TRect& maskRect,
                            const TRect& destRect) = 0;
    // Rotated (degrees, counter-clockwise on the screen) and scaled about the centre point;
    // the destination is rewritten, not blended.
    virtual bool DrawTransformed(ISurface* source, TPoint centre, double angle, bool smooth, double scaleX,
                                 double scaleY, double offsetX, double offsetY) = 0;
    // Scaled over the whole surface; a negative scale mirrors.
    virtual bool DrawScaled(ISurface* source, bool smooth, double scaleX, double scaleY, double offsetX,
                            double offsetY) = 0;
    // The source at a fractional offset (offsets are meant to be non-negative).
    virtual bool DrawShifted(ISurface* source, double dx, double dy) = 0;
    // Also ends the per-dirty-rectangle repetition (the region itself stays).
    virtual void SetClipRect(bool enabled, const TRect& rect) = 0;
    // Merges the rectangle into the dirty region and answers the region's count; a region
    // that holds rectangles switches clipping and the repetition on.
    virtual int AddDirtyRect(const TRect& rect) = 0;
    virtual void ClearDirtyRects() = 0;
    // WARNING: unchecked; callers keep x and y inside the surface.
    virtual uint32_t* PixelAddress(int x, int y) = 0;
    virtual uint32_t GetPixelFast(int x, int y) const = 0;
    virtual void Clear() = 0;
    // "PixelsCount", "TransparentCount" (alpha <= threshold) and "OpaqueCount" into params;
    // false without a collection.
    virtual bool GetStatistics(IParamCollection* params, int threshold) = 0;
};

class TSurface : public ISurface {
public:
    TSurface() = default;
    ~TSurface() override = default;

    int GetWidth() const override { return m_width; }
    int GetHeight() const override { return m_height; }
    void SetSize(int width, int height) override;
    uint32_t* ScanLine(int y) override;
    uint32_t GetPixel(int x, int y) const override;
    void SetPixel(int x, int y, uint32_t pixel) override;
    bool GetHasAlpha() const override { return m_hasAlpha; }
    void SetHasAlpha(bool hasAlpha) override { m_hasAlpha = hasAlpha; }
    bool DrawSurface(ISurface* source, const TRect& sourceRect, const TRect& destRect, uint8_t opacity,
                     int mode) override;
    bool DrawColor(uint32_t colour, ISurface* mask, const TRect& sourceRect, const TRect& destRect, uint8_t opacity,
                   int mode) override;
    bool DrawMasked(ISurface* source, const TRect& sourceRect, ISurface* mask, const TRect& maskRect,
                    const TRect& destRect) override;
    bool DrawTransformed(ISurface* source, TPoint centre, double angle, bool smooth, double scaleX, double scaleY,
                         double offsetX, double offsetY) override;
    bool DrawScaled(ISurface* source, bool smooth, double scaleX, double scaleY, double offsetX,
                    double offsetY) override;
    bool DrawShifted(ISurface* source, double dx, double dy) override;
    void SetClipRect(bool enabled, const TRect& rect) override;
    int AddDirtyRect(const TRect& rect) override;
    void ClearDirtyRects() override;
    uint32_t* PixelAddress(int x, int y) override { return m_rows[static_cast<std::size_t>(y)] + x; }
    uint32_t GetPixelFast(int x, int y) const override { return m_rows[static_cast<std::size_t>(y)][x]; }
    void Clear() override;
    bool GetStatistics(IParamCollection* params, int threshold) override;

    // While a container draws its children, their draws need only the dirty rectangles that
    // meet the container's area: NarrowDirtyRepetition makes the repetition visit those alone
    // (within what an outer narrowing left) and answers the previous state, which
    // RestoreDirtyRepetition puts back. A change of the region drops every narrowing.
    struct TDirtyNarrowing {
        std::vector<int> previous;
        bool wasNarrowed = false;
        uint32_t generation = 0;
    };
    [[nodiscard]] TDirtyNarrowing NarrowDirtyRepetition(const TRect& area);
    void RestoreDirtyRepetition(TDirtyNarrowing&& previous);
    // The rectangles the repetition visits now, in region order.
    template <class Visit>
    void ForEachRepeatedRect(Visit visit) const
    {
        TRect dirty;
        if (m_narrowed) {
            for (const int i : m_narrowedRects)
                if (m_region.GetRect(i, dirty)) visit(dirty);
        } else {
            for (int i = 0; i < m_region.GetCount(); ++i)
                if (m_region.GetRect(i, dirty)) visit(dirty);
        }
    }

    // Read-only views for the engine and tests.
    bool GetClipEnabled() const noexcept { return m_clipEnabled; }
    const TRect& GetClipRect() const noexcept { return m_clipRect; }
    bool GetDirtyMode() const noexcept { return m_dirtyMode; }
    const TRegion& GetDirtyRegion() const noexcept { return m_region; }

    // The rectangles a clipped draw touches: destination and source corners and the size,
    // after the clip step; empty (width or height 0) when nothing is drawn.
    struct ClipResult {
        int destLeft = 0, destTop = 0, width = 0, height = 0;
        int sourceLeft[2] = {0, 0};
        int sourceTop[2] = {0, 0};
    };
    // The clip step for one source (or a source and a mask, aligned at the corners of their
    // rectangles): both rectangles are cut to this surface, the sources and the clip
    // rectangle. True when something is left to draw.
    bool ClipStep(const TRect& destRect, int sourceCount, const TRect* sourceRects, const int* sourceWidths,
                  const int* sourceHeights, ClipResult& result) const;

private:
    struct FreeDeleter {
        void operator()(uint32_t* p) const noexcept { std::free(p); }
    };

    template <class Draw>
    bool RepeatPerDirtyRect(const TRect& destRect, Draw draw);
    void DropNarrowing();
    bool DrawSurfaceOnce(ISurface& source, const TRect& sourceRect, const TRect& destRect, uint8_t opacity, int mode);
    bool DrawColorOnce(uint32_t colour, ISurface& mask, const TRect& sourceRect, const TRect& destRect,
                       uint8_t opacity, int mode);
    // The whole source copied, all four bytes, with its corner at (x, y), through the clip step.
    [[nodiscard]] bool CopyWhole(ISurface& source, int x, int y);
    void ShiftSubPixel(ISurface& source, double fx, double fy);

    int m_width = 0;
    int m_height = 0;
    bool m_hasAlpha = false;
    std::unique_ptr<uint32_t, FreeDeleter> m_pixels;
    std::vector<uint32_t*> m_rows;
    bool m_clipEnabled = false;
    TRect m_clipRect;
    TRegion m_region;
    bool m_dirtyMode = false;
    bool m_narrowed = false;
    std::vector<int> m_narrowedRects; // indexes into the region
    uint32_t m_regionGeneration = 0;  // raised by every change of the region
};

} // namespace glint
