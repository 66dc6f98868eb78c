/*
 * Keeps one shared model for each entity id and drops it when the model reports that its entity is
 * destroyed.
 */
#include "screens/shared/profile/entity_model_cache.h"

namespace Brask {

void EntityModelCache::CacheModel(const EntityId& entityId, const Ref<EntityModel>& model) {
    if (!model || entityId.Id().IsNullOrEmpty()) return;
    m_modelCache.AddModel(model, entityId.Id());
    model->SetValue(RuntimeEntityRef(entityId));
    model->OnEntityDestroyedEvent.Add(Bind(this, &EntityModelCache::EntityModelWillBecomeInvalid));
}

void EntityModelCache::EntityModelWillBecomeInvalid(const Ref<EntityModel>& model) {
    // Removal needs a binding equal to the one added in `CacheModel`, so both must name the same
    // object and method.
    model->OnEntityDestroyedEvent.Remove(Bind(this, &EntityModelCache::EntityModelWillBecomeInvalid));
    m_modelCache.DisposeModel(model->EntityRef().EntityId().Id());
}

}  // namespace Brask
