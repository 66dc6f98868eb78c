#pragma once

#include "foundation/binding/models/model_object_pool.h"
#include "screens/shared/world/entity_model.h"

namespace Brask {

/// The shared models of one class, one for each entity. A model goes with its entity, even while it is shown.
class EntityModelCache final : public Object {
public:
    const UIModelCache<EntityModel>& ModelCache() const { return m_modelCache; }
    int Count() const { return m_modelCache.Count(); }

    /// Points the model at the entity. It replaces an earlier one without disposing that; a null model or an id without
    /// text is ignored.
    void CacheModel(const EntityId& entityId, const Ref<EntityModel>& model);
    /// Null when there is none.
    Ref<EntityModel> TryGetModel(const EntityId& entityId) const { return m_modelCache.TryGetModel(entityId.Id()); }

    void DisposeUnreferencedModels(int currentFrame, int gracePeriodFrames) {
        m_modelCache.DisposeUnreferencedModels(currentFrame, gracePeriodFrames);
    }
    void Clear() { m_modelCache.DisposeAllModels(); }

private:
    void EntityModelWillBecomeInvalid(const Ref<EntityModel>& model);

    UIModelCache<EntityModel> m_modelCache;
};

}  // namespace Brask
