#include "screens/social/chat_expanded_nav_state.h"

#include "foundation/binding/ui_data_provider.h"
#include "foundation/service_context.h"
#include "screens/shared/social/chat_data_provider.h"

namespace Brask {

void ChatExpandedNavState::Describe(Fields<ChatExpandedNavState>& fields) {
    fields.Base<StatelyBehaviour>();
}

void ChatExpandedNavState::OnStateEnter() {
    StatelyBehaviour::OnStateEnter();
    SetExpanded(true);
}

void ChatExpandedNavState::OnStateStartUnloading() {
    StatelyBehaviour::OnStateStartUnloading();
    SetExpanded(false);
}

void ChatExpandedNavState::SetExpanded(bool expanded) {
    const auto services = IServiceContext::Instance();
    const auto providers = services ? services->TryGetServiceProvider<IUIDataProvidingService>() : nullptr;
    if (const auto chat = providers ? providers->GetDataProvider<ChatDataProvider>() : nullptr)
        chat->SetExpanded(expanded);
}

}  // namespace Brask
