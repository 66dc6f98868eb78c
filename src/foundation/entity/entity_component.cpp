/*
 * Attaches an entity and its services to a scene object, and can flag all the entity's data as
 * modified.
 */
#include "foundation/entity/entity_component.h"

#include "core/fields.h"
#include "engine/scene/scene_object.h"

namespace Brask {

Ref<EntityComponent> EntityComponent::Setup(Engine::SceneObject& target, Ref<RuntimeEntity> entity,
                                            IServiceContext& services) {
    auto component = target.GetOrAddComponent<EntityComponent>();
    component->Entity = std::move(entity);
    // Comes last so that whatever reacts to the services finds Entity already set.
    component->SetServices(services);
    return component;
}

void EntityComponent::DebugModifyEntity() {
    for (const auto& data : Entity->Data()) Entity->MarkModified(data);
}

}  // namespace Brask
