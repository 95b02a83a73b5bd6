/*
 * Lays out a UTF-16 text in a bitmap font and draws it through a cached surface. A changed text,
 * alignment or fixed width leads to Relayout, which makes one record per code unit, has the
 * single-line or multi-line pass place or hide each glyph, and gathers the bounds of those shown.
 * Draw renders the records into the cache only when it is marked dirty, then copies the used part
 * to the target. TextWidth and TextHeight ask the font directly, while GetCharRect and GetBounds
 * answer from the last layout.
 */
#include "widgets/visual/text_widget.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/engine_iface.h"
#include "engine/foundation/utf.h"
#include "engine/services/attributes.h"
#include "engine/services/language.h"
#include "widgets/core/widget_geometry.h"
#include "widgets/visual/visual_store.h"

namespace glint {

namespace {

constexpr char16_t kLineFeed = u'\n';
// The one character at which wrapping breaks between words; a tab or a no-break space is laid out
// like any other glyph.
constexpr char16_t kSpace = u' ';

// A glyph's size as the layout takes it: a reversed rectangle takes no room.
int32_t GlyphSide(int32_t side) { return std::max(side, 0); }

// Each character's glyph asked of the font once per layout or rendering: a text repeats few
// characters many times, and a substitute font answers every time with the same font for the
// same character. The picture is taken right after the glyph, from the font that answered.
class TGlyphMemo {
public:
    struct TGlyph {
        // Tells a character not asked for yet from one the font lacks, whose symbol stays null, so
        // a missing glyph is not looked up again.
        bool known = false;
        Ref<ISymbol> symbol;
        Ref<ISurface> picture;
        TRect rect; // the symbol's
        // The part of the glyph's rectangle that has pixels of some alpha, in the picture; empty
        // for a glyph with none (a space). Only these pixels change what the glyph is drawn on.
        TRect ink;
    };

    // Layout and measuring pass false and so skip the pixel scan; rendering needs the pictures and
    // passes true.
    TGlyphMemo(IFontResource& font, bool withPictures) : m_font(font), m_withPictures(withPictures) {}

    // Nothing for a line feed, which is never drawn whatever the font holds.
    const TGlyph& Get(char16_t character)
    {
        static const TGlyph none;
        if (character == kLineFeed) return none;
        // The returned reference survives later calls: the direct table is never resized, and an
        // unordered_map keeps its elements in place when it grows.
        TGlyph& glyph = character < kDirect ? m_direct[character] : m_others[character];
        if (!glyph.known) {
            glyph.known = true;
            // One UTF-16 unit at a time, so the two halves of a surrogate pair are looked up
            // separately.
            glyph.symbol = m_font.GetSymbol({&character, 1});
            if (glyph.symbol) glyph.rect = glyph.symbol->GetRect();
            if (m_withPictures && glyph.symbol) {
                glyph.picture = m_font.GetSurface();
                if (glyph.picture) glyph.ink = InkOf(*glyph.picture, glyph.rect);
            }
        }
        return glyph;
    }

private:
    static TRect InkOf(ISurface& picture, const TRect& rect)
    {
        TRect inside;
        // Clipped to the picture first, so that the loops read no row or column outside it.
        if (!IntersectRect(rect, {0, 0, picture.GetWidth(), picture.GetHeight()}, inside)) return {};
        // Starts inside out, so the first inked pixel sets all four sides: a lone pixel at (3, 5)
        // gives (3, 5, 4, 6). With no such pixel it stays reversed and becomes the empty rectangle
        // at the end.
        TRect ink{inside.right, inside.bottom, inside.left, inside.top};
        for (int y = inside.top; y < inside.bottom; ++y) {
            const uint32_t* row = picture.ScanLine(y);
            for (int x = inside.left; x < inside.right; ++x) {
                // The top byte of a pixel is its alpha.
                if (row[x] >> 24 == 0) continue;
                ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1), std::max(ink.bottom, y + 1)};
            }
        }
        return ink.IsEmpty() ? TRect{} : ink;
    }

    // Latin texts find their glyphs by index.
    static constexpr char16_t kDirect = 256;

    // Held by reference: the font must outlive the memo.
    IFontResource& m_font;
    bool m_withPictures;
    std::vector<TGlyph> m_direct = std::vector<TGlyph>(kDirect);
    std::unordered_map<char16_t, TGlyph> m_others;
};

} // namespace

const TWidgetProperties& TTextWidget::ClassProperties()
{
    using W = TTextWidget;
    using P = TPropertyAccess<W>;
    using When = TSaveWhen;
    const auto text = [](W& w) { return TVariant(Utf16ToUtf8(w.m_text)); };
    const auto setText = [](W& w, const TVariant& v) {
        // An empty or null variant, or one holding an object, leaves the text unchanged.
        if (!v.IsEmptyOrNull() && !v.IsObject()) w.SetTextUtf8(v.ToText());
    };
    // Both text names share the same reader and writer, but only the first is tied to a storage
    // key.
    static const TWidgetPropertyTable<W> table(
        &TImageWidget::ClassProperties(),
        {
            {"text", text, setText, "text", TStoreFunctions<W>{&W::LoadText, nullptr}},
            {"text_utf8", text, setText},
            {"multiline", P::Get<&W::GetMultiline>, P::Set<&W::SetMultiline>, "multiline", &W::m_multiline,
             When::kAlways, false},
            {"usefixedwidth", P::Get<&W::GetUseFixedWidth>, P::Set<&W::SetUseFixedWidth>, "usefixedwidth",
             &W::m_useFixedWidth, When::kAlways, false},
            {"fixedwidth", P::Get<&W::GetFixedWidth>, P::Set<&W::SetFixedWidth>, "fixedwidth", &W::m_fixedWidth,
             When::kAlways, 0},
            {"textlineheight", P::Get<&W::GetTextLineHeight>, P::Set<&W::SetTextLineHeight>, "textlineheight",
             &W::m_textLineHeight, When::kAlways, 0},
            {"textalign", [](W& w) { return TVariant(w.m_textAlign); },
             [](W& w, const TVariant& v) { w.SetTextAlign(v.ToText()); }, "textalign", &W::m_textAlign, When::kAlways,
             "left"},
            {"textvertalign", [](W& w) { return TVariant(w.m_textVertAlign); },
             [](W& w, const TVariant& v) { w.SetTextVertAlign(v.ToText()); }, "textvertalign", &W::m_textVertAlign,
             When::kAlways, "top"},
        });
    return table;
}

void TTextWidget::LoadText(TTextWidget& widget, IHierStorage* element, std::string_view key)
{
    // Goes straight into the field, without the layout SetText would run; the records follow at
    // the next Relayout.
    widget.m_text = ReadTranslatedAttr(element, key, "");
}

void TTextWidget::LoadFromStorage(IHierStorage* element)
{
    TImageWidget::LoadFromStorage(element);
    // Loading fills the members without the setters, so the rule of SetFixedWidth is applied here,
    // once the width has been read.
    if (m_fixedWidth == 0) m_useFixedWidth = false;
}

// --- settings -------------------------------------------------------------------------------------

void TTextWidget::SetText(std::u16string text)
{
    if (text == m_text) return;
    m_text = std::move(text);
    Relayout();
}

// SetText compares the translated result, so the same macro text is laid out again when its
// translation has changed.
void TTextWidget::SetTextUtf8(std::string_view text) { SetText(Utf8ToUtf16(Translate(text, false))); }

void TTextWidget::SetMultiline(bool multiline)
{
    if (multiline == m_multiline) return;
    m_multiline = multiline;
    Relayout();
}

void TTextWidget::SetUseFixedWidth(bool useFixedWidth)
{
    // The flag may be set while the width is 0; UsesFixedWidth then still answers false until a
    // width arrives.
    if (useFixedWidth == m_useFixedWidth) return;
    m_useFixedWidth = useFixedWidth;
    Relayout();
}

void TTextWidget::SetFixedWidth(int32_t width)
{
    if (width == m_fixedWidth) return;
    m_fixedWidth = width;
    // A later non-zero width does not set the flag again; the caller has to.
    if (width == 0) m_useFixedWidth = false;
    Relayout();
}

void TTextWidget::SetTextAlign(std::string align)
{
    if (align == m_textAlign) return;
    // Any name is kept; the layouts treat one other than "right" or "center" as left.
    m_textAlign = std::move(align);
    Relayout();
}

void TTextWidget::SetTextVertAlign(std::string align)
{
    if (align == m_textVertAlign) return;
    // Likewise, a name other than "middle" or "bottom" is laid out as top.
    m_textVertAlign = std::move(align);
    Relayout();
}

void TTextWidget::SetResourceName(std::string name)
{
    // The base takes the name first, because the layout fetches the font through the image
    // resource.
    TImageWidget::SetResourceName(std::move(name));
    Relayout();
}

void TTextWidget::SetOwner(IWidgetOwner* owner)
{
    TImageWidget::SetOwner(owner);
    Relayout();
}

void TTextWidget::Invalidate()
{
    TImageWidget::Invalidate();
    Relayout();
}

void TTextWidget::SetNeedRedraw(bool needRedraw)
{
    // A call with false does not clear the mark; only EnsureCache does, after rendering.
    if (needRedraw) m_cacheDirty = true;
    TImageWidget::SetNeedRedraw(needRedraw);
}

Ref<IFontResource> TTextWidget::GetFont() { return Query<IFontResource>(GetImageResource()); }

// --- layout ---------------------------------------------------------------------------------------

int64_t TTextWidget::SingleLineAdvance(const TSymbolInfo& symbol) const
{
    // Spacing is left out, as in TextWidth, so that a measured width matches what one line takes
    // up.
    return UsesFixedWidth() ? m_fixedWidth : symbol.rect.Width();
}

int64_t TTextWidget::WrapAdvance(const TSymbolInfo& symbol) const
{
    // A glyph 8 wide with spacings 1 and 2 advances 11 here, but 8 on a single line.
    return UsesFixedWidth() ? m_fixedWidth : int64_t{symbol.leftSpacing} + symbol.rect.Width() + symbol.rightSpacing;
}

void TTextWidget::Relayout()
{
    // Asked for before the font check, so the widget is redrawn even when there is no font to lay
    // out with.
    SetNeedRedraw(true);
    const Ref<IFontResource> font = GetFont();
    if (!font) return;
    m_lineHeight = font->GetLineHeight();
    m_symbols.clear();
    m_symbols.reserve(m_text.size());
    TGlyphMemo glyphs(*font, false);
    for (std::size_t i = 0; i < m_text.size(); ++i) {
        TSymbolInfo info;
        info.position = static_cast<int32_t>(i + 1);
        info.character = m_text[i];
        if (ISymbol* symbol = glyphs.Get(info.character).symbol.Get()) {
            info.visible = true;
            // Only the size matters yet; the layout pass moves the rectangle into place.
            info.rect = {0, 0, GlyphSide(symbol->GetWidth()), GlyphSide(symbol->GetHeight())};
            info.leftSpacing = symbol->GetLeftSpacing();
            info.rightSpacing = symbol->GetRightSpacing();
        }
        // Characters without a glyph get a record too, so that record i always belongs to unit i
        // of the text, as GetCharRect expects.
        m_symbols.push_back(info);
    }
    if (m_multiline) LayoutMultiLine();
    else LayoutSingleLine();

    TRect bounds;
    bool first = true;
    for (const TSymbolInfo& info : m_symbols) {
        if (!info.visible || info.rect.IsEmpty()) continue;
        // The first rectangle is taken whole, so the initial zeros do not enter the bounds.
        if (first) bounds = info.rect;
        else BoundingRect(bounds, info.rect, bounds);
        first = false;
    }
    // Shrunk bounds would otherwise leave the old glyphs on the screen.
    if (bounds != m_textBounds) SetGeometryChanged();
    m_textBounds = bounds;
}

void TTextWidget::LayoutSingleLine()
{
    const int64_t width = GetWidth();
    const int64_t height = GetHeight();
    int64_t x = 0;
    int64_t tallest = 0;
    bool cut = false;
    // The first pass finds what fits and its total width, which alignment needs before the second
    // can place anything.
    for (TSymbolInfo& info : m_symbols) {
        if (!info.visible) continue;
        const int64_t advance = SingleLineAdvance(info);
        // After the first glyph that does not fit, all later ones are hidden, even narrower ones.
        // In a box of 20, widths 8, 8, 6, 3 show two glyphs: 16 + 6 is too much, and the 3 is
        // dropped although it would fit.
        if (cut || x + advance > width) {
            cut = true;
            info.visible = false;
            continue;
        }
        tallest = std::max<int64_t>(tallest, info.rect.Height());
        x += advance;
    }
    // With a line height from the font, the vertical position does not depend on which letters the
    // text holds.
    if (m_lineHeight > 0) tallest = m_lineHeight;
    int64_t start = 0;
    // With a box of 100 and glyphs taking 60, the line starts at 40 for right and at 20 for
    // centre.
    if (m_textAlign == "right") start = width - x;
    else if (m_textAlign == "center") start = (width - x) / 2;
    int64_t top = 0;
    if (m_textVertAlign == "middle") top = (height - tallest) / 2;
    else if (m_textVertAlign == "bottom") top = height - tallest;
    for (TSymbolInfo& info : m_symbols) {
        if (!info.visible) continue;
        // Centres the glyph in its cell: 6 wide in a cell of 10 moves by 2, while 14 wide moves by
        // -2 and spills over both sides evenly.
        const int64_t offset = UsesFixedWidth() ? (int64_t{m_fixedWidth} - info.rect.Width()) / 2 : 0;
        info.rect = BoundsAt(SaturatedInt32(start + offset), SaturatedInt32(top), SaturatedInt32(info.rect.Width()),
                             SaturatedInt32(info.rect.Height()));
        start += SingleLineAdvance(info);
    }
}

void TTextWidget::LayoutMultiLine()
{
    const int64_t width = GetWidth();
    const int64_t height = GetHeight();
    const int64_t step = m_textLineHeight != 0 ? m_textLineHeight : m_lineHeight;
    const std::size_t count = m_symbols.size();
    std::size_t first = 0;
    int64_t y = 0;
    int64_t lines = 0;
    // Each pass takes at least one character, since next always ends up beyond first; the loop
    // relies on this to finish.
    while (first < count) {
        // The scan: up to a line feed, the first glyph that does not fit, or the end.
        int64_t sum = 0;
        std::size_t lastSpace = count; // none
        std::size_t j = first;
        bool overflow = false;
        for (; j < count; ++j) {
            const TSymbolInfo& info = m_symbols[j];
            if (info.character == kLineFeed) break;
            // A space that does not fit is where the line breaks.
            if (info.character == kSpace) lastSpace = j;
            // The space was noted before this test, so words still wrap in a font that has no
            // glyph for it.
            if (!info.visible) continue;
            const int64_t advance = WrapAdvance(info);
            if (sum + advance > width) {
                overflow = true;
                break;
            }
            sum += advance;
        }
        // These values also serve an overflowing word with no space before it: it is split ahead
        // of the glyph that did not fit.
        std::size_t end = j; // the line is [first, end)
        std::size_t next = j;
        if (!overflow) {
            // A line feed ending the text opens no further line, while two in a row leave an empty
            // line between them.
            next = j < count ? j + 1 : count; // past the line feed
        } else if (lastSpace != count) {
            // Cut after the last space: it and what follows go, the space is not drawn.
            end = lastSpace;
            next = lastSpace + 1;
            m_symbols[lastSpace].visible = false;
            // The scan had counted the space and the start of the next word, so the width is
            // summed afresh. In a box of 50 with advances of 10, "ab cdef" overflows at "e"; the
            // line becomes "ab" with a sum of 20, and "cdef" starts the next.
            sum = 0;
            for (std::size_t k = first; k < end; ++k)
                if (m_symbols[k].visible) sum += WrapAdvance(m_symbols[k]);
        } else if (j == first) {
            // A glyph wider than the box still takes a line of its own.
            end = next = first + 1;
            sum = m_symbols[first].visible ? WrapAdvance(m_symbols[first]) : 0;
        }

        int64_t x = 0;
        if (m_textAlign == "right") x = width - sum;
        else if (m_textAlign == "center") x = (width - sum) / 2;
        for (std::size_t k = first; k < end; ++k) {
            TSymbolInfo& info = m_symbols[k];
            if (!info.visible) continue;
            const int32_t glyphWidth = SaturatedInt32(info.rect.Width());
            const int32_t glyphHeight = SaturatedInt32(info.rect.Height());
            // Fixed cells ignore the side spacing; otherwise it is added around each glyph, in
            // step with WrapAdvance, so that the line takes exactly the sum used for alignment.
            if (UsesFixedWidth()) {
                info.rect = BoundsAt(SaturatedInt32(x + (int64_t{m_fixedWidth} - glyphWidth) / 2), SaturatedInt32(y),
                                     glyphWidth, glyphHeight);
                x += m_fixedWidth;
            } else {
                x += info.leftSpacing;
                info.rect = BoundsAt(SaturatedInt32(x), SaturatedInt32(y), glyphWidth, glyphHeight);
                x += int64_t{glyphWidth} + info.rightSpacing;
            }
        }
        ++lines;
        first = next;
        y += step;
        // Tested after a line is placed, so the first is always kept and the last may reach below
        // the box. With height 30 and step 12, lines at 0, 12 and 24 stay, and everything from 36
        // on is hidden.
        if (y > height) {
            for (std::size_t k = first; k < count; ++k) m_symbols[k].visible = false;
            break;
        }
    }

    int64_t shift = 0;
    // The last line counts with the font's height, the others with the step: three lines with
    // height 14 and step 12 span 38, so in a box of 60 the shift is 11 for middle and 22 for
    // bottom.
    const int64_t spanned = m_lineHeight + (lines - 1) * step;
    if (m_textVertAlign == "middle") shift = (height - spanned) / 2;
    else if (m_textVertAlign == "bottom") shift = height - spanned;
    if (shift == 0) return;
    for (TSymbolInfo& info : m_symbols)
        if (info.visible) info.rect = ShiftRect(info.rect, 0, shift);
}

// --- measuring ------------------------------------------------------------------------------------

int32_t TTextWidget::TextWidth(std::string_view text)
{
    const Ref<IFontResource> font = GetFont();
    if (!font) return 0;
    TGlyphMemo glyphs(*font, false);
    int64_t width = 0;
    // The text is taken as given, without translating macros, and line feeds add nothing, so
    // several lines measure as one long line.
    for (const char16_t character : Utf8ToUtf16(text)) {
        if (ISymbol* symbol = glyphs.Get(character).symbol.Get())
            width += UsesFixedWidth() ? m_fixedWidth : GlyphSide(symbol->GetWidth());
    }
    return SaturatedInt32(width);
}

int32_t TTextWidget::TextHeight(std::string_view text)
{
    const Ref<IFontResource> font = GetFont();
    if (!font) return 0;
    TGlyphMemo glyphs(*font, false);
    // This is the height of the glyphs themselves, not the font's line height, and lines are not
    // added up.
    int32_t height = 0;
    for (const char16_t character : Utf8ToUtf16(text)) {
        if (ISymbol* symbol = glyphs.Get(character).symbol.Get()) height = std::max(height, GlyphSide(symbol->GetHeight()));
    }
    return height;
}

bool TTextWidget::GetCharRect(int32_t index, TRect& rect)
{
    // The lower limit is tested first, so the cast never sees a negative index.
    if (index < 1 || static_cast<std::size_t>(index) > m_symbols.size()) return false;
    const TSymbolInfo& info = m_symbols[static_cast<std::size_t>(index) - 1];
    if (!info.visible) return false;
    rect = ShiftRect(info.rect, RoundHalfEven(GetLeft()), RoundHalfEven(GetTop()));
    return true;
}

// --- drawing --------------------------------------------------------------------------------------

TRect TTextWidget::GetBounds()
{
    const TRect box = TImageWidget::GetBounds();
    // An empty rectangle on either side is left out of the union, so that its position cannot
    // stretch the bounds.
    if (m_textBounds.IsEmpty()) return box;
    const TRect text = ShiftRect(m_textBounds, GetAnchorLeftPx(), GetAnchorTopPx());
    if (box.IsEmpty()) return text;
    TRect both;
    BoundingRect(box, text, both);
    return both;
}

bool TTextWidget::EnsureCache(IFontResource& font)
{
    const int64_t width = m_textBounds.Width();
    const int64_t height = m_textBounds.Height();
    // Checked before a surface is created and before the sizes are narrowed to int below.
    if (!SizeFitsPicture(width, height, GetName(), "a text", m_refusedSize)) return false;
    if (!m_cache) {
        IEngine* engine = GetEngine();
        m_cache = engine ? engine->CreateSurface() : nullptr;
        if (!m_cache) return false;
        // Places without ink must stay see-through when the cache is drawn over the target.
        m_cache->SetHasAlpha(true);
        m_cacheDirty = true;
    }
    // Enlarged, never shrunk: a text that changes size every frame keeps its buffer.
    if (m_cache->GetWidth() < width || m_cache->GetHeight() < height) {
        // Each side grows on its own: a cache of 100 x 20 and a text of 60 x 30 give 100 x 30.
        m_cache->SetSize(std::max<int>(m_cache->GetWidth(), static_cast<int>(width)),
                         std::max<int>(m_cache->GetHeight(), static_cast<int>(height)));
        m_cacheDirty = true;
    }
    if (m_cacheDirty) {
        // Glyphs are blended onto what is there, so the previous text has to be wiped first.
        m_cache->Clear();
        RenderGlyphs(font);
        m_cacheDirty = false;
    }
    return true;
}

void TTextWidget::RenderGlyphs(IFontResource& font)
{
    TGlyphMemo glyphs(font, true);
    for (const TSymbolInfo& info : m_symbols) {
        if (!info.visible) continue;
        const TGlyphMemo::TGlyph& glyph = glyphs.Get(info.character);
        if (!glyph.picture || glyph.ink.IsEmpty()) continue;
        // The inked part alone, where it lies in the glyph's place: a fully transparent pixel
        // leaves the cache as it is.
        const TRect& symbol = glyph.rect;
        // The cache begins at the corner of the text bounds, and the ink keeps its offset within
        // the glyph. A glyph at 30 with bounds from 20, symbol from 100 and ink from 102 lands at
        // 30 - 20 + 2 = 12. The size is limited to what the laid-out rectangle leaves beyond that
        // offset.
        const TRect dest = BoundsAt(
            SaturatedInt32(int64_t{info.rect.left} - m_textBounds.left + glyph.ink.left - symbol.left),
            SaturatedInt32(int64_t{info.rect.top} - m_textBounds.top + glyph.ink.top - symbol.top),
            std::min(SaturatedInt32(glyph.ink.Width()), SaturatedInt32(info.rect.Width() - (glyph.ink.left - symbol.left))),
            std::min(SaturatedInt32(glyph.ink.Height()), SaturatedInt32(info.rect.Height() - (glyph.ink.top - symbol.top))));
        // Drawn at full opacity, because Draw applies the widget's own level to the finished text;
        // applying it here too would fade the text twice.
        if (GetDrawMode() == kCopyRect)
            m_cache->DrawSurface(glyph.picture.Get(), glyph.ink, dest, 255, kBlendNormal);
        else if (GetDrawMode() == kFillColor)
            m_cache->DrawColor(GetFillColor(), glyph.picture.Get(), glyph.ink, dest, 255, kBlendNormal);
    }
}

void TTextWidget::Draw(ISurface* surface, int32_t x, int32_t y)
{
    if (!surface || m_textBounds.IsEmpty()) return;
    const Ref<IFontResource> font = GetFont();
    if (!font || !EnsureCache(*font)) return;
    // Just the part in use, as the cache may be larger than the present text.
    const TRect source = BoundsAt(0, 0, SaturatedInt32(m_textBounds.Width()), SaturatedInt32(m_textBounds.Height()));
    // The bounds' corner is added back: with x = 100 and bounds from -4, the copy starts at 96.
    surface->DrawSurface(m_cache.Get(), source, ShiftRect(source, int64_t{x} + m_textBounds.left, int64_t{y} + m_textBounds.top),
                         GetTransparentLevel(), kBlendNormal);
}

void TTextWidget::ReleaseReferences()
{
    // A later Draw can make a new cache, which EnsureCache marks dirty and renders in full.
    m_cache.Reset();
    TImageWidget::ReleaseReferences();
}

} // namespace glint
