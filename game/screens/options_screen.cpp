/*
 * Shows four settings in two check boxes and two track bars, and sends the player's changes to the
 * owner as text params. OnShow fills the controls from the engine and the owner; OnWidgetEvent
 * carries changes the other way, and m_filling keeps the first from setting off the second. Update
 * then holds the screen-mode box to the engine's state. The widgets are looked up in SetOwner, so
 * that must run before the page is shown.
 */
#include "game/screens/options_screen.h"

#include <string>

#include "engine/core/engine_iface.h"
#include "engine/core/messages.h"
#include "engine/foundation/text.h"
#include "widgets/core/widget_events.h"

namespace glint {
namespace {

// A null setting hides the box and leaves its state alone; a text that does not match "yes", such
// as "no", unticks it.
void ShowCheck(IWidget* box, const TVariant& setting)
{
    if (!box) return;
    box->SetVisible(!setting.IsNull());
    if (!setting.IsNull()) box->SetProperty("CheckBoxState", TVariant(SameTextAscii(setting.ToText(), "yes")));
}

// A setting that gives no integer puts the bar at 0.
void ShowVolume(IWidget* bar, const TVariant& setting)
{
    if (!bar) return;
    bar->SetVisible(!setting.IsNull());
    if (!setting.IsNull()) bar->SetProperty("position", TVariant(setting.ToInt().value_or(0)));
}

std::string YesNo(IWidget& box) { return box.GetProperty("CheckBoxState").ToBool().value_or(false) ? "yes" : "no"; }

} // namespace

void TGameScreenOptions::SetOwner(IGameScreenOwner* owner)
{
    TGameScreen::SetOwner(owner);
    m_showHints = FindWidget("checkbox_showhints");
    m_screenMode = FindWidget("checkbox_screenmode");
    m_soundVolume = FindWidget("trackbar_soundvolume");
    m_musicVolume = FindWidget("trackbar_musicvolume");
}

void TGameScreenOptions::Detach()
{
    m_showHints.Reset();
    m_screenMode.Reset();
    m_soundVolume.Reset();
    m_musicVolume.Reset();
    TGameScreen::Detach();
}

void TGameScreenOptions::OnShow(IParamCollection*)
{
    IGameScreenOwner* owner = GetGameScreenOwner();
    IEngine* engine = GetEngine();
    if (!owner || !engine) return;
    // Raised before the first control is written and lowered after the last. It covers only events
    // that arrive during these calls, so a control filled outside this pair would be taken for the
    // player's change.
    m_filling = true;
    ShowCheck(m_screenMode.Get(), engine->GetEngineParam("FullScreenMode"));
    ShowCheck(m_showHints.Get(), owner->GetParam("ShowHints"));
    ShowVolume(m_soundVolume.Get(), engine->GetEngineParam("SoundVolume"));
    ShowVolume(m_musicVolume.Get(), engine->GetEngineParam("MusicVolume"));
    m_filling = false;
}

// The engine has the last word: if the player ticks the box and the engine still reports "no", the
// next update unticks it.
void TGameScreenOptions::Update(int32_t dt)
{
    TGameScreen::Update(dt);
    IEngine* engine = GetEngine();
    if (!engine || !m_screenMode || !m_screenMode->GetVisible()) return;
    const TVariant setting = engine->GetEngineParam("FullScreenMode");
    if (setting.IsNull()) return;
    const bool fullScreen = SameTextAscii(setting.ToText(), "yes");
    // Written only on a difference, so a box that already agrees is not set again at every update.
    if (m_screenMode->GetProperty("CheckBoxState").ToBool().value_or(false) != fullScreen)
        m_screenMode->SetProperty("CheckBoxState", TVariant(fullScreen));
}

bool TGameScreenOptions::KeyEvent(uint32_t message, uintptr_t key, intptr_t keyData)
{
    if (TGameScreen::KeyEvent(message, key, keyData)) return true;
    // Escape is taken even when there is no owner to close the page.
    if (message != WM_KEYDOWN || key != VK_ESCAPE || IsHiding()) return false;
    if (IGameScreenOwner* owner = GetGameScreenOwner()) (void)owner->CloseGameScreen(this, nullptr);
    return true;
}

void TGameScreenOptions::OnWidgetEvent(IWidget* sender, int32_t code, int32_t)
{
    IGameScreenOwner* owner = GetGameScreenOwner();
    if (!sender || !owner || m_filling) return;
    const std::string name = sender->GetName();
    if (code == kEventClick) {
        if (name == "button_close") (void)owner->CloseGameScreen(this, nullptr);
        else if (name == "button_highscores") (void)owner->ShowGameScreen("GS_HighScores", nullptr);
    } else if (code == kEventCheckToggled) {
        if (name == "checkbox_screenmode") owner->SetParam("FullScreenMode", YesNo(*sender));
        else if (name == "checkbox_showhints") owner->SetParam("ShowHints", YesNo(*sender));
    } else if (code == kEventTrackPosition) {
        // Passed on as decimal text, so position 70 becomes "70"; a missing position becomes "0".
        const std::string position = std::to_string(sender->GetProperty("position").ToInt().value_or(0));
        if (name == "trackbar_soundvolume") {
            owner->SetParam("SoundVolume", position);
            // So that the player hears the new volume.
            (void)sender->PlaySound("sound_checksoundvolume", false, 0, 100);
        } else if (name == "trackbar_musicvolume") {
            owner->SetParam("MusicVolume", position);
        }
    }
}

} // namespace glint
