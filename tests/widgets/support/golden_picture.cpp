/*
 * Compares a surface with a text file of hexadecimal pixels, or writes that file on request. Both
 * ways pass the same size limit, and both return an empty string for success and a message
 * otherwise. Reading checks the leading word, then the size, then the pixels in the order they
 * were written, and stops at the first difference.
 */
#include "golden_picture.h"

#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "engine/surface/surface.h"

namespace glint::test {

namespace {

// The name is used as it is; no extension is added.
std::string GoldenPath(std::string_view name) { return std::string(GLINT_GOLDEN_DIR) + "/" + std::string(name); }

bool UpdateRequested()
{
    const char* flag = std::getenv("GLINT_UPDATE_GOLDENS");
    return flag && std::string_view(flag) == "1";
}

std::string Write(ISurface& surface, const std::string& path)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The sizes go out before std::hex is set, so they are decimal, and the reader switches at the
    // same point.
    out << "golden " << surface.GetWidth() << " " << surface.GetHeight() << "\n" << std::hex << std::uppercase
        << std::setfill('0');
    for (int y = 0; y < surface.GetHeight(); ++y) {
        // setw holds for one value only and is repeated for each pixel: 0xFF is written as
        // 000000FF.
        for (int x = 0; x < surface.GetWidth(); ++x)
            out << (x ? " " : "") << std::setw(8) << surface.GetPixel(x, y);
        out << "\n";
    }
    // A failed open or write leaves the stream in its failed state, so one check at the end covers
    // them.
    return out ? std::string() : "cannot write " + path;
}

} // namespace

std::string CompareWithGolden(ISurface& surface, std::string_view name)
{
    if (surface.GetWidth() > kMaxGoldenSide || surface.GetHeight() > kMaxGoldenSide)
        return "a golden picture is at most " + std::to_string(kMaxGoldenSide) + " pixels per side";
    const std::string path = GoldenPath(name);
    if (UpdateRequested()) return Write(surface, path);

    std::ifstream in(path, std::ios::binary);
    if (!in) return "no golden " + path + " (GLINT_UPDATE_GOLDENS=1 writes it)";
    std::string magic;
    int width = 0, height = 0;
    in >> magic >> width >> height;
    if (magic != "golden") return path + " is not a golden picture";
    if (width != surface.GetWidth() || height != surface.GetHeight()) {
        std::ostringstream text;
        text << "size " << surface.GetWidth() << " x " << surface.GetHeight() << ", golden " << width << " x "
             << height;
        return text.str();
    }
    in >> std::hex;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t expected = 0;
            // Text that is not a hexadecimal number ends up here too, not only a short file.
            if (!(in >> expected)) return path + " ends early";
            const uint32_t actual = surface.GetPixel(x, y);
            if (actual == expected) continue;
            std::ostringstream text;
            text << std::hex << std::uppercase << std::setfill('0') << "pixel (" << std::dec << x << ", " << y
                 << ") is " << std::hex << std::setw(8) << actual << ", golden " << std::setw(8) << expected;
            return text.str();
        }
    }
    return {};
}

} // namespace glint::test
