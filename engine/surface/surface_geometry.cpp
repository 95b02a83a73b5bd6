// The geometric draws: rotated and scaled sampling in 16.16 fixed point (nearest or bilinear,
// row by row through the active sampling rows) and the sub-pixel shift. Positions are kept in 64 bits: a 16.16 position of a large surface,
// or with a large offset, does not fit in 32.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/foundation/convert.h"
#include "engine/surface/sample.h"
#include "engine/surface/surface.h"

namespace glint {
namespace {

constexpr uint32_t kAlphaMask = 0xFF000000u;
constexpr int64_t kOne = 65536;
// NOTE: centre points are held to this range so that no product of a step and a distance can
// overflow 64 bits; any centre this far off a surface of at most 16384 pixels draws the same.
constexpr int64_t kCentreLimit = int64_t{1} << 20;

constexpr int Channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFFu); }

// trunc(65536 / scale), saturated to 32 bits.
int64_t StepOf(double scale) { return TruncSaturate(65536.0 / scale); }

bool UsableScale(double scale) { return std::isfinite(scale) && scale != 0.0; }

// The source as the sampling rows read it; rows holds the row table the arguments point into.
blend::TSampleArgs MakeSampleArgs(ISurface& source, const ISurface& dest, std::vector<const uint32_t*>& rows,
                                 bool destHasAlpha)
{
    const int height = source.GetHeight();
    rows.resize(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) rows[static_cast<std::size_t>(y)] = source.ScanLine(y);
    blend::TSampleArgs args;
    args.rows = rows.data();
    args.width = source.GetWidth();
    args.height = height;
    args.destHasAlpha = destHasAlpha;
    // The fast rows index the pixels from the first row: a TSurface's rows are one buffer,
    // width pixels apart; any other surface is read through its row table. A surface drawn
    // onto itself reads pixels the same row has already rewritten, one by one in order,
    // which only the scalar rows do.
    if (dynamic_cast<TSurface*>(&source) && height > 0 && &source != &dest) {
        args.pixels = rows[0];
        args.stride = args.width;
    }
    return args;
}

bool IsRightAngle(double angle) { return angle == 0.0 || angle == 90.0 || angle == 180.0 || angle == 270.0; }

} // namespace

bool TSurface::DrawTransformed(ISurface* source, TPoint centre, double angle, bool smooth, double scaleX,
                               double scaleY, double offsetX, double offsetY)
{
    if (!m_pixels || !source) return false;
    if (source->GetWidth() < 1 || source->GetHeight() < 1) return true;
    if (!source->ScanLine(0)) return false;
    // A zero scale would divide by zero; like non-finite parameters, it draws nothing.
    if (!UsableScale(scaleX) || !UsableScale(scaleY) || !std::isfinite(angle) || !std::isfinite(offsetX) ||
        !std::isfinite(offsetY))
        return true;

    const int64_t px = std::clamp<int64_t>(centre.x, -kCentreLimit, kCentreLimit);
    const int64_t py = std::clamp<int64_t>(centre.y, -kCentreLimit, kCentreLimit);
    const double radians = angle * std::numbers::pi / 180.0;
    const double cosA = std::cos(radians), sinA = std::sin(radians);
    const int64_t stepX = StepOf(scaleX), stepY = StepOf(scaleY);
    const int64_t stepXC = RoundHalfEven(static_cast<double>(stepX) * cosA);
    const int64_t stepXS = RoundHalfEven(static_cast<double>(stepX) * sinA);
    const int64_t stepYC = RoundHalfEven(static_cast<double>(stepY) * cosA);
    const int64_t stepYS = RoundHalfEven(static_cast<double>(stepY) * sinA);
    const int64_t offU = RoundHalfEven(offsetX * 65536.0);
    const int64_t offV = RoundHalfEven(offsetY * 65536.0);

    int left = 0, top = 0, right = m_width, bottom = m_height;
    if (scaleX == scaleY && scaleX > 0) {
        // Only the box around the scaled source, centred on this surface and turned about the
        // centre point, widened by 2 pixels, is rewritten.
        const double w = source->GetWidth() * scaleX, h = source->GetHeight() * scaleY;
        const double x0 = (m_width - w) / 2, y0 = (m_height - h) / 2;
        const double cornersX[4] = {x0, x0 + w, x0, x0 + w};
        const double cornersY[4] = {y0, y0, y0 + h, y0 + h};
        double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
        for (int i = 0; i < 4; ++i) {
            const double dx = cornersX[i] - static_cast<double>(px), dy = cornersY[i] - static_cast<double>(py);
            // The forward turn of the inverse mapping below.
            const double x = static_cast<double>(px) + cosA * dx + sinA * dy;
            const double y = static_cast<double>(py) - sinA * dx + cosA * dy;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        left = RoundHalfEven(std::clamp(minX - 2, 0.0, static_cast<double>(m_width)));
        right = RoundHalfEven(std::clamp(maxX + 2, 0.0, static_cast<double>(m_width)));
        top = RoundHalfEven(std::clamp(minY - 2, 0.0, static_cast<double>(m_height)));
        bottom = RoundHalfEven(std::clamp(maxY + 2, 0.0, static_cast<double>(m_height)));
        if (scaleX == 1.0 && IsRightAngle(angle)) smooth = false;
    }

    if (left >= right) return true;
    std::vector<const uint32_t*> sourceRows;
    const blend::TSampleArgs args = MakeSampleArgs(*source, *this, sourceRows, m_hasAlpha);
    const blend::TSampleKernels& kernels = blend::ActiveSampleKernels();
    const blend::SampleFunction sample = smooth ? kernels.smooth : kernels.nearest;
    for (int y = top; y < bottom; ++y) {
        // The rounded step products make stepping along the row exact: the position of each
        // pixel equals the formula evaluated at it.
        const blend::TSamplePosition at{kOne * px + stepXC * (left - px) - stepXS * (y - py) + offU,
                                       kOne * py + stepYS * (left - px) + stepYC * (y - py) + offV, stepXC, stepYS};
        sample(m_rows[static_cast<std::size_t>(y)] + left, right - left, at, args);
    }
    return true;
}

bool TSurface::DrawScaled(ISurface* source, bool smooth, double scaleX, double scaleY, double offsetX, double offsetY)
{
    if (!m_pixels || !source) return false;
    if (source->GetWidth() < 1 || source->GetHeight() < 1) return true;
    if (!source->ScanLine(0)) return false;
    if (!UsableScale(scaleX) || !UsableScale(scaleY) || !std::isfinite(offsetX) || !std::isfinite(offsetY))
        return true;

    const int64_t stepX = StepOf(scaleX), stepY = StepOf(scaleY);
    // A mirrored axis starts from the source's far edge.
    const int64_t startX = (stepX < 0 ? kOne * source->GetWidth() : 0) + RoundHalfEven(offsetX * 65536.0);
    const int64_t startY = (stepY < 0 ? kOne * source->GetHeight() : 0) + RoundHalfEven(offsetY * 65536.0);

    std::vector<const uint32_t*> sourceRows;
    const blend::TSampleArgs args = MakeSampleArgs(*source, *this, sourceRows, m_hasAlpha);
    const blend::TSampleKernels& kernels = blend::ActiveSampleKernels();
    const blend::SampleFunction sample = smooth ? kernels.smooth : kernels.nearest;
    for (int y = 0; y < m_height; ++y)
        sample(m_rows[static_cast<std::size_t>(y)], m_width, {startX, startY + y * stepY, stepX, 0}, args);
    return true;
}

bool TSurface::DrawShifted(ISurface* source, double dx, double dy)
{
    if (!m_pixels || !source) return false;
    const int sw = source->GetWidth(), sh = source->GetHeight();
    if (sw < 1 || sh < 1) return true;
    if (!source->ScanLine(0)) return false;
    if (!std::isfinite(dx) || !std::isfinite(dy)) return true;

    const double wholeX = std::trunc(dx), wholeY = std::trunc(dy);
    // A negative offset leaves a negative fraction, whose weights would be garbage: such a
    // fraction counts as 0.
    const double fx = std::clamp(dx - wholeX, 0.0, 1.0), fy = std::clamp(dy - wholeY, 0.0, 1.0);
    const int x = RoundHalfEven(wholeX), y = RoundHalfEven(wholeY);
    if (fx == 0.0 && fy == 0.0) return CopyWhole(*source, x, y);
    if (x != 0 || y != 0) {
        TSurface shifted;
        shifted.SetHasAlpha(m_hasAlpha);
        shifted.SetSize(sw + 3, sh + 3);
        if (!shifted.m_pixels) return false;
        shifted.ShiftSubPixel(*source, fx, fy);
        return CopyWhole(shifted, x, y);
    }
    ShiftSubPixel(*source, fx, fy);
    return true;
}

void TSurface::ShiftSubPixel(ISurface& source, double fx, double fy)
{
    // 7-bit weights towards the (i + 1, j + 1) neighbour; the fraction's 16-bit form is held
    // to 0..65535 so that a fraction that rounds up to 1 does not wrap into a large weight.
    auto weight = [](double f) { return ((65535 - std::clamp(RoundHalfEven(f * 65536.0), 0, 65535)) >> 9) & 127; };
    const int wx = weight(fx), wy = weight(fy);
    const int sw = source.GetWidth(), sh = source.GetHeight();
    std::vector<uint32_t*> rows(static_cast<std::size_t>(sh));
    for (int j = 0; j < sh; ++j) rows[static_cast<std::size_t>(j)] = source.ScanLine(j);
    auto inside = [&](int i, int j) { return i >= 0 && j >= 0 && i < sw && j < sh; };
    const int channels = m_hasAlpha ? 32 : 24;

    for (int y = 0; y < m_height; ++y) {
        uint32_t* row = m_rows[static_cast<std::size_t>(y)];
        const int j = y - 1;
        for (int x = 0; x < m_width; ++x) {
            const int i = x - 1;
            const uint32_t d = row[x];
            if (i >= sw || j >= sh) {
                // Past the source's far edges: every neighbour is the pixel itself.
                if (m_hasAlpha) row[x] = d & ~kAlphaMask;
                continue;
            }
            const uint32_t p00 = inside(i, j) ? rows[static_cast<std::size_t>(j)][i] : d;
            const uint32_t p10 = inside(i + 1, j) ? rows[static_cast<std::size_t>(j)][i + 1] : d;
            const uint32_t p01 = inside(i, j + 1) ? rows[static_cast<std::size_t>(j + 1)][i] : d;
            const uint32_t p11 = inside(i + 1, j + 1) ? rows[static_cast<std::size_t>(j + 1)][i + 1] : d;
            uint32_t out = m_hasAlpha ? 0 : d & kAlphaMask;
            for (int shift = 0; shift < channels; shift += 8) {
                const int a = Channel(p00, shift), b = Channel(p10, shift);
                const int c = Channel(p01, shift), e = Channel(p11, shift);
                const int top = a + (((b - a) * wx) >> 7);
                const int bottom = c + (((e - c) * wx) >> 7);
                out |= static_cast<uint32_t>(top + (((bottom - top) * wy) >> 7)) << shift;
            }
            row[x] = out;
        }
    }
}

} // namespace glint
