#pragma once

#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/proxy_model.h"
#include "screens/shared/profile/models/amount_models.h"
#include "services/game/requirements/dynamic_amount_service.h"

namespace Brask {

class IDefinitionDatabase;
class IEntityTemplate;
class UIDisplayDataModel;

/// One reward: an item with how many of it the reward gives, and for a reward pack how many it holds.
class RewardItemModel final : public ModelBase {
public:
    explicit RewardItemModel(String modelName);

    static Ref<RewardItemModel> CreateRegularRewardItemModel(String modelName, const ItemWithAmountData& itemWithAmount,
                                                             const IDefinitionDatabase& definitionDatabase);
    static Ref<RewardItemModel> CreateDynamicRewardItemModel(String modelName, const ItemWithAmountData& item,
                                                             int64_t amount,
                                                             const IDefinitionDatabase& definitionDatabase);

    /// An unknown name changes nothing.
    void SetItemByName(const String& name, const IDefinitionDatabase& definitionDatabase);
    void SetItemByTemplate(const IEntityTemplate& itemTemplate, const IDefinitionDatabase& definitionDatabase);
    void SetRewardCount(int64_t count) { m_count->SetValue(count); }

private:
    Ref<UIDisplayDataModel> m_displayData;
    Ref<BoolModel> m_hasQuantity;
    Ref<LongModel> m_quantity;
    Ref<LongModel> m_count;
};

/// A contribution among the rewards, answering the keys of a reward item.
class ContributionRewardItemModel final : public ContributionModel {
public:
    ContributionRewardItemModel(String name, int amount, IServiceContext& services);
};

/// What a task or an operation pays out: every reward in "List", the first few in "Visible", and "ShowMore" when
/// there are more than those.
class RewardListModel final : public NamedModelCollection {
public:
    static constexpr int DEFAULT_VISIBLE = 4;

    RewardListModel(String modelName, IServiceContext& services);

    void SetRewardData(const RewardDefinitionData& rewardDef, const CachedDynamicRules& cachedDynamicRules);
    void Clear();

    const Ref<ListModelCollection>& List() const { return m_list; }
    const Ref<ListModelCollection>& Visible() const { return m_visible; }

private:
    void Append(const Ref<ModelBase>& entry, int& visibleCount);

    WeakRef<IServiceContext> m_services;
    Ref<IDefinitionDatabase> m_definitionDatabase;
    int m_numVisible = DEFAULT_VISIBLE;
    Ref<ListModelCollection> m_list = Add<ListModelCollection>("List", true);
    Ref<ListModelCollection> m_visible = Add<ListModelCollection>("Visible", false);
    Ref<BoolModel> m_showMore = Add<BoolModel>("ShowMore", false);
};

}  // namespace Brask
