#pragma once

#include "components/definitions/items.h"
#include "components/forward.h"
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

    /// A new building on a free slot, which is built, at the cost of its first level, as an upgrade to level 1, while
    /// the base's buildings leave room for one more of its kind, a builder is free and the level's requirements are
    /// met.
    void Create(const CreateBuildingRequestData& request);
    /// Pays the next level and starts it, or, when `Instant`, pays its instant cost and finishes it at once; either
    /// only while a builder is free and the level's requirements are met.
    void Upgrade(const UpgradeBuildingRequestData& request);
    /// Finishes a running upgrade at once for the level's instant cost.
    void Rush(const RushUpgradeBuildingRequestData& request);
    /// Takes down a building of which the base has another of its kind; never one that is being upgraded.
    void Delete(const DeleteBuildingRequestData& request);
    /// Puts a building on a free slot that takes its kind.
    void Move(const MoveBuildingRequestData& request);
    /// Trains units at the player's training rate for their training cost; `InstantPurchase` delivers them at once,
    /// for the unit's instant price.
    void Train(const TrainUnitRequestData& request);
    /// Finishes the running training at once, for the rush price of the time left.
    void RushTraining(const RushTrainUnitRequestData& request);
    /// Stops the building's training: the units done by now are kept, and the training cost of the others is given
    /// back.
    void CancelTraining(const CancelTrainUnitRequestData& request);

    /// Takes damaged units into a free slot of the player's repair building, where they are repaired one by one at
    /// the player's repair rate and go back to the inventory as each is done. False when the base has no repair
    /// building, or there is nothing to repair.
    bool AdmitForRepair(const String& unit, int64_t count, int64_t hullToRepair);
    /// The name under which the repairs' step asks the world whom to look at.
    static constexpr std::string_view RepairsStepName = "repairs";
    /// Hands back every unit repaired by now, of every player that changed or has ships in a dock, and pushes the
    /// repair slots that changed.
    static void StepRepairs(LiveWorld& world);

    /// Takes time off one of the building's timers with rush items: its upgrade, the research that runs in it, the
    /// ships that it trains or the repair in its slot `repairSlotId`. `rushType` names which ("BuildingUpgrade",
    /// "ResearchProject", "ShipConstruction", "ShipRepair"); an empty one takes the first that runs, in that order,
    /// and each must be among the item's rush types. Uses no more of the `quantity` items than the timer needs and
    /// returns how many that is; it does not take the items.
    int32_t RushWithItems(const RuntimeEntityRef& buildingId, const RushConsumableData& rush, const String& rushType,
                          int32_t quantity, const String& repairSlotId = {});
    /// The first of the named player requirements that the player does not meet, by the world's rules of them.
    std::optional<String> UnmetRequirement(const std::vector<String>& requirements) const;

private:
    /// The price of one unit bought at once, as the faction's list of trainable units gives it; null without one.
    Ref<ItemWithAmountData> InstantPriceOf(const String& unit) const;
    /// The first requirement of the faction's entry for the unit that the player does not meet, which locks it.
    std::optional<String> UnmetTrainingRequirement(const String& unit) const;
    /// Refuses the start of a building's level step while no builder is free or the step's requirements are unmet,
    /// as the upgrade card dims its buttons then; the reason is said as the card says it.
    void RefuseUnlessStartable(const BuildingLevelEntryData& step) const;
    /// The English name of a template's display data, for the words of a refusal; the template's name without one.
    String NameOf(const String& templateName) const;
    /// The content's English text of the id, or `english` where the content has none.
    String Words(const char* textId, std::string_view english) const;
    /// The price of finishing `seconds` of work of the kind at once, by the rule that the client's cards show it by:
    /// the shared constants' price a second, or nothing for a kind that is free below the VIP settings' threshold.
    Ref<ItemWithAmountData> TimeRushCost(float seconds, RushType kind) const;
    Ref<FTUEBuilding> OwnBuilding(const RuntimeEntityRef& buildingId) const;
    /// Charges the items, or refuses when the inventory lacks one.
    void Pay(const std::vector<Ref<ItemWithAmountData>>& cost);
    void SendBuilding(const FTUEBuilding& building);
    void SendRepairs(const FTUEBuilding& building);
    /// Hands back the units of the building's repairs done by now; true when a slot changed.
    bool DeliverRepairs(FTUEBuilding& building);
    /// How many buildings of the kind the player's buildings allow, at their levels.
    int64_t BuildingCapacity(const String& buildingTemplate) const;
    /// Whether the slot takes the building for the player's faction.
    bool SlotTakes(int32_t slotId, const String& buildingTemplate) const;
    void Send(MessageBuffers& bytes, MessageTypeList& types);

    LiveWorld& m_world;
    Ref<FTUEPlayerContent> m_player;
    Ref<IFTUEWorldHost> m_host;
};

}  // namespace Brask::DevServer
