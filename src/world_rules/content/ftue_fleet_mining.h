#pragma once

#include "core/fields.h"

namespace Brask {

class FTUEFleet;
class FTUEItemStack;
class FTUEMiningResult;
class FTUESpaceNodeContent;

/// A fleet's hold; unloaded into the player's inventory when the fleet lands at home.
class FTUECargo final : public Object {
public:
    static void Describe(Fields<FTUECargo>& fields);

    /// Sized from the fleet's units.
    void CreateNew(const FTUEFleet& fleet);
    int64_t GetCurrentAmount() const;
    void AddCargo(const String& itemTemplate, int64_t count);
    Ref<FTUEItemStack> GetItemStack(const String& itemTemplate) const;

    int64_t Capacity = 0;
    /// One stack per resource, in order of first arrival; they have no inventory id.
    std::vector<Ref<FTUEItemStack>> Contents;
};

/// A fleet's mining under way: a straight line from the load at `UpdatedTime` to a full hold at `EndTime`.
class FTUEFleetMining final : public Object {
public:
    static void Describe(Fields<FTUEFleetMining>& fields);

    void CreateNew(int64_t currentTime, const FTUEFleet& fleet, const FTUESpaceNodeContent& node);
    void RecalculateFullTime(double perSecondRate);
    /// The planned load at `time`.
    double CalculateAmountAtTime(int64_t time) const;
    void Accumulate(const FTUEMiningResult& results);
    bool IsFull() const { return UpdatedAmount >= static_cast<double>(TotalCapacity); }
    /// Fills the hold at once, without taking from the node.
    void Fill(int64_t currentTime);

    String ResourceType;
    double UpdatedAmount = 0;
    int64_t UpdatedTime = 0;
    int64_t TotalCapacity = 0;
    int64_t StartingCargo = 0;
    int64_t EndTime = 0;
};

}  // namespace Brask
