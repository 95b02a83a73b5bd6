/*
 * Scripted screens append "name.event" strings to one shared journal, count updates and draws, and
 * call optional hooks, so a test can read back what the game object did to them and in what order.
 * The fixture around them builds an XML description from string helpers, writes it enciphered,
 * starts the engine on it and steps it by presented frames. The description has to be written
 * before StartGame, because the lookups by name need the screens loaded from it. A new fixture
 * empties the journal, which would otherwise carry over entries from an earlier test.
 */
#include "game/core/game_fixture.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/services/attributes.h"
#include "engine/services/params.h"
#include "engine/services/product.h"
#include "engine/services/user_store.h"
#include "engine/storage/hier_storage.h"
#include "engine/surface/surface.h"

namespace glint::test {

std::vector<std::string>& Journal()
{
    static std::vector<std::string> journal;
    return journal;
}

std::vector<std::string> JournalOf(std::string_view prefix)
{
    std::vector<std::string> found;
    for (const std::string& entry : Journal())
        if (std::string_view(entry).starts_with(prefix)) found.push_back(entry);
    return found;
}

// --- the scripted screen --------------------------------------------------------------------

void TScriptedScreen::LoadFromStorage(IHierStorage* element)
{
    TPersistObject::LoadFromStorage(element);
    const int32_t left = ReadIntAttr(element, "left", 0);
    const int32_t top = ReadIntAttr(element, "top", 0);
    // Width and height are sizes while the bounds hold edges: left 400 with no width attribute
    // gives a right edge of 1200.
    m_bounds = {left, top, left + ReadIntAttr(element, "width", 800), top + ReadIntAttr(element, "height", 600)};
    m_hideMs = ReadIntAttr(element, "hidems", 0);
    handles = ReadBoolAttr(element, "handles", true);
}

void TScriptedScreen::Note(const std::string& event) { Journal().push_back(GetName() + "." + event); }

void TScriptedScreen::SetOwner(IGameScreenOwner* newOwner)
{
    owner = newOwner;
    Note("SetOwner");
}

void TScriptedScreen::Detach()
{
    owner = nullptr;
    Note("Detach");
}

void TScriptedScreen::Show(IParamCollection* params)
{
    shownWith = Ref<IParamCollection>(params);
    active = true;
    m_hiding = false;
    m_visible = true;
    Note("Show");
    if (onShow) onShow(*this);
}

// With hidems above 0 the screen stays visible and Update counts the time down. That needs active
// to stay set: the early return in Update would freeze the hide of a deactivated screen.
void TScriptedScreen::Hide()
{
    Note("Hide");
    m_hiding = true;
    m_hideLeft = m_hideMs;
    if (m_hideLeft <= 0) m_visible = false;
}

void TScriptedScreen::Activate()
{
    active = true;
    Note("Activate");
}

void TScriptedScreen::Deactivate()
{
    active = false;
    Note("Deactivate");
}

void TScriptedScreen::Update(int32_t dt)
{
    if (!active) return;
    ++updates;
    if (m_hiding && m_visible) {
        // With hidems 25 and updates of 10 the rest goes 15, 5, -5, so the screen vanishes in the
        // third update.
        m_hideLeft -= dt;
        if (m_hideLeft <= 0) m_visible = false;
    }
    if (onUpdate) onUpdate(*this);
}

void TScriptedScreen::Draw(ISurface* surface)
{
    ++draws;
    (void)surface;
}

void TScriptedScreen::AppActivate(bool appActive) { Note(appActive ? "AppActivate(yes)" : "AppActivate(no)"); }

bool TScriptedScreen::MouseEvent(uint32_t message, TPoint, uintptr_t)
{
    Note("Mouse(" + std::to_string(message) + ")");
    return handles;
}

bool TScriptedScreen::KeyEvent(uint32_t message, uintptr_t key, intptr_t)
{
    Note("Key(" + std::to_string(message) + "," + std::to_string(key) + ")");
    return handles;
}

void TScriptedScreen::OnChildClosed(std::string_view screenName, IParamCollection* resultParams)
{
    childResult = Ref<IParamCollection>(resultParams);
    Note("OnChildClosed(" + std::string(screenName) + ")");
    if (onChildClosed) onChildClosed(*this, screenName);
}

bool TScriptedScreen::EndFrame()
{
    ++endFrames;
    return active;
}

// --- the fixture ----------------------------------------------------------------------------

GameTest::GameTest() { Journal().clear(); }

void GameTest::WriteDescription(std::string_view attributes, std::string_view children)
{
    // Both arguments go in unescaped, so they must already be valid XML.
    WriteEnciphered("data/ini/glintmarsh.ini", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<game type=\"Game\" name=\"test\" " +
                                                   std::string(attributes) + ">" + std::string(children) + "</game>\n");
}

std::string GameTest::Screens(std::initializer_list<std::string_view> screens)
{
    std::string xml = "<gamescreens>";
    for (std::string_view screen : screens) xml += screen;
    return xml + "</gamescreens>";
}

std::string GameTest::Screen(std::string_view name, std::string_view attributes)
{
    return "<gamescreen type=\"ScriptedScreen\" name=\"" + std::string(name) + "\" " + std::string(attributes) + "/>";
}

void GameTest::StartGame()
{
    // A failed assertion returns from this function alone; the calling test runs on.
    ASSERT_TRUE(Start());
    Engine().ApplySettings();
}

void GameTest::Frames(int count)
{
    // Counts presented frames, not idle steps, so a step that presents none does not use up the
    // count. After 100000 steps the loop ends without reporting a failure.
    const std::uint64_t target = Window().FrameCount() + static_cast<std::uint64_t>(count);
    for (int guard = 0; Window().FrameCount() < target && guard < 100000; ++guard) Engine().IdleStep();
}

void GameTest::UntilLoaded()
{
    // Returns after 1000 rounds even if the loading still goes on.
    for (int guard = 0; Game().IsLoading() && guard < 1000; ++guard) Frames(1);
}

TGame& GameTest::Game()
{
    auto* game = dynamic_cast<TGame*>(Engine().GetGame());
    if (!game) throw std::logic_error("the engine has no game object");
    return *game;
}

TScriptedScreen& GameTest::Scripted(std::string_view name)
{
    auto* screen = dynamic_cast<TScriptedScreen*>(Game().GetGameScreens()->GetScreen(TVariant(name)).Get());
    if (!screen) throw std::logic_error("no scripted screen " + std::string(name));
    return *screen;
}

std::vector<std::string> GameTest::StackNames()
{
    std::vector<std::string> names;
    IGSCollection* stack = Game().GetScreenStack();
    // Index 0 is the bottom of the stack, so the screen on top ends the list.
    for (int i = 0; i < stack->GetCount(); ++i) names.push_back(stack->GetScreen(TVariant(i))->GetName());
    return names;
}

std::string GameTest::StoredOption(std::string_view name)
{
    // Loads the file itself, not the running engine's options; the two bracketed texts tell a
    // missing file from a missing option.
    TStoreLoad load = LoadUserStore(kOptionsFile, kOptionsKey);
    if (!load.root) return "<no file>";
    Ref<IHierStorage> child = load.root->FindChild(name);
    return child ? child->GetText().ToText() : "<none>";
}

} // namespace glint::test
