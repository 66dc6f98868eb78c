#pragma once

#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/service_context.h"
#include "ui/binding/models/image_models.h"

namespace Brask {

class IEntityTemplate;
class ItemInventoryProcessor;
class ProxyModel;

/// The tooltip of one resource that a store item shows: the amount held against the storage capacity, the base's
/// production per hour with the part that buffs add, the production buffs that apply, how much the player's reward
/// consumables hold of it, and "GetResources", which opens the store where more of it is sold.
class ResourceTooltipModel final : public NamedModelCollection {
public:
    ResourceTooltipModel(IServiceContext& services, String modelName, Ref<IEntityTemplate> resourceTemplate);

    Ref<ModelBase> GetModel(std::string_view modelName) override;

    /// Recomputes amount, capacity, rates and the buff list.
    void OnResourceUpdated(const Ref<IEntityTemplate>& resourceTemplate);

protected:
    void OnDispose() override;

private:
    void GetResources();
    void OnItemGenerationRateChange(const String& resource);
    void UpdateConsumableInventoryCountModel();
    void BuffsUpdated(const PropertyChangedEventArgs& eventArgs);
    float BuildingProductionRate() const;
    void PointBuffListAtPlayerBuffs();

    WeakRef<IServiceContext> m_services;
    Ref<IEntityTemplate> m_template;
    Ref<ItemInventoryProcessor> m_inventoryProcessor;
    Ref<StringModel> m_resourceTitle;
    Ref<UIDisplayDataImageModel> m_resourceImage;
    Ref<LongModel> m_currentResourceAmount;
    Ref<LongModel> m_currentResourceCapacity;
    Ref<FloatModel> m_currentProductionRate;
    Ref<FloatModel> m_buffedRateIncrease;
    Ref<FloatModel> m_totalProductionRate;
    Ref<StringModel> m_resourceRateUnit;
    Ref<StringModel> m_buttonText;
    Ref<ProxyModel> m_buffList;
    Ref<ListModelCollection> m_emptyBuffsModel = Make<ListModelCollection>("");
    Ref<BoolModel> m_hasTemporaryBuff;
    Ref<BoolModel> m_hasConsumableBuff;
    Ref<LongModel> m_consumableInventoryCount;
    /// The one proxy to the local player's buffs, re-pointed at each update and disposed with the tooltip.
    Ref<ProxyModel> m_playerBuffs;
};

}  // namespace Brask
