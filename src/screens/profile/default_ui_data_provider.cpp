#include "screens/profile/default_ui_data_provider.h"

#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "screens/shared/profile/models/player_buff_model.h"

namespace Brask {

void DefaultUIDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    const auto localPlayer = services.GetProvider<ILocalPlayerService>();
    const auto sharedModels = services.GetProvider<ISharedModelService>();
    const EntityId playerId = localPlayer->LocalPlayerId();
    if (playerId.IsEmpty()) {
        // The buff model has no empty stand-in: before the player is known it is an empty collection.
        m_playerModel = AddModel(sharedModels->GetEmptyPlayerModelProxy("LocalPlayer"));
        m_playerBuffModel = AddModel(ProxyModel::Create("PlayerBuffs"));
        return;
    }
    m_playerModel = AddModel(sharedModels->GetPlayerModelProxy("LocalPlayer", playerId));
    m_playerBuffModel = sharedModels->GetEntityModelProxy<PlayerBuffModel>("PlayerBuffs", playerId);
    if (const auto buffs = m_playerBuffModel->ReferencedModel().As<PlayerBuffModel>()) buffs->SetPlayerId(playerId);
    AddModel(m_playerBuffModel);
}

}  // namespace Brask
