// What the generic screens' tests share: a game description of the test's own on the real
// engine, the controls' XML made of scene sprites, and a screen that writes down what the
// screens above it hand back when they close.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/persist.h"
#include "game/core/game.h"
#include "game/core/game_screen.h"
#include "support/engine_harness.h"

namespace glint::test {

// A plain screen ("test_base_screen") that keeps each closed child's name and result params.
class TBaseScreen : public TGameScreen {
public:
    static constexpr std::string_view kTypeKey = "test_base_screen";

    struct TClosed {
        std::string name;
        bool withResult = false;
        std::map<std::string, std::string> result;
    };
    void OnChildClosed(std::string_view screenName, IParamCollection* resultParams) override;

    std::vector<TClosed> closed;
};

// Control XML; every control is 100 x 40 unless said, its looks scene sprites.
std::string ButtonXml(std::string_view name, int left, int top, std::string_view attributes = "");
std::string CheckBoxXml(std::string_view name, int left, int top);
// A horizontal track bar 0 to 100, 300 wide, its slider 28 wide; extra goes inside its element.
std::string TrackBarXml(std::string_view name, int left, int top, std::string_view extra = "");
// An edit 200 x 30 whose text is in the font "font".
std::string EditXml(std::string_view name, int left, int top);
// A list box 200 x 160 at (left, top) with rows of 20 from its top edge.
std::string ListBoxXml(std::string_view name, int left, int top);
std::string TextXml(std::string_view name, int left, int top);
// <gamescreen type=TYPE name=NAME ATTRIBUTES><window left top>WIDGETS</window></gamescreen>
std::string ScreenXml(std::string_view type, std::string_view name, std::string_view widgets,
                      std::string_view attributes = "", int left = 0, int top = 0);

class ScreensTest : public EngineTest {
protected:
    ScreensTest();

    // The description <game type="Game" ATTRIBUTES>CHILDREN</game>, started and (unless told
    // otherwise) run until the loading has ended; the font "font" is added for the edits.
    void StartGame(std::string_view attributes, std::string_view children, bool untilLoaded = true);
    void UntilLoaded();
    void Frames(int count);
    void Click(int32_t x, int32_t y);
    // Key down, its character where it types one, key up.
    void Key(uint32_t virtualKey, char16_t character = 0);
    void Type(std::string_view utf8);

    TGame& Game();
    template <class S = TGameScreen>
    S& Screen(std::string_view name)
    {
        return dynamic_cast<S&>(*Game().GetGameScreens()->GetScreen(TVariant(name)));
    }
    Ref<IWidget> Widget(std::string_view screen, std::string_view path) { return Screen(screen).FindWidget(path); }
    std::vector<std::string> Stack();
    // The profiles' names in order, and the current one's ("" for none).
    std::vector<std::string> ProfileNames();
    std::string CurrentProfile();
    std::string StoredOption(std::string_view name);

private:
    TScopedTypeKey m_baseKey = TScopedTypeKey::Of<TBaseScreen>();
};

} // namespace glint::test
