#include "test_resources.h"

#include <algorithm>

#include "engine/foundation/registry.h"
#include "engine/storage/hier_storage.h"

namespace glint::test {

void TTestFont::AddGlyph(char16_t character, const TRect& rect, int leftSpacing, int rightSpacing)
{
    Ref<TSymbol> symbol = Create<TSymbol>();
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
    return 0xFF000000u | (c * 37u & 0xFFu) << 16 | (c * 91u & 0xFFu) << 8 | (c * 53u & 0xFFu);
}

Ref<TTestFont> AddCellFont(IEngine& engine, std::string_view name, std::u16string_view characters, int cellWidth,
                           int cellHeight)
{
    Ref<TTestFont> font = AddTestResource<TTestFont>(engine, name);
    if (!font) return nullptr;
    Ref<TSurface> picture = Create<TSurface>();
    const int count = static_cast<int>(characters.size());
    picture->SetSize(std::max(count * cellWidth, 1), std::max(cellHeight, 1));
    picture->SetHasAlpha(true);
    for (int i = 0; i < count; ++i) {
        for (int y = 0; y + 1 < cellHeight; ++y)
            for (int x = 0; x < cellWidth; ++x) picture->SetPixel(i * cellWidth + x, y, GlyphColour(characters[i]));
        font->AddGlyph(characters[i], {i * cellWidth, 0, (i + 1) * cellWidth, cellHeight});
    }
    font->SetPicture(picture);
    return font;
}

} // namespace glint::test
