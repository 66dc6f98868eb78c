/*
 * Answers cost and build-point questions from a building's level table through one bounds-checked
 * look-up, so a missing table or level gives an empty cost or zero points instead of failing.
 */
#include "definitions/building_definition.h"

namespace Brask {

std::vector<Ref<ItemWithAmountData>> BuildingDefinition::CostOfLevel(int level) const {
    auto entry = FindLevel(level);
    return entry ? entry->Cost : std::vector<Ref<ItemWithAmountData>>();
}

int64_t BuildingDefinition::PurchaseBuildPoints() const {
    auto entry = FindLevel(0);
    return entry ? entry->UpgradePoints : 0;
}

// With three levels, 0 to 2 find an entry, while -1 and 3 give null.
Ref<BuildingLevelEntryData> BuildingDefinition::FindLevel(int level) const {
    if (!BuildingLevelTable || level < 0 || level >= CountOf(BuildingLevelTable->Levels)) return nullptr;
    return BuildingLevelTable->Levels[level];
}

}  // namespace Brask
