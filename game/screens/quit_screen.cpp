/*
 * Leads a click on the exit button, or the closing of a screen above, to the engine's Quit, and a
 * click on the cancel button to the owner's CloseGameScreen. Without an engine or owner nothing
 * happens.
 */
#include "game/screens/quit_screen.h"

#include <string>

#include "engine/core/engine_iface.h"
#include "widgets/core/widget_events.h"

namespace glint {

void TGameScreenQuit::OnWidgetEvent(IWidget* sender, int32_t code, int32_t)
{
    if (!sender || code != kEventClick) return;
    const std::string name = sender->GetName();
    if (name == "button_exit") {
        Quit();
    } else if (name == "button_cancel") {
        if (IGameScreenOwner* owner = GetGameScreenOwner()) (void)owner->CloseGameScreen(this, nullptr);
    }
}

void TGameScreenQuit::OnChildClosed(std::string_view, IParamCollection*) { Quit(); }

void TGameScreenQuit::Quit()
{
    if (IEngine* engine = GetEngine()) engine->Quit();
}

} // namespace glint
