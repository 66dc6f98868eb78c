#pragma once

#include "components/definitions/items.h"
#include "components/messages/player_base.h"
#include "components/messages/unit_stacks.h"
#include "devserver/game/fleet_orders.h"

namespace Brask {
class FTUEBuilding;
}

namespace Brask::DevServer {

/// The player's building and training orders, carried out by the world's own building rules. Each checks everything
/// before it changes anything, and throws `RefusedOrder` when it cannot be carried out.
class BaseOrders {
public:
    /// At most this many units are trained by one order.
    static constexpr int64_t MaxUnitsPerOrder = 10'000;

    BaseOrders(LiveWorld& world, std::string playerId);

    /// A new building on a free slot, which is built, at the cost of its first level, as an upgrade to level 1.
    void Create(const CreateBuildingRequestData& request);
    /// Pays the next level and starts it, or, when `Instant`, pays its instant cost and finishes it at once.
    void Upgrade(const UpgradeBuildingRequestData& request);
    /// Finishes a running upgrade at once for the level's instant cost.
    void Rush(const RushUpgradeBuildingRequestData& request);
    /// Takes down a building of which the base has another of its kind; never one that is being upgraded.
    void Delete(const DeleteBuildingRequestData& request);
    /// Puts a building on a free slot that takes its kind.
    void Move(const MoveBuildingRequestData& request);
    /// Trains units at the player's training rate; `InstantPurchase` delivers them at once, for the rush price of
    /// their whole time.
    void Train(const TrainUnitRequestData& request);
    /// Finishes the running training at once, for the rush price of the time left.
    void RushTraining(const RushTrainUnitRequestData& request);

    /// Takes time off one of the building's timers with rush items: its upgrade, the research that runs in it or the
    /// ships that it trains. `rushType` names which ("BuildingUpgrade", "ResearchProject", "ShipConstruction"); an
    /// empty one takes the first that runs, in that order, and each must be among the item's rush types. Uses no more
    /// of the `quantity` items than the timer needs and returns how many that is; it does not take the items.
    int32_t RushWithItems(const RuntimeEntityRef& buildingId, const RushConsumableData& rush, const String& rushType,
                          int32_t quantity);

private:
    /// The shared constants' price of finishing this much work at once.
    Ref<ItemWithAmountData> TimeRushCost(int64_t millisLeft) const;
    Ref<FTUEBuilding> OwnBuilding(const RuntimeEntityRef& buildingId) const;
    /// Charges the items, or refuses when the inventory lacks one.
    void Pay(const std::vector<Ref<ItemWithAmountData>>& cost);
    void SendBuilding(const FTUEBuilding& building);
    /// Whether the slot takes the building for the player's faction.
    bool SlotTakes(int32_t slotId, const String& buildingTemplate) const;
    void Send(MessageBuffers& bytes, MessageTypeList& types);

    LiveWorld& m_world;
    Ref<FTUEPlayerContent> m_player;
    Ref<IFTUEWorldHost> m_host;
};

}  // namespace Brask::DevServer
