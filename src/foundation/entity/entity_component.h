#pragma once

#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context_source.h"

namespace Brask {

/// Ties a scene object to its entity.
class EntityComponent : public SceneObjectServiceContextComponent {
public:
    /// Uses the target's component, or adds one. `ServiceContextSet` is raised once the entity is there.
    static Ref<EntityComponent> Setup(Engine::SceneObject& target, Ref<RuntimeEntity> entity,
                                      IServiceContext& services);

    /// Marks every component of the entity as modified.
    void DebugModifyEntity();

    Ref<RuntimeEntity> Entity;
};

}  // namespace Brask
