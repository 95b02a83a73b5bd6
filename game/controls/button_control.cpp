/*
 * Runs a push button that shows one of three state images and, when a press ends inside it,
 * performs one action chosen by a text property. Changes of hover, enabling and owner pass through
 * RefreshImageState, which turns the enabled and hover flags into a state, and SetImageState,
 * which switches images only if that state differs from the last one. MouseDown starts the press
 * and MouseUp leads to DoButtonAction, which calls the engine, opens or closes a screen through
 * the event handler's screen owner, or sends a click event.
 */
#include "game/controls/button_control.h"

#include "engine/core/engine_iface.h"
#include "engine/foundation/text.h"
#include "engine/services/params.h"
#include "game/controls/shell_targets.h"
#include "game/core/screens.h"
#include "widgets/core/widget_events.h"
#include "widgets/core/window.h"

namespace glint {

namespace {

constexpr std::string_view kClickSound = "sound_buttonclick";

std::string LowerAscii(std::string text)
{
    // Only A to Z change, whatever the locale, so the bytes of multi-byte characters stay as they
    // are.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

const TWidgetProperties& TButtonControl::ClassProperties()
{
    using W = TButtonControl;
    using When = TSaveWhen;
    static const TWidgetPropertyTable<W> table(
        &TControlWidget::ClassProperties(),
        {
            {{}, nullptr, nullptr, "actiontype", &W::m_actionType, When::kNotDefault, ""},
            {{}, nullptr, nullptr, "GSParams", &W::m_screenParams, When::kNotDefault, ""},
            {{}, nullptr, nullptr, "gamescreenname", &W::m_targetScreen, When::kNotDefault, ""},
            {{}, nullptr, nullptr, "url", &W::m_address, When::kNotDefault, ""},
            // Saved too, so that a saved run_file button loads back with its file.
            {{}, nullptr, nullptr, "file_to_run", &W::m_file, When::kNotDefault, ""},
        });
    return table;
}

void TButtonControl::Init()
{
    TControlWidget::Init();
    m_hover = false;
    m_imageState = kStateNone;
}

void TButtonControl::LoadFromStorage(IHierStorage* element)
{
    TControlWidget::LoadFromStorage(element);
    // DoButtonAction compares with lower-case names, case-sensitively: "Run_File" in the data
    // matches only after this step.
    m_actionType = LowerAscii(std::move(m_actionType));
}

void TButtonControl::SetOwner(IWidgetOwner* owner)
{
    TControlWidget::SetOwner(owner);
    // Forgetting the last state gets the refresh past the equality test in SetImageState, so the
    // images are set again even if the state is the same.
    m_imageState = kStateNone;
    RefreshImageState();
}

void TButtonControl::Update(int32_t dt)
{
    TControlWidget::Update(dt);
    if (!UpdateHover(m_hover)) return;
    RefreshImageState();
    SetNeedRedraw(true);
}

void TButtonControl::SetEnabled(bool enabled)
{
    TControlWidget::SetEnabled(enabled);
    RefreshImageState();
}

void TButtonControl::RefreshImageState()
{
    // Disabled wins over hover, but m_hover is kept, so enabling the button again can show the
    // selected image at once.
    SetImageState(GetEnabled() ? (m_hover ? kStateSelected : kStateNormal) : kStateDisabled);
}

void TButtonControl::SetImageState(int state)
{
    if (state == m_imageState) return;
    m_imageState = state;
    (void)ShowStateImage("image_normal", false);
    // The hiding calls also tell which images can be shown: without "image_disabled", a disabled
    // button falls back to "image_normal".
    const bool hasSelected = ShowStateImage("image_selected", false);
    const bool hasDisabled = ShowStateImage("image_disabled", false);
    switch (state) {
    case kStateNormal:
        (void)ShowStateImage("image_normal", true);
        break;
    case kStateSelected:
        (void)ShowStateImage(hasSelected ? "image_selected" : "image_normal", true);
        break;
    case kStateDisabled:
        (void)ShowStateImage(hasDisabled ? "image_disabled" : "image_normal", true);
        break;
    default:
        break;
    }
}

bool TButtonControl::MouseDown(TPoint, uintptr_t, int button)
{
    if (!StartPress(button)) return false;
    (void)PlaySound(kClickSound, false, 0, 0);
    return true;
}

bool TButtonControl::MouseUp(TPoint point, uintptr_t, int button)
{
    if (!EndsPress(button)) return false;
    // Held: the action may close the screen and release the button.
    const Ref<IWidget> self(static_cast<IWidget*>(this));
    // A release outside plays no sound and runs no action, yet still ends the press and answers
    // true.
    if (PointInside(point, false)) {
        RefreshImageState();
        (void)PlaySound(kClickSound, false, 0, 0);
        DoButtonAction();
    }
    EndPress();
    return true;
}

void TButtonControl::DoButtonAction()
{
    if (m_actionType == "url") {
        if (IEngine* engine = Engine(); engine && IsOpenableAddress(m_address)) engine->OpenAndMinimize(m_address);
    } else if (m_actionType == "closegamescreen") {
        IEventHandler* handler = EventHandler();
        // Only a screen closes; a handler that is not one (an enclosing control) closes nothing.
        auto* screen = dynamic_cast<IGameScreenSlave*>(handler);
        IGameScreenOwner* game = handler ? handler->GetGameScreenOwner() : nullptr;
        if (screen && game) (void)game->CloseGameScreen(screen, nullptr);
    } else if (m_actionType == "showgamescreen") {
        ShowTargetScreen();
    } else if (m_actionType == "run_file") {
        if (IEngine* engine = Engine())
            if (const std::optional<std::string> document = OpenableDocument(m_file))
                engine->OpenFileAndMinimize(*document);
    } else {
        // Any other action type, the empty default included, ends here; a refused address or file
        // sends no click.
        SendEvent(kEventClick);
    }
}

void TButtonControl::ShowTargetScreen()
{
    if (m_targetScreen.empty()) return;
    Ref<IParamCollection> params;
    if (!m_screenParams.empty()) {
        params = NewParams();
        // Names are upper-cased and values kept, so a pair named "level" is stored under "LEVEL";
        // with no parameter text the screen gets a null collection.
        for (const TTextPair& pair : ParsePairs(m_screenParams)) params->SetValue(UpperAscii(pair.name), TVariant(pair.value));
    }
    IEventHandler* handler = EventHandler();
    if (IGameScreenOwner* game = handler ? handler->GetGameScreenOwner() : nullptr)
        (void)game->ShowGameScreen(m_targetScreen, params.Get());
}

} // namespace glint
