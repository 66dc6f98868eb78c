#pragma once

#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "screens/shared/store/inventory_store_data.h"
#include "screens/store/inventory_store_item_model.h"
#include "services/game/inventory/i_inventory_service.h"

namespace Brask {

class EntityModel;

class BuildingModel;
class IDefinitionDatabaseService;
class OperationEventBasicModel;
class IEntityTemplateProvider;
class ILocalizationService;
class ILocalPlayerService;
class INavigationFlowService;
class INavigationService;
class ISharedModelService;
class ITimeProvider;
class IUIActionRegistry;
class ItemModel;
class MetaInfoDataProcessor;
class OfferService;
class PlanetSpaceNodeModel;
class RequirementStatusChangeEvent;
class SelectedInventoryItemModel;
class StoreService;

/// The amount of a resource that the player needs, with the resource itself.
class RequiredResourceModel final : public ModelBase {
public:
    RequiredResourceModel(String resourceName, int64_t requiredAmount, IServiceContext& services);
};

/// The blueprint that a crafting material is wanted for: the blueprint, the player's stock of the material and the
/// amount of it that the blueprint's recipe asks for.
class BlueprintStoreModel final : public ModelBase {
public:
    BlueprintStoreModel(const String& blueprintName, const String& materialName, IServiceContext& services,
                        EntityId inventoryId);
};

/// One category tab of the inventory store.
class InventoryStoreCategoryModel final : public ModelBase {
public:
    InventoryStoreCategoryModel(String modelName, const Ref<UIDisplayFieldsData>& displayFields,
                                const Ref<UIModelData>& modelData, Ref<UICustomTagsData> tags,
                                IServiceContext& services);

    /// The key of the first category tag; null without one.
    String GetCategoryName() const;
    void Select() { m_highlighted->SetValue(true); }
    void Deselect() { m_highlighted->SetValue(false); }

private:
    Ref<BoolModel> m_highlighted;
    Ref<UICustomTagsData> m_customtags;
};

/// The inventory store: what the player owns beside what the store sells for an in-game price, opened plainly or for
/// the work of another screen, whose countdown it shows and whose items it highlights.
class InventoryStoreDataProvider final : public BraskUIDataProviderBase {
public:
    static constexpr const char* CONFIG_TEMPLATE_NAME = "inventory_store_config_default";
    static constexpr const char* USE_MULTIPLE_ITEMS_STATE = "Use Multiple Items Menu";
    // What the toasts after a use and after a purchase for the served work say.
    static constexpr const char* ItemUsedTitle = "txt_store_item_used_title";
    static constexpr const char* ItemUsedBody = "txt_store_item_used_body";
    /// What a reward gave, as a list of `ItemGainedPart`s.
    static constexpr const char* ItemUsedGaveBody = "txt_store_item_used_gave_body";
    static constexpr const char* ItemGainedPart = "txt_store_item_gained";
    static constexpr const char* ItemBoughtTitle = "txt_store_item_bought_title";
    static constexpr const char* ItemBoughtBody = "txt_store_item_bought_body";

    static void Describe(Fields<InventoryStoreDataProvider>& fields);
    void Initialize(IServiceContext& services) override;

    /// From "StoreData".
    Ref<InventoryStoreData> StoreData;
    /// From "StoreTransactionData", when a use that went through another screen comes back.
    Ref<InventoryTransactionData> StoreTransactionData;

    void CloseMenu();
    /// Selects the first entry when it is highlighted.
    void SelectFirstItem();
    /// Uses one of the selected entry, without the checks of "UseItem".
    void UseSelectedItem();

    const Ref<ListModelCollection>& ItemList() const { return m_ItemList; }
    Ref<InventoryStoreItemModel> GetItemByName(const String& itemName) const;
    Ref<InventoryStoreItemModel> SelectedItem() const;

private:
    void OnDispose() override;
    void CreateModels();
    void ApplyContext(const Ref<InventoryStoreData>& context);
    void ApplySelectedEntity(const InventoryStoreData& context);
    void ApplyBuildingContext(const InventoryStoreData& context);
    void SetBuildingUpgradingHeader(const BuildingModel& building);
    void ConfigureCountdown();
    /// The served work is over: its header goes, its model is let go and the parameters named are dropped.
    void EndServedWork(BoolModel& shown, std::initializer_list<const char*> parameters);
    void OnFleetUpdated(const Ref<EntityModel>& fleet);
    /// "UseItem" on the entry: checked, then used once or through the menu of how many.
    void TryUse(const Ref<InventoryStoreItemModel>& entry);
    /// Says in a toast what a use took from the inventory.
    void TellUsed(const TransactionData& transaction);
    void OnBuildingLevelChanged();
    void OnUnitTrainingUpdated();
    void OnResearchProgressUpdated();
    void OnUnitRepairComplete();
    void OnFlagshipRepairComplete();
    void OnOperationModified(const Ref<OperationEventBasicModel>& model);
    void OnSpaceNodeMoved();
    void ReleaseContextModel();

    // The list, the category tabs and the selection.
    void LoadCategoryModels();
    void LoadItemModels();
    void ClearModelList();
    void SortItemList();
    void RefreshModelList();
    bool TryAddModelForInventoryItem(const Ref<RuntimeEntity>& inventoryEntry);
    bool TryAddModelForStoreItem(const Ref<StoreItemContainer>& container, const Ref<Brask::Offer>& offer);
    RarityIdentifier GetConsumableDataRarity(const Ref<ConsumableData>& consumable) const;
    void SelectItemModel(const Ref<InventoryStoreItemModel>& modelToSelect);
    void ClearSelection();
    void SetInitialItemSelection();
    void SelectCategory(const Ref<InventoryStoreCategoryModel>& category);
    void SubscribeToConsumableChanges();
    void UnsubscribeToConsumableChanges();
    void OnItemChanged(const Ref<RuntimeEntity>& itemEntity);
    void OnRequirementChanged(const RequirementStatusChangeEvent& event);
    bool IsInUseMultipleItemsMenu() const;
    void HandleSelectItem(std::string_view actionName, const Values& params);
    void HandleSelectCategory(std::string_view actionName, const Values& params);

    // Use, purchase and instant rush.
    void HandleUseItem(std::string_view actionName, const Values& params);
    void HandleUseAllOfItem(std::string_view actionName, const Values& params);
    void HandleUseItemWithQuantity(std::string_view actionName, const Values& params);
    void HandlePurchaseItem(std::string_view actionName, const Values& params);
    void HandlePurchaseItemWithQuantity(std::string_view actionName, const Values& params);
    void HandleContextualInstantRush();
    ConsumableTargetEntityType GetTargetEntityTypeForConsumable(const Ref<ConsumableData>& consumable) const;
    String GetTargetEntity(ConsumableTargetEntityType type) const;
    void UseItem(const Ref<InventoryStoreItemModel>& itemModel, int quantity);
    void StartTransaction(const Ref<TransactionData>& transaction);
    void HandOver(const Ref<TransactionData>& transaction, const String& transition);
    void PurchaseItem(const Ref<InventoryStoreItemModel>& storeItem, int quantity);
    void ShowErrorPopup(const String& title, const String& message, bool localizeMessage);
    void SetActionRegistryValidForAction(std::string_view action);
    void StorePurchaseSuccess();
    void StorePurchaseFailure() { SetActionRegistryValidForAction("PurchaseItem"); }
    void StorePurchaseCancel() { SetActionRegistryValidForAction("PurchaseItem"); }

    // Seen and expiry tracking.
    int64_t GetCurrentTimeSeconds() const;
    bool CannotUpdateSeenMetaInfo() const;
    void UpdateInventorySeenMetaInfoIfNeeded();
    void InitializeMetaInfo(InventoryStoreItemModel& itemModel, const Ref<ItemDefinitionData>& itemDefinition);
    void SynchronizeMetaInfo(InventoryStoreItemModel& itemModel);
    void SynchronizeMetaInfo(InventoryStoreItemModel& itemModel, const ItemMetaInfoData& metaInfo);
    void AddMetaInfoProcessorIfNeeded(const std::vector<int64_t>& currentItemExpirations);
    void RemoveMetaInfoProcessorIfCreated();
    void UpdateMetaInfoModels();
    void OnMetaInfoChanged(const String& updatedItem, const Ref<ItemMetaInfoData>& metaInfoData);
    Ref<ItemMetaInfoData> FindMetaInfo(const String& itemTemplate) const;

    bool m_clearStoreTransactionDataOnDispose = true;
    Ref<NamedModelCollection> m_rootModel = Make<NamedModelCollection>("InventoryStore");
    Ref<ListModelCollection> m_ItemList = Make<ListModelCollection>("ItemList", true);
    Ref<ListModelCollection> m_CategoryList = Make<ListModelCollection>("StoreCategories", true);
    Ref<SelectedInventoryItemModel> m_selectedItem;
    Ref<BoolModel> m_hasSelection;
    Ref<ProxyModel> m_selectedCategory;
    Ref<ProxyModel> m_selectedEntity;
    Ref<StringModel> m_selectedEntityType;
    Map<String, String> m_parameters;
    Ref<ProxyModel> m_requiredResourceModel;
    Ref<ProxyModel> m_blueprintModel;
    Ref<BoolModel> m_showCommander;
    Ref<BoolModel> m_showFleet;
    /// What is being bought, until the store service says how the purchase went.
    struct Purchase {
        Ref<InventoryStoreItemModel> Item;
        int Quantity = 0;
    } m_purchase;
    Ref<BoolModel> m_showBuildingUpgrade;
    Ref<BoolModel> m_showShipConstructionQueue;
    Ref<BoolModel> m_showUnitRepairQueue;
    Ref<BoolModel> m_showOperation;
    Ref<BoolModel> m_showResearch;
    Ref<BoolModel> m_showCrafting;
    Ref<BoolModel> m_showRequiredResource;
    Ref<StringModel> m_contextualHeaderText;
    Ref<BoolModel> m_showContextualHeader;
    Ref<ProxyModel> m_contextualHeaderTimer;
    Ref<ProxyModel> m_contextualHeaderFreeRush;
    Ref<BoolModel> m_showFlagshipRepairQueue;

    Ref<IInventoryService> m_inventoryService;
    Ref<ILocalPlayerService> m_localPlayerService;
    Ref<IDefinitionDatabaseService> m_definitionDatabaseService;
    Ref<IEntityTemplateProvider> m_templateProvider;
    Ref<INavigationService> m_navigationService;
    Ref<INavigationFlowService> m_navigationFlowService;
    Ref<ISharedModelService> m_sharedModelService;
    Ref<ITimeProvider> m_universeTimeProvider;
    Ref<IUIActionRegistry> m_actionRegistry;
    Ref<ILocalizationService> m_localizationService;
    Ref<StoreService> m_storeService;
    Ref<OfferService> m_offerService;

    Ref<MetaInfoDataProcessor> m_metaInfoProcessor;
    Action m_metaInfoUnhook;
    bool m_usesViewConfig = false;
    int64_t m_minTimeInventoryOpenSecs = 0;
    int64_t m_minTimeItemOnScreenSecs = 0;
    int64_t m_inventoryOpenedAt = 0;
    Ref<InventoryStoreConfigDefinitionData> m_configData;
    Ref<InventoryStoreItemModelComparer> m_storeItemComparer;
    Ref<IInventoryStoreItemFilter> m_contentsFilter;
    Ref<IInventoryStoreItemFilter> m_highlightFilter;
    Ref<InventoryStoreData> m_originalIntent;
    std::vector<String> m_activeRecommendations;
    Map<String, Ref<StoreItemContainer>> m_recommendationDefinitions;
    std::vector<Ref<Brask::Offer>> m_offers;
    std::vector<String> m_inventoryItemSubscriptions;
    Map<Ref<IEntityTemplate>, bool> m_itemsRequirementVisibility;
    /// The context model that the store made, and so disposes.
    Ref<ModelBase> m_ownedContextModel;
    /// The required-resource or blueprint model of the header, which the store made.
    Ref<ModelBase> m_ownedHeaderModel;
    Subscriptions m_contextSubscriptions;
    ::Brask::OnItemChanged m_itemChanged;
    ::Brask::OnMetaInfoChanged m_metaInfoChanged;
};

}  // namespace Brask
