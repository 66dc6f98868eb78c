#pragma once

#include "components/enums.h"
#include "components/forward.h"
#include "core/containers.h"
#include "core/object.h"

namespace Brask {

class FleetModel;
class IServiceContext;
class RuntimeEntity;

/// The price of making a travelling fleet arrive at once, the player's balance for it, and the rush itself. The
/// server decides what a rush really costs; this is the estimate shown and checked before asking.
namespace FleetRushUtility {

/// In rush items: the seconds left times the rate per second, rounded up.
int CalculateFleetRushCostValue(IServiceContext& services, const FleetTravelData& travelData);
/// One entry: the rush item and that price.
std::vector<Ref<ItemWithAmountData>> GetFleetRushCost(IServiceContext& services, const FleetTravelData& travelData);
bool CheckBalance(IServiceContext& services, const std::vector<Ref<ItemWithAmountData>>& items);
/// Sends the rush when the player can pay for it, or offers to get more of the rush item.
void RushFleet(IServiceContext& services, FleetModel& fleetModel);

}  // namespace FleetRushUtility

/// Opens the inventory store on an entity: "StoreData" in the navigation property block, then "open_inventory".
void OpenInventoryStore(IServiceContext& services, const Ref<RuntimeEntity>& entity, ConsumableTargetEntityType type,
                        const String& category, std::vector<String> providers, const String& itemName = {});

namespace FleetRushUtility {}  // namespace FleetRushUtility

}  // namespace Brask
