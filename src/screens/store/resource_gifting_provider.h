#pragma once

#include "components/forward.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/bounded_number_model.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/entity_id.h"

namespace Brask {

/// One resource of a gift: how much goes, its tax and what arrives.
class ResourceStackModel final : public NamedModelCollection {
public:
    ResourceStackModel(String resourceName, int64_t available, int64_t assigned, IServiceContext& services);

    const String& ResourceName() const { return m_resourceName; }
    /// The range 0 to `amount`, with the amount chosen.
    void SetAmount(int64_t amount);
    const Ref<SoftBoundedNumberModel>& Amounts() const { return m_amounts; }

private:
    String m_resourceName;
    Ref<SoftBoundedNumberModel> m_amounts;
};

/// The resources of a gift, one stack each, in the order of the alliance settings.
class ResourceGiftingUnitModel final : public ListModelCollection {
public:
    ResourceGiftingUnitModel(String name, IServiceContext& services);

    void SetUnits(const std::vector<Ref<ItemWithAmountData>>& available,
                  const std::vector<Ref<ItemWithAmountData>>& assigned);
    void SetUnits(const std::vector<Ref<ItemWithAmountData>>& units) { SetUnits(units, units); }

private:
    WeakRef<IServiceContext> m_services;
};

/// Sends resources to a fellow alliance member, within the alliance's gift limit and less its tax.
class ResourceGiftingProvider final : public BraskUIDataProviderBase {
public:
    static constexpr int RESOURCE_INCREMENT = 1;

    static void Describe(Fields<ResourceGiftingProvider>& fields);
    void Initialize(IServiceContext& services) override;

    /// From "ResourceGiftRecipientPlayer".
    String RecipientPlayer;

private:
    /// On a resource's stack, a step at a time.
    ActionResult ChangeGift(const Ref<ModelBase>& model, int step);
    ActionResult AddToGift(const DataAction& action) { return ChangeGift(action.Model, RESOURCE_INCREMENT); }
    ActionResult RemoveFromGift(const DataAction& action) { return ChangeGift(action.Model, -RESOURCE_INCREMENT); }
    /// On a stack's amount.
    ActionResult SetAmount(const DataAction& action);
    void Recompute();
    void Confirm();
    void Send();

    EntityId m_recipientId;
    Ref<AllianceSettingsData> m_settings;
    int m_giftMax = 0;
    std::vector<Ref<ItemWithAmountData>> m_assignedUnits;
    Ref<ProxyModel> m_player;
    Ref<LongModel> m_total;
    Ref<LongModel> m_taxTotal;
    Ref<LongModel> m_afterTaxTotal;
    Ref<BoolModel> m_overSizeLimit;
    Ref<ResourceGiftingUnitModel> m_assignedResources;
    Ref<StringModel> m_eta;
};

}  // namespace Brask
