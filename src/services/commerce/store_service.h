#pragma once

#include "components/forward.h"
#include "foundation/entity/entity_template.h"
#include "sdk_bridge/purchases/tessel_bridge_mtx_catalog_item.h"
#include "sdk_bridge/purchases/tessel_bridge_mtx_transaction.h"

namespace Brask {

class ILocalPlayerService;
class IServiceContext;
class MTXError;
class Offer;

/// One store item, with what sells it: for real money an SKU and the SDK's catalog item, and the offer that applies to
/// the local player. An item with an SKU always sells for real money, even while the catalog has not arrived.
class StoreItemContainer final : public Object {
public:
    StoreItemContainer(Ref<IEntityTemplate> storeItemTemplate, Ref<IEntityTemplate> offerTemplate,
                       Ref<IEntityTemplate> mtxItemTemplate, Ref<IEntityTemplate> skuItem,
                       Ref<TesselBridge_MTXCatalogItem> mtxCatalogItem);

    const Ref<IEntityTemplate> StoreItemTemplate;
    const Ref<IEntityTemplate> MTXItemTemplate;
    const Ref<IEntityTemplate> SKUItem;
    const Ref<IEntityTemplate> OfferTemplate;
    /// Bound when the store is built, or at the first purchase when the catalog came later.
    Ref<TesselBridge_MTXCatalogItem> MTXCatalogItem;

    /// The product id of the SKU for this platform; null for an item that sells for its cost.
    String Sku() const;

    String Name() const { return StoreItemTemplate->Name(); }
    /// A text id; empty without display data.
    String DisplayName() const;
    Ref<StoreItemDefinitionData> StoreItemDefinition() const;
    Ref<OfferDefinitionData> OfferDefinition() const;
    bool IsValidOffer() const { return OfferTemplate != nullptr; }
    bool IsOffer() const;
    bool IsMTXItem() const { return MTXItemTemplate != nullptr; }
    bool HasResourceCost() const;
    bool Enabled() const;
    /// A tag of any type with that key.
    bool HasTag(std::string_view tag) const;
    bool IsRecommendationDefinition() const { return HasTag("recommended"); }

    /// The offer's rewards, then those of the item's reward definition.
    void GetRewards(IServiceContext& services, std::vector<Ref<ItemWithAmountData>>& list) const;
    static int64_t GetRewardAmountForItemType(const std::vector<Ref<ItemWithAmountData>>& list, const String& item);
    /// Merged by item, in order of first appearance; the input is left alone.
    static std::vector<Ref<ItemWithAmountData>> AggregateRewardList(const std::vector<Ref<ItemWithAmountData>>& list);
};

/// The store's items, and every purchase that the store screens ask for: for real money through the purchase service,
/// for an in-game currency after the player confirms it, through the game server. Main thread only.
class StoreService final : public Object {
public:
    /// The purchase service must be registered already.
    explicit StoreService(IServiceContext& services);
    ~StoreService() override;

    Event<> OnPurchaseSuccess;
    Event<> OnPurchaseFailure;
    Event<> OnPurchaseCancelled;

    /// Builds the items from the definitions, binding the catalog items that the SDK has at this moment.
    void Initialize();

    const std::vector<Ref<StoreItemContainer>>& AllItems() const { return m_storeItems; }
    const Ref<StoreItemContainer>& LastPurchasedItem() const { return m_lastPurchasedItem; }
    Ref<StoreItemContainer> FindByStoreItemName(const String& name) const;
    Ref<StoreItemContainer> FindBySKU(const String& sku) const;

    /// `offer` may be null; `quantity` counts only for an in-game currency.
    void PurchaseStoreItem(const Ref<StoreItemContainer>& storeItem, const Ref<Offer>& offer, int quantity);

    bool HasVisibilityRequirements(const StoreItemContainer& container) const {
        return HasVisibilityRequirements(*container.StoreItemTemplate);
    }
    bool HasVisibilityRequirements(const IEntityTemplate& definition) const;
    bool MeetsVisibilityRequirements(const StoreItemContainer& container) const {
        return MeetsVisibilityRequirements(*container.StoreItemTemplate);
    }
    bool MeetsVisibilityRequirements(const IEntityTemplate& definition) const;
    static bool IsRecommendationDefinition(const IEntityTemplate& definition);
    static bool IsEnabledDefinition(const IEntityTemplate& definition);
    static bool HasOfferDefinition(const IEntityTemplate& definition);
    static bool ContainsFlag(const IEntityTemplate& definition, std::string_view flag);

    static void ConfirmSpendPopup(IServiceContext& services, const String& title, const String& message,
                                  bool localizeMessage, Action yesAction);
    void HandlePurchaseError(IServiceContext& services, const String& title, const String& message,
                             bool localizeMessage);
    /// The player's resources ("grind") and premium currency ("premium"), as purchase telemetry is built with them.
    Json BuildInventoryBalances() const;

private:
    Ref<IEntityTemplate> GetOfferForPlayer(const IEntityTemplate& storeItem) const;
    void RequestPurchase(const Ref<StoreItemContainer>& container, const Ref<Offer>& offer, int quantity);
    void HandleOfferPurchased(const Ref<StoreItemContainer>& container, const Ref<Offer>& offer);
    void MTXSuccessHandler(const Ref<TesselBridge_MTXTransaction>& transaction);
    void MTXErrorHandler(const Ref<MTXError>& error);
    void GenerateMTXTelemetry(const String& status, const String& statusCode, const String& transactionId,
                              const Ref<StoreItemContainer>& container) const;
    void ShowMessage(const String& title, const String& message, bool localizeMessage);

    WeakRef<IServiceContext> m_services;
    std::vector<Ref<StoreItemContainer>> m_storeItems;
    Ref<StoreItemContainer> m_lastPurchasedItem;
    Subscriptions m_subscriptions;
};

/// The store items that the server recommends to the local player. Lives while the game state runs.
class StoreRecommendationsService final : public Object {
public:
    explicit StoreRecommendationsService(IServiceContext& services);

    /// Store item names; none when the player's entity has no recommendations.
    std::optional<std::vector<String>> GetActiveRecommendations() const;

private:
    WeakRef<IServiceContext> m_services;
    Ref<ILocalPlayerService> m_localPlayerService;
};

}  // namespace Brask
