/*
 * Tracks what a fleet carries and projects how its load grows while it mines. The hold's size
 * comes from the fleet's unit stacks; the mining record copies load and size from the hold at the
 * start and from then on works on its own numbers. Its projection runs between two points, the
 * last known load and the moment the hold is full. Accumulate and Fill move the first point, and a
 * changed mining rate takes effect only through RecalculateFullTime.
 */
#include "world_rules/content/ftue_fleet_mining.h"

#include "core/numbers.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_inventory.h"
#include "world_rules/content/ftue_mining_activity.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/content/ftue_unit_stack.h"

namespace Brask {

void FTUECargo::Describe(Fields<FTUECargo>& fields) {
    fields.Add("Capacity", &FTUECargo::Capacity).Add("Contents", &FTUECargo::Contents);
}

void FTUECargo::CreateNew(const FTUEFleet& fleet) {
    Capacity = 0;
    // The sum is taken once. Units that join or leave later change the capacity only when this
    // runs again, which also empties the hold.
    for (const auto& stack : fleet.Units) Capacity += stack->GetTotalCargoCapacity();
    Contents.clear();
}

int64_t FTUECargo::GetCurrentAmount() const {
    int64_t amount = 0;
    for (const auto& stack : Contents) amount += stack->Count;
    return amount;
}

void FTUECargo::AddCargo(const String& itemTemplate, int64_t count) {
    // Adding to the stack already there keeps one stack per template, which GetItemStack relies on
    // when it returns the first match.
    if (auto stack = GetItemStack(itemTemplate)) {
        stack->Count += count;
    } else {
        Contents.push_back(FTUEItemStack::CreateNew(itemTemplate, count, String()));
    }
}

Ref<FTUEItemStack> FTUECargo::GetItemStack(const String& itemTemplate) const {
    for (const auto& stack : Contents) {
        if (stack->Template == itemTemplate) return stack;
    }
    return nullptr;
}

void FTUEFleetMining::Describe(Fields<FTUEFleetMining>& fields) {
    fields.Add("ResourceType", &FTUEFleetMining::ResourceType)
        .Add("UpdatedAmount", &FTUEFleetMining::UpdatedAmount)
        .Add("UpdatedTime", &FTUEFleetMining::UpdatedTime)
        .Add("TotalCapacity", &FTUEFleetMining::TotalCapacity)
        .Add("StartingCargo", &FTUEFleetMining::StartingCargo)
        .Add("EndTime", &FTUEFleetMining::EndTime);
}

void FTUEFleetMining::CreateNew(int64_t currentTime, const FTUEFleet& fleet, const FTUESpaceNodeContent& node) {
    ResourceType = node.MiningActivity ? node.MiningActivity->ResourceType : String();
    const int64_t load = fleet.Cargo->GetCurrentAmount();
    UpdatedAmount = static_cast<double>(load);
    StartingCargo = load;
    UpdatedTime = currentTime;
    TotalCapacity = fleet.Cargo->Capacity;
    RecalculateFullTime(fleet.GetMiningRate());
}

void FTUEFleetMining::RecalculateFullTime(double perSecondRate) {
    // Units that cannot mine never fill the hold. Their end stays at the start, which keeps the line flat: such a
    // fleet gains nothing until it is stopped.
    if (!(perSecondRate > 0)) {
        EndTime = UpdatedTime;
        return;
    }
    // With a capacity of 500, a load of 200 and a rate of 3 per second, 300 * 1000 / 3 puts the
    // end 100000 ms after UpdatedTime.
    EndTime = UpdatedTime + ToLong((static_cast<double>(TotalCapacity) - UpdatedAmount) * 1000.0 / perSecondRate);
}

double FTUEFleetMining::CalculateAmountAtTime(int64_t time) const {
    float fraction = 0;
    // A flat line has no length to divide by, so the fraction stays 0 and the known load is
    // returned. After EndTime the fraction passes 1, and the min below holds the result at
    // capacity.
    if (time > UpdatedTime && EndTime > UpdatedTime) {
        fraction = static_cast<float>(time - UpdatedTime) / static_cast<float>(EndTime - UpdatedTime);
    }
    const double capacity = static_cast<double>(TotalCapacity);
    return std::min(UpdatedAmount + (capacity - UpdatedAmount) * fraction, capacity);
}

void FTUEFleetMining::Accumulate(const FTUEMiningResult& results) {
    UpdatedTime = results.Time;
    UpdatedAmount += results.Amount;
    ResourceType = results.Resource;
}

void FTUEFleetMining::Fill(int64_t currentTime) {
    UpdatedAmount = static_cast<double>(TotalCapacity);
    UpdatedTime = currentTime;
    EndTime = currentTime;
}

}  // namespace Brask
