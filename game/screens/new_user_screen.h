// TGameScreenNewUser ("GameScreenNewUser"): the new player's name, typed into "edit_name" and
// confirmed with "button_ok" or Enter, or left with "button_cancel" or Escape. A name that is
// empty after trimming, that a profile has already (without regard to case) or that a profile
// cannot hold brings up "GS_QueryNotUniqueName" and the screen stays.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/core/game_screen.h"

namespace glint {

// Show params: "Necessary" (any value: no cancel), "user_name" (the name to start from).
// Result: "user_name", the name confirmed; none on cancel.
class TGameScreenNewUser : public TGameScreen {
public:
    static constexpr std::string_view kTypeKey = "GameScreenNewUser";

    // Enter and Escape when the focused control did not take the key-down.
    bool KeyEvent(uint32_t message, uintptr_t key, intptr_t keyData) override;
    void OnWidgetEvent(IWidget* sender, int32_t code, int32_t param) override;

    const std::string& GetEnteredName() const { return m_enteredName; }
    bool GetCancelAllowed() const { return m_cancelAllowed; }

protected:
    void OnShow(IParamCollection* params) override;
    // NOTE: the accepted name is stored as a profile and made current before the screen
    // closes, so that it is kept whichever screen opened this one; the screens that read the
    // result find the profile there.
    virtual void Confirm();
    virtual void Cancel();

private:
    std::string m_enteredName;
    bool m_cancelAllowed = true;
};

} // namespace glint
