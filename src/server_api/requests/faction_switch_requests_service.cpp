/*
 * Asks the server to move the local player to the opposing faction, provided the client's own
 * records show no alliance, no deployed commanders and no operations. If they show otherwise, a
 * message box opens and nothing is sent. After sending, the player is taken out of the game
 * through navigation.
 */
#include "server_api/requests/faction_switch_requests_service.h"

#include "components/messages/players.h"
#include "components/runtime/player_data.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/processors/i_task_processors.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/runtime_entity.h"
#include "server_api/endpoints/player_endpoint.h"

namespace Brask {
namespace {

/// False also while the player's summary has not arrived.
bool HasCleanSlate(IServiceContext& services, const Ref<RuntimeEntity>& player) {
    const auto summary = player ? player->Current<PlayerSummaryData>() : nullptr;
    if (!summary || !summary->Contents || !summary->Contents->AllianceId.IsNullOrEmpty()) return false;
    // Missing commander data counts as none deployed, whereas a missing summary above refuses the
    // switch.
    const auto commanders = player->Current<LocalPlayerCommandersData>();
    if (commanders && !commanders->DeployedCommanders.empty()) return false;
    // Both counts must be zero: a single operation under either one blocks the switch.
    const auto operations = services.EntityManager()->GetProcessor<IOperationsProcessor>();
    return operations->InProgress() == 0 && operations->Count() == 0;
}

}  // namespace

void FactionSwitchRequestsService::RequestFactionSwitch() {
    const auto services = m_services.Lock();
    const auto localPlayer = services->GetProvider<ILocalPlayerService>();
    if (!HasCleanSlate(*services, localPlayer->LocalPlayerEntity())) {
        services->GetProvider<IUIPopupService>()->ActivateGenericMessageBox(
            {.Layer = UILayerId::GlobalPopupLayer,
             .Title = "txt_general_error_title",
             .Message = "txt_err_factionswitch_failed"});
        return;
    }
    // No callback is passed, so the steps below do not depend on the server's answer.
    PlayerEndpoint::SwitchFaction(*services, localPlayer->OpposingFaction());
    // Navigation is optional here. Without it the request has still gone out, but the transition
    // reset and the quit are skipped.
    if (const auto navigation = services->TryGetServiceProvider<INavigationService>()) {
        services->GetProvider<ITransitionCoordinatorService>()->Reset(false);
        navigation->HandleNavigationRequest(String("quit_game"));
    }
}

}  // namespace Brask
