/*
 * Divides what is left in a node among the fleets that mine it. `Update` asks each miner's details
 * how much it should hold by now, takes the difference from `RemainingResources` and hands the
 * result back to the fleet. Fleets are saved by id only, so `SetupUnsavedReferences` must look
 * them up in a loaded galaxy before mining goes on.
 */
#include "world_rules/content/ftue_mining_activity.h"

#include <algorithm>

#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_fleet_mining.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_space_node_content.h"

namespace Brask {

void FTUEMiningResult::Describe(Fields<FTUEMiningResult>& fields) {
    fields.Add("Resource", &FTUEMiningResult::Resource)
        .Add("Time", &FTUEMiningResult::Time)
        .Add("Amount", &FTUEMiningResult::Amount)
        .Add("Exhausted", &FTUEMiningResult::Exhausted);
}

void FTUEMiningActivity::Describe(Fields<FTUEMiningActivity>& fields) {
    fields.Add("ResourceType", &FTUEMiningActivity::ResourceType)
        .Add("RemainingResources", &FTUEMiningActivity::RemainingResources)
        .Add("FleetIds", &FTUEMiningActivity::FleetIds);
}

void FTUEMiningActivity::CreateNew(const String& resource, int64_t amount, const Ref<FTUESpaceNodeContent>& node) {
    ResourceType = resource;
    RemainingResources = static_cast<double>(amount);
    m_spaceNode = node;
    Fleets.clear();
    FleetIds.clear();
}

void FTUEMiningActivity::SetupUnsavedReferences(const FTUEGalaxyContent& galaxy,
                                                const Ref<FTUESpaceNodeContent>& node) {
    Fleets.clear();
    std::vector<String> ids;
    for (const auto& id : FleetIds) {
        // An id whose fleet no longer exists is dropped from both lists.
        if (auto fleet = galaxy.GetFleet(id)) {
            Fleets.push_back(fleet);
            ids.push_back(id);
        }
    }
    // The id list stays parallel to the fleets.
    FleetIds = std::move(ids);
    m_spaceNode = node;
}

void FTUEMiningActivity::AddFleet(const Ref<FTUEFleet>& fleet) {
    Fleets.push_back(fleet);
    FleetIds.push_back(fleet->Id);
}

void FTUEMiningActivity::RemoveFleet(const Ref<FTUEFleet>& fleet) {
    // The id goes only when the fleet was found, which keeps the two lists in step.
    if (RemoveFirst(Fleets, fleet)) RemoveFirst(FleetIds, fleet->Id);
}

double FTUEMiningActivity::CalculateMiningRate() const {
    double rate = 0;
    for (const auto& fleet : Fleets) {
        if (!fleet->Mining) continue;
        const auto& mining = *fleet->Mining;
        const double span = static_cast<double>(mining.EndTime - mining.UpdatedTime);
        const double left = static_cast<double>(mining.TotalCapacity) - mining.UpdatedAmount;
        // With 500 units left over 10000 ms a fleet adds 0.05 units per ms. The test on `span`
        // also prevents a division by zero.
        if (span > 0 && left > 0) rate += left / span;
    }
    return rate;
}

void FTUEMiningActivity::Update(int64_t currentTime) {
    // A copy is walked, so a fleet that leaves while it is being updated cannot break the loop.
    const auto miners = Fleets;
    for (const auto& fleet : miners) {
        if (!fleet->Mining) continue;
        const auto result = MineResources(currentTime, *fleet->Mining);
        fleet->UpdateMining(*result);
    }
}

Ref<FTUEMiningResult> FTUEMiningActivity::MineResources(int64_t currentTime, const FTUEFleetMining& fleetDetails) {
    const double target = fleetDetails.CalculateAmountAtTime(currentTime);
    // If 130 is due, 100 is recorded and the node has 20 left, the fleet gets 20 and not 30.
    // Fleets earlier in the list are served first.
    const double mined = std::min(target - fleetDetails.UpdatedAmount, RemainingResources);
    RemainingResources -= mined;
    auto result = Make<FTUEMiningResult>();
    result->Resource = ResourceType;
    result->Amount = mined;
    // The remainder is fractional, so anything under one whole unit counts as exhausted.
    result->Exhausted = RemainingResources < 1.0;
    result->Time = currentTime;
    return result;
}

}  // namespace Brask
