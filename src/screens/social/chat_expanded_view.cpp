#include "screens/social/chat_expanded_view.h"

#include "foundation/binding/ui_data_provider.h"
#include "foundation/service_context.h"
#include "screens/social/chat_data_provider.h"

namespace Brask {

void ChatExpandedView::Describe(Fields<ChatExpandedView>& fields) {
    fields.Base<Component>();
}

void ChatExpandedView::SetExpanded(bool expanded) {
    const auto services = IServiceContext::Instance();
    const auto providers = services ? services->TryGetServiceProvider<IUIDataProvidingService>() : nullptr;
    if (const auto chat = providers ? providers->GetDataProvider<ChatDataProvider>() : nullptr)
        chat->SetExpanded(expanded);
}

}  // namespace Brask
