/*
 * Moves the `SelectedInstanceData` marker from the old entity to the new one, then hands the
 * change to navigation and after that to the subscribers of the event. Deselecting takes the same
 * path with null.
 */
#include "services/game/world/entity_selection_service.h"

#include "contracts/navigation/i_navigation_service.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "foundation/entity/framework_data.h"
#include "server_api/endpoints/operation.h"

namespace Brask {

EntitySelectionService::EntitySelectionService(IServiceContext& services) : m_services(&services) {
    const auto actions = services.GetProvider<IUIActionRegistry>();
    m_subscriptions.Add(actions->Subscribe("DeselectEntity", Bind(this, &EntitySelectionService::Deselect)));
}

void EntitySelectionService::SetSelectedEntity(Ref<RuntimeEntity> entity) {
    // Stored before anyone is told, so a listener that asks for the selection already gets the new
    // entity.
    const auto previous = std::exchange(m_selectedEntity, entity);
    // Comes before the check for no change, so selecting the same entity again still touches its
    // marker, but raises nothing.
    if (entity) entity->AddOrModify<SelectedInstanceData>();
    if (entity == previous) return;
    if (previous) previous->RemoveData<SelectedInstanceData>();
    if (const auto navigation = m_services->TryGetServiceProvider<INavigationService>()) {
        navigation->TriggerHierarchicalStateEvent(Make<SelectionChangedEvent>(previous, entity));
    }
    EntitySelectionChanged.Raise(previous, entity);
}

}  // namespace Brask
