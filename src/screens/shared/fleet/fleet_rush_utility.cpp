/*
 * Prices the instant arrival of a travelling fleet from the time of its last position key,
 * compares that price with the local player's inventory, and then either sends the rush request or
 * offers more of the item. RushFleet runs this whole chain. The price is worked out from the clock
 * on every call, so a later call on the same journey gives an equal or lower figure. The store
 * opener stands apart from the chain and hands its data over through the navigation service's
 * property block.
 */
#include "screens/shared/fleet/fleet_rush_utility.h"

#include <cmath>

#include "components/definitions/constants.h"
#include "components/definitions/shared.h"
#include "components/messages/fleets.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "screens/shared/fleet/fleet_model.h"
#include "screens/shared/store/inventory_store_data.h"
#include "server_api/requests/i_fleet_requests_service.h"
#include "services/game/inventory/i_inventory_service.h"
#include "services/game/progress/rush.h"
#include "services/game/settings/shared_constants_service.h"

namespace Brask {

void OpenInventoryStore(IServiceContext& services, const Ref<RuntimeEntity>& entity, ConsumableTargetEntityType type,
                        const String& category, std::vector<String> providers, const String& itemName) {
    auto data = Make<InventoryStoreData>();
    data->SelectedEntity = entity;
    data->SelectedEntityType = type;
    data->Category = category;
    data->Providers = std::move(providers);
    data->ItemName = itemName;
    const auto navigation = services.GetProvider<INavigationService>();
    // Must be set before the request below, which carries only the name of the target and none of
    // the store data.
    navigation->PropertyBlock()->SetProperty("StoreData", data);
    navigation->HandleNavigationRequest(String("open_inventory"));
}

namespace FleetRushUtility {

int CalculateFleetRushCostValue(IServiceContext& services, const FleetTravelData& travelData) {
    if (travelData.PositionKeys.empty()) return 0;
    const int64_t remaining = travelData.PositionKeys.back()->Time - services.GetProvider<ITimeProvider>()->NowMillis();
    const float seconds = static_cast<float>(remaining) / 1000.0f;
    const auto settings = services.GetProvider<ISharedConstantsService>()->FleetTravelSettings();
    const float rate = settings ? settings->FleetRushCostPerSecond : 0.0f;
    // Rounding up charges a started unit in full: 2500 ms left at a rate of 0.5 gives 1.25, so the
    // price is 2. Without settings the rate, and with it the price, is 0.
    return ToInt(std::ceil(seconds * rate));
}

std::vector<Ref<ItemWithAmountData>> GetFleetRushCost(IServiceContext& services, const FleetTravelData& travelData) {
    auto cost = Make<ItemWithAmountData>();
    cost->Item = services.GetProvider<ISharedConstantsService>()->RushItemType();
    cost->Amount = CalculateFleetRushCostValue(services, travelData);
    return {cost};
}

bool CheckBalance(IServiceContext& services, const std::vector<Ref<ItemWithAmountData>>& items) {
    const auto inventory = services.GetProvider<ILocalPlayerService>()->InventoryId();
    return services.GetProvider<IInventoryService>()->HasItems(inventory, items);
}

void RushFleet(IServiceContext& services, FleetModel& fleetModel) {
    const auto fleet = fleetModel.Entity();
    const auto travel = fleet ? fleet->Current<FleetTravelData>() : nullptr;
    // A fleet that has no entity, travel data or position keys is ignored silently, with no
    // request and no offer.
    if (!travel || travel->PositionKeys.empty()) return;
    const auto cost = GetFleetRushCost(services, *travel);
    if (!CheckBalance(services, cost)) {
        // Reading front() needs no check, because GetFleetRushCost returns exactly one entry.
        services.GetProvider<IGetMoreService>()->ShowGetMoreItem(cost.front()->Item, cost.front()->Amount);
        return;
    }
    // Set only once the balance has passed, so a player who is sent to the offer does not get a
    // spinning action.
    fleetModel.SetActionContextValue("Rush", ActionContextValue::Spinning);
    services.GetProvider<IFleetRequestsService>()->RushFleet(services, fleetModel.EntityRef().EntityId());
}

}  // namespace FleetRushUtility
}  // namespace Brask
