#pragma once

#include "foundation/entity/runtime_entity.h"

namespace Brask {

/// Hears about the entities whose ids it watches; see `EntityManager::WatchEntity`.
class IEntityListener : public virtual Object {
public:
    virtual void WatchedEntityDestroyed(const Ref<RuntimeEntity>& entity) = 0;
    virtual void WatchedEntityModified(const Ref<RuntimeEntity>& entity) = 0;
};

/// The entity store, as the network layer and the entities themselves see it.
class IEntityManager : public virtual Object {
public:
    /// Replaces, then removes, components of an entity. An id that is unknown, or whose entity is queued for
    /// destruction, gets a new entity from the template and `replaceData`. The entity gets the content of each
    /// component of `replaceData`: where nobody else holds the component that it replaces, that one takes the content
    /// in place, and the one in the list stays the caller's.
    virtual void UpdateEntityData(const EntityId& id, const String& templateName, const DataList& replaceData,
                                  const std::vector<int>& removeData = {}) = 0;
    /// The same for an entity of this store that is not queued for destruction, which is then not looked up again.
    virtual void UpdateEntityData(RuntimeEntity& entity, const DataList& replaceData,
                                  const std::vector<int>& removeData = {}) = 0;
    /// Null for an unknown or empty id.
    virtual Ref<RuntimeEntity> GetEntity(const EntityId& id) const = 0;
    /// An unknown id is ignored.
    virtual void QueueDestroy(const EntityId& id) = 0;
    virtual void OnEntityDataAddedOrRemoved(RuntimeEntity& entity) = 0;
    virtual void OnEntityDataModified(RuntimeEntity& entity) = 0;
    virtual const Ref<IEntityTemplateProvider>& EntityTemplateProvider() const = 0;
    virtual Ref<RuntimeEntity> GetOrCreateEntity(const EntityId& id, const String& templateName = {},
                                                 const DataList& datas = {}) = 0;
    /// Makes room in the store for this many more entities, such as a large pushed frame brings, so that its tables,
    /// and those of each processor that takes them, grow once rather than by doubling as the entities come. Holds
    /// until the next update.
    virtual void ReserveEntities(size_t count) = 0;
    /// In id order.
    virtual EntityList GetEntitiesWithTemplate(std::string_view templateName) const = 0;
};

}  // namespace Brask
