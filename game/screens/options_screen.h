// TGameScreenOptions ("GameScreenOptions"): the options page. "checkbox_showhints" and
// "checkbox_screenmode" set the game params "ShowHints" and "FullScreenMode" ("yes" or "no"),
// "trackbar_soundvolume" and "trackbar_musicvolume" the params "SoundVolume" and
// "MusicVolume"; every change is stored in the options and reaches the engine at once. A
// setting the game or the engine does not know hides its control. "button_close" or Escape
// leaves, "button_highscores" opens "GS_HighScores".
#pragma once

#include <cstdint>
#include <string_view>

#include "game/core/game_screen.h"

namespace glint {

class TGameScreenOptions : public TGameScreen {
public:
    static constexpr std::string_view kTypeKey = "GameScreenOptions";

    void SetOwner(IGameScreenOwner* owner) override;
    void Detach() override;
    // NOTE: Alt+Enter switches full screen while the page is open, past its controls: the
    // screen-mode check box follows the engine, so that it never says what is not.
    void Update(int32_t dt) override;
    bool KeyEvent(uint32_t message, uintptr_t key, intptr_t keyData) override;
    void OnWidgetEvent(IWidget* sender, int32_t code, int32_t param) override;

protected:
    // NOTE: a track bar reports the position it is given here as a move: those reports are not
    // taken for the player's, which would store a snapped value and sound the volume check
    // every time the page opens.
    void OnShow(IParamCollection* params) override;

private:
    Ref<IWidget> m_showHints;
    Ref<IWidget> m_screenMode;
    Ref<IWidget> m_soundVolume;
    Ref<IWidget> m_musicVolume;
    bool m_filling = false;
};

} // namespace glint
