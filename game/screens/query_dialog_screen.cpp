/*
 * Fills widgets from params of the same name and closes on a click, returning the clicked widget's
 * name under "Button". The delete-profile variant adds a label for the player's name.
 */
#include "game/screens/query_dialog_screen.h"

#include "engine/foundation/param_iface.h"
#include "engine/services/params.h"
#include "widgets/core/widget_events.h"

namespace glint {

void TGameScreenQueryDialog::OnShow(IParamCollection* params)
{
    if (!params) return;
    for (int i = 0; i < params->GetCount(); ++i) {
        Ref<IParam> param = params->GetParam(TVariant(i));
        // Params that match no widget are skipped.
        if (!param) continue;
        if (Ref<IWidget> widget = FindWidget(param->GetName()))
            widget->SetProperty("text_utf8", TVariant(param->GetValue().ToText()));
    }
}

void TGameScreenQueryDialog::OnWidgetEvent(IWidget* sender, int32_t code, int32_t)
{
    IGameScreenOwner* owner = GetGameScreenOwner();
    // The sender's name is not checked, so a click reported by any widget closes the dialog.
    if (!sender || !owner || code != kEventClick) return;
    Ref<IParamCollection> result = NewParams();
    result->SetValue("Button", TVariant(sender->GetName()));
    (void)owner->CloseGameScreen(this, result.Get());
}

void TGameScreenQueryDeleteProfile::OnShow(IParamCollection* params)
{
    TGameScreenQueryDialog::OnShow(params);
    Ref<IWidget> label = FindWidget("label_user_profile_name");
    if (!label) return;
    // Emptied first, so that showing the dialog without "user_name" does not leave an earlier
    // player's name.
    label->SetProperty("text", TVariant(std::string()));
    if (params && params->Contains("user_name"))
        label->SetProperty("text_utf8", TVariant(params->GetValue("user_name", TVariant()).ToText()));
}

} // namespace glint
