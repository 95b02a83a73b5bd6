// TGameScreenQuit ("GameScreenQuit"): the question before the program ends, also the game's
// close query. "button_exit" ends the program, "button_cancel" goes back; a screen opened
// above this one ends the program when it closes.
#pragma once

#include <cstdint>
#include <string_view>

#include "game/core/game_screen.h"

namespace glint {

class TGameScreenQuit : public TGameScreen {
public:
    static constexpr std::string_view kTypeKey = "GameScreenQuit";

    void OnWidgetEvent(IWidget* sender, int32_t code, int32_t param) override;
    void OnChildClosed(std::string_view screenName, IParamCollection* resultParams) override;

private:
    // The window closes without asking the game again.
    void Quit();
};

} // namespace glint
