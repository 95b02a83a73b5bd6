/*
 * Moves the start-up on from its two splash screens. Show takes the load state from its params,
 * and both the automatic step and a press of the wait button then end in GoToMainScreen; the logos
 * screen closes itself through its owner.
 */
#include "game/screens/splash_screens.h"

#include "engine/foundation/param_iface.h"
#include "engine/services/attributes.h"
#include "widgets/core/widget_events.h"

namespace glint {

void TGameScreenSplash::LoadFromStorage(IHierStorage* element)
{
    TGameScreen::LoadFromStorage(element);
    m_waitButtonName = ReadTextAttr(element, "wait_button_name", "");
}

void TGameScreenSplash::SaveToStorage(IHierStorage* element)
{
    TGameScreen::SaveToStorage(element);
    WriteTextAttr(element, "wait_button_name", m_waitButtonName, true);
}

void TGameScreenSplash::Show(IParamCollection* params)
{
    Ref<IParamCollection> keep(params);
    // Only the presence of "LoadComplete" counts, not its value. The flag is set before the base
    // Show, so code run from there already sees the new state.
    m_loadComplete = params && params->Contains("LoadComplete");
    TGameScreen::Show(params);
    if (!m_loadComplete) return;
    // A button name without a matching widget counts as no button, so the screen cannot wait for a
    // press that never comes.
    if (!m_waitButtonName.empty() && FindWidget(m_waitButtonName)) ShowWaitButton();
    else GoToMainScreen();
}

void TGameScreenSplash::OnWidgetEvent(IWidget* sender, int32_t, int32_t)
{
    if (!sender || !m_loadComplete || m_waitButtonName.empty()) return;
    if (sender->GetName() == m_waitButtonName) GoToMainScreen();
}

void TGameScreenSplash::GoToMainScreen()
{
    if (IGameScreenOwner* owner = GetGameScreenOwner()) owner->ShowMainScreen();
}

void TGameScreenSplashLogos::OnWidgetEvent(IWidget*, int32_t code, int32_t)
{
    if (code != kEventSequenceFinished) return;
    if (IGameScreenOwner* owner = GetGameScreenOwner()) (void)owner->CloseGameScreen(this, nullptr);
}

} // namespace glint
