/*
 * Works out what a reward holds in the end, and adds up amounts. A consumable of type Reward is
 * opened recursively through the definition database, and what comes out is merged into one flat
 * list with an entry per item. One opener serves one query, so its cache and path are dropped
 * afterwards, also when it throws.
 */
#include "components/definitions/reward_extensions.h"

#include "components/definitions/i_definition_database.h"

namespace Brask {
namespace {

using ConsumableDataExtension::ItemList;

constexpr size_t MaxRewardDepth = 32;

/// Amounts come from data, so their sum saturates.
int64_t AddAmounts(int64_t left, int64_t right) {
    // An overflow needs two operands of the same sign, so the sign of the right one tells the
    // direction: INT64_MAX plus 1 stays INT64_MAX.
    int64_t sum = 0;
    if (!__builtin_add_overflow(left, right, &sum)) return sum;
    return right > 0 ? INT64_MAX : INT64_MIN;
}

/// Opens nested rewards. Each is opened only once, so rewards that share their contents cannot multiply the work.
class RewardOpener {
public:
    explicit RewardOpener(const IDefinitionDatabase& database) : m_database(&database) {}

    ItemList Open(const String& rewardName) {
        // A reward gets into m_opened only when it is finished, so one that is still being opened
        // misses here and is caught by Enter.
        if (const ItemList* known = m_opened.Find(rewardName)) return *known;
        auto reward = m_database->FindData<RewardDefinitionData>(rewardName);
        if (!reward) return {};

        Enter(rewardName);
        ItemList items;
        for (const auto& entry : reward->Rewards) Collect(*entry, items);
        m_path.pop_back();
        return m_opened.Add(rewardName, std::move(items));
    }

private:
    void Enter(const String& rewardName) {
        if (Contains(m_path, rewardName)) {
            throw InvalidOperationError(fmt::format("Reward {} contains itself", rewardName));
        }
        // The path holds the rewards now being opened, so 32 nested ones pass and the 33rd throws.
        if (m_path.size() == MaxRewardDepth) {
            throw InvalidOperationError(fmt::format("Reward {} is nested too deeply", m_path.front()));
        }
        m_path.push_back(rewardName);
    }

    void Collect(const ItemWithAmountData& entry, ItemList& items) {
        auto item = m_database->FindData<ItemDefinitionData>(entry.Item);
        if (!item) return;
        if (item->ItemType == ItemType::Consumable && item->Consumable &&
            item->Consumable->Type == ConsumableType::Reward) {
            // The entry's own amount is not used: three of a consumable whose reward holds 2 of an
            // item add 2, not 6.
            ConsumableDataExtension::CombineRewardLists(items, Open(item->Consumable->Reward));
        } else {
            ConsumableDataExtension::AppendItemToList(items, entry);
        }
    }

    Ref<const IDefinitionDatabase> m_database;
    std::vector<String> m_path;
    Map<String, ItemList> m_opened;
};

}  // namespace

namespace ConsumableDataExtension {

ItemList GetAllItemsContainedInRewards(const ConsumableData& data, const IDefinitionDatabase& definitionDatabase) {
    if (data.Type != ConsumableType::Reward) return {};
    return RewardOpener(definitionDatabase).Open(data.Reward);
}

ItemList& CombineRewardLists(ItemList& first, const ItemList& second) {
    for (const auto& item : second) AppendItemToList(first, *item);
    return first;
}

void AppendItemToList(ItemList& list, const ItemWithAmountData& item) {
    auto same = std::ranges::find_if(list, [&](const auto& entry) { return entry->Item.IsIdentical(item.Item); });
    if (same == list.end()) {
        // The copy also protects the opener's cached lists, whose records would otherwise grow
        // when a later merge adds to them.
        list.push_back(Make<ItemWithAmountData>(item));
    } else {
        (*same)->Amount = AddAmounts((*same)->Amount, item.Amount);
    }
}

int64_t GetTotalRegularRewardsAmount(const ConsumableData& data, const IDefinitionDatabase& definitionDatabase) {
    const ItemList items = GetAllItemsContainedInRewards(data, definitionDatabase);
    return items.empty() ? 0 : items.front()->Amount;
}

}  // namespace ConsumableDataExtension

int64_t RewardDefinitionDataExtension::GetTotalRegularRewardsAmount(const RewardDefinitionData& data) {
    int64_t total = 0;
    for (const auto& reward : data.Rewards) total = AddAmounts(total, reward->Amount);
    return total;
}

}  // namespace Brask
