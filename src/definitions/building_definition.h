#pragma once

#include "components/definitions/buildings.h"

namespace Brask {

/// A building that a faction can build, with its tables resolved.
class BuildingDefinition final : public Object {
public:
    /// What the step from `level` to the next costs. Nothing for a level outside the table.
    std::vector<Ref<ItemWithAmountData>> CostOfLevel(int level) const;
    std::vector<Ref<ItemWithAmountData>> PurchaseCost() const { return CostOfLevel(0); }
    /// The progress points that construction takes; 0 for an empty level table.
    int64_t PurchaseBuildPoints() const;

    String Name;  ///< The building's template name.
    Ref<BuildingLevelTableData> BuildingLevelTable;
    String PrefabName;
    std::vector<String> Tags;
    Generated::DataComponents::BuildingType BuildingType{};

private:
    Ref<BuildingLevelEntryData> FindLevel(int level) const;
};

/// A slot of the player base, with the buildings that one faction may place in it.
class BuildingSlotDefinition final : public Object {
public:
    int SlotID = 0;
    std::vector<Ref<BuildingDefinition>> Buildings;
    std::vector<String> Requirements;
    Ref<BuildingSlotData> Data;
};

}  // namespace Brask
