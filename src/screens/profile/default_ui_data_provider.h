#pragma once

#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/entity_id.h"

namespace Brask {

/// Publishes the local player as "LocalPlayer" and the local player's buffs as "PlayerBuffs", for the panels of any
/// screen. Until the local player is known both show the empty player. Once it is known, the player's power is
/// fetched whole as the screen opens; the server pushes only its increases from then on.
class DefaultUIDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

private:
    void FetchPower(IServiceContext& services, const EntityId& playerId);

    Ref<ProxyModel> m_playerModel;
    Ref<ProxyModel> m_playerBuffModel;
};

}  // namespace Brask
