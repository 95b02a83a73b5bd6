// The text widget: a text drawn with a bitmap font inside the widget's box, on one line with
// clipping or on several with word wrapping, aligned left, centre or right and top, middle or
// bottom. The text is laid out into one record per UTF-16 unit; the glyphs are rendered into a
// private cache surface, which is drawn like an image. ITextWidget lets other widgets measure
// texts and find where a character stands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "widgets/visual/image_widget.h"

namespace glint {

class IFontResource;

// NOTE: code that holds a widget through this interface advances it with Update, unscaled by
// its time rate (Advance is for callers that hold it as IWidget).
class ITextWidget : public virtual IWidget {
public:
    // The glyph widths (or the fixed width) of the characters of the UTF-8 text that the font
    // has, spacing not counted; 0 without a font.
    virtual int32_t TextWidth(std::string_view text) = 0;
    // The tallest glyph among the text's characters; 0 without a font.
    virtual int32_t TextHeight(std::string_view text) = 0;
    // Where character index (from 1, in UTF-16 units) of the laid-out text stands, in the
    // owner's coordinates; false for an index outside the text or a character not shown.
    [[nodiscard]] virtual bool GetCharRect(int32_t index, TRect& rect) = 0;
};

// One character of the laid-out text.
struct TSymbolInfo {
    int32_t position = 0;  // from 1
    char16_t character = 0;
    TRect rect;            // where the glyph goes, from the widget's origin
    int32_t leftSpacing = 0;
    int32_t rightSpacing = 0;
    bool visible = false;  // the font has a glyph and the layout placed it
};

class TTextWidget : public TImageWidget, public virtual ITextWidget {
public:
    static constexpr std::string_view kTypeKey = "text_widget";

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }
    // A fixed width of 0 switches the fixed width off.
    void LoadFromStorage(IHierStorage* element) override;

    const std::u16string& GetText() const { return m_text; }
    // Each of these lays the text out again when the value changes.
    void SetText(std::u16string text);
    // The text's %name% macros are translated first.
    void SetTextUtf8(std::string_view text);
    void SetMultiline(bool multiline);
    void SetUseFixedWidth(bool useFixedWidth);
    // 0 also switches the fixed width off.
    void SetFixedWidth(int32_t width);
    void SetTextAlign(std::string align);
    void SetTextVertAlign(std::string align);
    // Applies at the next layout.
    void SetTextLineHeight(int32_t height) { m_textLineHeight = height; }
    bool GetMultiline() const { return m_multiline; }
    bool GetUseFixedWidth() const { return m_useFixedWidth; }
    int32_t GetFixedWidth() const { return m_fixedWidth; }
    int32_t GetTextLineHeight() const { return m_textLineHeight; }
    const std::string& GetTextAlign() const { return m_textAlign; }
    const std::string& GetTextVertAlign() const { return m_textVertAlign; }
    void SetResourceName(std::string name) override;

    // Lays the text out in the font, when there is one (the last layout stays otherwise), and
    // marks the widget for redraw; a change of the text's bounds is a change of geometry.
    void Relayout();
    const std::vector<TSymbolInfo>& GetSymbolInfos() const { return m_symbols; }
    // The smallest rectangle holding every shown glyph, from the widget's origin; (0, 0, 0, 0)
    // when none is shown.
    const TRect& GetTextBounds() const { return m_textBounds; }

    // --- ITextWidget
    int32_t TextWidth(std::string_view text) override;
    int32_t TextHeight(std::string_view text) override;
    [[nodiscard]] bool GetCharRect(int32_t index, TRect& rect) override;

    // The box and the text, which may spill out of it.
    TRect GetBounds() override;
    void SetOwner(IWidgetOwner* owner) override;
    void Invalidate() override;
    // Also marks the cache for rendering.
    void SetNeedRedraw(bool needRedraw) override;
    // The cache, rendered when needed, at the text bounds; nothing without a font or a glyph.
    void Draw(ISurface* surface, int32_t x, int32_t y) override;
    void ReleaseReferences() override;

private:
    static void LoadText(TTextWidget& widget, IHierStorage* element, std::string_view key);

    Ref<IFontResource> GetFont();
    bool UsesFixedWidth() const { return m_useFixedWidth && m_fixedWidth != 0; }
    // A visible glyph's advance on one line and in wrapping.
    int64_t SingleLineAdvance(const TSymbolInfo& symbol) const;
    int64_t WrapAdvance(const TSymbolInfo& symbol) const;
    void LayoutSingleLine();
    void LayoutMultiLine();
    [[nodiscard]] bool EnsureCache(IFontResource& font);
    void RenderGlyphs(IFontResource& font);

    std::u16string m_text;
    bool m_multiline = false;
    bool m_useFixedWidth = false;
    int32_t m_fixedWidth = 0;
    int32_t m_textLineHeight = 0; // 0: the font's line height
    std::string m_textAlign = "left";
    std::string m_textVertAlign = "top";

    std::vector<TSymbolInfo> m_symbols;
    int32_t m_lineHeight = 0; // the font's, at the last layout
    TRect m_textBounds;
    Ref<ISurface> m_cache;
    bool m_cacheDirty = true;
    std::optional<std::pair<int64_t, int64_t>> m_refusedSize;
};

} // namespace glint
