/*
 * Fills a list box with the players, keeps the chosen one's name in m_selectedName and turns the
 * buttons into changes of the profile collection. SetOwner finds the list box and Detach drops it,
 * so the list work happens only between the two. Row 0 makes a new player, which is why rows and
 * profile indexes differ by one. Creation and deletion go through child screens, whose answers
 * come back in OnChildClosed.
 */
#include "game/screens/user_profiles_screen.h"

#include "engine/foundation/param_iface.h"
#include "engine/services/params.h"
#include "engine/services/product.h"
#include "game/controls/list_box_control.h"
#include "game/records/user_profiles.h"
#include "widgets/core/widget_events.h"

namespace glint {
namespace {

constexpr char kNewUserScreen[] = "GS_NewUser";
constexpr char kNameParam[] = "user_name";

} // namespace

void TGameScreenUserProfiles::SetOwner(IGameScreenOwner* owner)
{
    TGameScreen::SetOwner(owner);
    // The base call comes first. A missing "listbox_profiles" leaves m_listBox null, which the
    // methods below check before they use it.
    m_listBox = Query<IListBoxControl>(FindWidget("listbox_profiles"));
}

void TGameScreenUserProfiles::Detach()
{
    m_listBox.Reset();
    TGameScreen::Detach();
}

void TGameScreenUserProfiles::Hide()
{
    TGameScreen::Hide();
    if (Ref<IListBoxControl> list = m_listBox) list->ClearStrings();
}

IUserProfileCollection* TGameScreenUserProfiles::Profiles()
{
    IGameScreenOwner* owner = GetGameScreenOwner();
    return owner ? owner->GetUserProfiles() : nullptr;
}

void TGameScreenUserProfiles::OnShow(IParamCollection*)
{
    // The choice starts empty at each show and is taken again from the current profile, so a
    // choice left by an earlier cancel does not survive.
    m_selectedName.clear();
    Ref<IListBoxControl> list = m_listBox;
    if (!list) return;
    list->ClearStrings();
    (void)list->AddString(NewProfileCaption(), "");
    IUserProfileCollection* profiles = Profiles();
    if (!profiles) return;
    Ref<IUserProfile> current = profiles->GetCurrentProfile();
    if (current) m_selectedName = current->GetName();
    for (int i = 0; i < profiles->GetCount(); ++i) {
        Ref<IUserProfile> profile = profiles->GetProfile(TVariant(i));
        if (!profile) continue;
        (void)list->AddString(profile->GetName(), "");
        // The new-player entry holds row 0, so profile 0 is selected as row 1 and profile 2 as row
        // 3.
        if (current && profile->GetName() == current->GetName()) list->SetSelectedIndex(i + 1);
    }
}

void TGameScreenUserProfiles::OnWidgetEvent(IWidget* sender, int32_t code, int32_t)
{
    if (!sender) return;
    IGameScreenOwner* owner = GetGameScreenOwner();
    Ref<IListBoxControl> list = m_listBox;
    const std::string name = sender->GetName();
    if (name == "listbox_profiles") {
        if (code == kEventListSelect && list) {
            const int32_t row = list->GetSelectedIndex();
            // Row 0 opens the new-player screen as soon as it is selected and leaves
            // m_selectedName as it was; a negative row does nothing.
            if (row > 0) m_selectedName = list->GetString(TVariant(row));
            else if (row == 0 && owner) (void)owner->ShowGameScreen(kNewUserScreen, nullptr);
        } else if (code == kEventListDoubleClick) {
            Accept();
        }
        // List events end here, so the list box never reaches the button names below, whatever its
        // event code.
        return;
    }
    if (code != kEventClick) return;
    if (name == "button_ok") {
        Accept();
    } else if (name == "button_cancel") {
        Leave();
    } else if (name == "button_delete" && list && owner) {
        const int32_t row = list->GetSelectedIndex();
        // Neither the new-player entry (row 0) nor an empty selection (below 0) can be deleted.
        if (row <= 0) return;
        Ref<IParamCollection> params = NewParams();
        params->SetValue(kNameParam, TVariant(list->GetString(TVariant(row))));
        (void)owner->ShowGameScreen("GS_QueryDeleteProfile", params.Get());
    }
}

void TGameScreenUserProfiles::Accept()
{
    if (IUserProfileCollection* profiles = Profiles()) {
        // The profile is handed over by name, not by row, so Accept also serves OnChildClosed,
        // where the new player has no row in the list yet.
        profiles->SetCurrentProfile(m_selectedName);
        (void)profiles->SaveProfiles(); // a failure is said by the store
    }
    Leave();
}

void TGameScreenUserProfiles::Leave()
{
    if (IGameScreenOwner* owner = GetGameScreenOwner()) (void)owner->CloseGameScreen(this, nullptr);
}

void TGameScreenUserProfiles::OnChildClosed(std::string_view screenName, IParamCollection* resultParams)
{
    // A child closed without result params, as Leave does for this screen, changes nothing.
    if (!resultParams) return;
    if (screenName == kNewUserScreen) {
        if (!resultParams->Contains(kNameParam)) return;
        IUserProfileCollection* profiles = Profiles();
        const std::string name = resultParams->GetValue(kNameParam, TVariant()).ToText();
        // A new player is accepted at once: the name becomes the choice, and Accept saves the
        // profiles and closes this screen too.
        if (profiles && profiles->FindOrCreateProfile(name)) {
            m_selectedName = name;
            Accept();
        }
    } else if (screenName == "GS_QueryDeleteProfile") {
        if (resultParams->GetValue("Button", TVariant()).ToText() == "button_yes") DeleteSelectedProfile();
    }
}

void TGameScreenUserProfiles::DeleteSelectedProfile()
{
    IUserProfileCollection* profiles = Profiles();
    Ref<IListBoxControl> list = m_listBox;
    if (!profiles || !list) return;
    // The row is read again from the list rather than taken from the name sent with the question,
    // so the selection must still be the one the player was asked about.
    const int32_t row = list->GetSelectedIndex();
    if (row <= 0) return;
    // Row 3 is profile 2. Both removals use the row read above, so the list and the collection
    // lose the same player.
    profiles->Delete(TVariant(row - 1));
    list->DeleteString(TVariant(row));
    const int32_t now = list->GetSelectedIndex();
    if (now > 0) {
        m_selectedName = list->GetString(TVariant(now));
        // The current profile is replaced only if the deletion left none; deleting some other
        // player keeps the current one.
        if (!profiles->GetCurrentProfile()) profiles->SetCurrentProfile(m_selectedName);
    } else {
        // No player is left to choose: one must be made.
        m_selectedName.clear();
        profiles->SetCurrentProfile("");
        Ref<IParamCollection> params = NewParams();
        // "Necessary" is set only on this path; the new-player row opens the same screen without
        // params.
        params->SetValue("Necessary", TVariant(true));
        if (IGameScreenOwner* owner = GetGameScreenOwner()) (void)owner->ShowGameScreen(kNewUserScreen, params.Get());
    }
    (void)profiles->SaveProfiles(); // a failure is said by the store
}

} // namespace glint
