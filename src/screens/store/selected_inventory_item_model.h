#pragma once

#include "foundation/binding/models/bounded_number_model.h"
#include "foundation/binding/models/proxy_model.h"
#include "services/game/inventory/i_inventory_service.h"

namespace Brask {

class IDefinitionDatabaseService;
class ILocalizationService;
class ILocalPlayerService;
class IServiceContext;
class InventoryStoreItemModel;

/// The side panel of the inventory store: what one use of the selected entry gives, how many to use or buy, the
/// total price of a purchase and the labels of the use buttons.
class SelectedInventoryItemModel final : public ModelBase {
public:
    SelectedInventoryItemModel(String modelName, IServiceContext& services);

    Ref<InventoryStoreItemModel> ItemModel() const;
    /// Writing null leaves the rest of the panel as it was.
    void SetItemModel(const Ref<InventoryStoreItemModel>& item);
    /// Recomputes the panel for the entry; also after the entry's count changed.
    void OnItemModelChanged();

    int GetUseQuantity() const { return m_useAmounts->AsInt(); }
    int GetMaxUseQuantity() const { return m_useAmounts->Max->AsInt(); }
    int GetPurchaseQuantity() const { return m_purchaseAmounts->AsInt(); }
    /// How many of the entry the player can pay for, at most 2,147,483,647; 0 without a price, or with a price of 0.
    int64_t AffordableCount(InventoryStoreItemModel& item) const;

protected:
    void OnDispose() override;

private:
    void OnResourceChanged(const Ref<RuntimeEntity>& itemEntity);
    void OnPurchaseAmountChanged(const Ref<BoundedNumberModel>&);
    void OnUseAmountChanged(const Ref<BoundedNumberModel>&);
    void UpdateTotalCost();
    void UpdateRewardDescription();

    WeakRef<IServiceContext> m_services;
    Ref<IDefinitionDatabaseService> m_definitionDatabaseService;
    Ref<IInventoryService> m_inventoryService;
    Ref<ILocalPlayerService> m_playerService;
    Ref<ILocalizationService> m_localizationService;
    Ref<ProxyModel> m_itemModel;
    Ref<SoftBoundedNumberModel> m_purchaseAmounts;
    Ref<LongModel> m_totalCostModel;
    Ref<SoftBoundedNumberModel> m_useAmounts;
    Ref<StringModel> m_rewardDesc;
    Ref<StringModel> m_rewardAmount;
    Ref<StringModel> m_rewardName;
    Ref<StringModel> m_useLabel;
    Ref<StringModel> m_useAllLabel;
    /// Whether the entry can be used from the store: an owned consumable whose use the store can carry out.
    Ref<BoolModel> m_canUse;
    int64_t m_rewardAmountPerItem = 0;
    float m_rewardMultiplierPerItem = 0;
    int m_rewardTimeSecondsPerItem = 0;
    EntityId m_inventoryId;
    OnItemChanged m_resourceListener;
};

}  // namespace Brask
