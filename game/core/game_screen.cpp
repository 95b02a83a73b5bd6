/*
 * Carries one screen from its description to its hiding. Init creates the root widget that
 * loading, drawing and input all go through, so it must run first; SetOwner then gives access to
 * the engine and the cursors. Show starts the screen, and Update advances the root until its
 * effect has ended, when OnShowFinished fires once. Hide only starts the disappearance: the root
 * answers IsVisible, and the owner keeps the screen until that turns false. Mouse events go to the
 * capture or the widget under the point, keys to the focus.
 */
#include "game/core/game_screen.h"

#include <utility>

#include "engine/core/engine_iface.h"
#include "engine/core/messages.h"
#include "engine/core/sound_cues.h"
#include "engine/foundation/convert.h"
#include "engine/foundation/param_iface.h"
#include "engine/services/attributes.h"
#include "engine/storage/hier_storage.h"
#include "game/core/cursors.h"
#include "widgets/core/property_table.h"
#include "widgets/effects/appearance_effect_widget.h"

namespace glint {
namespace {

constexpr char kShowSound[] = "sound_show_window";
constexpr char kHideSound[] = "sound_hide_window";
constexpr char kBackgroundMusic[] = "music_background";

} // namespace

TGameScreen::TGameScreen() = default;

TGameScreen::~TGameScreen()
{
    // A root that outlives the screen keeps no link to it.
    if (m_root) m_root->Detach();
}

void TGameScreen::Init()
{
    TPropertyObject::Init();
    SetTagName("gamescreen");
    m_root = Create<TAppearanceEffectWdiget>();
}

// --- the description ------------------------------------------------------------------------

void TGameScreen::LoadFromStorage(IHierStorage* element)
{
    TPropertyObject::LoadFromStorage(element);
    m_cursorName = ReadTextAttr(element, "cursor_name", "");
    Ref<IHierStorage> window = element ? element->GetChild("window", 0) : nullptr;
    // Without a window element the root stays as Init made it, and the corner, musics and sounds
    // keep their earlier values.
    if (!window) return;
    (void)LoadFromElement(m_root.Get(), window.Get());
    m_windowLeft = ReadIntAttr(window.Get(), "left", 0);
    m_windowTop = ReadIntAttr(window.Get(), "top", 0);
    m_musics = LoadOptionalChild<TMusicCollection>(window.Get(), "musics");
    m_sounds = LoadOptionalChild<TSoundCollection>(window.Get(), "sounds");
    // Whatever the element said: the root sits at the window's corner and takes the mouse.
    m_root->SetAnchorLeft(m_windowLeft);
    m_root->SetAnchorTop(m_windowTop);
    m_root->SetMouseStop(true);
}

void TGameScreen::SaveToStorage(IHierStorage* element)
{
    TPropertyObject::SaveToStorage(element);
    WriteTextAttr(element, "cursor_name", m_cursorName, !m_cursorName.empty());
    Ref<IHierStorage> window = element ? element->AddChild("window") : nullptr;
    if (!window) return;
    (void)SaveToElement(m_root.Get(), window.Get());
    // The corner comes from the loaded values, not from the root's anchor, so a root moved at run
    // time still saves its described place.
    WriteIntAttr(window.Get(), "left", m_windowLeft, true);
    WriteIntAttr(window.Get(), "top", m_windowTop, true);
    if (m_musics) (void)SaveAsChild(m_musics.Get(), window.Get(), "musics");
    // The root writes the same cues as its own when it has them.
    if (m_sounds && window->GetChildCount("sounds") == 0) (void)SaveAsChild(m_sounds.Get(), window.Get(), "sounds");
}

// Once the sounds are gone, PlaySound finds no cue and answers kNoAudioHandle.
void TGameScreen::ReleaseReferences()
{
    if (auto* root = dynamic_cast<IHierPersistObject*>(m_root.Get())) root->ReleaseReferences();
    m_musics.Reset();
    m_sounds.Reset();
}

// --- the game's side ------------------------------------------------------------------------

void TGameScreen::SetOwner(IGameScreenOwner* owner)
{
    m_owner = owner;
    m_root->SetOwner(this);
}

// Capture and focus are dropped without CaptureLost or FocusLost. The owner is cleared last, so
// GetEngine still answers while the root detaches.
void TGameScreen::Detach()
{
    m_showParams.Reset();
    m_capture.Reset();
    m_focus.Reset();
    m_root->Detach();
    m_owner = nullptr;
}

void TGameScreen::Show(IParamCollection* params)
{
    // Holds the params through the whole call: OnShow and FocusGot run other code before
    // m_showParams takes them over.
    Ref<IParamCollection> keep(params);
    m_showPending = true;
    m_hiding = false;
    OnShow(params);
    m_active = true;
    PlayShowSounds();
    // Capture and focus left from an earlier showing go without being told. The first tab stop is
    // looked up after OnShow, because the hook may change which widgets are visible.
    ClearCaptureAndFocus();
    m_focus = NextTabStop(-1);
    if (Ref<IWidget> focus = m_focus) focus->FocusGot();
    if (ICursorCollection* cursors = m_owner ? m_owner->GetCursors() : nullptr) {
        Ref<ICursor> current = cursors->GetCurrentCursor();
        // Kept for Hide to restore; an empty name makes Hide leave the cursor alone.
        m_previousCursor = current ? current->GetName() : std::string();
        (void)cursors->SelectCursor(m_cursorName.empty() ? cursors->GetDefaultCursorName() : m_cursorName);
    }
    m_root->SetVisible(true);
    // Stored before the check below, which hands them to OnShowFinished at once when no effect is
    // running.
    m_showParams = keep;
    CheckShowFinished();
}

void TGameScreen::Hide()
{
    m_showParams.Reset();
    // From here the screen takes no input: what the player does during its hide effect would
    // act on a screen that is going.
    m_hiding = true;
    PlayHideSounds();
    // The focus is emptied before the widget hears, so a GetFocus call from FocusLost already
    // finds none.
    if (Ref<IWidget> focus = std::exchange(m_focus, nullptr)) focus->FocusLost();
    // The active flag stays set, since Update advances the hide effect only on an active screen.
    m_root->SetVisible(false);
    if (ICursorCollection* cursors = m_owner ? m_owner->GetCursors() : nullptr)
        if (!m_previousCursor.empty()) (void)cursors->SelectCursor(m_previousCursor);
}

void TGameScreen::PlayShowSounds()
{
    (void)PlaySound(kShowSound);
    if (IEngine* engine = GetEngine())
        if (Ref<IMusic> music = m_musics ? m_musics->GetMusic(TVariant(kBackgroundMusic)) : nullptr)
            (void)engine->PlayMusic(music.Get());
}

// The music is looked up again rather than remembered, so m_musics must still hold the cue for it
// to stop.
void TGameScreen::PlayHideSounds()
{
    (void)PlaySound(kHideSound);
    if (IEngine* engine = GetEngine())
        if (Ref<IMusic> music = m_musics ? m_musics->GetMusic(TVariant(kBackgroundMusic)) : nullptr)
            engine->StopMusic(music.Get());
}

void TGameScreen::CheckShowFinished()
{
    if (!m_showPending) return;
    // A root that cannot say counts as applying no effect.
    if (m_root->GetProperty("applyingeffect").ToBool().value_or(false)) return;
    // Cleared before the hook runs: if OnShowFinished calls Show again, the flag is set anew, and
    // clearing it afterwards would lose the second finish.
    m_showPending = false;
    // The local reference keeps the params alive if the hook hides the screen. They are null when
    // Show got none or Hide has already dropped them.
    Ref<IParamCollection> params = m_showParams;
    OnShowFinished(params.Get());
}

void TGameScreen::Update(int32_t dt)
{
    // An inactive screen stands still: its effects do not advance, and a pending show finish waits
    // until it is active again.
    if (!m_active) return;
    Ref<IWidget> root = m_root;
    root->Advance(dt);
    CheckShowFinished();
}

void TGameScreen::Draw(ISurface* surface)
{
    // Halves go to the even neighbour: an anchor of 10.5 draws at 10, one of 11.5 at 12.
    if (surface) m_root->Draw(surface, RoundHalfEven(m_root->GetAnchorLeft()), RoundHalfEven(m_root->GetAnchorTop()));
}

TRect TGameScreen::GetBounds() { return m_root->GetBounds(); }

bool TGameScreen::EndFrame()
{
    // A screen active in frame 1 and deactivated before frame 2 still reports in frame 2, through
    // m_activeLastFrame, and no longer in frame 3.
    if (m_active || m_activeLastFrame) m_root->EndFrame(false, false);
    m_activeLastFrame = m_active;
    return m_active;
}

bool TGameScreen::IsVisible() { return m_root->GetVisible(); }

// --- input ----------------------------------------------------------------------------------

bool TGameScreen::MouseEvent(uint32_t message, TPoint point, uintptr_t keyFlags)
{
    if (m_hiding) return false;
    // The capture gets the event even when the point lies outside it, and its answer is final.
    if (Ref<IWidget> capture = m_capture) return capture->MouseEvent(message, point, keyFlags);
    Ref<IWidget> target = m_root->WidgetAt(point);
    return target && target->GetMouseStop() && target->MouseEvent(message, point, keyFlags);
}

bool TGameScreen::KeyEvent(uint32_t message, uintptr_t key, intptr_t keyData)
{
    if (m_hiding) return false;
    if (!m_focus) {
        Ref<IWidget> first = NextTabStop(-1);
        if (!first) return false;
        SetFocus(first.Get());
        // Tested again because FocusGot or FocusLost may have cleared the focus during the call.
        if (!m_focus) return false;
    }
    // Keeps the widget alive through its own handler, which may move the focus; its name is needed
    // afterwards.
    Ref<IWidget> focus = m_focus;
    const bool handled = focus->KeyEvent(message, key, keyData);
    if (handled || message != WM_KEYUP || key != VK_TAB) return handled;
    // The focused widget's place among the root's children, found by its name (-1 for a
    // widget deeper in the tree: the order starts again at the first tab stop).
    int index = -1;
    if (IWidgetCollection* children = GetWidgets()) index = children->IndexOf(focus->GetName());
    // With a single tab stop this picks the same widget again, which hears FocusLost and then
    // FocusGot.
    if (Ref<IWidget> next = NextTabStop(index)) SetFocus(next.Get());
    return static_cast<bool>(m_focus);
}

Ref<IWidget> TGameScreen::NextTabStop(int index)
{
    IWidgetCollection* children = GetWidgets();
    if (!children) return nullptr;
    const int count = children->GetCount();
    auto stops = [](const Ref<IWidget>& child) { return child && child->GetVisible() && child->GetTabStop(); };
    // With five children and index 3 this tries 4, and the second loop then tries 0, 1, 2 and 3.
    // For -1 the first loop covers all the children and the second does not run.
    for (int i = index + 1; i < count; ++i)
        if (Ref<IWidget> child = children->GetWidgetByIndex(i); stops(child)) return child;
    for (int i = 0; i <= index && i < count; ++i)
        if (Ref<IWidget> child = children->GetWidgetByIndex(i); stops(child)) return child;
    return nullptr;
}

// --- the window -----------------------------------------------------------------------------

void TGameScreen::SetCapture(IWidget* widget)
{
    // The new capture is in place before the old one hears: a widget that asks back in
    // CaptureLost finds the new state.
    Ref<IWidget> old = std::exchange(m_capture, Ref<IWidget>(widget));
    if (old) old->CaptureLost();
}

void TGameScreen::ReleaseCapture()
{
    if (Ref<IWidget> old = std::exchange(m_capture, nullptr)) old->CaptureLost();
}

// Null is accepted and has the same effect as KillFocus.
void TGameScreen::SetFocus(IWidget* widget)
{
    Ref<IWidget> next(widget);
    Ref<IWidget> old = std::exchange(m_focus, next);
    if (old) old->FocusLost();
    // Unless FocusLost moved the focus on meanwhile.
    if (next && m_focus == next) next->FocusGot();
}

void TGameScreen::KillFocus()
{
    if (Ref<IWidget> old = std::exchange(m_focus, nullptr)) old->FocusLost();
}

IWidgetCollection* TGameScreen::GetWidgets() { return m_root->GetWidgets(); }

// Unlike ReleaseCapture and KillFocus, this tells neither widget.
void TGameScreen::ClearCaptureAndFocus()
{
    m_capture.Reset();
    m_focus.Reset();
    m_root->Invalidate();
}

Ref<IWidget> TGameScreen::WidgetAt(TPoint point) { return m_root->WidgetAt(point); }

Ref<IWidget> TGameScreen::FindWidget(std::string_view path) { return m_root->FindWidget(path); }

AudioHandle TGameScreen::PlaySound(std::string_view name)
{
    IEngine* engine = GetEngine();
    Ref<ISound> cue = m_sounds ? m_sounds->GetSound(TVariant(name)) : nullptr;
    return engine && cue ? engine->PlaySound(cue.Get()) : kNoAudioHandle;
}

void TGameScreen::StopSound(std::string_view name)
{
    IEngine* engine = GetEngine();
    Ref<ISound> cue = m_sounds ? m_sounds->GetSound(TVariant(name)) : nullptr;
    if (engine && cue) engine->StopSound(cue.Get());
}

// Null before SetOwner and after Detach, so callers here test the result before using it.
IEngine* TGameScreen::GetEngine() { return m_owner ? m_owner->GetEngine() : nullptr; }

void TGameScreen::InvalidateRect(const TRect& rect)
{
    if (IEngine* engine = GetEngine()) engine->InvalidateRect(rect);
}

} // namespace glint
