#pragma once

#include "screens/shared/fleet/buff_set_model.h"
#include "screens/shared/world/entity_model.h"

namespace Brask {

/// The shared model of a player's buffs: "BuffSet", after the keys of every entity model.
class PlayerBuffModel : public EntityModel {
public:
    PlayerBuffModel(IServiceContext& services, String name);

    const EntityId& PlayerId() const { return m_playerId; }
    /// Binds the model to the player's entity when that is in the store; otherwise the model stays as it is.
    void SetPlayerId(const EntityId& playerId);
    /// Follows the player from now on, whether or not the entity is in the store; the summary itself is not read.
    virtual void SetPlayerSummaryData(const EntityId& playerId, const Ref<PlayerSummaryContentsData>& summary);
    const Ref<BuffSetModel>& BuffSet() const { return m_buffSetModel; }

protected:
    /// Fills only "BuffSet".
    void UpdateInternalModels() override;

private:
    Ref<BuffSetModel> m_buffSetModel;
    EntityId m_playerId;
};

}  // namespace Brask
