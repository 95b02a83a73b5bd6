// The two splash screens of the start-up. TGameScreenSplash ("GameScreenSplash") is shown
// while the resources load behind it and again, told "LoadComplete", once they have: then it
// reveals its wait button (the widget named by "wait_button_name") or, without one, goes on to
// the main menu at once. TGameScreenSplashLogos ("GameScreenSplashLogos") closes when a
// sequence control among its widgets has shown its last step.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/core/game_screen.h"

namespace glint {

// XML "wait_button_name", always written.
class TGameScreenSplash : public TGameScreen {
public:
    static constexpr std::string_view kTypeKey = "GameScreenSplash";

    void LoadFromStorage(IHierStorage* element) override;
    void SaveToStorage(IHierStorage* element) override;
    void Show(IParamCollection* params) override;
    // NOTE: the wait button counts only once the loading is complete: a press while the
    // resources still load would open the main menu without them.
    void OnWidgetEvent(IWidget* sender, int32_t code, int32_t param) override;

    const std::string& GetWaitButtonName() const { return m_waitButtonName; }
    bool IsLoadComplete() const { return m_loadComplete; }

protected:
    // Nothing here: a game's own splash reveals its button.
    virtual void ShowWaitButton() {}
    // The game's ShowMainScreen.
    virtual void GoToMainScreen();

private:
    std::string m_waitButtonName;
    bool m_loadComplete = false;
};

class TGameScreenSplashLogos : public TGameScreen {
public:
    static constexpr std::string_view kTypeKey = "GameScreenSplashLogos";

    void OnWidgetEvent(IWidget* sender, int32_t code, int32_t param) override;
};

} // namespace glint
