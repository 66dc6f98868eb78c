/*
 * Publishes an entity through the entity-specific data service and points a binding container at
 * its id. Setup can be called repeatedly: it re-registers only when a different, non-empty id
 * turns up. Teardown and a change of entity both withdraw the old id through RemoveEntity.
 */
#include "ui/binding/binders/entity_binding_containers.h"

#include "engine/scene/scene_object.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "services/game/ui/i_entity_specific_ui_data_provider_service.h"

namespace Brask {

Ref<BindingContainerImpl> EntityBinding::Setup(const Ref<Engine::SceneObject>& owner,
                                               const Ref<EntityComponent>& source, bool isOwnerDisabled) {
    if (!m_bindingContainerImpl) m_bindingContainerImpl = Make<BindingContainerImpl>(owner, false);
    const EntityId id = source && source->Entity ? source->Entity->UniqueId() : EntityId::Empty;
    // An empty id leaves the last entity registered and merely disables the container, so
    // returning to that entity needs no new registration.
    if (!id.IsEmpty() && id != m_entityId) {
        if (!m_service) m_service = source->Services()->GetProvider<IEntitySpecificUiDataProviderService>();
        // Binding goes off before the old models are withdrawn and the key changes.
        SwitchOff();
        RemoveEntity();
        m_entityId = id;
        m_bindingContainerImpl->SetRelativeKeyPrefix(UIDataKeyRoot::FromNames({id.Id()}));
        m_service->AddEntityId(id);
    }
    m_bindingContainerImpl->SetIsBindingEnabled(!id.IsEmpty() && !isOwnerDisabled);
    return m_bindingContainerImpl;
}

void EntityBinding::SwitchOff() {
    if (m_bindingContainerImpl) m_bindingContainerImpl->SetIsBindingEnabled(false);
}

void EntityBinding::Teardown() {
    if (m_bindingContainerImpl) m_bindingContainerImpl->Teardown();
    RemoveEntity();
}

void EntityBinding::RemoveEntity() {
    // Emptying the member first makes a second call harmless.
    const EntityId id = std::exchange(m_entityId, {});
    const auto service = m_service.Lock();
    if (service && !id.IsEmpty() && service->EntityIdExists(id)) service->RemoveEntityId(id);
}

Ref<EntityComponent> EntityIdRelativeBindingComponent::EntitySource() {
    return GetComponentInParent<EntityComponent>();
}

}  // namespace Brask
