/*
 * Builds the store's list by joining each store item definition with the player's offer, its
 * purchase entry and the platform's catalog item, then carries a purchase through to its result.
 * `Initialize` fills the list that the lookups search, so nothing can be found before it has run.
 * Items with an SKU go to the purchase service, whose answers come back through the two MTX
 * handlers; other items are checked against the inventory, confirmed by the player and sent as a
 * server request. Both ways report through the same success and failure events. The remaining code
 * reads rules from definition tags and recommendations from the local player's entity.
 */
#include "services/commerce/store_service.h"

#include "components/definitions/i_definition_database.h"
#include "components/definitions/loot.h"
#include "components/definitions/shared.h"
#include "components/definitions/store.h"
#include "components/messages/purchases.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_auth_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/ui/i_localization_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "contracts/ui/message_box_types.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "server_api/requests/i_player_request_service.h"
#include "services/account/telemetry/brask_telemetry_controller.h"
#include "services/account/telemetry/tally_events.h"
#include "services/commerce/mtx_service.h"
#include "services/commerce/offer_service.h"
#include "services/game/inventory/i_inventory_service.h"
#include "services/game/preferences/i_user_preference_service.h"
#include "services/game/requirements/i_requirements_service.h"

namespace Brask {
namespace {

// Text keys, not finished texts: they have to be passed on with localization turned on.
constexpr const char* CantPurchaseTitle = "txt_store_cant_purchase_title";
constexpr const char* UnknownErrorBody = "txt_store_purchase_unknown_error_body";

// Returns a copy, and an empty list when the tag data or its custom tags are missing, so callers
// can loop without checking for either.
std::vector<Ref<UITagElementData>> TagsOf(const IEntityTemplate& definition) {
    const auto tags = definition.Current<UITagData>();
    return tags && tags->UICustomTags ? tags->UICustomTags->TagElements : std::vector<Ref<UITagElementData>>();
}

// Keeps the order of the tags and any duplicates, and skips null entries. Tags of Flag "a",
// Faction "b" and Flag "c" give "a" and "c" when asked for Flag.
std::vector<String> KeysOfType(const std::vector<Ref<UITagElementData>>& tags, UITagType type) {
    std::vector<String> keys;
    for (const auto& tag : tags) {
        if (tag && tag->Type == type) keys.push_back(tag->Key);
    }
    return keys;
}

}  // namespace

// Only the store item template must be set, as the methods below dereference it unchecked.
// `Initialize` passes null for each of the others that it cannot find.
StoreItemContainer::StoreItemContainer(Ref<IEntityTemplate> storeItemTemplate, Ref<IEntityTemplate> offerTemplate,
                                       Ref<IEntityTemplate> mtxItemTemplate, Ref<IEntityTemplate> skuItem,
                                       Ref<TesselBridge_MTXCatalogItem> mtxCatalogItem)
    : StoreItemTemplate(std::move(storeItemTemplate)),
      MTXItemTemplate(std::move(mtxItemTemplate)),
      SKUItem(std::move(skuItem)),
      OfferTemplate(std::move(offerTemplate)),
      MTXCatalogItem(std::move(mtxCatalogItem)) {}

// Gives a default String when the SKU item or its data is missing. `PurchaseStoreItem` and
// `FindBySKU` test the result with `IsNull` to recognize items that have no SKU.
String StoreItemContainer::Sku() const {
    const auto sku = SKUItem ? SKUItem->Current<SKUDefinitionData>() : nullptr;
    return sku ? sku->Sku : String();
}

// The result is a text key that callers still have to localize, and is empty when the item has no
// display fields.
String StoreItemContainer::DisplayName() const {
    const auto display = StoreItemTemplate->Current<UIDisplayData>();
    return display && display->UIDisplayFields ? display->UIDisplayFields->DisplayName : String("");
}

Ref<StoreItemDefinitionData> StoreItemContainer::StoreItemDefinition() const {
    return StoreItemTemplate->Current<StoreItemDefinitionData>();
}

Ref<OfferDefinitionData> StoreItemContainer::OfferDefinition() const {
    return OfferTemplate ? OfferTemplate->Current<OfferDefinitionData>() : nullptr;
}

// Looks at what the definition lists, not at what the player can get: when no listed offer suits
// the player's faction this is still true, while `OfferTemplate` is null.
bool StoreItemContainer::IsOffer() const {
    const auto definition = StoreItemDefinition();
    return definition && !definition->Offers.empty();
}

// `PurchaseStoreItem` takes the first cost entry without a further check, and relies on this
// having returned true.
bool StoreItemContainer::HasResourceCost() const {
    const auto definition = StoreItemDefinition();
    return definition && !definition->Cost.empty();
}

// An item without store data counts as enabled. `IsEnabledDefinition` applies the same rule to a
// bare template, so change the two together.
bool StoreItemContainer::Enabled() const {
    const auto definition = StoreItemDefinition();
    return !definition || !definition->Disabled;
}

// Compares the key with tags of every type, unlike `StoreService::ContainsFlag`, which accepts
// only tags of type Flag.
bool StoreItemContainer::HasTag(std::string_view tag) const {
    return std::ranges::any_of(TagsOf(*StoreItemTemplate), [&](const auto& element) { return element->Key == tag; });
}

// Replaces the content of `list`: the offer's rewards come first, then those the store item's own
// reward names. An item found in both appears twice until `AggregateRewardList` merges it. The
// entries are the definitions' own objects, not copies, so callers must not change them.
void StoreItemContainer::GetRewards(IServiceContext& services, std::vector<Ref<ItemWithAmountData>>& list) const {
    list.clear();
    if (const auto offer = OfferDefinition()) {
        for (const auto& reward : offer->Rewards) {
            if (reward && reward->Reward) list.push_back(reward->Reward);
        }
    }
    const auto definition = StoreItemDefinition();
    if (!definition) return;
    const auto rewards =
        services.GetProvider<IDefinitionDatabase>()->FindData<RewardDefinitionData>(definition->Reward);
    if (rewards) list.insert(list.end(), rewards->Rewards.begin(), rewards->Rewards.end());
}

// Sums every entry for the item, so the list need not be merged first. Amounts of 5 and 3 for the
// same item give 8; an item that is not in the list gives 0.
int64_t StoreItemContainer::GetRewardAmountForItemType(const std::vector<Ref<ItemWithAmountData>>& list,
                                                       const String& item) {
    int64_t total = 0;
    for (const auto& entry : list) {
        if (entry->Item == item) total += entry->Amount;
    }
    return total;
}

// Leaves one entry for each item, in the order of first appearance. Gold 5, gems 2, gold 3 becomes
// gold 8, gems 2.
std::vector<Ref<ItemWithAmountData>> StoreItemContainer::AggregateRewardList(
    const std::vector<Ref<ItemWithAmountData>>& list) {
    std::vector<Ref<ItemWithAmountData>> merged;
    for (const auto& entry : list) {
        const auto found = std::ranges::find(merged, entry->Item, [](const auto& each) { return each->Item; });
        if (found != merged.end()) {
            (*found)->Amount += entry->Amount;
        } else {
            // The first entry of an item is copied because later amounts are added to it in place.
            // Adding to the original would change the definition data that `GetRewards` hands out.
            merged.push_back(Make<ItemWithAmountData>(*entry));
        }
    }
    return merged;
}

// The purchase service must already be registered. Subscribing here and not in `Initialize` keeps
// a rebuild of the list from adding a second pair of handlers, which would handle every result
// twice.
StoreService::StoreService(IServiceContext& services) : m_services(&services) {
    const auto purchases = services.GetProvider<MTXService>();
    m_subscriptions.Add(purchases->OnMTXError, Bind(this, &StoreService::MTXErrorHandler));
    m_subscriptions.Add(purchases->OnMTXSuccess, Bind(this, &StoreService::MTXSuccessHandler));
}

StoreService::~StoreService() = default;

// Starts from an empty list, so it can run again. The offers depend on the player's faction at the
// time of the call, and a container someone kept from an earlier run is no longer the one that the
// lookups return.
void StoreService::Initialize() {
    m_storeItems.clear();
    const auto services = m_services.Lock();
    const auto definitions = services->GetProvider<IDefinitionDatabase>();
    const auto purchases = services->GetProvider<MTXService>();
    TemplateList storeItems, mtxItems;
    definitions->GetTemplatesWithData<StoreItemDefinitionData>(storeItems);
    definitions->GetTemplatesWithData<MTXItemData>(mtxItems);
    for (const auto& storeItem : storeItems) {
        Ref<IEntityTemplate> mtxItem, skuItem;
        Ref<TesselBridge_MTXCatalogItem> catalogItem;
        // The last active purchase that names the item wins.
        for (const auto& candidate : mtxItems) {
            const auto entry = candidate->Current<MTXItemData>()->Item;
            if (!entry || !entry->Active || entry->StoreItem != storeItem->Name()) continue;
            mtxItem = candidate;
            // The first SKU made for this platform is taken; null names, unknown definitions and
            // other platforms are passed over. The `break` leaves only this inner loop, and the
            // search through the purchase entries goes on.
            for (const String& skuName : entry->Sku) {
                const auto sku = skuName.IsNull() ? nullptr : definitions->TryGetDefinition(skuName);
                const auto skuData = sku ? sku->Current<SKUDefinitionData>() : nullptr;
                if (!skuData || skuData->Platform != MTXService::PLATFORM) continue;
                skuItem = sku;
                catalogItem = purchases->TryGetCatalogItemForSKU(skuData->Sku);
                break;
            }
        }
        // Every store item gets a container, including disabled ones and those without an offer or
        // SKU. Filtering is left to the callers.
        m_storeItems.push_back(
            Make<StoreItemContainer>(storeItem, GetOfferForPlayer(*storeItem), mtxItem, skuItem, catalogItem));
    }
}

// The first entry that has no faction tag, or has the player's faction, decides, so order matters.
// With an untagged A before a "red" B everyone gets A; with B before A, red players get B and the
// others A.
Ref<IEntityTemplate> StoreService::GetOfferForPlayer(const IEntityTemplate& storeItem) const {
    const auto definition = storeItem.Current<StoreItemDefinitionData>();
    if (!definition) return nullptr;
    const auto services = m_services.Lock();
    const String faction = services->GetProvider<ILocalPlayerService>()->PlayerFaction();
    for (const auto& entry : definition->Offers) {
        if (!entry) continue;
        const auto tags = entry->UICustomTags ? entry->UICustomTags->TagElements : std::vector<Ref<UITagElementData>>();
        const auto factions = KeysOfType(tags, UITagType::Faction);
        if (factions.empty() || Contains(factions, faction)) {
            // A matching entry ends the search even when its offer is null or has no definition;
            // later entries are not tried as a substitute.
            return entry->Offer.IsNull() ? nullptr
                                         : services->GetProvider<IDefinitionDatabase>()->TryGetDefinition(entry->Offer);
        }
    }
    return nullptr;
}

Ref<StoreItemContainer> StoreService::FindByStoreItemName(const String& name) const {
    const auto found = std::ranges::find_if(m_storeItems, [&](const auto& item) { return item->Name() == name; });
    return found != m_storeItems.end() ? *found : nullptr;
}

Ref<StoreItemContainer> StoreService::FindBySKU(const String& sku) const {
    const auto found = std::ranges::find_if(m_storeItems, [&](const auto& item) {
        // The catalog's SKU is preferred, and the definition's is used while the catalog item is
        // absent. The null test matters there: items without an SKU also give a null text, so a
        // null search would otherwise match the first of them.
        return item->MTXCatalogItem ? item->MTXCatalogItem->GetSku() == sku : !sku.IsNull() && item->Sku() == sku;
    });
    return found != m_storeItems.end() ? *found : nullptr;
}

// `offer` may be null. `quantity` counts only for items paid for in game currency; an SKU purchase
// does not use it.
void StoreService::PurchaseStoreItem(const Ref<StoreItemContainer>& storeItem, const Ref<Offer>& offer, int quantity) {
    const auto services = m_services.Lock();
    // Reported before any check, so the interaction counts even when the player cannot afford the
    // item or answers No.
    if (offer) services->GetProvider<OfferService>()->InteractedWithOffer(offer);
    // An item with an SKU is never paid for in currency, even when it was built before the catalog arrived: the
    // purchase service then finds the catalog item, or reports why it cannot.
    if (const String sku = storeItem->Sku(); storeItem->MTXCatalogItem || !sku.IsNull()) {
        const auto purchases = services->GetProvider<MTXService>();
        // The catalog item is kept in the shared container, so the telemetry written when the
        // purchase ends can read its price.
        if (!storeItem->MTXCatalogItem) storeItem->MTXCatalogItem = purchases->TryGetCatalogItemForSKU(sku);
        return purchases->PurchaseItem(storeItem->MTXCatalogItem ? storeItem->MTXCatalogItem->GetSku() : sku);
    }
    // An item with neither an SKU nor a cost is refused, not given away. This also guarantees that
    // the cost list read next is not empty.
    if (!storeItem->HasResourceCost()) return HandlePurchaseError(*services, CantPurchaseTitle, UnknownErrorBody, true);

    const auto& cost = storeItem->StoreItemDefinition()->Cost.front();
    auto total = Make<ItemWithAmountData>();
    total->Item = cost->Item;
    // The total goes into a new object because `cost` belongs to the definition. A cost of 50 with
    // a quantity of 3 gives 150, which is used for both the inventory check and the confirmation
    // text.
    total->Amount = cost->Amount * quantity;
    const auto localPlayer = services->GetProvider<ILocalPlayerService>();
    // Catches a shortage before the player is asked to confirm. The server can still refuse later,
    // which `RequestPurchase` handles.
    if (!services->GetProvider<IInventoryService>()->HasItem(localPlayer->InventoryId(), total)) {
        return HandlePurchaseError(*services, CantPurchaseTitle, "txt_store_cant_afford_item_body", true);
    }

    const auto localization = services->GetProvider<ILocalizationService>();
    const auto currency = services->GetProvider<IDefinitionDatabase>()->FindData<UIDisplayData>(total->Item);
    const String currencyName = localization->Translate(
        currency && currency->UIDisplayFields ? currency->UIDisplayFields->DisplayName.Str() : "");
    const String itemName = localization->Translate(storeItem->DisplayName().Str());
    // Translated here because the text takes arguments, and therefore handed to the popup as plain
    // text.
    const String confirmation =
        quantity == 1
            ? localization->Translate("txt_purchase_item_body", {itemName, total->Amount, currencyName})
            : localization->Translate("txt_purchase_x_items_body", {itemName, quantity, total->Amount, currencyName});

    const auto preferences = services->GetProvider<IUserPreferenceService>();
    // Skips only the question: the checks above have already been made by this point.
    if (preferences->DisablePromptOnPremiumCurrencySpend()) return RequestPurchase(storeItem, offer, quantity);

    // The tick box and the Yes answer call back after this function has returned, so they share
    // the flag on the heap instead of a local variable.
    const auto isTicked = std::make_shared<bool>(false);
    // The preference is written only on Yes, so ticking the box and then answering No changes
    // nothing. Holding a reference to the service keeps it alive while the box is open.
    const auto yes = [self = Ref(this), preferences, isTicked, storeItem, offer, quantity] {
        preferences->SetDisablePromptOnPremiumCurrencySpend(*isTicked);
        self->RequestPurchase(storeItem, offer, quantity);
    };
    const auto no = [self = Ref(this)] { self->OnPurchaseCancelled.Raise(); };
    // The back key answers No: a box left without an answer would leave the store waiting for good on a purchase that
    // never went out.
    services->GetProvider<IUIPopupService>()->ActivateRememberPrefMessageBox(
        {.Layer = UILayerId::GlobalPopupLayer,
         .Title = "txt_purchase_item_title",
         .Message = PopupText::Plain(confirmation),
         .Options = {{"txt_btn_yes", yes}, {"txt_btn_no", no, true}},
         .Position = PopupPosition::NextInLine},
        {.Message = "txt_rememberpref_donotask",
         .StateChangedCallback = [isTicked](bool ticked) { *isTicked = ticked; }});
}

// Sends the request without checking the cost or asking the player; `PurchaseStoreItem` does both
// first. A refusal by the server arrives in `onResult`, while a failed request arrives in
// `onError`.
void StoreService::RequestPurchase(const Ref<StoreItemContainer>& container, const Ref<Offer>& offer, int quantity) {
    using Result = PurchaseItemResultData::PurchaseResultEnum;
    const auto services = m_services.Lock();
    // The callback keeps this service alive but not the service context. If the context is gone
    // when the answer arrives, nothing is shown and no event is raised.
    const auto onResult = [self = Ref(this), container, offer](const Ref<PurchaseItemResultData>& result) {
        const auto services = self->m_services.Lock();
        if (!services) return;
        // An answer without a result is treated as a refusal for unmet requirements.
        const auto outcome = result ? result->PurchaseResult : Result::RequirementsNotMet;
        if (outcome == Result::Success) {
            // Set before the success event is raised, so that listeners already see the new item.
            self->m_lastPurchasedItem = container;
            if (offer) self->HandleOfferPurchased(container, offer);
            return self->OnPurchaseSuccess.Raise();
        }
        // For other refusals the name of the result value is itself the text key, so a new value
        // needs a text under its name.
        self->HandlePurchaseError(
            *services, CantPurchaseTitle,
            outcome == Result::RequirementsNotMet ? String("txt_generic_requirement_not_met") : EnumName(outcome),
            true);
    };
    const auto onError = [self = Ref(this)](const Ref<Engine::HttpRequest>&) {
        const auto services = self->m_services.Lock();
        if (!services) return;
        self->HandlePurchaseError(*services, CantPurchaseTitle, UnknownErrorBody, true);
        self->OnPurchaseFailure.Raise();
    };
    services->GetProvider<IPlayerRequestService>()->PurchaseItem(container->Name(), quantity, onResult, onError);
}

// Shared by currency and SKU purchases. Marks the offer as converted and opens the success screen
// instead of a message box.
void StoreService::HandleOfferPurchased(const Ref<StoreItemContainer>& container, const Ref<Offer>& offer) {
    const auto services = m_services.Lock();
    services->GetProvider<OfferService>()->ConvertedOffer(offer);
    const auto navigation = services->GetProvider<INavigationService>();
    // The property is set before the navigation request so that it is in place when the screen
    // opens. It is stored as a plain `Object`, so a reader has to cast it back.
    navigation->PropertyBlock()->SetProperty("StoreItemContainer", Ref<Object>(container));
    navigation->HandleNavigationRequest("open_offers_successful");
    OnPurchaseSuccess.Raise();
}

// A transaction whose SKU belongs to no container ends here without telemetry, popup or event.
void StoreService::MTXSuccessHandler(const Ref<TesselBridge_MTXTransaction>& transaction) {
    const auto container = FindBySKU(transaction->GetItemSku());
    if (!container) return;
    // Both records are written once the purchase has ended, when the transaction and its id are at
    // hand.
    GenerateMTXTelemetry("initiated", "", transaction->GetTransactionId(), container);
    GenerateMTXTelemetry("complete", "", transaction->GetTransactionId(), container);
    m_lastPurchasedItem = container;
    const auto services = m_services.Lock();
    // The transaction gives only an SKU, so the active offer is looked up again by store item
    // name. If none is active any more, the purchase still succeeds and is reported by the message
    // box, which raises the event when Ok is pressed.
    if (container->OfferTemplate) {
        if (const auto offer = services->GetProvider<OfferService>()->FindActiveOfferByStoreName(container->Name())) {
            return HandleOfferPurchased(container, offer);
        }
    }
    services->GetProvider<IUIPopupService>()->ActivateGenericMessageBox(
        {.Title = PopupText::Plain("MTX Purchase Success"),
         .Message = PopupText(container->DisplayName(), true),
         .Options = {GenericMessageBoxOption::Ok([self = Ref(this)] { self->OnPurchaseSuccess.Raise(); })}});
}

// Both the error and its transaction may be null. The player gets the message box in either case;
// only the telemetry depends on finding the item.
void StoreService::MTXErrorHandler(const Ref<MTXError>& error) {
    Ref<StoreItemContainer> container;
    String transactionId;
    if (error && error->Transaction()) {
        container = FindBySKU(error->Transaction()->GetItemSku());
        transactionId = error->Transaction()->GetTransactionId();
    }
    // Without a known item there is nothing to describe the purchase by, so nothing is logged.
    if (container) {
        GenerateMTXTelemetry("initiated", "", transactionId, container);
        const auto sdkError = error->TesselError();
        // Cancelling changes only the telemetry status, which then carries no code. The codes are
        // compared as numbers, hence the casts.
        const bool cancelled = sdkError && static_cast<int32_t>(sdkError->GetCode()) ==
                                               static_cast<int32_t>(TesselBridge_MTXError::Code::USER_CANCELED);
        cancelled ? GenerateMTXTelemetry("canceled", "", transactionId, container)
                  : GenerateMTXTelemetry("error", error->Code(), transactionId, container);
    }
    // The purchase service reports unavailable purchases with no error at all.
    const String text = error ? error->ToString() : String("BILLING_NOT_AVAILABLE: Purchases are not available.");
    m_services.Lock()->GetProvider<IUIPopupService>()->ActivateGenericMessageBox(
        {.Title = PopupText::Plain("MTX Purchase Failed"),
         .Message = PopupText::Plain(text),
         .Options = {GenericMessageBoxOption::Ok([self = Ref(this)] { self->OnPurchaseFailure.Raise(); })}});
}

// Describes the purchase as an exchange: the price goes out and one store item comes in. An item
// whose definition lists offers is logged as ITEM_PURCHASE with "mtx_offer_purchase", any other as
// CURRENCY_PURCHASE with "mtx_store_purchase".
void StoreService::GenerateMTXTelemetry(const String& status, const String& statusCode, const String& transactionId,
                                        const Ref<StoreItemContainer>& container) const {
    auto& telemetry = BraskTelemetryController::Instance();
    const bool isOffer = container->IsOffer();
    const auto event = Make<TallyTransactionEvent>(
        TallyTransactionEvent::Code::ENTITLEMENT,
        isOffer ? TallyTransactionEvent::Type::ITEM_PURCHASE : TallyTransactionEvent::Type::CURRENCY_PURCHASE, "mtx",
        status, telemetry.GetAccountDictionary(), BuildInventoryBalances());
    // Of the statuses logged here only "error" brings a code; for the others the field is left
    // unset.
    if (!statusCode.IsNullOrEmpty()) event->setStatusCode(statusCode);
    event->setSource("in_game");
    event->setTransactionId(transactionId);
    event->setSubType(isOffer ? "mtx_offer_purchase" : "mtx_store_purchase");
    StringMap party2;
    party2.Set(Tally::PlayerId::STORE_ID, "unknown");
    event->setParty2Id(party2);
    // Stays an empty object when the container has no catalog item, so the event keeps its shape
    // without a price. The currency name is likewise left out unless it is a text.
    Json real = Json::object();
    if (const auto& catalog = container->MTXCatalogItem) {
        const auto currency = catalog->GetAdditionalInfoDictionary().GetOrDefault("localCurrency");
        if (currency.Is<String>()) real["name"] = currency.As<String>();
        real["category"] = "mtx";
        real["quantity"] = catalog->GetPriceDecimal();
        real["id"] = catalog->GetPriceWithCurrencyAndFormat();
    }
    event->setAssetOut({{"currencies", {{"real", Json::array({real})}}}});
    event->setAssetIn(
        {{"currencies",
          {{"real", Json::array({{{"name", container->Name()}, {"quantity", 1}, {"id", container->Name()}}})}}}});
    telemetry.LogEvent("transaction", event);
}

// Reads the local player's inventory at the moment of the call, so the balances are those at
// logging time, not at the start of the purchase.
Json StoreService::BuildInventoryBalances() const {
    const auto services = m_services.Lock();
    const auto inventory = services->GetProvider<IInventoryService>();
    const EntityId inventoryId = services->GetProvider<ILocalPlayerService>()->InventoryId();
    // Builds both lists in the same form, with the item's name serving as id and as name. A type
    // the player has nothing of gives an empty array.
    const auto list = [&](ItemType type) {
        ItemAmounts items;
        inventory->AppendAllInInventoryByType(inventoryId, type, items);
        Json entries = Json::array();
        for (const auto& item : items) {
            entries.push_back(
                {{"id", item->Item}, {"name", item->Item}, {"quantity", static_cast<float>(item->Amount)}});
        }
        return entries;
    };
    return {{"currencies", {{"grind", list(ItemType::Resource)}, {"premium", list(ItemType::PremiumCurrency)}}}};
}

// Tells whether any condition exists, not whether it is met. It has to cover the same three
// conditions as `MeetsVisibilityRequirements`; a new one must be added to both.
bool StoreService::HasVisibilityRequirements(const IEntityTemplate& definition) const {
    if (ContainsFlag(definition, "mustBeCoppaCompliant")) return true;
    const auto tags = TagsOf(definition);
    return !KeysOfType(tags, UITagType::VisibilityRequirement).empty() ||
           !KeysOfType(tags, UITagType::ExpiryRequirement).empty();
}

// All conditions present must agree, and a definition without any is visible. An item whose
// visibility requirement holds is shown while its expiry requirement fails, and hidden once that
// one holds too.
bool StoreService::MeetsVisibilityRequirements(const IEntityTemplate& definition) const {
    const auto services = m_services.Lock();
    if (ContainsFlag(definition, "mustBeCoppaCompliant") &&
        !services->GetProvider<IAuthService>()->TesselWrapper()->IsCoppaCompliant()) {
        return false;
    }
    if (!definition.Current<UITagData>()) return true;
    const auto tags = TagsOf(definition);
    const auto requirements = services->GetProvider<IRequirementsService>();
    // An empty list is never evaluated, so the outcome does not depend on how the requirements
    // service answers for no requirements.
    if (const auto visibility = KeysOfType(tags, UITagType::VisibilityRequirement); !visibility.empty()) {
        if (!requirements->EvaluateRequirements(visibility)) return false;
    }
    if (const auto expiry = KeysOfType(tags, UITagType::ExpiryRequirement); !expiry.empty()) {
        // The sense is reversed here: a fulfilled expiry requirement hides the item.
        return !requirements->EvaluateRequirements(expiry);
    }
    return true;
}

// Accepts the tag under any type, as `HasTag` does, but needs only the template and no container.
bool StoreService::IsRecommendationDefinition(const IEntityTemplate& definition) {
    return std::ranges::any_of(TagsOf(definition), [](const auto& tag) { return tag->Key == "recommended"; });
}

bool StoreService::IsEnabledDefinition(const IEntityTemplate& definition) {
    const auto data = definition.Current<StoreItemDefinitionData>();
    return !data || !data->Disabled;
}

bool StoreService::HasOfferDefinition(const IEntityTemplate& definition) {
    const auto data = definition.Current<StoreItemDefinitionData>();
    return data && !data->Offers.empty();
}

// The tag's type must be Flag as well: the same key under another type does not count.
bool StoreService::ContainsFlag(const IEntityTemplate& definition, std::string_view flag) {
    return Contains(KeysOfType(TagsOf(definition), UITagType::Flag), String(flag));
}

// The No answer does nothing and raises no event, so a caller cannot learn from this box that the
// player declined.
void StoreService::ConfirmSpendPopup(IServiceContext& services, const String& title, const String& message,
                                     bool localizeMessage, Action yesAction) {
    services.GetProvider<IUIPopupService>()->ActivateGenericMessageBox(
        {.Title = PopupText(title, true),
         .Message = PopupText(message, localizeMessage),
         .Options = {{"txt_btn_yes", std::move(yesAction)}, {"txt_btn_no", [] {}}}});
}

// The failure event is tied to the Ok answer, so listeners hear of it when the player closes the
// box, not when the box is queued.
void StoreService::HandlePurchaseError(IServiceContext& services, const String& title, const String& message,
                                       bool localizeMessage) {
    services.GetProvider<IUIPopupService>()->ActivateGenericMessageBox(
        {.Title = PopupText(title, true),
         .Message = PopupText(message, localizeMessage),
         .Options = {GenericMessageBoxOption::Ok([self = Ref(this)] { self->OnPurchaseFailure.Raise(); })},
         .Position = PopupPosition::NextInLine});
}

// The local player service is fetched once and kept, so it must be registered before this service
// is built.
StoreRecommendationsService::StoreRecommendationsService(IServiceContext& services)
    : m_services(&services), m_localPlayerService(services.GetProvider<ILocalPlayerService>()) {}

// No value means that the player's entity or its recommendation data is not there; an empty list
// means that the data is there and recommends nothing. Callers should keep the two apart.
std::optional<std::vector<String>> StoreRecommendationsService::GetActiveRecommendations() const {
    const auto entity = m_localPlayerService->LocalPlayerEntity();
    const auto recommendations = entity ? entity->Current<ActiveRecommendationsData>() : nullptr;
    if (!recommendations) return std::nullopt;
    return recommendations->Recommendations;
}

}  // namespace Brask
