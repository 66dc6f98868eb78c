/*
 * Turns a reward definition into rows for the interface. The list model takes the regular rewards
 * first, then the dynamic ones as a service resolves them, then the contribution, and appends each
 * row to the full list and, while there is room, to the visible one. Item rows get their display
 * data from the definition database. Contribution rows add the same quantity keys, so both kinds
 * can be bound by one row layout.
 */
#include "screens/shared/store/reward_list_model.h"

#include "components/definitions/i_definition_database.h"
#include "components/definitions/items.h"
#include "components/definitions/loot.h"
#include "components/definitions/objectives.h"
#include "components/definitions/presentation.h"
#include "components/definitions/reward_extensions.h"
#include "core/numbers.h"
#include "foundation/service_context.h"
#include "screens/shared/profile/models/ui_display_data_model.h"

namespace Brask {

RewardItemModel::RewardItemModel(String modelName) : ModelBase(std::move(modelName)) {
    m_displayData = Add<UIDisplayDataModel>("DisplayData");
    m_hasQuantity = Add<BoolModel>("HasQuantity", false);
    m_quantity = Add<LongModel>("Quantity", 1);
    m_count = Add<LongModel>("Count", 0);
    m_displayData->ConfigureProxyToName(*Add<ProxyModel>("Name"));
    m_displayData->ConfigureProxyToImage(*Add<ProxyModel>("Image"));
    // "Amount" refers to the count model itself, so SetRewardCount changes what both keys show.
    Add<ProxyModel>("Amount")->ChangeReferencedModel(m_count);
}

Ref<RewardItemModel> RewardItemModel::CreateRegularRewardItemModel(String modelName,
                                                                   const ItemWithAmountData& itemWithAmount,
                                                                   const IDefinitionDatabase& definitionDatabase) {
    // A regular reward is the dynamic case with the amount taken from the item's own data.
    return CreateDynamicRewardItemModel(std::move(modelName), itemWithAmount, itemWithAmount.Amount,
                                        definitionDatabase);
}

Ref<RewardItemModel> RewardItemModel::CreateDynamicRewardItemModel(String modelName, const ItemWithAmountData& item,
                                                                   int64_t amount,
                                                                   const IDefinitionDatabase& definitionDatabase) {
    auto model = Make<RewardItemModel>(std::move(modelName));
    // A name without a definition still yields a row: it has its count but no display data.
    model->SetItemByName(item.Item, definitionDatabase);
    model->SetRewardCount(amount);
    return model;
}

void RewardItemModel::SetItemByName(const String& name, const IDefinitionDatabase& definitionDatabase) {
    if (const auto found = name.IsNull() ? nullptr : definitionDatabase.TryGetDefinition(name)) {
        SetItemByTemplate(*found, definitionDatabase);
    }
}

void RewardItemModel::SetItemByTemplate(const IEntityTemplate& itemTemplate,
                                        const IDefinitionDatabase& definitionDatabase) {
    m_displayData->SetData(itemTemplate.Current<UIDisplayData>());
    const auto item = itemTemplate.Current<ItemDefinitionData>();
    // Only a consumable that names a reward counts as a pack. Its quantity is the total of the
    // regular rewards inside, separate from the count, which says how many packs are given.
    if (item && item->ItemType == ItemType::Consumable && item->Consumable &&
        !item->Consumable->Reward.IsNullOrEmpty()) {
        const int64_t quantity =
            ConsumableDataExtension::GetTotalRegularRewardsAmount(*item->Consumable, definitionDatabase);
        m_quantity->SetValue(quantity);
        // A pack holding 5 shows its quantity, while one holding a single item does not.
        m_hasQuantity->SetValue(quantity >= 2);
    } else {
        // Only the flag is reset and "Quantity" keeps its earlier value, so a reader has to check
        // "HasQuantity" first.
        m_hasQuantity->SetValue(false);
    }
}

// The two keys keep these fixed values, since a contribution is never a pack.
ContributionRewardItemModel::ContributionRewardItemModel(String name, int amount, IServiceContext& services)
    : ContributionModel(std::move(name), amount, services) {
    Add<BoolModel>("HasQuantity", false);
    Add<LongModel>("Quantity", 1);
}

RewardListModel::RewardListModel(String modelName, IServiceContext& services)
    : NamedModelCollection(std::move(modelName)),
      m_services(&services),
      m_definitionDatabase(services.GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase()) {
    // Without this configuration the visible count stays at DEFAULT_VISIBLE.
    const auto config = m_definitionDatabase->FindData<OperationsConfigDefinitionData>("operations_config");
    // A configuration that leaves the count out keeps the default: its unset marker is no count.
    if (config && IsSet(config->NumRewardsInList)) m_numVisible = config->NumRewardsInList;
}

void RewardListModel::Clear() {
    m_visible->Clear();
    m_list->Clear();
    m_showMore->SetValue(false);
}

// Both lists receive the same row object. The caller owns the running count and must start it at 0
// together with emptied lists, or the visible list gets the wrong number of rows.
void RewardListModel::Append(const Ref<ModelBase>& entry, int& visibleCount) {
    m_list->Add(entry);
    if (visibleCount < m_numVisible) {
        m_visible->Add(entry);
        ++visibleCount;
    }
}

void RewardListModel::SetRewardData(const RewardDefinitionData& rewardDef,
                                    const CachedDynamicRules& cachedDynamicRules) {
    // The lists are emptied here without Clear(), so "ShowMore" is set once, to its final value,
    // and does not drop to false in between.
    m_visible->Clear();
    m_list->Clear();
    int visibleCount = 0;
    for (const auto& reward : rewardDef.Rewards) {
        // Null entries are skipped and take up no visible place.
        if (reward)
            Append(RewardItemModel::CreateRegularRewardItemModel("", *reward, *m_definitionDatabase), visibleCount);
    }
    const auto services = m_services.Lock();
    // When the services are gone, the regular rewards are still listed, but the dynamic ones and
    // the contribution are left out.
    if (!rewardDef.DynamicRewards.empty() && services) {
        const auto amounts = services->GetProvider<IDynamicAmountService>();
        for (const auto& reward : amounts->GetRewards(rewardDef.DynamicRewards, cachedDynamicRules)) {
            if (reward) {
                Append(
                    RewardItemModel::CreateDynamicRewardItemModel("", *reward, reward->Amount, *m_definitionDatabase),
                    visibleCount);
            }
        }
    }
    // The contribution comes last, so with four visible places it shows after three items but is
    // only in the full list after four. IsSet is tested besides the sign so that the marker of a
    // left-out value is not paid out as an amount.
    if (rewardDef.Contribution > 0 && IsSet(rewardDef.Contribution) && services) {
        Append(Make<ContributionRewardItemModel>("", rewardDef.Contribution, *services), visibleCount);
    }
    // Six rows with four visible places give true; exactly four give false.
    m_showMore->SetValue(m_numVisible < m_list->Count());
}

}  // namespace Brask
