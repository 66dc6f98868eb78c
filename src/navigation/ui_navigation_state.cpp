/*
 * Builds a screen's panel group from its listed content on entry, leaves showing it to the base
 * class, and answers the back button.
 */
#include "navigation/ui_navigation_state.h"

#include "contracts/navigation/i_navigation_service.h"
#include "core/fields.h"
#include "foundation/service_context.h"

namespace Brask {

void UINavigationState::Describe(Fields<UINavigationState>& fields) {
    fields.Base<StatelyBehaviour>()
        .Add("Panels", &UINavigationState::Panels)
        .Add("PanelsToDeactivate", &UINavigationState::PanelsToDeactivate)
        .Add("DataProviders", &UINavigationState::DataProviders)
        .Add("AndroidBackButtonResponse", &UINavigationState::AndroidBackButtonResponse)
        .Add("BackButtonAction", &UINavigationState::BackButtonAction);
}

// Asks for a new entry also when the context's property block no longer matches the one injected
// into the group.
bool UINavigationState::NeedsReenter() {
    return StatelyBehaviour::NeedsReenter() ||
           (m_panelGroup && m_panelGroup->IsInjectedPropertyDifferent(Context()->PropertyBlock));
}

void UINavigationState::OnStateEnter() {
    // A group that already exists is kept, along with the property block it was given.
    if (!m_panelGroup) {
        m_panelGroup = Make<BraskPanelGroup>(InstanceId(), *Context()->Services.Lock(), Panels);
        m_panelGroup->AddSuspendedPanels(PanelsToDeactivate);
        m_panelGroup->AddDataProviders(DataProviders);
        m_panelGroup->PropertyBlock = Context()->PropertyBlock;
    }
    // The base shows the group, so it must be fully set up before this call.
    UINavigationStateBase::OnStateEnter();
}

bool UINavigationState::HandleStateEvent(int eventId, const Values&) {
    // False marks the event as not handled here.
    if (NavigationStateEventId(eventId) != NavigationStateEventId::BackButtonPressed) return false;
    return RespondToBackButton(*Context()->Services.Lock(), AndroidBackButtonResponse, BackButtonAction,
                               "Back Button Press handled by nav state: " + Name().Str());
}

}  // namespace Brask
