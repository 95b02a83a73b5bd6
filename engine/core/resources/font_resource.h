// Bitmap fonts: a picture of glyphs with a table of glyph rectangles keyed by the decimal
// UTF-16 code of each character (TFontResource), and a font made of several fonts, each
// character taken from the first that has it (TFontSubstituteResource).
#pragma once

#include <string>
#include <string_view>

#include "engine/core/resource.h"
#include "engine/core/resources/image_resource.h"

namespace glint {

// One glyph. Its name (its key in the font) is the "scancode" text as given.
//
// NOTE: rectangles are kept as the data gives them; nothing here reads pixels. Whoever draws a
// glyph cuts its rectangle to the font's picture (a rectangle may be empty, reversed or lie
// outside it).
class TSymbol : public TPersistObject, public virtual ISymbol {
public:
    void Init() override;
    void LoadFromStorage(IHierStorage* element) override;
    void SaveToStorage(IHierStorage* element) override;

    int GetCharCode() override { return m_charCode; }
    void SetCharCode(int code) override { m_charCode = code; }
    TRect GetRect() override { return m_rect; }
    void SetRect(const TRect& rect) override { m_rect = rect; }
    // Saturated to the 32-bit range for rectangles that span more.
    int GetWidth() override;
    int GetHeight() override;
    int GetLeftSpacing() override { return m_leftSpacing; }
    int GetRightSpacing() override { return m_rightSpacing; }
    void SetLeftSpacing(int pixels) override { m_leftSpacing = pixels; }
    void SetRightSpacing(int pixels) override { m_rightSpacing = pixels; }

private:
    int m_charCode = 0;
    TRect m_rect;
    int m_leftSpacing = 0;
    int m_rightSpacing = 0;
};

// "symbols" of "symbol" elements; a second glyph with the same key is refused.
class TSymbolCollection : public TStaticCreationPersistItemCollection, public virtual ISymbolCollection {
public:
    void Init() override;
    Ref<ISymbol> GetSymbol(const TVariant& address) override;
    bool AddSymbol(Ref<ISymbol> symbol) override;
};

class TFontResource : public TImageResource, public virtual IFontResource {
public:
    static constexpr std::string_view kTypeKey = "FontResource";

    void Init() override;
    // The attributes of the picture, then the glyphs of the first "symbols" child and the line
    // height (the tallest glyph, 0 without glyphs).
    void LoadFromStorage(IHierStorage* element) override;
    void SaveToStorage(IHierStorage* element) override;

    int GetLineHeight() override { return m_lineHeight; }
    Ref<ISymbol> GetSymbol(std::u16string_view text) override;

    ISymbolCollection* GetSymbols() { return m_symbols.Get(); }

private:
    Ref<TSymbolCollection> m_symbols;
    int m_lineHeight = 0;
};

// Fonts named in "fonts" (comma-separated), resolved through the owner when the owner is set:
// a font listed later in the resource list than this one is not found. The picture operations
// answer for the font that answered (or was asked) last.
class TFontSubstituteResource : public TResource, public virtual IFontResource {
public:
    static constexpr std::string_view kTypeKey = "FontSubstituteResource";

    void LoadFromStorage(IHierStorage* element) override;
    void SaveToStorage(IHierStorage* element) override;
    void SetOwner(IResourceOwner* owner) override;
    void Detach() override;

    int GetWidth() override;
    int GetHeight() override;
    Ref<ISurface> GetSurface() override;
    int GetLineHeight() override;
    Ref<ISymbol> GetSymbol(std::u16string_view text) override;

    int GetFontCount() const { return m_fonts.GetCount(); }

private:
    std::string m_fontNames;
    TInterfaceCollection m_fonts; // IFontResource, keyed by name
    Ref<IFontResource> m_current;
};

} // namespace glint
