// Resources made in code for widget tests: a picture (TTestPicture) and a font whose glyphs are
// rectangles of a picture given in code (TTestFont, the engine's own font class with the
// picture and glyphs set here). They reach an engine through a resource list of one entry, so
// widgets find them by name as they find any resource.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/core/engine_iface.h"
#include "engine/core/resource.h"
#include "engine/core/resources/font_resource.h"
#include "engine/surface/surface.h"

namespace glint::test {

class TTestPicture : public TResource, public virtual IImageResource {
public:
    static constexpr std::string_view kTypeKey = "test_picture";

    void SetPicture(Ref<ISurface> picture) { m_picture = std::move(picture); }
    int GetWidth() override { return m_picture ? m_picture->GetWidth() : 0; }
    int GetHeight() override { return m_picture ? m_picture->GetHeight() : 0; }
    Ref<ISurface> GetSurface() override { return m_picture; }

private:
    Ref<ISurface> m_picture;
};

class TTestFont : public TFontResource {
public:
    static constexpr std::string_view kTypeKey = "test_font";

    // Nothing is read from a file.
    void LoadData() override { SetNotLoaded(false); }
    void SetPicture(Ref<ISurface> picture) { m_picture = std::move(picture); }
    int GetWidth() override { return m_picture ? m_picture->GetWidth() : 0; }
    int GetHeight() override { return m_picture ? m_picture->GetHeight() : 0; }
    Ref<ISurface> GetSurface() override { return m_picture; }

    // The glyph of the character: a rectangle of the picture and its spacing. The line height
    // follows the tallest glyph, as a loaded font's does (glyphs loaded from a "symbols"
    // element count too).
    void AddGlyph(char16_t character, const TRect& rect, int leftSpacing = 0, int rightSpacing = 0);
    int GetLineHeight() override { return std::max(m_lineHeight, TFontResource::GetLineHeight()); }

private:
    Ref<ISurface> m_picture;
    int m_lineHeight = 0;
};

// Registers the test resources' type keys once.
void RegisterTestResources();

// A resource list of one entry of that name and type, loaded by the engine.
void LoadOneResource(IEngine& engine, std::string_view name, std::string_view type);

// The resource the engine then keeps under that name, as R (a name already taken keeps its own).
template <class R>
Ref<R> AddTestResource(IEngine& engine, std::string_view name)
{
    LoadOneResource(engine, name, R::kTypeKey);
    return Query<R>(engine.GetResource(name));
}

// A font of one row of cells, one glyph per character of the text, each cellWidth x cellHeight
// (no spacing): glyph i is the cell at (i * cellWidth, 0), opaque in a colour of its own
// (GlyphColour) except for a transparent bottom row, so that glyphs and their gaps show.
Ref<TTestFont> AddCellFont(IEngine& engine, std::string_view name, std::u16string_view characters, int cellWidth,
                           int cellHeight);
uint32_t GlyphColour(char16_t character);

// A font as the font baker made it: the glyph table of the resource list folder/file.xml and
// the picture decoded from folder/file.png, under the name the list gives it. Nothing (with a
// line to stderr) when either does not read.
Ref<TTestFont> AddBakedFont(IEngine& engine, const std::string& folder, std::string_view file);

} // namespace glint::test
