// TEditControl ("EditControl"): the one-line text entry where a player's name is typed. The
// child "text", a text widget, shows the text; the child "cursor" is the caret, shown while the
// edit has the focus. Typed characters arrive as character messages; each reports event 4,
// whether or not it changed the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/controls/control_widget.h"

namespace glint {

class ITextWidget;

class TEditControl : public TControlWidget {
public:
    static constexpr std::string_view kTypeKey = "EditControl";

    TEditControl();
    ~TEditControl() override;
    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }
    void Init() override;

    // Set, visible and enabled.
    bool GetTabStop() const override;
    void FocusGot() override;
    void FocusLost() override;
    void CaptureLost() override;
    bool KeyEvent(uint32_t message, uintptr_t key, intptr_t keyData) override;

    const std::u16string& GetText() const { return m_text; }
    // A text shorter than the caret's place puts the caret at 0.
    void SetEditText(std::u16string text);
    std::string GetTextUtf8() const;
    // Malformed UTF-8 is the empty text.
    void SetTextUtf8(std::string text);
    // In UTF-16 units.
    int32_t GetMaxLength() const { return m_maxLength; }
    void SetMaxLength(int32_t length) { m_maxLength = length; }
    bool GetCapitalize() const { return m_capitalize; }
    int32_t GetCaret() const { return m_caret; }

    // Characters a typed name may hold: no control characters, nothing XML cannot hold (a lone
    // surrogate half included: the fonts hold no character beyond U+FFFF).
    static bool IsAcceptedCharacter(char16_t character);

protected:
    // The text widget and the caret, and the caret's offset from the text.
    void AttachParts() override;
    void DropParts() override;

private:
    static void LoadValue(TEditControl& edit, IHierStorage* element, std::string_view key);
    static void SaveValue(TEditControl& edit, IHierStorage* element, std::string_view key);
    // The text shown, the caret placed after its character and shown while focused.
    void UpdateCaret();
    void Insert(char16_t character);

    std::u16string m_text;
    int32_t m_maxLength = 255;
    bool m_capitalize = false;
    int32_t m_caret = 0; // 0..length
    Ref<ITextWidget> m_textWidget;
    Ref<IWidget> m_caretWidget;
    int32_t m_caretOffsetX = 0;
    int32_t m_caretOffsetY = 0;
};

} // namespace glint
