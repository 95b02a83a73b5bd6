/*
 * Implements bitmap fonts and a substitute that draws on several of them. A glyph is stored under
 * the text of its character code, so finding one means turning a character into decimal text and
 * looking up that name. The substitute resolves its font names when it gets an owner, then tries
 * the fonts in list order for each glyph. It remembers the font it tried last, and its picture and
 * size come from that font, so they must be asked for after the glyph lookup they belong to.
 */
#include "engine/core/resources/font_resource.h"

#include <algorithm>
#include <limits>

#include "engine/foundation/convert.h"
#include "engine/foundation/text.h"
#include "engine/services/attributes.h"

namespace glint {
namespace {

int32_t Saturate(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

} // namespace

// --- TSymbol --------------------------------------------------------------------------------

void TSymbol::Init()
{
    TPersistObject::Init();
    SetTagName("symbol");
}

void TSymbol::LoadFromStorage(IHierStorage* element)
{
    TPersistObject::LoadFromStorage(element);
    const std::string scancode = ReadTextAttr(element, "scancode", "");
    // The name is the text as written and serves as the lookup key, so it has to be plain decimal:
    // "65" is found for 'A', "065" is not. It is set before parsing, so a symbol with an
    // unreadable code still has its name but takes no rectangle or spacing from the element.
    SetName(scancode);
    const std::optional<int32_t> code = ParseInteger(scancode);
    if (!code) return;
    m_charCode = *code;
    const int32_t left = ReadIntAttr(element, "left", 0);
    const int32_t top = ReadIntAttr(element, "top", 0);
    // Sums of data values: saturated, never overflowing.
    m_rect = TRect{left, top, Saturate(int64_t{left} + ReadIntAttr(element, "width", 0)),
                   Saturate(int64_t{top} + ReadIntAttr(element, "height", 0))};
    m_leftSpacing = ReadIntAttr(element, "wleft", 0);
    m_rightSpacing = ReadIntAttr(element, "wright", 0);
}

void TSymbol::SaveToStorage(IHierStorage* element)
{
    // The glyph's key is its "scancode"; it writes no "name" or "type".
    WriteIntAttr(element, "scancode", m_charCode, true);
    WriteIntAttr(element, "left", m_rect.left, m_rect.left != 0);
    WriteIntAttr(element, "top", m_rect.top, m_rect.top != 0);
    // Width comes from the stored edges, so a saturated edge shortens it: left 2147483640 with
    // width 100 gives right 2147483647, and 7 is written.
    WriteIntAttr(element, "width", GetWidth(), true);
    WriteIntAttr(element, "height", GetHeight(), true);
    WriteIntAttr(element, "wleft", m_leftSpacing, m_leftSpacing != 0);
    WriteIntAttr(element, "wright", m_rightSpacing, m_rightSpacing != 0);
}

int TSymbol::GetWidth() { return Saturate(m_rect.Width()); }
int TSymbol::GetHeight() { return Saturate(m_rect.Height()); }

// --- TSymbolCollection ----------------------------------------------------------------------

void TSymbolCollection::Init()
{
    TStaticCreationPersistItemCollection::Init();
    SetTagNames("symbols", "symbol");
    SetItemClass<TSymbol>();
}

Ref<ISymbol> TSymbolCollection::GetSymbol(const TVariant& address) { return Items().GetAs<ISymbol>(address); }

bool TSymbolCollection::AddSymbol(Ref<ISymbol> symbol)
{
    if (!symbol) return false;
    const std::string key = symbol->GetName();
    return Items().Add(Ref<TAbstractObject>(symbol), false, key);
}

// --- TFontResource --------------------------------------------------------------------------

void TFontResource::Init()
{
    TImageResource::Init();
    // Created here so that lookups and saving have a collection even before anything is loaded.
    m_symbols = Create<TSymbolCollection>();
}

void TFontResource::LoadFromStorage(IHierStorage* element)
{
    TImageResource::LoadFromStorage(element);
    // A fresh collection and a zero height keep glyphs of an earlier load from mixing with the new
    // ones.
    m_symbols = Create<TSymbolCollection>();
    m_lineHeight = 0;
    if (!element) return;
    if (Ref<IHierStorage> symbols = element->GetChild("symbols", 0)) m_symbols->Load(symbols.Get());
    // The line height is that of the tallest glyph: heights 12, 16 and 14 give 16, and a font
    // without glyphs stays at 0.
    for (int i = 0; i < m_symbols->GetCount(); ++i) {
        if (Ref<ISymbol> symbol = m_symbols->GetSymbol(TVariant(i)))
            m_lineHeight = std::max(m_lineHeight, symbol->GetHeight());
    }
}

void TFontResource::SaveToStorage(IHierStorage* element)
{
    TImageResource::SaveToStorage(element);
    if (!element || m_symbols->GetCount() == 0) return;
    if (Ref<IHierStorage> symbols = element->AddChild("symbols")) m_symbols->Save(symbols.Get());
}

Ref<ISymbol> TFontResource::GetSymbol(std::u16string_view text)
{
    if (text.empty()) return nullptr;
    // The key must be text, because an integer would address a glyph by position. The cast makes
    // to_string print the code, so 'A' becomes "65".
    return m_symbols->GetSymbol(TVariant(std::to_string(static_cast<unsigned>(text.front()))));
}

// --- TFontSubstituteResource ----------------------------------------------------------------

void TFontSubstituteResource::LoadFromStorage(IHierStorage* element)
{
    TResource::LoadFromStorage(element);
    // Only the names are kept here; they become fonts in SetOwner.
    m_fontNames = ReadTextAttr(element, "fonts", "");
}

void TFontSubstituteResource::SaveToStorage(IHierStorage* element)
{
    TResource::SaveToStorage(element);
    WriteTextAttr(element, "fonts", m_fontNames, !m_fontNames.empty());
}

void TFontSubstituteResource::SetOwner(IResourceOwner* owner)
{
    TResource::SetOwner(owner);
    m_fonts.Clear();
    m_current.Reset();
    // The old fonts are dropped before this test, so a null owner leaves the list empty.
    if (!owner) return;
    std::string_view rest = m_fontNames;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        // Without a comma, substr takes all that remains. "a, b,,c" yields "a", "b", an empty
        // piece that is skipped, and "c".
        const std::string_view piece = TrimBlanks(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        if (piece.empty()) continue;
        // Names are resolved once, here, so the listed fonts must already be known to the owner.
        // One that is missing or is not a font is passed over.
        Ref<IFontResource> font = Query<IFontResource>(owner->GetResource(piece));
        // Itself (a name loaded again) would make every lookup recurse without end.
        if (!font || font.Get() == static_cast<IFontResource*>(this)) continue;
        m_fonts.Add(Ref<TAbstractObject>(font), false, piece);
    }
}

void TFontSubstituteResource::Detach()
{
    // Both members hold references, so both are released, or a font would be kept alive by a
    // detached substitute.
    m_fonts.Clear();
    m_current.Reset();
    TResource::Detach();
}

// Zero until a GetSymbol call has chosen a font.
int TFontSubstituteResource::GetWidth() { return m_current ? m_current->GetWidth() : 0; }
int TFontSubstituteResource::GetHeight() { return m_current ? m_current->GetHeight() : 0; }
Ref<ISurface> TFontSubstituteResource::GetSurface() { return m_current ? m_current->GetSurface() : nullptr; }

int TFontSubstituteResource::GetLineHeight()
{
    // Takes the maximum over the whole list rather than the current font, so a line has room
    // whichever font supplies a glyph.
    int height = 0;
    for (int i = 0; i < m_fonts.GetCount(); ++i) {
        if (Ref<IFontResource> font = m_fonts.GetAsAt<IFontResource>(i))
            height = std::max(height, font->GetLineHeight());
    }
    return height;
}

Ref<ISymbol> TFontSubstituteResource::GetSymbol(std::u16string_view text)
{
    for (int i = 0; i < m_fonts.GetCount(); ++i) {
        // Set before the lookup, so that GetSurface answers with the picture the returned glyph
        // lies on. If only the second font has the glyph, the first is tried, then the second
        // becomes current and stays so. When no font has it, the last one tried remains current.
        m_current = m_fonts.GetAsAt<IFontResource>(i);
        if (!m_current) continue;
        if (Ref<ISymbol> symbol = m_current->GetSymbol(text)) return symbol;
    }
    return nullptr;
}

} // namespace glint
