#pragma once

#include "core/object.h"
#include "foundation/entity/entity_id.h"

namespace Brask {

class IServiceContext;
class ModelBase;
class RuntimeEntityRef;

/// Makes one named model for each entity of the kind that it is interested in.
class IEntitySpecificDataProvider : public virtual Object {
public:
    virtual String ModelName() const = 0;
    virtual Ref<ModelBase> CreateModel(IServiceContext& services, const EntityId& entityId) = 0;
    virtual bool IsInterestedIn(IServiceContext& services, const RuntimeEntityRef& entityRef) const = 0;
};

/// Publishes an entity's models under a key that starts with its id, for the UI that floats next to it.
class IEntitySpecificUiDataProviderService : public virtual Object {
public:
    /// Additions are counted: the models stay until the last one is taken back.
    virtual void AddEntityId(const EntityId& entityId) = 0;
    virtual void RemoveEntityId(const EntityId& entityId) = 0;
    virtual bool EntityIdExists(const EntityId& entityId) const = 0;

    virtual void AddDataProvider(const Ref<IEntitySpecificDataProvider>& provider) = 0;
    virtual void RemoveDataProvider(const Ref<IEntitySpecificDataProvider>& provider) = 0;
};

}  // namespace Brask
