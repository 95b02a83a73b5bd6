/*
 * Keeps the name being typed in m_enteredName, which OnShow seeds and edit events refresh, and
 * turns it into a profile on Confirm. Keys and button clicks meet in the same Confirm and Cancel,
 * so both ways follow the same rules. Confirm either opens the query screen and stays, or stores
 * the profile and closes with the name as result.
 */
#include "game/screens/new_user_screen.h"

#include "engine/core/messages.h"
#include "engine/foundation/param_iface.h"
#include "engine/foundation/text.h"
#include "engine/services/params.h"
#include "game/records/user_profiles.h"
#include "widgets/core/widget_events.h"

namespace glint {
namespace {

constexpr char kNameParam[] = "user_name";

// Whether a profile has the name already: by the collection's key, or without regard to the
// case of letters beyond ASCII, so that "Åsa" and "åsa" are one player too.
bool IsTaken(IUserProfileCollection& profiles, std::string_view name)
{
    // The keyed lookup comes first; the walk over the profiles then catches names that only
    // SameText finds equal.
    if (profiles.GetProfile(TVariant(name))) return true;
    for (int i = 0; i < profiles.GetCount(); ++i)
        if (Ref<IUserProfile> profile = profiles.GetProfile(TVariant(i)); profile && SameText(profile->GetName(), name))
            return true;
    return false;
}

} // namespace

void TGameScreenNewUser::OnShow(IParamCollection* params)
{
    m_enteredName.clear();
    m_cancelAllowed = !(params && params->Contains("Necessary"));
    if (Ref<IWidget> cancel = FindWidget("button_cancel")) cancel->SetEnabled(m_cancelAllowed);
    Ref<IWidget> edit = FindWidget("edit_name");
    if (!edit) return;
    edit->SetProperty("value", TVariant(std::string()));
    if (params && params->Contains(kNameParam)) {
        // Set here as well as in the edit, since m_enteredName otherwise changes only on an edit
        // event: Enter pressed at once confirms the offered name.
        m_enteredName = params->GetValue(kNameParam, TVariant()).ToText();
        edit->SetProperty("value", TVariant(m_enteredName));
    }
}

bool TGameScreenNewUser::KeyEvent(uint32_t message, uintptr_t key, intptr_t keyData)
{
    if (TGameScreen::KeyEvent(message, key, keyData)) return true;
    // While the screen hides, Enter must not confirm again: the name just stored would now count
    // as taken and bring up the query.
    if (message != WM_KEYDOWN || IsHiding()) return false;
    if (key == VK_RETURN) {
        Confirm();
        return true;
    }
    if (key == VK_ESCAPE && m_cancelAllowed) {
        Cancel();
        return true;
    }
    return false;
}

void TGameScreenNewUser::OnWidgetEvent(IWidget* sender, int32_t code, int32_t)
{
    if (!sender) return;
    const std::string name = sender->GetName();
    if (name == "edit_name" && code == kEventEditCharacter) {
        m_enteredName = sender->GetProperty("text_utf8").ToText();
    } else if (name == "button_ok" && code == kEventClick) {
        Confirm();
    } else if (name == "button_cancel" && code == kEventClick) {
        // A disabled button sends nothing; this guards a screen whose data left it enabled.
        if (m_cancelAllowed) Cancel();
    }
}

void TGameScreenNewUser::Confirm()
{
    IGameScreenOwner* owner = GetGameScreenOwner();
    if (!owner) return;
    // Only this copy is trimmed: " Ann " is stored and returned as "Ann", while m_enteredName
    // keeps its blanks.
    const std::string name(TrimBlanks(m_enteredName));
    IUserProfileCollection* profiles = owner->GetUserProfiles();
    Ref<IUserProfile> profile;
    // IsTaken must come before FindOrCreateProfile, which returns an existing profile as readily
    // as a new one: with "ANN" held, "Ann" would otherwise be accepted and open that player's
    // profile.
    if (!name.empty() && profiles && !IsTaken(*profiles, name)) profile = profiles->FindOrCreateProfile(name);
    if (!profile) {
        (void)owner->ShowGameScreen("GS_QueryNotUniqueName", nullptr);
        return;
    }
    // Made current before the save, because the saved document records the current profile's name.
    profiles->SetCurrentProfile(profile->GetName());
    (void)profiles->SaveProfiles(); // a failure is said by the store
    Ref<IParamCollection> result = NewParams();
    result->SetValue(kNameParam, TVariant(name));
    (void)owner->CloseGameScreen(this, result.Get());
}

void TGameScreenNewUser::Cancel()
{
    if (IGameScreenOwner* owner = GetGameScreenOwner()) (void)owner->CloseGameScreen(this, nullptr);
}

} // namespace glint
