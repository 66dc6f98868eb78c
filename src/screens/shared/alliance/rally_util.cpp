/*
 * Opens a rally's details screen and answers questions about the local player's rallies by reading
 * services, entities and shared models at the moment of the call. The functions keep no state
 * between calls; what they need comes through the service context or the model passed in. The
 * lookups treat a missing service or entity as nothing found and return zero, an empty list or
 * null, while GotoRallyDetails needs the navigation service to be there.
 */
#include "screens/shared/alliance/rally_util.h"

#include "components/definitions/items.h"
#include "components/messages/commanders.h"
#include "components/messages/fleets.h"
#include "components/messages/inventory.h"
#include "components/runtime/player_data.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "screens/shared/alliance/rally_fleet_details_tooltip_model.h"
#include "services/game/inventory/i_inventory_service.h"

namespace Brask {

void RallyUtil::GotoRallyDetails(const String& rallyId, IServiceContext& services, bool requestCloseTransition) {
    const auto navigation = services.GetProvider<INavigationService>();
    if (requestCloseTransition) navigation->HandleNavigationRequest("close");
    // The id goes into the navigation property block before the details request, so it is already
    // set when that request is handled.
    navigation->PropertyBlock()->SetProperty(SELECTED_RALLY, rallyId);
    navigation->HandleNavigationRequest(VIEW_RALLY_DETAILS);
}

int64_t RallyUtil::GetFactionRallyItemCount(IServiceContext& services) {
    const auto inventory = services.TryGetServiceProvider<IInventoryService>();
    const auto player = services.TryGetServiceProvider<ILocalPlayerService>();
    // Zero also stands for a missing service, so a caller cannot tell that case from a player who
    // owns none.
    if (!inventory || !player) return 0;
    int64_t count = 0;
    for (const auto& item : inventory->GetAllConsumables(player->InventoryId())) {
        const auto definition = item ? item->Current<ItemDefinitionData>() : nullptr;
        const auto consumable = definition ? definition->Consumable : nullptr;
        if (!consumable || !consumable->Function) continue;
        if (consumable->Function->Type != FunctionalConsumableType::FactionRally) continue;
        // Stacks add up by their count, not by their number: stacks of 3 and 5 give 8, and an item
        // without stack data adds nothing.
        if (const auto stack = item->Current<ItemStackData>()) count += stack->Count;
    }
    return count;
}

std::vector<EntityId> RallyUtil::JoinedRallies(IServiceContext& services) {
    std::vector<EntityId> joined;
    const auto player = services.TryGetServiceProvider<ILocalPlayerService>();
    const auto entities = services.EntityManager();
    const auto playerEntity = player && entities ? entities->GetEntity(player->LocalPlayerId()) : nullptr;
    const auto commanders = playerEntity ? playerEntity->Current<LocalPlayerCommandersData>() : nullptr;
    // The commanders are reached through the entity manager, so past this check it is known not to
    // be null.
    if (!commanders) return joined;
    for (const auto& commander : commanders->DeployedCommanders) {
        const auto summary = commander ? commander->Current<CommanderSummaryData>() : nullptr;
        if (!summary || !summary->CommanderProperties) continue;
        const auto fleet = entities->GetEntity(summary->CommanderProperties->FleetId.EntityId());
        const auto fleetSummary = fleet ? fleet->Current<FleetSummaryData>() : nullptr;
        // One entry per deployed fleet, in commander order: two fleets in the same rally put its
        // id in twice.
        if (fleetSummary && !fleetSummary->Rally.EntityId().IsEmpty()) joined.push_back(fleetSummary->Rally.EntityId());
    }
    return joined;
}

bool RallyUtil::OpenRowTooltip(const Ref<ModelBase>& model) {
    const auto tooltip =
        model ? model->TryGetModel<RallyFleetDetailsTooltipModel>(RallyFleetDetailsTooltipModel::MODEL_NAME) : nullptr;
    if (tooltip) tooltip->OnTooltipOpened();
    return true;
}

Ref<ModelBase> RallyUtil::FindSharedModel(IServiceContext& services, const String& key) {
    const auto providers = services.TryGetServiceProvider<IUIDataProvidingService>();
    return providers ? providers->TryGetModel<ModelBase>(key) : nullptr;
}

}  // namespace Brask
