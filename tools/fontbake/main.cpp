// glintmarsh-fontbake: bakes one TrueType font at one size into a PNG glyph sheet and a
// resource list holding its font resource.
//   glintmarsh-fontbake --font FILE --size PX --name NAME --png OUT.png --xml OUT.xml
//                       --file DATAPATH [--colour RRGGBB | --gradient TOP,BOTTOM]
//                       [--outline PX,RRGGBB] [--shadow DX,DY,AARRGGBB] [--gap PX]
// DATAPATH is the sheet's path as the game's data names it, e.g. data\fonts\body.png.
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/convert.h"
#include "engine/foundation/log.h"
#include "engine/foundation/text.h"
#include "tools/fontbake/font_baker.h"
#include "tools/fontbake/png_writer.h"
#include "tools/fontbake/resource_list.h"

namespace {

using glint::assets::TRgba;

constexpr const char* kTag = "fontbake";

// Returns 2 so that callers can return its result directly; main uses 2 for a faulty command line
// and 1 when baking, encoding or writing fails.
int Usage()
{
    std::fprintf(stderr,
                 "usage: glintmarsh-fontbake --font FILE --size PX --name NAME --png OUT.png --xml OUT.xml\n"
                 "                           --file DATAPATH [--colour RRGGBB | --gradient TOP,BOTTOM]\n"
                 "                           [--outline PX,RRGGBB] [--shadow DX,DY,AARRGGBB] [--gap PX]\n");
    return 2;
}

// RRGGBB (opaque) or AARRGGBB, hexadecimal.
std::optional<TRgba> ParseColour(std::string_view text)
{
    // The length is checked before parsing because it also decides, further down, whether the top
    // byte is alpha; "FFF" or an empty text ends here.
    if (text.size() != 6 && text.size() != 8) return std::nullopt;
    // The "$" prefix has ParseInteger read the digits as hexadecimal.
    const auto value = glint::ParseInteger("$" + std::string(text));
    if (!value) return std::nullopt;
    // Each cast to uint8_t keeps the low eight bits of its shift: "40102030" gives alpha 0x40, red
    // 0x10, green 0x20 and blue 0x30, while "102030" gives the same colour with alpha 255.
    const auto bits = static_cast<uint32_t>(*value);
    const uint8_t alpha = text.size() == 8 ? static_cast<uint8_t>(bits >> 24) : 255;
    return TRgba{static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits), alpha};
}

std::optional<int> ParseNumber(std::string_view text)
{
    // Judges only whether the text is a number; limits on size, gap and the like are left to
    // BakeFont.
    const auto v = glint::ParseInteger(text);
    if (!v) return std::nullopt;
    return *v;
}

bool WriteFile(const std::string& path, const void* data, size_t size)
{
    // Binary mode keeps newline bytes inside the PNG from being translated on platforms that do
    // so.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) {
        glint::LogError(kTag, "cannot write " + path);
        return false;
    }
    return true;
}

} // namespace

// Reads the options, bakes, builds the PNG and the XML in memory, and only then writes, so a
// failed bake or encoding leaves earlier output files untouched.
int main(int argc, char** argv)
{
    using namespace glint;
    assets::TBakeOptions options;
    std::string name;
    std::string pngPath;
    std::string xmlPath;
    std::string dataPath;
    // Takes the arguments as key and value pairs, a repeated key replacing its earlier value. A
    // last key without a value never enters the loop: with argc 4, i = 3 fails 4 < 4, and the
    // parity test after the loop reports it.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view key = argv[i];
        const std::string value = argv[i + 1];
        const std::vector<std::string> parts = SplitParams(value, ',');
        bool ok = true;
        if (key == "--font") {
            options.fontFile = value;
        } else if (key == "--size") {
            const auto n = ParseNumber(value);
            ok = n.has_value();
            if (ok) options.pixelSize = *n;
        } else if (key == "--name") {
            name = value;
        } else if (key == "--png") {
            pngPath = value;
        } else if (key == "--xml") {
            xmlPath = value;
        } else if (key == "--file") {
            dataPath = value;
        } else if (key == "--gap") {
            const auto n = ParseNumber(value);
            ok = n.has_value();
            if (ok) options.gap = *n;
        } else if (key == "--colour") {
            const auto c = ParseColour(value);
            ok = c.has_value();
            // Sets both ends and leaves the gradient flag alone, so after an earlier --gradient
            // the fill still has one colour throughout.
            if (ok) options.style.top = options.style.bottom = *c;
        } else if (key == "--gradient") {
            // The count is tested first because parts is indexed only while ok holds; a wrong
            // count leaves both colours empty and so fails below.
            ok = parts.size() == 2;
            const auto top = ok ? ParseColour(parts[0]) : std::nullopt;
            const auto bottom = ok ? ParseColour(parts[1]) : std::nullopt;
            ok = top && bottom;
            if (ok) {
                options.style.gradient = true;
                options.style.top = *top;
                options.style.bottom = *bottom;
            }
        } else if (key == "--outline") {
            ok = parts.size() == 2;
            const auto width = ok ? ParseNumber(parts[0]) : std::nullopt;
            const auto colour = ok ? ParseColour(parts[1]) : std::nullopt;
            ok = width && colour;
            if (ok) {
                options.style.outline = *width;
                options.style.outlineColour = *colour;
            }
        } else if (key == "--shadow") {
            // For example "2,3,40000000" is a black shadow 2 px right and 3 px down at alpha 64 of
            // 255; six colour digits are accepted too and make it opaque.
            ok = parts.size() == 3;
            const auto dx = ok ? ParseNumber(parts[0]) : std::nullopt;
            const auto dy = ok ? ParseNumber(parts[1]) : std::nullopt;
            const auto colour = ok ? ParseColour(parts[2]) : std::nullopt;
            ok = dx && dy && colour;
            if (ok) {
                options.style.shadowX = *dx;
                options.style.shadowY = *dy;
                options.style.shadowColour = *colour;
            }
        } else {
            return Usage();
        }
        if (!ok) {
            LogError(kTag, "bad value for " + std::string(key) + ": " + value);
            return 2;
        }
    }
    // The program name plus whole pairs gives an odd argc, so an even one means a key lacks its
    // value. A run without arguments passes that test but is caught by the empty names.
    if (argc % 2 == 0 || options.fontFile.empty() || name.empty() || pngPath.empty() || xmlPath.empty() ||
        dataPath.empty()) {
        return Usage();
    }

    const auto font = assets::BakeFont(options);
    // BakeFont has already logged the reason.
    if (!font) return 1;
    // Missing glyphs are reported but do not stop the run or change its exit status.
    for (const uint32_t code : font->missing) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(code));
        LogError(kTag, options.fontFile + " has no glyph for " + hex);
    }
    const auto png = assets::EncodePngRgba(font->width, font->height, font->rgba);
    if (!png) {
        LogError(kTag, "cannot encode " + pngPath);
        return 1;
    }
    // The XML names the sheet by dataPath, the path the game uses, not by pngPath, where this run
    // writes it.
    const std::string xml = assets::ResourceListXml({assets::FontResourceElement(name, dataPath, *font)});
    // The PNG goes first, and if it fails the XML is not attempted, so no new list is written for
    // a sheet that could not be.
    if (!WriteFile(pngPath, png->data(), png->size()) || !WriteFile(xmlPath, xml.data(), xml.size())) return 1;
    std::printf("%-14s %3d px  %3zu glyphs  line %2d px  sheet %4d x %4d  %7zu bytes\n", name.c_str(),
                options.pixelSize, font->glyphs.size(), font->lineHeight, font->width, font->height, png->size());
    return 0;
}
