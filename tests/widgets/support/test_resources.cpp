/*
 * Makes resources by handing the engine a resource list of one entry and asking for the object
 * back by name, so the engine creates and keeps it. Fonts are then completed from outside: glyph
 * rectangles say where each character lies in one shared picture, which is set last. The type keys
 * have to be known before a list is loaded, so both loading paths register them first.
 */
#include "test_resources.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <span>

#include "engine/core/resources/image_decode.h"
#include "engine/foundation/log.h"
#include "engine/foundation/registry.h"
#include "engine/services/attributes.h"
#include "engine/storage/hier_storage.h"

namespace glint::test {

void TTestFont::AddGlyph(char16_t character, const TRect& rect, int leftSpacing, int rightSpacing)
{
    Ref<TSymbol> symbol = Create<TSymbol>();
    // The name is the character's code in decimal: 'A' becomes "65".
    symbol->SetName(std::to_string(static_cast<unsigned>(character)));
    symbol->SetCharCode(character);
    symbol->SetRect(rect);
    symbol->SetLeftSpacing(leftSpacing);
    symbol->SetRightSpacing(rightSpacing);
    (void)GetSymbols()->AddSymbol(symbol);
    m_lineHeight = std::max(m_lineHeight, symbol->GetHeight());
}

void RegisterTestResources()
{
    if (!IsTypeKeyRegistered(TTestPicture::kTypeKey)) RegisterTypeKey<TTestPicture>();
    if (!IsTypeKeyRegistered(TTestFont::kTypeKey)) RegisterTypeKey<TTestFont>();
}

void LoadOneResource(IEngine& engine, std::string_view name, std::string_view type)
{
    RegisterTestResources();
    Ref<IHierStorage> list = ParseStorage("<resources><content/></resources>");
    Ref<IHierStorage> resource = list->GetChild("content", 0)->AddChild("resource");
    resource->SetAttribute("name", name);
    resource->SetAttribute("type", type);
    engine.LoadResources(list.Get(), "test", false);
}

uint32_t GlyphColour(char16_t character)
{
    const uint32_t c = character;
    // Each channel is the code times an odd factor, modulo 256: 'A' (65) gives 0x65, 0x1B and
    // 0x75, so 0xFF651B75. Odd factors keep codes with different low bytes apart; codes 256 apart
    // share a colour.
    return 0xFF000000u | (c * 37u & 0xFFu) << 16 | (c * 91u & 0xFFu) << 8 | (c * 53u & 0xFFu);
}

Ref<TTestFont> AddCellFont(IEngine& engine, std::string_view name, std::u16string_view characters, int cellWidth,
                           int cellHeight)
{
    Ref<TTestFont> font = AddTestResource<TTestFont>(engine, name);
    if (!font) return nullptr;
    Ref<TSurface> picture = Create<TSurface>();
    const int count = static_cast<int>(characters.size());
    // An empty text or a cell size of zero still gets a picture of at least one pixel each way.
    picture->SetSize(std::max(count * cellWidth, 1), std::max(cellHeight, 1));
    picture->SetHasAlpha(true);
    for (int i = 0; i < count; ++i) {
        // The last row is left unpainted but stays in the glyph's rectangle: with a height of 8,
        // rows 0 to 6 are coloured and the rectangle still ends at 8.
        for (int y = 0; y + 1 < cellHeight; ++y)
            for (int x = 0; x < cellWidth; ++x) picture->SetPixel(i * cellWidth + x, y, GlyphColour(characters[i]));
        font->AddGlyph(characters[i], {i * cellWidth, 0, (i + 1) * cellWidth, cellHeight});
    }
    font->SetPicture(picture);
    return font;
}

namespace {

std::string ReadWhole(const std::string& path)
{
    // A file that does not open reads as an empty string; the failure shows only when the caller
    // parses or decodes it.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

Ref<TTestFont> AddBakedFont(IEngine& engine, const std::string& folder, std::string_view file)
{
    const std::string base = folder + "/" + std::string(file);
    const Ref<IHierStorage> list = ParseStorage(ReadWhole(base + ".xml"));
    // Each step passes a null on, so a list that lacks any level ends in the one check below.
    const Ref<IHierStorage> content = list ? list->GetChild("content", 0) : nullptr;
    const Ref<IHierStorage> resource = content ? content->GetChild("resource", 0) : nullptr;
    const std::string bytes = ReadWhole(base + ".png");
    std::string error;
    const Ref<TSurface> picture =
        DecodeColourPng(std::span(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()), error);
    if (!resource || !picture) {
        LogError("tests", "the baked font " + base + " does not read: " + (resource ? error : "no resource list"));
        return nullptr;
    }
    RegisterTestResources();
    // The baked type is overwritten so that the engine creates a TTestFont, whose LoadData reads
    // no file; the glyph table stays as baked.
    resource->SetAttribute("type", TTestFont::kTypeKey);
    engine.LoadResources(list.Get(), "test", false);
    Ref<TTestFont> font = Query<TTestFont>(engine.GetResource(ReadTextAttr(resource.Get(), "name", "")));
    if (font) font->SetPicture(picture);
    return font;
}

} // namespace glint::test
