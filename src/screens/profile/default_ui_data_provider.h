#pragma once

#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/proxy_model.h"

namespace Brask {

/// Publishes the local player as "LocalPlayer" and the local player's buffs as "PlayerBuffs", for the panels of any
/// screen. Until the local player is known both show the empty player.
class DefaultUIDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

private:
    Ref<ProxyModel> m_playerModel;
    Ref<ProxyModel> m_playerBuffModel;
};

}  // namespace Brask
