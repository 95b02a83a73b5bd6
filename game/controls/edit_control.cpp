/*
 * Keeps the typed text in UTF-16 with a caret index into it, and mirrors both onto two child
 * widgets. AttachParts finds the children and records how the caret picture sits against the text;
 * KeyEvent edits m_text and m_caret; UpdateCaret then pushes the result to the children.
 * Properties and storage carry UTF-8, while the caret and the length limit count UTF-16 units. A
 * change to the text or caret is not shown until UpdateCaret runs, and Init and LoadValue do not
 * call it.
 */
#include "game/controls/edit_control.h"

#include "engine/core/messages.h"
#include "engine/foundation/convert.h"
#include "engine/foundation/text.h"
#include "engine/foundation/utf.h"
#include "engine/services/attributes.h"
#include "widgets/core/widget_events.h"
#include "widgets/visual/text_widget.h"

namespace glint {

// Defined here because the header only declares ITextWidget, and the Ref member needs the full
// type to release its widget.
TEditControl::TEditControl() = default;
TEditControl::~TEditControl() = default;

const TWidgetProperties& TEditControl::ClassProperties()
{
    using W = TEditControl;
    using P = TPropertyAccess<W>;
    using When = TSaveWhen;
    static const TWidgetPropertyTable<W> table(
        &TControlWidget::ClassProperties(),
        {
            // Both carry the text as UTF-8: a variant holds no wide text.
            {"value", P::Get<&W::GetTextUtf8>, P::Set<&W::SetTextUtf8>, "value",
             TStoreFunctions<W>{&W::LoadValue, &W::SaveValue}},
            {"text_utf8", P::Get<&W::GetTextUtf8>, P::Set<&W::SetTextUtf8>},
            {"max", P::Get<&W::GetMaxLength>, P::Set<&W::SetMaxLength>, "max", &W::m_maxLength, When::kAlways, 255},
            {{}, nullptr, nullptr, "capitalize", &W::m_capitalize, When::kNotDefault, false},
        });
    return table;
}

void TEditControl::LoadValue(TEditControl& edit, IHierStorage* element, std::string_view key)
{
    edit.m_text = ReadTranslatedAttr(element, key, "");
    // A loaded text puts the caret at its end: "Anna" gives 4. SetEditText does not do this.
    edit.m_caret = static_cast<int32_t>(edit.m_text.size());
}

void TEditControl::SaveValue(TEditControl& edit, IHierStorage* element, std::string_view key)
{
    WriteTextAttr(element, key, edit.GetTextUtf8(), !edit.m_text.empty());
}

void TEditControl::Init()
{
    TControlWidget::Init();
    m_text.clear();
    m_caret = 0;
}

void TEditControl::AttachParts()
{
    m_textWidget = Query<ITextWidget>(GetChild(TVariant("text")));
    m_caretWidget = GetChild(TVariant("cursor"));
    m_caretOffsetX = 0;
    m_caretOffsetY = 0;
    if (m_textWidget && m_caretWidget) {
        // The offset is text minus caret: a text at 20 and a caret picture at 17 give 3, which
        // UpdateCaret subtracts again from each place it works out.
        m_caretOffsetX = RoundHalfEven(m_textWidget->GetAnchorLeft() - m_caretWidget->GetAnchorLeft());
        m_caretOffsetY = RoundHalfEven(m_textWidget->GetAnchorTop() - m_caretWidget->GetAnchorTop());
    }
    UpdateCaret();
}

void TEditControl::DropParts()
{
    m_textWidget.Reset();
    m_caretWidget.Reset();
}

bool TEditControl::GetTabStop() const { return TControlWidget::GetTabStop() && GetVisible() && GetEnabled(); }

void TEditControl::FocusGot()
{
    // The base sets the focus flag first, because UpdateCaret shows or hides the caret by it.
    // FocusLost keeps the same order.
    TControlWidget::FocusGot();
    UpdateCaret();
}

void TEditControl::FocusLost()
{
    TControlWidget::FocusLost();
    UpdateCaret();
}

void TEditControl::CaptureLost()
{
    TControlWidget::CaptureLost();
    UpdateCaret();
}

std::string TEditControl::GetTextUtf8() const { return Utf16ToUtf8(m_text); }

void TEditControl::SetTextUtf8(std::string text) { SetEditText(Utf8ToUtf16(text)); }

void TEditControl::SetEditText(std::u16string text)
{
    // With the caret at 3, "Bob" leaves it there and "Al" sends it to 0, so it cannot stand past
    // the end.
    m_text = std::move(text);
    // Not to the end: a shorter text starts the caret over.
    if (static_cast<int64_t>(m_text.size()) < m_caret) m_caret = 0;
    UpdateCaret();
}

bool TEditControl::IsAcceptedCharacter(char16_t c)
{
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false; // C0, DEL and C1 controls
    if (c >= 0xD800 && c <= 0xDFFF) return false;           // surrogate halves
    return c != 0xFFFE && c != 0xFFFF;
}

// Needs m_textWidget, which KeyEvent checks, and a caret within the text. A refused character
// changes neither text nor caret.
void TEditControl::Insert(char16_t character)
{
    if (!IsAcceptedCharacter(character)) return;
    if (m_capitalize) {
        std::string one;
        AppendCodePointUtf8(one, character);
        const std::u16string upper = Utf8ToUtf16(UpperText(one));
        // Only a capital of exactly one unit replaces the typed character; otherwise the character
        // goes in as typed.
        if (upper.size() == 1) character = upper.front();
    }
    std::string one;
    AppendCodePointUtf8(one, character);
    if (m_textWidget->TextWidth(one) <= 0) return; // the font cannot draw it
    m_text.insert(static_cast<std::size_t>(m_caret), 1, character);
    ++m_caret;
}

bool TEditControl::KeyEvent(uint32_t message, uintptr_t key, intptr_t keyData)
{
    if (!GetFocused()) return TControlWidget::KeyEvent(message, key, keyData);
    const int32_t length = static_cast<int32_t>(m_text.size());
    if (message == WM_KEYDOWN) {
        switch (key) {
        case VK_END:
            m_caret = length;
            break;
        case VK_HOME:
            m_caret = 0;
            break;
        case VK_LEFT:
            if (m_caret > 0) --m_caret;
            break;
        case VK_RIGHT:
            if (m_caret < length) ++m_caret;
            break;
        default:
            // Other keys go to the base, so Tab and the like are not swallowed by the edit.
            return TControlWidget::KeyEvent(message, key, keyData);
        }
        UpdateCaret();
        return true;
    }
    if (message == WM_CHAR) {
        // Held: the screen may react to the event by taking this edit away.
        const Ref<IWidget> self(static_cast<IWidget*>(this));
        if (key == VK_BACK) {
            if (length > 0 && m_caret > 0) {
                // Removes the unit before the caret: "Anna" with the caret at 2 becomes "Ana" with
                // the caret at 1.
                m_text.erase(static_cast<std::size_t>(m_caret - 1), 1);
                --m_caret;
            }
        } else if (m_textWidget && length < m_maxLength && key <= 0xFFFF) {
            // A full text takes no more: with a limit of 3, "Bob" stays as it is. Keys above
            // 0xFFFF are left out because the cast would cut them to a different character.
            Insert(static_cast<char16_t>(key));
        }
        // The children are brought up to date before the event goes out, so its receiver finds the
        // new text already shown.
        UpdateCaret();
        SendEvent(kEventEditCharacter);
        return true;
    }
    return TControlWidget::KeyEvent(message, key, keyData);
}

void TEditControl::UpdateCaret()
{
    if (!m_textWidget) return;
    const Ref<ITextWidget> text = m_textWidget;
    const std::string utf8 = GetTextUtf8();
    text->SetProperty("text", TVariant(utf8));
    if (!m_caretWidget) return;
    m_caretWidget->SetVisible(GetFocused());
    // Works out the caret's x from text widths. For a centred text 80 wide in a widget at 20 with
    // width 200, the start is 20 + 60 = 80; with 30 of text before the caret, x is 110 before the
    // offset comes off.
    int64_t x = RoundHalfEven(text->GetAnchorLeft());
    const std::string align = text->GetProperty("textalign").ToText();
    if (align == "right") x += int64_t{text->GetWidth()} - text->TextWidth(utf8);
    else if (align == "center") x += (int64_t{text->GetWidth()} - text->TextWidth(utf8)) / 2;
    x += text->TextWidth(Utf16ToUtf8(std::u16string_view(m_text).substr(0, static_cast<std::size_t>(m_caret))));
    // The caret's picture stands by the offset it has from the text in the data, wherever the
    // caret is: also before the first character, where no character's rectangle places it.
    m_caretWidget->SetAnchorLeft(static_cast<double>(x - m_caretOffsetX));
    TRect rect;
    // A character rectangle, when there is one, overrides the x from the widths and also sets the
    // top. Without one, the caret keeps its last top.
    if (text->GetCharRect(m_caret, rect)) {
        m_caretWidget->SetAnchorLeft(static_cast<double>(int64_t{rect.right} - m_caretOffsetX));
        m_caretWidget->SetAnchorTop(static_cast<double>(int64_t{rect.top} - m_caretOffsetY));
    }
}

} // namespace glint
