// TGameScreenUserProfiles ("GameScreenUserProfiles"): the players' list in "listbox_profiles",
// its first row the entry that makes a new player ("GS_NewUser"), the others one per profile in
// the profiles' order. "button_ok" (or a double click) makes the chosen player current,
// "button_delete" asks "GS_QueryDeleteProfile" first, "button_cancel" only leaves.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/controls/list_box_control.h"
#include "game/core/game_screen.h"

namespace glint {

class IUserProfileCollection;

class TGameScreenUserProfiles : public TGameScreen {
public:
    static constexpr std::string_view kTypeKey = "GameScreenUserProfiles";

    void SetOwner(IGameScreenOwner* owner) override;
    void Detach() override;
    // The list is emptied too.
    void Hide() override;
    void OnWidgetEvent(IWidget* sender, int32_t code, int32_t param) override;
    void OnChildClosed(std::string_view screenName, IParamCollection* resultParams) override;

    const std::string& GetSelectedName() const { return m_selectedName; }

protected:
    // NOTE: the rows are keyed by generated keys, never by their texts: two players whose names
    // the list's key rule folds together would otherwise lose one row.
    void OnShow(IParamCollection* params) override;
    // The selected player becomes current and the profiles are saved; the screen closes.
    virtual void Accept();
    virtual void Leave();

private:
    IUserProfileCollection* Profiles();
    void DeleteSelectedProfile();

    Ref<IListBoxControl> m_listBox;
    std::string m_selectedName;
};

} // namespace glint
