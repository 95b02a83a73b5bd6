// TGameScreenQueryDialog ("GameScreenQueryDialog"): a question whose texts come in as show
// params named after its text widgets, closed by any button with the result "Button" = that
// button's name. TGameScreenQueryDeleteProfile ("GameScreenQueryDeleteProfile") also names the
// player to be deleted in "label_user_profile_name".
#pragma once

#include <cstdint>
#include <string_view>

#include "game/core/game_screen.h"

namespace glint {

class TGameScreenQueryDialog : public TGameScreen {
public:
    static constexpr std::string_view kTypeKey = "GameScreenQueryDialog";

    void OnWidgetEvent(IWidget* sender, int32_t code, int32_t param) override;

protected:
    // Each param's value becomes the "text_utf8" of the widget of the param's name.
    void OnShow(IParamCollection* params) override;
};

// Show param "user_name".
class TGameScreenQueryDeleteProfile : public TGameScreenQueryDialog {
public:
    static constexpr std::string_view kTypeKey = "GameScreenQueryDeleteProfile";

protected:
    void OnShow(IParamCollection* params) override;
};

} // namespace glint
