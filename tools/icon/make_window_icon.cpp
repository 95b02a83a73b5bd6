// Draws the 32x32 window icon (a glossy ball on a dark web ring, with a glint) and writes it
// as a C++ source of 0xAARRGGBB pixels, to the file named on the command line or to stdout.
// The drawing is deterministic, so the committed output can always be made again.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/foundation/convert.h"

namespace {

constexpr int kSize = 32;
constexpr int kSamples = 4; // per axis, for smooth edges

struct TColour {
    double r, g, b, a; // 0..1, straight alpha
};

// Source over destination, both straight alpha.
TColour Over(const TColour& top, const TColour& bottom)
{
    const double a = top.a + bottom.a * (1 - top.a);
    if (a <= 0) return {0, 0, 0, 0};
    auto mix = [&](double t, double b) { return (t * top.a + b * bottom.a * (1 - top.a)) / a; };
    return {mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), a};
}

TColour Rgb(std::uint32_t rgb, double alpha = 1)
{
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

TColour Lerp(const TColour& a, const TColour& b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// The picture at one point (x, y in pixels, centre of the icon at 16, 16).
TColour Sample(double x, double y)
{
    const double cx = 16, cy = 16;
    const double d = std::hypot(x - cx, y - cy);
    TColour c{0, 0, 0, 0};
    // Dark disc with a lighter web ring and six spokes.
    if (d <= 15.5) c = Over(Rgb(0x123840), c);
    if (std::fabs(d - 13.0) <= 0.6) c = Over(Rgb(0x6FB8AE), c);
    if (d > 9.5 && d < 13.0) {
        const double angle = std::atan2(y - cy, x - cx);
        for (int spoke = 0; spoke < 6; ++spoke) {
            const double a = spoke * M_PI / 3 + M_PI / 6;
            const double across = std::fabs(std::sin(angle - a)) * d;
            if (across <= 0.5 && std::cos(angle - a) > 0) c = Over(Rgb(0x4E948C), c);
        }
    }
    // The ball: lit from the upper left.
    if (d <= 9.0) {
        const double light = std::hypot(x - (cx - 3.5), y - (cy - 3.5)) / 12.0;
        c = Over(Lerp(Rgb(0xB6F58E), Rgb(0x1F6A2A), light), c);
        const double glint = std::hypot(x - (cx - 3.2), y - (cy - 3.4));
        if (glint <= 2.4) c = Over(Rgb(0xFFFFFF, 0.85 * (1 - glint / 2.4) + 0.15), c);
    }
    // A four-point sparkle at the upper right.
    const double sx = x - 25.0, sy = y - 7.0;
    const double star = std::fabs(sx) * std::fabs(sy);
    if (std::fabs(sx) + std::fabs(sy) <= 5.0 && star <= 0.9)
        c = Over(Rgb(0xFFF6C8, 1 - (std::fabs(sx) + std::fabs(sy)) / 6.0), c);
    return c;
}

std::uint32_t Pixel(int px, int py)
{
    // Average in premultiplied form, then back to straight alpha.
    double r = 0, g = 0, b = 0, a = 0;
    for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
            const TColour c = Sample(px + (sx + 0.5) / kSamples, py + (sy + 0.5) / kSamples);
            r += c.r * c.a;
            g += c.g * c.a;
            b += c.b * c.a;
            a += c.a;
        }
    }
    const double n = kSamples * kSamples;
    a /= n;
    if (a <= 0) return 0;
    auto byte = [](double v) {
        return static_cast<std::uint32_t>(glint::RoundHalfEven(std::clamp(v, 0.0, 1.0) * 255.0));
    };
    return byte(a) << 24 | byte(r / n / a) << 16 | byte(g / n / a) << 8 | byte(b / n / a);
}

std::string Source()
{
    std::ostringstream out;
    out << "// The window icon's pixels, written by tools/icon (make_window_icon): do not edit.\n"
           "#include \"platform/sdl/sdl_window_icon.h\"\n\n"
           "namespace glint {\n\n"
           "const std::uint32_t kWindowIconPixels[kWindowIconSize * kWindowIconSize] = {\n";
    char text[16];
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            if (x % 8 == 0) out << "   ";
            std::snprintf(text, sizeof text, " 0x%08X,", static_cast<unsigned>(Pixel(x, y)));
            out << text;
            if (x % 8 == 7) out << "\n";
        }
    }
    out << "};\n\n} // namespace glint\n";
    return out.str();
}

} // namespace

int main(int argc, char** argv)
{
    const std::string source = Source();
    if (argc < 2) {
        std::cout << source;
        return 0;
    }
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << source;
    file.close();
    if (!file) {
        std::cerr << "make_window_icon: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
