/*
 * Publishes two proxy models for the local player, then asks the server for the player's whole
 * power figure. Initialize decides by the player id, once, between the empty pair and the real
 * pair. FetchPower writes its answer into the model behind m_playerModel, so that proxy must be
 * set before the fetch starts.
 */
#include "screens/profile/default_ui_data_provider.h"

#include "components/messages/profiles.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "screens/shared/profile/models/player_buff_model.h"
#include "screens/shared/profile/models/player_model.h"
#include "services/account/remote_player_info_service.h"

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
    // The id is set before AddModel, so the published buffs are already tied to their player.
    if (const auto buffs = m_playerBuffModel->ReferencedModel().As<PlayerBuffModel>()) buffs->SetPlayerId(playerId);
    AddModel(m_playerBuffModel);
    FetchPower(services, playerId);
}

void DefaultUIDataProvider::FetchPower(IServiceContext& services, const EntityId& playerId) {
    // The service is optional: without it the power stays as the model has it.
    const auto remote = services.TryGetServiceProvider<IRemotePlayerInfoService>();
    if (!remote) return;
    // The pushed increases count from the whole figure, which only the metrics summary gives.
    remote->RequestMetricsSummary(
        playerId.Id(), [self = Ref(this)](const String&, const Ref<PlayerMetricsSummaryData>& metrics) {
            // The answer can arrive after the screen has closed. The captured Ref keeps the object
            // alive, but a disposed provider must not write to its models.
            if (self->IsDisposed() || !metrics) return;
            if (const auto player = self->m_playerModel->ReferencedModel().As<PlayerModel>()) {
                player->UpdatePowerScoreDetails(metrics->PowerScore);
            }
        });
}

}  // namespace Brask
