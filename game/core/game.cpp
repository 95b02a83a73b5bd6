/*
 * Drives the game from description to shutdown: it reads screens, cursors, params and resource
 * files, runs the frames and routes input. Init, LoadFromStorage and InitGame come in that order;
 * Update then waits for the logo to leave, calls StartGame once and keeps the splash and main
 * screens moving. The screens on the stack are shared with the collection of known screens, and
 * the top one gets the time and the input while Draw and EndFrame go through the whole stack.
 * Screen calls can show or close screens, so the stack walks hold references and look positions up
 * again. Done releases everything and clears the engine pointer, which the other methods test.
 */
#include "game/core/game.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

#include "engine/foundation/convert.h"
#include "engine/foundation/log.h"
#include "engine/foundation/text.h"
#include "engine/services/attributes.h"
#include "engine/services/options.h"
#include "engine/services/params.h"
#include "engine/services/product.h"
#include "engine/storage/hier_storage.h"
#include "game/core/cursors.h"
#include "game/core/custom_settings.h"
#include "game/core/resource_files.h"
#include "game/core/screen_collection.h"
#include "game/records/high_scores.h"
#include "game/records/level_records.h"
#include "game/records/user_profiles.h"

namespace glint {
namespace {

constexpr char kTag[] = "game";

// Releases, moves and double-click messages give false, so in MouseEvent they do not restart the
// cursor's animation.
bool IsButtonPress(uint32_t message)
{
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
}

// Left, top, right and bottom of inner within outer; equal bounds count as inside.
bool Covers(const TRect& outer, const TRect& inner)
{
    // With outer 0,0,800,600 an inner 100,100,900,200 is not covered: its right edge 900 exceeds
    // 800, although the other three sides fit.
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Takes the first child of that tag; when there is none, the collection keeps what it holds.
template <class Collection>
void LoadChildInto(Collection* collection, IHierStorage* element, std::string_view tag)
{
    if (Ref<IHierStorage> child = element->GetChild(tag, 0)) collection->Load(child.Get());
}

} // namespace

TGame::TGame() = default;
TGame::~TGame() = default;

// LoadFromStorage and InitGame use these members without a null test, so Init must have run first.
// The cursors and custom settings are not created here: they stay null unless the description has
// their element.
void TGame::Init()
{
    TPersistObject::Init();
    SetTagName("game");
    m_highScores = Create<THighScores>(kHighScoreTables);
    m_params = NewParams();
    m_stack = Create<TGSCollection>();
    m_screens = Create<TGSCollection>();
    m_resourceFiles = Create<TResourceFileCollection>();
    m_profiles = Create<TUserProfileCollection>();
    // The product declares no level-record table.
    m_levelRecords = Create<TLevelRecords>();
}

// --- the description ------------------------------------------------------------------------

void TGame::LoadFromStorage(IHierStorage* element)
{
    TPersistObject::LoadFromStorage(element);
    if (!element) return;
    m_logoName = ReadTextAttr(element, "splashlogosgs", "");
    m_splashName = ReadTextAttr(element, "splashgs", "");
    m_closeQueryName = ReadTextAttr(element, "closequerygs", "");
    m_mainName = ReadTextAttr(element, "maings", "");
    // Created on demand, so a null member means the description had no such element. InitGame then
    // skips the step, and SaveToStorage writes no empty element.
    if (element->GetChildCount("custom_settings") > 0) {
        Ref<TCustomSettingsCollection> settings = Create<TCustomSettingsCollection>();
        LoadChildInto(settings.Get(), element, "custom_settings");
        m_customSettings = settings;
    }
    if (element->GetChildCount("cursors") > 0) {
        m_cursors = Create<TCursorCollection>();
        LoadChildInto(m_cursors.Get(), element, "cursors");
    }
    LoadChildInto(m_resourceFiles.Get(), element, "resourcefiles");
    if (Ref<IHierStorage> params = element->GetChild("params", 0))
        if (auto* persist = dynamic_cast<IHierPersist*>(m_params.Get())) persist->Load(params.Get());
    LoadChildInto(m_screens.Get(), element, "gamescreens");
}

void TGame::SaveToStorage(IHierStorage* element)
{
    TPersistObject::SaveToStorage(element);
    WriteTextAttr(element, "splashlogosgs", m_logoName, !m_logoName.empty());
    WriteTextAttr(element, "splashgs", m_splashName, !m_splashName.empty());
    WriteTextAttr(element, "closequerygs", m_closeQueryName, !m_closeQueryName.empty());
    WriteTextAttr(element, "maings", m_mainName, !m_mainName.empty());
    // The cast of a null pointer gives null, so a game without custom settings skips this write
    // too.
    if (auto* settings = dynamic_cast<TAbstractObject*>(m_customSettings.Get()))
        (void)SaveAsChild(settings, element, "custom_settings");
    if (m_cursors) (void)SaveAsChild(m_cursors.Get(), element, "cursors");
    (void)SaveAsChild(m_resourceFiles.Get(), element, "resourcefiles");
    (void)SaveAsChild(m_params.Get(), element, "params");
    (void)SaveAsChild(m_screens.Get(), element, "gamescreens");
}

// --- start and end --------------------------------------------------------------------------

void TGame::InitGame(IEngine* engine)
{
    // Set first because the params, the resource loading and the custom settings below all go
    // through the engine.
    m_engine = engine;
    m_highScores->LoadHighScores(false);
    m_levelRecords->LoadLevelRecords();
    m_profiles->LoadProfiles();

    if (m_cursors) {
        for (int i = 0; i < m_cursors->GetCount(); ++i)
            if (Ref<ICursor> cursor = m_cursors->GetCursor(TVariant(i)))
                if (Ref<IWidget> widget = cursor->GetWidget()) widget->SetOwner(this);
        // The system cursor goes only when one of ours takes its place: a description whose
        // cursors name none would leave the player without a pointer.
        if (m_cursors->SelectCursor(m_cursors->GetDefaultCursorName()) && m_engine) m_engine->HideCursor();
    }

    if (m_engine) {
        // Stored values replace the description's defaults before anything is pushed, so the
        // engine receives the player's last choice and not the default.
        LoadPersistentParams();
        ApplyParamsToEngine();
        for (int i = 0; i < m_resourceFiles->GetCount(); ++i) {
            Ref<IResourceFile> file = m_resourceFiles->GetResourceFile(TVariant(i));
            // Files marked Synch are loaded here, before any screen is shown; those marked Asynch
            // wait for StartGame, where the splash can animate meanwhile.
            if (file && file->GetLoadMode() == TLoadMode::Synch)
                m_engine->LoadResourcesFromFile(file->GetFileName(), file->GetName(), false);
        }
    }

    for (int i = 0; i < m_screens->GetCount(); ++i)
        if (Ref<IGameScreenSlave> screen = m_screens->GetScreen(TVariant(i))) screen->SetOwner(this);
    // False when the description names no logo or the screen is unknown; Update then goes on to
    // the start without waiting.
    m_logoShown = ShowGameScreen(m_logoName, nullptr);

    // Last, so that a command finds the params loaded and the screens owned, and its values
    // override both stored and described ones.
    if (m_customSettings) m_customSettings->RunCustomSettings(m_engine, this);
}

void TGame::StartGame()
{
    if (!m_engine) return;
    // Shown before the loop, because the frames pumped by the loading are what animates it.
    if (!m_splashName.empty()) (void)ShowGameScreen(m_splashName, nullptr);
    // NOTE: re-entrant: each pumped resource runs a frame of the game (the splash animates,
    // input arrives), so nothing here is held across the loop but references.
    for (int i = 0; i < m_resourceFiles->GetCount(); ++i) {
        Ref<IResourceFile> file = m_resourceFiles->GetResourceFile(TVariant(i));
        if (file && file->GetLoadMode() == TLoadMode::Asynch)
            m_engine->LoadResourcesFromFile(file->GetFileName(), file->GetName(), true);
        // A pumped frame may have run Done, which clears m_engine and empties the stack; going on
        // would show screens of a finished game.
        if (!m_engine) return; // shut down meanwhile
    }
    // A splash still on the stack must first be told that loading is complete; if there is none,
    // or it has already gone, the main screen comes at once.
    if (IsOnStack(m_splashName)) {
        m_splashWait = TSplashWait::ForTop;
        FinishSplash();
    } else {
        ShowMainScreen();
    }
    // From here on CloseQuery may agree to a close.
    m_loading = false;
}

// Moves through the states ForTop (waiting until the splash is the top screen), ForLeaving
// (closed, waiting until it is off the stack) and None. Update calls it each frame, so a step that
// cannot be taken now is tried again in the next one.
void TGame::FinishSplash()
{
    // NOTE: the splash hears "LoadComplete" by being closed and shown again. A screen shown over
    // it during the loading keeps it from closing, and its own hide effect keeps it on the stack
    // for a while: either puts the news off until it can be closed, or has gone. Without the wait
    // the main menu would never come.
    if (m_splashWait == TSplashWait::None) return;
    if (!IsOnStack(m_splashName)) {
        m_splashWait = TSplashWait::None;
        ShowSplashComplete();
        return;
    }
    if (m_splashWait == TSplashWait::ForLeaving) return;
    Ref<IGameScreenSlave> splash = m_stack->GetScreen(TVariant(m_splashName));
    if (!splash || splash != TopScreen()) return;
    // Set before the close, so that a nested call cannot close the splash a second time.
    m_splashWait = TSplashWait::ForLeaving;
    (void)CloseGameScreen(splash.Get(), nullptr);
    // Goes one level deep at most: either the splash has left and is shown again, or the state
    // ForLeaving returns at once.
    FinishSplash();
}

// The splash must be off the stack by now, since ShowGameScreen refuses a name that is already
// there. If it cannot be shown, the main screen takes its place so that the game does not end up
// with an empty stack.
void TGame::ShowSplashComplete()
{
    Ref<IParamCollection> complete = NewParams();
    complete->SetValue("LoadComplete", TVariant(true));
    if (!ShowGameScreen(m_splashName, complete.Get())) ShowMainScreen();
}

// The order matters: cursor widgets and screens are detached while their collections still exist,
// profiles are saved after the screens have gone so that late changes are included, and resources
// are unloaded while the engine pointer is still set. With m_params released first, SetParam and
// GetParam calls made by departing screens do nothing or return null.
void TGame::Done()
{
    m_lastResultParams.Reset();
    m_customSettings.Reset();
    m_levelRecords.Reset();
    m_highScores.Reset();
    m_params.Reset();
    if (m_cursors) {
        for (int i = m_cursors->GetCount() - 1; i >= 0; --i)
            if (Ref<ICursor> cursor = m_cursors->GetCursor(TVariant(i)))
                if (Ref<IWidget> widget = cursor->GetWidget()) widget->Detach();
    }
    while (m_stack->GetCount() > 0) m_stack->Delete(TVariant(m_stack->GetCount() - 1));
    for (int i = m_screens->GetCount() - 1; i >= 0; --i)
        if (Ref<IGameScreenSlave> screen = m_screens->GetScreen(TVariant(i))) screen->Detach();
    if (m_profiles) {
        (void)m_profiles->SaveProfiles(); // a failure is said where it is found
        m_profiles.Reset();
    }
    if (m_engine) {
        for (int i = m_resourceFiles->GetCount() - 1; i >= 0; --i)
            if (Ref<IResourceFile> file = m_resourceFiles->GetResourceFile(TVariant(i)))
                m_engine->UnloadResources(file->GetName());
    }
    // Also the signal that makes a StartGame loop further up the call stack give up.
    m_engine = nullptr;
}

// --- per frame ------------------------------------------------------------------------------

Ref<IGameScreenSlave> TGame::TopScreen()
{
    const int count = m_stack->GetCount();
    return count > 0 ? m_stack->GetScreen(TVariant(count - 1)) : nullptr;
}

// An empty name means that no such screen is configured, so it never counts as shown.
bool TGame::IsOnStack(std::string_view name) { return !name.empty() && m_stack->Contains(name); }

Ref<IWidget> TGame::CursorWidget()
{
    if (!m_cursors) return nullptr;
    Ref<ICursor> cursor = m_cursors->GetCurrentCursor();
    return cursor ? cursor->GetWidget() : nullptr;
}

// Screens below the top one get no time and stand still. An elapsed time of 3000000000 ms is cut
// to 2147483647, where a plain cast would turn it negative.
void TGame::Update(uint32_t elapsedMs)
{
    // The clock is unsigned; a widget's is signed.
    const int32_t dt = elapsedMs > static_cast<uint32_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(elapsedMs);
    if (Ref<IGameScreenSlave> top = TopScreen()) top->Update(dt);
    PopClosedScreens();
    FinishSplash();
    // The frame in which the logo leaves still returns here; StartGame runs in the next one.
    if (m_logoShown) {
        m_logoShown = IsOnStack(m_logoName);
        return;
    }
    if (m_startPending) {
        // Cleared first: the loading in StartGame runs this very function again.
        m_startPending = false;
        StartGame();
    }
    // The engine is tested again because StartGame may have ended in Done.
    if (Ref<IWidget> widget = CursorWidget(); widget && m_engine) {
        const TPoint pointer = m_engine->GetCursorPos();
        const TPoint hotSpot = m_cursors->GetCurrentCursor()->GetHotSpot();
        // The hot spot, not the corner, must lie on the pointer: pointer 100,50 with hot spot 4,2
        // puts the widget at 96,48.
        widget->SetAnchorLeft(static_cast<double>(pointer.x) - hotSpot.x);
        widget->SetAnchorTop(static_cast<double>(pointer.y) - hotSpot.y);
        widget->Advance(dt);
    }
}

// Removes hidden screens from the top down and tells the one below each. With A, B, C on the stack
// and C hidden, C is deleted from position 2, B is activated and hears OnChildClosed("C"), and the
// walk goes on with B, which may have closed itself in answer.
void TGame::PopClosedScreens()
{
    // NOTE: every call below may show or close screens (OnChildClosed above all), so the walk
    // holds what it calls and finds its place again after each call.
    int at = m_stack->GetCount() - 1;
    while (at >= 0) {
        // The last call may have shortened the stack, so the index is brought back into range
        // before use.
        at = std::min(at, m_stack->GetCount() - 1);
        if (at < 0) break;
        Ref<IGameScreenSlave> screen = m_stack->GetScreen(TVariant(at));
        if (!screen || screen->IsVisible()) {
            --at;
            continue;
        }
        const std::string name = screen->GetName();
        screen->EndFrame();
        // EndFrame may have moved or removed the screen, so deleting at the old index could take
        // off another one.
        const int position = m_stack->PositionOf(screen.Get());
        if (position < 0) {
            // Taken off by the call: look again from where it stood.
            --at;
            continue;
        }
        m_stack->Delete(TVariant(position));
        at = position - 1;
        if (at >= 0 && at < m_stack->GetCount()) {
            Ref<IGameScreenSlave> below = m_stack->GetScreen(TVariant(at));
            // Held locally because OnChildClosed may close a further screen, which replaces
            // m_lastResultParams while this result is still in use.
            Ref<IParamCollection> result = m_lastResultParams;
            below->Activate();
            below->OnChildClosed(name, result.Get());
        }
    }
}

void TGame::Draw(ISurface* backBuffer)
{
    // Draws from the bottom up and leaves out a screen lying wholly under a single higher one; two
    // screens that hide it only together do not count. References and bounds are gathered first,
    // so a draw that changes the stack does not disturb the loop.
    if (!backBuffer) return;
    std::vector<Ref<IGameScreenSlave>> shown;
    std::vector<TRect> bounds;
    for (int i = 0; i < m_stack->GetCount(); ++i) {
        if (Ref<IGameScreenSlave> screen = m_stack->GetScreen(TVariant(i))) {
            bounds.push_back(screen->GetBounds());
            shown.push_back(std::move(screen));
        }
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        bool covered = false;
        for (std::size_t above = i + 1; above < shown.size() && !covered; ++above)
            covered = Covers(bounds[above], bounds[i]);
        if (!covered) shown[i]->Draw(backBuffer);
    }
    // After the screens, so that the cursor lies over them all.
    if (Ref<IWidget> widget = CursorWidget())
        widget->Draw(backBuffer, RoundHalfEven(widget->GetAnchorLeft()), RoundHalfEven(widget->GetAnchorTop()));
}

bool TGame::EndFrame()
{
    std::vector<Ref<IGameScreenSlave>> shown;
    for (int i = 0; i < m_stack->GetCount(); ++i)
        if (Ref<IGameScreenSlave> screen = m_stack->GetScreen(TVariant(i))) shown.push_back(std::move(screen));
    bool active = false;
    // The call stands left of the ||, so each screen ends its frame even once one has reported
    // activity; the other way round, the rest would be skipped.
    for (const Ref<IGameScreenSlave>& screen : shown) active = screen->EndFrame() || active;
    if (Ref<IWidget> widget = CursorWidget()) widget->EndFrame(false, false);
    return active;
}

bool TGame::MouseEvent(uint32_t message, TPoint point, uintptr_t keyFlags)
{
    Ref<IGameScreenSlave> top = TopScreen();
    const bool handled = top && top->MouseEvent(message, point, keyFlags);
    if (handled && IsButtonPress(message))
        if (Ref<IWidget> widget = CursorWidget()) widget->Restart();
    return handled;
}

bool TGame::KeyEvent(uint32_t message, uintptr_t key, intptr_t keyData)
{
    Ref<IGameScreenSlave> top = TopScreen();
    bool handled = top && top->KeyEvent(message, key, keyData);
    // Alt+Enter switches between full screen and window whatever the top screen answered. Going
    // through SetParam keeps the param, the stored option and the engine in step.
    if (message == WM_CHAR && (keyData & kKeyDataAlt) != 0 && key == VK_RETURN && m_engine) {
        const bool fullScreen = SameTextAscii(m_engine->GetEngineParam("FullScreenMode").ToText(), "yes");
        SetParam("FullScreenMode", fullScreen ? "no" : "yes");
        handled = true;
    }
    return handled;
}

void TGame::AppActivate(bool active)
{
    std::vector<Ref<IGameScreenSlave>> shown;
    for (int i = 0; i < m_stack->GetCount(); ++i)
        if (Ref<IGameScreenSlave> screen = m_stack->GetScreen(TVariant(i))) shown.push_back(std::move(screen));
    // Unlike input, this goes to covered screens as well as the top one.
    for (const Ref<IGameScreenSlave>& screen : shown) screen->AppActivate(active);
}

// True lets the program close. The first request shows the query screen and answers false; a
// second one while it is open answers true. A query screen that is named but does not exist also
// gives true, so the player can still leave.
bool TGame::CloseQuery()
{
    if (m_loading) return false;
    if (!m_closeQueryName.empty() && !IsOnStack(m_closeQueryName) && m_screens->Contains(m_closeQueryName)) {
        (void)ShowGameScreen(m_closeQueryName, nullptr);
        return false;
    }
    return true;
}

void TGame::InvalidateRect(const TRect& rect)
{
    if (m_engine) m_engine->InvalidateRect(rect);
}

// --- the screen stack -----------------------------------------------------------------------

bool TGame::ShowGameScreen(std::string_view name, IParamCollection* params)
{
    // A screen can be on the stack once, since names serve as its keys there; asking for one
    // already shown changes nothing and gives false.
    if (name.empty() || IsOnStack(name)) return false;
    Ref<IGameScreenSlave> screen = m_screens->GetScreen(TVariant(name));
    if (!screen) return false;
    if (Ref<IGameScreenSlave> top = TopScreen()) top->Deactivate();
    // The deactivated screen may have shown this one meanwhile.
    if (!m_stack->AddScreen(screen)) return false;
    // Keeps the params alive through Show, even if the caller's or the screen's own reference goes
    // meanwhile.
    Ref<IParamCollection> keep(params);
    screen->Show(params);
    InvalidateRect(screen->GetBounds());
    return true;
}

// Closes the top screen alone, matched by name; anything else gives false. True means that the
// closing has begun: a screen still visible through a hide effect stays on the stack until a later
// Update finds it hidden.
bool TGame::CloseGameScreen(IGameScreenSlave* screen, IParamCollection* resultParams)
{
    Ref<IGameScreenSlave> top = TopScreen();
    if (!top || !screen || top->GetName() != screen->GetName()) return false;
    Ref<IParamCollection> result(resultParams);
    top->Hide();
    // Set after Hide, so a close nested in that call cannot leave its own result in place of this
    // one.
    m_lastResultParams = result;
    PopClosedScreens();
    return true;
}

// If another screen covers the splash, the close is refused and the main screen is put on top of
// both.
void TGame::ShowMainScreen()
{
    if (!m_splashName.empty())
        if (Ref<IGameScreenSlave> splash = m_stack->GetScreen(TVariant(m_splashName)))
            (void)CloseGameScreen(splash.Get(), nullptr);
    if (!m_mainName.empty()) (void)ShowGameScreen(m_mainName, nullptr);
}

// These pointers stay owned by the game. After Done the high scores, profiles and level records
// are null; the cursors are null whenever the description has none.
IGSCollection* TGame::GetGameScreens() { return m_screens.Get(); }
IGSCollection* TGame::GetScreenStack() { return m_stack.Get(); }
IHighScores* TGame::GetHighScores() { return m_highScores.Get(); }
IUserProfileCollection* TGame::GetUserProfiles() { return m_profiles.Get(); }
ILevelRecords* TGame::GetLevelRecords() { return m_levelRecords.Get(); }
ICursorCollection* TGame::GetCursors() { return m_cursors.Get(); }

// --- params ---------------------------------------------------------------------------------

bool TGame::IsPersistentParam(std::string_view name)
{
    // The list is searched for the name between semicolons, so "Volume" does not match an entry
    // ";MusicVolume;". A name holding a semicolon is refused, because "A;B" would match two
    // neighbouring entries. Case counts.
    if (name.empty() || name.find(';') != std::string_view::npos) return false;
    std::string framed;
    framed.reserve(name.size() + 2);
    framed.append(";").append(name).append(";");
    return std::string_view(kPersistentGameParams).find(framed) != std::string_view::npos;
}

void TGame::SetParam(std::string_view name, std::string_view value)
{
    if (!m_params || !m_engine) return;
    // Before the save, which reads the value back from m_params.
    m_params->SetValue(name, TVariant(value));
    if (IsPersistentParam(name)) (void)SavePersistentParam(name); // a failure is said by the store
    // ApplySettings is called only when the engine's value really changed, so setting the same
    // value again costs no mode switch.
    if (PushParamToEngine(name, TVariant(value))) m_engine->ApplySettings();
}

// Differs from SetParam in that nothing is stored for the next start and ApplySettings is not
// called.
void TGame::SetParamValue(std::string_view name, const TVariant& value)
{
    if (!m_params || !m_engine) return;
    m_params->SetValue(name, value);
    (void)PushParamToEngine(name, value);
}

TVariant TGame::GetParam(std::string_view name)
{
    if (!m_params) return TVariant::Null();
    Ref<IParam> param = m_params->GetParam(TVariant(name));
    return param ? param->GetValue() : TVariant::Null();
}

bool TGame::PushParamToEngine(std::string_view name, const TVariant& value)
{
    if (!m_engine) return false;
    try {
        const TVariant current = m_engine->GetEngineParam(name);
        // A null current value marks a param the engine does not hold, such as one used by the
        // game alone; it stays in m_params.
        if (current.IsNull()) return false;
        // Compared as text, because a value may be a number on one side and its spelling on the
        // other.
        if (current.ToText() == value.ToText()) return false;
        m_engine->SetEngineParam(name, value);
        return true;
    } catch (const std::exception& error) {
        LogError(kTag, "the param " + std::string(name) + " did not reach the engine: " + error.what());
        return false;
    }
}

void TGame::ApplyParamsToEngine()
{
    if (!m_params) return;
    for (int i = 0; i < m_params->GetCount(); ++i)
        if (Ref<IParam> param = m_params->GetParam(TVariant(i))) (void)PushParamToEngine(param->GetName(), param->GetValue());
}

void TGame::LoadPersistentParams()
{
    if (!m_params) return;
    for (int i = 0; i < m_params->GetCount(); ++i) {
        Ref<IParam> param = m_params->GetParam(TVariant(i));
        if (!param || !IsPersistentParam(param->GetName())) continue;
        // An empty or missing stored value takes the description's default, which is stored.
        if (!LoadPersistentParam(param->GetName())) (void)SavePersistentParam(param->GetName());
    }
}

bool TGame::LoadPersistentParam(std::string_view name)
{
    if (!m_params || !m_engine) return false;
    const std::optional<std::string> stored = GetOption(name);
    // Empty counts as missing, so a persistent param set to an empty text is back at the
    // description's default after the next start.
    if (!stored || stored->empty()) return false;
    m_params->SetValue(name, TVariant(*stored));
    return true;
}

bool TGame::SavePersistentParam(std::string_view name)
{
    if (!m_params || !m_engine) return false;
    Ref<IParam> param = m_params->GetParam(TVariant(name));
    if (!param) return false;
    // An exception from the conversion or the store ends here, so a failed save does not stop
    // SetParam from passing the value to the engine.
    try {
        return SetOption(name, param->GetValue().ToText());
    } catch (const std::exception& error) {
        LogError(kTag, "the param " + std::string(name) + " was not stored: " + error.what());
        return false;
    }
}

} // namespace glint
