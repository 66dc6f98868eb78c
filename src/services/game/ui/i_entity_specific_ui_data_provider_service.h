#pragma once

#include "core/object.h"
#include "foundation/entity/entity_id.h"

namespace Brask {

class IEntitySpecificDataProvider;

/// Gives UI that floats next to world entities a data root for each. Its keys are the entity's
/// id, then a model of each provider that was interested in the entity when its id was first added.
class IEntitySpecificUiDataProviderService : public virtual Object {
public:
    /// Counted: the models stay until the id has been removed as often.
    virtual void AddEntityId(const EntityId& entityId) = 0;
    /// Throws `InvalidOperationError` for an id that is not there.
    virtual void RemoveEntityId(const EntityId& entityId) = 0;
    virtual bool EntityIdExists(const EntityId& entityId) const = 0;
    virtual void AddDataProvider(const Ref<IEntitySpecificDataProvider>& provider) = 0;
    virtual void RemoveDataProvider(const Ref<IEntitySpecificDataProvider>& provider) = 0;
};

}  // namespace Brask
