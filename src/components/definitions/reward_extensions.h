#pragma once

#include "components/definitions/items.h"
#include "components/definitions/loot.h"

namespace Brask {

class IDefinitionDatabase;

namespace ConsumableDataExtension {

using ItemList = std::vector<Ref<ItemWithAmountData>>;

/// What a reward consumable finally yields: reward consumables inside it are opened (once each, whatever their
/// amount) and equal items merged. Empty for any other consumable.
///
/// Throws `InvalidOperationError` for rewards that contain themselves or are nested absurdly deep.
ItemList GetAllItemsContainedInRewards(const ConsumableData& data, const IDefinitionDatabase& definitionDatabase);
/// Merges every entry of `second` into `first`, and returns `first`.
ItemList& CombineRewardLists(ItemList& first, const ItemList& second);
/// Adds to the entry of the same item, or appends a copy: the definitions' own records are never changed.
void AppendItemToList(ItemList& list, const ItemWithAmountData& item);
/// The amount of the first item that the consumable yields; 0 when it yields none.
int64_t GetTotalRegularRewardsAmount(const ConsumableData& data, const IDefinitionDatabase& definitionDatabase);

}  // namespace ConsumableDataExtension

namespace RewardDefinitionDataExtension {

/// The sum of the fixed rewards; contribution and dynamic rewards do not count.
int64_t GetTotalRegularRewardsAmount(const RewardDefinitionData& data);

}  // namespace RewardDefinitionDataExtension
}  // namespace Brask
