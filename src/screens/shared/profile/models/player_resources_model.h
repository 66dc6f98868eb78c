#pragma once

#include "foundation/binding/models/named_model_collection.h"
#include "foundation/entity/entity_id.h"
#include "foundation/service_context.h"

namespace Brask {

/// A player's items by item name. The model of an item is made the first time a panel asks for it, from the
/// player's inventory, and lives until the player changes.
class PlayerResourcesModel final : public NamedModelCollection {
public:
    PlayerResourcesModel(String name, EntityId playerId, IServiceContext& services);

    const EntityId& PlayerId() const { return m_playerId; }
    /// Another player disposes every item model.
    void SetPlayerId(const EntityId& playerId);
    void ClearModels() { RemoveAll(); }

    Ref<ModelBase> GetModel(std::string_view modelName) override;

private:
    WeakRef<IServiceContext> m_services;
    EntityId m_playerId;
};

}  // namespace Brask
