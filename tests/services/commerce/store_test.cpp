/*
 * Drives the store service over a test server, a test catalog and recorded popups, and checks what
 * a player is asked, what is sent and what is told afterwards. Items with a cost in crystals go to
 * the server as store purchases, while items paid with real money go through the purchase service
 * and end in a completion. Definitions come first, then the store's Initialize, which binds them
 * to purchases, catalog items and offers, and only then are items looked up and bought. Further
 * tests cover the screens' data models, telemetry, visibility, the starter content and the merging
 * of rewards.
 */
#include "components/common.h"
#include "components/definitions/items.h"
#include "components/definitions/loot.h"
#include "components/messages/purchases.h"
#include "foundation/binding/action_context.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/ui_data_key.h"
#include "foundation/property_block.h"
#include "navigation/brask_navigation_manager.h"
#include "screens/shared/profile/models/amount_models.h"
#include "screens/store/offer_data_model.h"
#include "screens/store/store_menus.h"
#include "services/commerce/commerce_fixture.h"
#include "services/commerce/offer_service.h"
#include "services/commerce/pennant_service.h"
#include "support/game/definition_packages.h"
#include "support/game/starter_services.h"
#include "support/raise_action.h"

namespace Brask {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

Ref<UITagElementData> Tag(const char* key, UITagType type) {
    auto tag = Make<UITagElementData>();
    tag->Key = key;
    tag->Type = type;
    return tag;
}

Ref<UICustomTagsData> Tags(std::vector<Ref<UITagElementData>> elements) {
    auto tags = Make<UICustomTagsData>();
    tags->TagElements = std::move(elements);
    return tags;
}

// Adds a running store service to the commerce fixture and writes down the outcome of each
// purchase. Tests define their items first and call Initialize themselves, because the constructor
// does not.
class StoreTest : public CommerceFixture {
protected:
    // The store is made last, once the navigation, offer, pennant and purchase services are
    // registered in the collection it is built from.
    StoreTest() {
        m_services->Register<INavigationService>(m_navigation);
        m_services->Register<OfferService>(Make<OfferService>(*m_services));
        m_services->Register<PennantService>(Make<PennantService>(*m_services));
        StartPurchases();
        m_store = m_services->Register<StoreService>(Make<StoreService>(*m_services));
        // The three events are written into one list, so a test can check their number and order
        // and not just that one was raised.
        m_listening.Add(m_store->OnPurchaseSuccess, [this] { Outcomes.push_back("success"); });
        m_listening.Add(m_store->OnPurchaseFailure, [this] { Outcomes.push_back("failure"); });
        m_listening.Add(m_store->OnPurchaseCancelled, [this] { Outcomes.push_back("cancelled"); });
    }

    /// A store item that costs that much of "crystals" each.
    Ref<StoreItemDefinitionData> DefineCurrencyItem(const char* name, int64_t price) {
        // The definition is returned so that a test can go on to change it, for example to disable
        // it or to add offers.
        const auto item = Define<StoreItemDefinitionData>(name);
        auto cost = Make<ItemWithAmountData>();
        cost->Item = "crystals";
        cost->Amount = price;
        item->Cost = {cost};
        return item;
    }
    String BoxText() const { return m_popups->Front().Message.Text; }
    // The server has a request before the client has its answer. Waiting for the count alone could
    // therefore look at outcomes that are still to come, so the pending requests are waited for as
    // well.
    bool AwaitStorePurchases(size_t count) {
        return Await([&] { return StorePurchases().size() == count; }) &&
               Await([] { return Engine::HttpClient::Instance().PendingCount() == 0; });
    }

    // Initialised here and not in the constructor's body, since member initialisers run first and
    // the body already registers it.
    Ref<BraskNavigationManager> m_navigation = Make<BraskNavigationManager>();
    Ref<StoreService> m_store;
    std::vector<String> Outcomes;
};

TEST_F(StoreTest, ItemsAreBoundToTheirPurchaseSkuCatalogItemAndThePlayersOffer) {
    // Two active purchases now sell the same store item, this one through 100001 and the next
    // through 100002. Only one of them can be bound to it.
    DefineMtxItem("pack_small", "100001");
    const auto second = Make<SKUStoreEntryData>();
    second->StoreItem = "pack_small";
    second->Active = true;
    second->Sku = {"100002_android"};
    Define<MTXItemData>("mtx_pack_small_later")->Item = second;
    const auto sku = Define<SKUDefinitionData>("100002_android");
    sku->Sku = "100002";
    sku->Platform = MTXPlatform::Android;
    const auto offered = DefineCurrencyItem("bundle", 10);
    for (const char* offer : {"offer_insurgency", "offer_both", "offer_dominion"}) Define<OfferDefinitionData>(offer);
    // Builds one offer entry of a store item, with the tags that decide which players it is meant
    // for.
    const auto entry = [](const char* offer, std::vector<Ref<UITagElementData>> tags) {
        auto item = Make<OfferItemData>();
        item->Offer = offer;
        item->UICustomTags = Tags(std::move(tags));
        return item;
    };
    // A faction tag limits an entry to players of that faction, while the flag on the middle one
    // limits nobody. A Dominion player skips the first entry and takes the second, although the
    // third would fit as well.
    offered->Offers = {entry("offer_insurgency", {Tag("Insurgency", UITagType::Faction)}),
                       entry("offer_both", {Tag("sale", UITagType::Flag)}),
                       entry("offer_dominion", {Tag("Dominion", UITagType::Faction)})};

    m_store->Initialize();
    const auto pack = m_store->FindByStoreItemName("pack_small");
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->MTXItemTemplate->Name(), "mtx_pack_small_later") << "the last active purchase wins";
    EXPECT_EQ(pack->MTXCatalogItem->GetSku(), "100002");
    // The lookup by SKU leads to the same container as the one by name, not to an equal copy.
    EXPECT_EQ(m_store->FindBySKU("100002"), pack);
    const auto bundle = m_store->FindByStoreItemName("bundle");
    EXPECT_FALSE(bundle->IsMTXItem());
    EXPECT_TRUE(bundle->IsOffer());
    EXPECT_EQ(bundle->OfferTemplate->Name(), "offer_both") << "the first entry for a Dominion player";

    // The offer is chosen during Initialize, so it has to run again for the new player. The first
    // entry fits an Insurgency player and now wins.
    MakeLocalPlayer("Insurgency");
    m_store->Initialize();
    EXPECT_EQ(m_store->FindByStoreItemName("bundle")->OfferTemplate->Name(), "offer_insurgency");
}

TEST_F(StoreTest, ACurrencyPurchaseIsConfirmedOnceAndThenSentAtOnce) {
    DefineCurrencyItem("bundle", 250);
    Hold("crystals", 600);
    m_store->Initialize();
    const auto bundle = m_store->FindByStoreItemName("bundle");

    // The two texts number their values differently. For a single item {1} is the cost, while for
    // several {1} is the quantity and {2} the cost, which gives "2 for 500" for two at 250.
    AddTexts(*m_services, {{"txt_purchase_item_body", "one for {1}"}, {"txt_purchase_x_items_body", "{1} for {2}"}});
    // The whole cost is asked for: the price times the quantity.
    for (const auto& [quantity, question] : {std::pair{1, "one for 250"}, std::pair{2, "2 for 500"}}) {
        m_store->PurchaseStoreItem(bundle, nullptr, quantity);
        ASSERT_EQ(m_popups->Open.Count(), 1);
        EXPECT_EQ(BoxText(), question);
        // The second button is the no, so each round ends as cancelled and leaves no box open for
        // the next one.
        m_popups->Press(1);
    }
    EXPECT_THAT(Outcomes, ElementsAre("cancelled", "cancelled"));
    Outcomes.clear();

    m_store->PurchaseStoreItem(bundle, nullptr, 2);
    // The toggle in the box is switched on before the yes is pressed. Its choice is checked below
    // as a stored preference.
    m_popups->Toggles.Values().back().StateChangedCallback(true);
    m_popups->Press(0);
    ASSERT_TRUE(AwaitStorePurchases(1));
    // The item and the quantity travel in the path of the request.
    EXPECT_THAT(StorePurchases(), ElementsAre("/player/purchaseItem/bundle/quantity/2"));
    EXPECT_TRUE(m_services->GetProvider<IUserPreferenceService>()->DisablePromptOnPremiumCurrencySpend());

    m_store->PurchaseStoreItem(bundle, nullptr, 1);
    EXPECT_TRUE(m_popups->Open.IsEmpty()) << "no question once the player asked not to be asked";
    ASSERT_TRUE(AwaitStorePurchases(2));
    // The list was cleared after the two cancelled rounds, so these are the purchase with the
    // question and the one without.
    EXPECT_THAT(Outcomes, ElementsAre("success", "success"));
    EXPECT_EQ(m_store->LastPurchasedItem(), bundle);
}

// An item's template is enabled unless its store data says it is disabled, and recommended when a tag says so.
TEST_F(StoreTest, ATemplateIsEnabledUnlessDisabledAndRecommendedByItsTag) {
    DefineCurrencyItem("plain", 10);
    DefineCurrencyItem("off", 10)->Disabled = true;
    // A second component under the name "plain": the tags sit beside the store data in the same
    // definition.
    Define<UITagData>("plain")->UICustomTags = Tags({Tag("recommended", UITagType::Flag)});
    // Has display data only, so there is no store item whose Disabled flag could be read.
    Define<UIDisplayData>("bare");
    const auto definition = [&](const char* name) { return m_definitions->TryGetDefinition(name); };
    EXPECT_TRUE(StoreService::IsEnabledDefinition(*definition("plain")));
    EXPECT_FALSE(StoreService::IsEnabledDefinition(*definition("off")));
    EXPECT_TRUE(StoreService::IsEnabledDefinition(*definition("bare"))) << "no store data, nothing disables it";
    EXPECT_TRUE(StoreService::IsRecommendationDefinition(*definition("plain")));
    EXPECT_FALSE(StoreService::IsRecommendationDefinition(*definition("off")));
}

// The question before a spend: yes spends, no leaves it; the title is always translated, the message when asked.
TEST_F(StoreTest, ASpendIsAskedWithYesAndNoAndOnlyYesSpends) {
    int spent = 0;
    // The no comes first, so the counter must still be 0 after it and reach 1 with the yes. A
    // spend on the wrong button would show in either round.
    for (const bool yes : {false, true}) {
        m_store->ConfirmSpendPopup(*m_services, "txt_spend_title", "Spend 250?", false, [&] { ++spent; });
        ASSERT_EQ(m_popups->Open.Count(), 1);
        // A reference into the open box, so it is read before the button is pressed and not after.
        const auto& box = m_popups->Front();
        EXPECT_TRUE(box.Title.Localize);
        EXPECT_FALSE(box.Message.Localize);
        EXPECT_EQ(std::pair(box.Title.Text, box.Message.Text),
                  std::pair(String("txt_spend_title"), String("Spend 250?")));
        ASSERT_EQ(box.Options.size(), 2u);
        // The order of the options matters to the tests here: Press(0) means yes and Press(1)
        // means no.
        EXPECT_EQ(std::pair(box.Options[0].ButtonText.Text, box.Options[1].ButtonText.Text),
                  std::pair(String("txt_btn_yes"), String("txt_btn_no")));
        m_popups->Press(yes ? 0 : 1);
        EXPECT_EQ(spent, yes ? 1 : 0) << (yes ? "yes" : "no");
    }
}

TEST_F(StoreTest, WhatCannotBeBoughtShowsWhyAndNothingIsSent) {
    DefineCurrencyItem("bundle", 250);
    // Has no cost and no purchase, so there is no way to pay for it. It is refused with the
    // general error text and not handed out for nothing.
    Define<StoreItemDefinitionData>("free_gift");
    // Less than the 250 that the bundle costs.
    Hold("crystals", 100);
    m_store->Initialize();

    m_store->PurchaseStoreItem(m_store->FindByStoreItemName("bundle"), nullptr, 1);
    EXPECT_EQ(BoxText(), "txt_store_cant_afford_item_body");
    m_popups->Press(0);
    m_store->PurchaseStoreItem(m_store->FindByStoreItemName("free_gift"), nullptr, 1);
    EXPECT_EQ(BoxText(), "txt_store_purchase_unknown_error_body");
    m_popups->Press(0);
    // Gives a request that should not exist the time to reach the server before the list is
    // checked.
    StepFrames(5, 0);
    EXPECT_THAT(StorePurchases(), IsEmpty());
    EXPECT_THAT(Outcomes, ElementsAre("failure", "failure"));
}

TEST_F(StoreTest, APurchaseTheServerRefusesShowsWhyAndIsNotRecordedAsBought) {
    // What the server answers, the text the box must show, and the outcomes expected once the box
    // has been closed.
    struct Case {
        const char* answer;
        const char* text;
        std::vector<String> outcomes;
    };
    DefineCurrencyItem("bundle", 10);
    Hold("crystals", 100);
    // Without the question before the spend, the one box that opens is the one with the refusal.
    m_services->GetProvider<IUserPreferenceService>()->SetDisablePromptOnPremiumCurrencySpend(true);
    m_store->Initialize();
    const auto bundle = m_store->FindByStoreItemName("bundle");
    // The server's list of purchases grows over the cases, so the expected count goes up with each
    // of them.
    size_t sent = 0;
    for (const auto& [answer, text, outcomes] :
         {Case{"RequirementsNotMet", "txt_generic_requirement_not_met", {"failure"}},
          // A verdict of a newer server is shown as it is named.
          Case{"7", "7", {"failure"}},
          // An error answer is told at once, and again when the player has read the box.
          Case{"status 500", "txt_store_purchase_unknown_error_body", {"failure", "failure"}}}) {
        SCOPED_TRACE(answer);
        Outcomes.clear();
        AnswerStorePurchases(answer);
        m_store->PurchaseStoreItem(bundle, nullptr, 1);
        ASSERT_TRUE(AwaitStorePurchases(++sent));
        ASSERT_TRUE(Await([&] { return m_popups->Open.Count() == 1; }));
        EXPECT_EQ(m_popups->Front().Title.Text, "txt_store_cant_purchase_title");
        EXPECT_EQ(BoxText(), text);
        m_popups->Press(0);
        // Compared after the button is pressed, because the second failure of the error answer is
        // raised only then.
        EXPECT_EQ(Outcomes, outcomes);
        EXPECT_FALSE(m_store->LastPurchasedItem());
    }
}

TEST_F(StoreTest, ARealMoneyItemIsBoughtThroughThePurchaseServiceEvenWhenBuiltBeforeTheCatalog) {
    // The same store item is sold for real money and also has a cost in crystals that the player
    // could pay. The purchase must win over the cost.
    DefineMtxItem("pack_small", "100001");
    DefineCurrencyItem("pack_small", 5);
    Hold("crystals", 100);
    // The client is taken down and the catalog's file removed, so that the new services start
    // without anything to sell.
    KillClient();
    DeleteFile(m_content / "store_catalog.json");
    m_purchases = m_services->Register<MTXService>(Make<MTXService>(*m_services));
    m_store = m_services->Register<StoreService>(Make<StoreService>(*m_services));
    // The new store has events of its own, so the listener from the constructor would not hear
    // them.
    m_listening.Add(m_store->OnPurchaseSuccess, [this] { Outcomes.push_back("success"); });
    m_store->Initialize();
    const auto pack = m_store->FindByStoreItemName("pack_small");
    // The container is built all the same. It stays in use below and has to find its catalog item
    // later.
    ASSERT_FALSE(pack->MTXCatalogItem) << "the catalog had not arrived";
    ASSERT_TRUE(Await([&] { return m_popups->Open.Count() == 1; }));
    EXPECT_THAT(BoxText().Str(), testing::StartsWith("20000: ")) << "the failed refresh is reported";
    // Cleared and not pressed, so that the next wait for a single box cannot be met by this one.
    m_popups->Open.Clear();
    // Bought before the catalog has come, it is refused as a purchase, and never paid for in currency.
    m_store->PurchaseStoreItem(pack, nullptr, 1);
    ASSERT_TRUE(Await([&] { return m_popups->Open.Count() == 1; }));
    EXPECT_EQ(m_popups->Front().Title.Text + " / " + BoxText(),
              "MTX Purchase Failed / BILLING_NOT_AVAILABLE: Purchases are not available.");
    m_popups->Open.Clear();

    WriteCatalog(R"([{"sku": "100001", "price": 4.99}])");
    m_tessel->RefreshAvailableCatalogItems();
    ASSERT_TRUE(Await([&] { return m_purchases->IsMtxAvailable(); }));
    // The same container as before, without another Initialize: the catalog is looked at when the
    // purchase is made.
    m_store->PurchaseStoreItem(pack, nullptr, 1);
    EXPECT_TRUE(Await([&] { return !Completions().empty(); }));
    EXPECT_TRUE(Await([&] { return m_popups->Open.Count() == 1; }));
    EXPECT_EQ(m_popups->Front().Title.Text, "MTX Purchase Success");
    m_popups->Press(0);
    EXPECT_THAT(Outcomes, ElementsAre("success"));
    EXPECT_THAT(StorePurchases(), IsEmpty()) << "the cost is ignored";
}

TEST_F(StoreTest, AnOfferBoughtWithMoneyOpensItsOwnScreenInsteadOfTheBox) {
    DefineMtxItem("pack_small", "100001");
    // A definition hands out its current component, which can be changed in place. It is done
    // before Initialize, where the store reads the offers.
    m_definitions->TryGetDefinition("pack_small")->Current<StoreItemDefinitionData>()->Offers = {Make<OfferItemData>()};
    m_definitions->TryGetDefinition("pack_small")->Current<StoreItemDefinitionData>()->Offers[0]->Offer = "offer_pack";
    Define<OfferDefinitionData>("offer_pack");
    m_store->Initialize();
    const auto pennant = m_services->GetProvider<PennantService>();
    const auto offers = m_services->GetProvider<OfferService>();
    // Both services are set up before the message is fed in, so the offer in it can be found as
    // active afterwards.
    pennant->Initialize();
    offers->Initialize();
    // A message for the offer wall with one offer, "spring", that holds the store item. The offer
    // service then finds it by the item's name.
    pennant->FreeFormProvider()->ProcessJSON(
        Json{{"braskItems", {{{"offerItem", {{"id", "spring"}, {"items", {{{"item", "pack_small"}}}}}}}}}}, nullptr,
        "offerWall");
    const auto offer = offers->FindActiveOfferByStoreName("pack_small");
    ASSERT_TRUE(offer);

    // The active offer is passed along here, where purchases outside an offer pass null. That
    // decides between the offer's screen and the success box.
    m_store->PurchaseStoreItem(m_store->FindByStoreItemName("pack_small"), offer, 1);
    ASSERT_TRUE(Await([&] { return !Outcomes.empty(); }));
    EXPECT_THAT(Outcomes, ElementsAre("success"));
    EXPECT_TRUE(m_popups->Open.IsEmpty()) << "no success box beside the offer's screen";
    // The screen learns what was bought through a property of the navigation manager. The check
    // compares identity: it must be the store's own container.
    const auto shown = m_navigation->PropertyBlock()->GetProperty("StoreItemContainer");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->AsObject().TryAs<Ref<Object>>().value_or(nullptr),
              Ref<Object>(m_store->FindByStoreItemName("pack_small")));
    EXPECT_FALSE(offers->IsStoreItemActive("pack_small")) << "the bought offer goes";
}

// An offer sold for real money shows the catalog's price beside what it holds, and the screen of a purchased offer
// shows it; a pack that is no offer shows only its price, and its purchase shows no offer.
TEST_F(StoreTest, AnOfferSoldForRealMoneyShowsTheCatalogsPriceAndAPackThatIsNoOfferShowsNone) {
    DefineMtxItem("pack_offer", "100001");
    DefineMtxItem("pack_small", "100002");
    auto& entries = m_definitions->TryGetDefinition("pack_offer")->Current<StoreItemDefinitionData>()->Offers;
    entries = {Make<OfferItemData>()};
    entries[0]->Offer = "offer_pack";
    Define<OfferDefinitionData>("offer_pack")->TotalValue = 1200;
    DefineCurrencyItem("bundle", 250);
    // Both catalog items must be known before the store binds its items, or the prices checked
    // below could be absent.
    ASSERT_TRUE(Await([&] { return m_purchases->GetActiveMtxItems().size() == 2; }));
    m_store->Initialize();

    // Sets up the data of the screen that follows a purchase. The item is set before Initialize,
    // which builds the list of offers from it.
    const auto purchased = [&](const char* item) {
        auto screen = Make<PurchasedOffersDataProvider>();
        screen->PurchasedItem = m_store->FindByStoreItemName(item);
        screen->Initialize(*m_services);
        return screen;
    };
    // Turns an absent model into "(none)", so a missing price can be compared like a text and does
    // not end in a null access.
    const auto text = [](ModelBase& model, std::string_view key) {
        const auto value = model.TryGetModel<PrimitiveModel>(*UIDataKey::CreateDataKey(key));
        return value ? value->AsString() : String("(none)");
    };
    const auto bought = purchased("pack_offer");
    const auto offers = bought->TryGetModel<ListModelCollection>(*UIDataKey::CreateDataKey("PurchasedOffers.ItemList"));
    ASSERT_EQ(offers->Count(), 1);
    const auto offer = offers->Item(0);
    EXPECT_EQ(offer->Name(), "pack_offer");
    EXPECT_TRUE(offer->TryGetModel<BoolModel>("IsMTX")->AsBool());
    EXPECT_EQ(text(*offer, "MTX.MTXPrice"), "4.99 USD");
    EXPECT_EQ(text(*offer, "TotalValue"), "1200");
    EXPECT_TRUE(bought->TryGetModel<BoolModel>(*UIDataKey::CreateDataKey("PurchasedOffers.OffersAvailable"))->AsBool());
    bought->Dispose();

    const auto pack = purchased("pack_small");
    // The list itself is still there and just empty, so what is bound to it need not handle a
    // missing model.
    EXPECT_EQ(pack->TryGetModel<ListModelCollection>(*UIDataKey::CreateDataKey("PurchasedOffers.ItemList"))->Count(),
              0);
    EXPECT_FALSE(pack->TryGetModel<BoolModel>(*UIDataKey::CreateDataKey("PurchasedOffers.OffersAvailable"))->AsBool());
    pack->Dispose();

    // A store item without an offer shows only how it is paid for: the catalog's price, or its cost.
    const struct {
        // The catalog sells 100002 for 9.99, which is the price of "pack_small" here. "bundle" has
        // no catalog item and shows its 250 crystals instead.
        const char* Item;
        bool IsMTX;
        const char* Price;
        int64_t Cost;  // 0: none.
    } plain[] = {{"pack_small", true, "9.99 USD", 0}, {"bundle", false, "(none)", 250}};
    for (const auto& each : plain) {
        SCOPED_TRACE(each.Item);
        // An offer built around a bare store item, with neither an offer template nor an expiry.
        const auto model = Make<OfferDataModel>(
            Make<Brask::Offer>(m_store->FindByStoreItemName(each.Item), std::nullopt, nullptr, "", ""), *m_services,
            each.Item);
        EXPECT_EQ(model->TryGetModel<BoolModel>("IsMTX")->AsBool(), each.IsMTX);
        EXPECT_EQ(text(*model, "MTX.MTXPrice"), each.Price);
        const auto cost = model->TryGetModel<ItemWithAmountModel>("Cost");
        EXPECT_EQ(cost ? cost->Amount() : 0, each.Cost);
        // These belong to a real offer and must be absent altogether, not present with empty
        // values.
        for (const char* offerOnly : {"DisplayData", "HasExpiry", "TotalValue", "Prefab", "Items"})
            EXPECT_FALSE(model->TryGetModel<ModelBase>(offerOnly)) << offerOnly;
        model->Dispose();
    }
}

// The premium store lists the packs of the platform's catalog cheapest first, with the crystals each holds; an offer's
// pack stands apart, and a disabled store item or one that the store holds as no in-app purchase is left out. A pack
// pressed waits until a purchase ends, and then every pack may be pressed again.
TEST_F(StoreTest, ThePremiumStoreListsItsPacksCheapestFirstAndEachWaitsForItsPurchase) {
    // The two cheapest, at 0.49 and 0.59, belong to the packs that must be left out. If either
    // slipped in, it would stand at the head of the list.
    WriteCatalog(R"([{"sku": "100001", "price": 4.99}, {"sku": "100002", "price": 0.99},
                     {"sku": "100003", "price": 19.99}, {"sku": "100004", "price": 2.99},
                     {"sku": "100005", "price": 0.49}, {"sku": "100006", "price": 0.59}])");
    m_tessel->RefreshAvailableCatalogItems();
    DefineMtxItem("pack_medium", "100001");
    DefineMtxItem("pack_small", "100002");
    DefineMtxItem("pack_large", "100003");
    DefineMtxItem("pack_offer", "100004");
    DefineMtxItem("pack_disabled", "100005");
    // Disabled in the store alone: the purchase service still counts it among its active items,
    // which makes five below.
    m_definitions->TryGetDefinition("pack_disabled")->Current<StoreItemDefinitionData>()->Disabled = true;
    // The catalog sells this one, but the store knew it before its purchase was defined.
    Define<StoreItemDefinitionData>("pack_plain");
    m_definitions->TryGetDefinition("pack_offer")->Current<StoreItemDefinitionData>()->Offers = {Make<OfferItemData>()};
    m_definitions->TryGetDefinition("pack_offer")->Current<StoreItemDefinitionData>()->Offers[0]->Offer = "offer_pack";
    Define<OfferDefinitionData>("offer_pack");
    // The medium pack gives crystals twice over; the large one gives none.
    auto reward = Define<RewardDefinitionData>("reward_medium");
    // Both entries name the same item, so the quantity shown has to be their sum: 500 + 50 = 550.
    for (const int64_t amount : {500, 50}) {
        auto crystals = reward->Rewards.emplace_back(Make<ItemWithAmountData>());
        crystals->Item = "crystals";
        crystals->Amount = amount;
    }
    m_definitions->TryGetDefinition("pack_medium")->Current<StoreItemDefinitionData>()->Reward = "reward_medium";
    // Waits for the refreshed catalog. With the old one the store would bind to other prices.
    ASSERT_TRUE(Await([&] { return m_purchases->GetActiveMtxItems().size() == 5; }));
    m_store->Initialize();
    // Defined after Initialize, so the purchase service counts six items while the store still
    // holds this one as no purchase. The two checks below make sure that the case is really set
    // up.
    DefineMtxItem("pack_plain", "100006");
    ASSERT_FALSE(m_store->FindByStoreItemName("pack_plain")->IsMTXItem());
    ASSERT_EQ(m_purchases->GetActiveMtxItems().size(), 6u);

    auto screen = Make<MtxDataProvider>();
    screen->Initialize(*m_services);
    // The result can be null for an unknown key, so the first list is checked before it is used.
    const auto list = [&](const char* key) {
        return screen->TryGetModel<ListModelCollection>(*UIDataKey::CreateDataKey(key));
    };
    const auto packs = list("MtxStore.CrystalStoreItems");
    ASSERT_TRUE(packs);
    std::vector<std::string> names;
    for (int i = 0; i < packs->Count(); ++i) names.push_back(packs->Item(i)->Name().Str());
    // 0.99, 4.99 and 19.99: the order follows the prices, not the order of definition, in which
    // the medium pack came first.
    EXPECT_THAT(names, ElementsAre("pack_small", "pack_medium", "pack_large"));
    EXPECT_EQ(packs->Item(1)->TryGetModel<LongModel>("Quantity")->Get(), 550);
    // A pack without a reward shows zero and does not lack the model.
    EXPECT_EQ(packs->Item(2)->TryGetModel<LongModel>("Quantity")->Get(), 0);
    const auto offers = list("MtxStore.OfferSToreItems");
    ASSERT_EQ(offers->Count(), 1);
    EXPECT_EQ(offers->Item(0)->Name(), "pack_offer");

    // Reads the state anew at each call, so it can be asked again after the purchase has ended.
    const auto state = [&](int i) { return packs->Item(i)->TryGetOwnActionContext("InitiateMtxPurchase")->Context(); };
    AnswerCompletions("Fail");
    EXPECT_TRUE(RaiseAction(packs->Item(0), "InitiateMtxPurchase"));
    EXPECT_EQ(state(0), ActionContextValue::Spinning);
    // The wait belongs to the pack that was pressed, and its neighbour stays ready.
    EXPECT_EQ(state(1), ActionContextValue::Valid);
    ASSERT_TRUE(Await([&] { return m_popups->Open.Count() == 1; }));
    // The box with the failure is closed before the pack's state is waited for.
    m_popups->Press(0);
    EXPECT_TRUE(Await([&] { return state(0) == ActionContextValue::Valid; })) << "a failed purchase ends the wait";
    screen->Dispose();
}

TEST_F(StoreTest, FailedRealMoneyPurchasesShowTheErrorText) {
    DefineMtxItem("pack_small", "100001");
    m_store->Initialize();
    // The server refuses the grant, so the failure comes after the SDK has already accepted the
    // purchase.
    AnswerCompletions("Fail");
    m_store->PurchaseStoreItem(m_store->FindByStoreItemName("pack_small"), nullptr, 1);
    EXPECT_TRUE(Await([&] { return m_popups->Open.Count() == 1; }));
    EXPECT_EQ(m_popups->Front().Title.Text, "MTX Purchase Failed");
    // The text joins the error's code and its message with a colon.
    EXPECT_EQ(BoxText(), "Fail: Server Error Granting Item To Player");
    m_popups->Press(0);

    // Purchases switched off come without an error object.
    KillClient();
    m_purchases = m_services->Register<MTXService>(Make<MTXService>(*m_services));
    m_store = m_services->Register<StoreService>(Make<StoreService>(*m_services));
    m_purchases->PurchaseItem("100001");
    // No wait is needed, since the refusal is reported during the call.
    ASSERT_EQ(m_popups->Open.Count(), 1);
    EXPECT_EQ(m_popups->Front().Title.Text, "MTX Purchase Failed");
}

TEST_F(StoreTest, EachRealMoneyPurchaseIsToldToTelemetryWithItsOutcome) {
    // What to set up before a purchase and the statuses that telemetry must then hear, in order.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::vector<std::string> statuses;
    };
    DefineMtxItem("pack_small", "100001");
    m_store->Initialize();
    // Keeps the transaction events as they are sent, both in full and as short statuses such as
    // "error Fail".
    const auto recorder = RecordTelemetry("transaction");
    const auto cancel = [] {
        auto settings = Tessel::Settings::Current();
        settings.CancelPurchases = true;
        Tessel::Settings::Set(settings);
    };

    // The cases share one client and their order counts. What a case sets up stays in force for
    // those after it, so the plain purchase comes first. The refusal still set in the last case
    // does no harm, since a cancelled purchase never gets to the server.
    for (const auto& [name, arrange, statuses] :
         {Case{"bought", [] {}, {"initiated", "complete"}},
          Case{"refused by the server", [&] { AnswerCompletions("Fail"); }, {"initiated", "error Fail"}},
          Case{"cancelled", cancel, {"initiated", "canceled"}}}) {
        SCOPED_TRACE(name);
        recorder->Statuses.clear();
        arrange();
        m_store->PurchaseStoreItem(m_store->FindByStoreItemName("pack_small"), nullptr, 1);
        ASSERT_TRUE(Await([&] { return m_popups->Open.Count() == 1; }));
        // Closing the box brings the count of open ones back to zero, which the wait of the next
        // case relies on.
        m_popups->Press(0);
        EXPECT_EQ(recorder->Statuses, statuses);
    }
}

// A purchase tells telemetry what went out, the catalog's price in the player's currency, and what came in, the pack;
// a store pack is a purchase of currency, an offer's pack one of an item. The balances that it is built with count the
// player's resources and crystals.
TEST_F(StoreTest, APurchasesTelemetrySaysWhatWasPaidAndWhatCameIn) {
    // The second product names no currency, and its events are expected in USD.
    WriteCatalog(R"([{"sku": "100001", "price": 4.99, "currency": "EUR"}, {"sku": "100002", "price": 9.99}])");
    m_tessel->RefreshAvailableCatalogItems();
    DefineMtxItem("pack_small", "100001");
    DefineMtxItem("pack_offer", "100002");
    // This makes the second pack an offer, which is what sets its type and sub type apart from
    // those of the first.
    m_definitions->TryGetDefinition("pack_offer")->Current<StoreItemDefinitionData>()->Offers = {Make<OfferItemData>()};
    m_definitions->TryGetDefinition("pack_offer")->Current<StoreItemDefinitionData>()->Offers[0]->Offer = "offer_pack";
    Define<OfferDefinitionData>("offer_pack");
    m_store->Initialize();
    const auto recorder = RecordTelemetry("transaction");

    const struct {
        const char *pack, *type, *subType;
        // Given in single precision like the price that is sent. The JSON number is a double, and
        // 4.99f widened to a double is not equal to 4.99.
        Json price, currency;
        const char* formatted;
    } cases[] = {
        {"pack_small", "currency_purchase", "mtx_store_purchase", 4.99f, "EUR", "4.99 EUR"},
        {"pack_offer", "item_purchase", "mtx_offer_purchase", 9.99f, "USD", "9.99 USD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pack);
        recorder->Events.clear();
        m_store->PurchaseStoreItem(m_store->FindByStoreItemName(c.pack), nullptr, 1);
        // Two events for each purchase, one when it starts and one when it is complete. Both must
        // carry the same content, so the loop checks them alike.
        ASSERT_TRUE(Await([&] { return recorder->Events.size() == 2; }));
        for (const Json& event : recorder->Events) {
            EXPECT_EQ(event.at("code"), "entitlement");
            EXPECT_EQ(event.at("type"), c.type);
            EXPECT_EQ(event.at("sub_type"), c.subType);
            EXPECT_EQ(event.at("revenue_model"), "mtx");
            EXPECT_EQ(event.at("source"), "in_game");
            EXPECT_EQ(event.at("party2id"), Json({{"store_id", "unknown"}}));
            // What the player gives is real money: the amount is the quantity, and the formatted
            // price serves as the id.
            EXPECT_EQ(event.at("asset_out"), Json({{"currencies",
                                                    {{"real", Json::array({{{"name", c.currency},
                                                                            {"category", "mtx"},
                                                                            {"quantity", c.price},
                                                                            {"id", c.formatted}}})}}}}));
            // What the player gets is one pack, listed under the store item's name and not under
            // its SKU.
            EXPECT_EQ(
                event.at("asset_in"),
                Json({{"currencies", {{"real", Json::array({{{"name", c.pack}, {"quantity", 1}, {"id", c.pack}}})}}}}));
        }
        // Only the last event is checked for a transaction id. The default of an empty text turns
        // a missing key into a failed expectation and not an exception.
        EXPECT_FALSE(recorder->Events.back().value("txid", "").empty())
            << "the completed purchase names its transaction";
        ASSERT_TRUE(Await([&] { return m_popups->Open.Count() == 1; }));
        m_popups->Press(0);
    }

    for (const auto& [item, type] :
         {std::pair{"metal", ItemType::Resource}, std::pair{"crystals", ItemType::PremiumCurrency},
          std::pair{"blueprint", ItemType::ModBlueprint}}) {
        Define<ItemDefinitionData>(item)->ItemType = type;
    }
    Hold("metal", 1250);
    Hold("crystals", 40);
    // Held by the player but neither a resource nor a premium currency, so it must not turn up in
    // the balances.
    Hold("blueprint", 3);
    // Resources are listed as "grind" and premium currency as "premium", each with the amount
    // held.
    EXPECT_EQ(m_store->BuildInventoryBalances(),
              Json({{"currencies",
                     {{"grind", Json::array({{{"id", "metal"}, {"name", "metal"}, {"quantity", 1250.0f}}})},
                      {"premium", Json::array({{{"id", "crystals"}, {"name", "crystals"}, {"quantity", 40.0f}}})}}}}));
}

TEST_F(StoreTest, VisibilityFollowsTheTagsRequirementsAndAge) {
    // The tags of a definition and whether a player of 30 who meets "req_met" may see it.
    struct Case {
        const char* name;
        std::vector<Ref<UITagElementData>> tags;
        bool visible;
    };
    m_requirements->Met = {"req_met"};
    m_tessel->SetPlayerAge(30);
    // The two kinds of requirement work in opposite ways. One for visibility must be met for the
    // item to show, while one for expiry hides the item as soon as it is met.
    const std::vector<Case> cases = {
        {"untagged", {}, true},
        {"shown", {Tag("req_met", UITagType::VisibilityRequirement)}, true},
        {"hidden", {Tag("req_unmet", UITagType::VisibilityRequirement)}, false},
        {"expired", {Tag("req_met", UITagType::ExpiryRequirement)}, false},
        {"running", {Tag("req_unmet", UITagType::ExpiryRequirement)}, true},
        {"adults", {Tag("mustBeCoppaCompliant", UITagType::Flag)}, true},
    };
    for (const auto& [name, tags, visible] : cases) {
        Define<StoreItemDefinitionData>(name);
        // The untagged case gets no tag component at all and not an empty one.
        if (!tags.empty()) Define<UITagData>(name)->UICustomTags = Tags(tags);
        const auto& definition = *m_definitions->TryGetDefinition(name);
        EXPECT_EQ(m_store->MeetsVisibilityRequirements(definition), visible) << name;
        // Asks only whether there is something to check, not how it turns out. The flag for adults
        // counts as well.
        EXPECT_EQ(m_store->HasVisibilityRequirements(definition), !tags.empty()) << name;
    }
    // The same definition is asked again with a new age and is now hidden, so the age is read at
    // each call and not remembered.
    m_tessel->SetPlayerAge(9);
    EXPECT_FALSE(m_store->MeetsVisibilityRequirements(*m_definitions->TryGetDefinition("adults")));
}

TEST_F(StoreTest, TheStarterContentSellsEachProductOfTheTestStore) {
    // Runs the store on the packaged starter definitions and the packaged catalog in place of the
    // ones made up for the other tests.
    LoadPackage(*m_definitions, PackStarterDefinitions());
    WriteFile(m_content / "store_catalog.json", ReadTextFile(SourcePath("content/packaged/tessel/store_catalog.json")));
    // The purchase service was started by the constructor with the earlier catalog, so the client
    // is restarted to read the new file. The store is then built anew on top of it.
    KillClient();
    StartPurchases();
    m_store = m_services->Register<StoreService>(Make<StoreService>(*m_services));
    m_store->Initialize();
    std::vector<String> sold;
    for (const auto& item : m_store->AllItems()) {
        // Items without a catalog item are not sold for real money and are passed over.
        if (item->MTXCatalogItem) sold.push_back(item->MTXCatalogItem->GetSku());
    }
    EXPECT_THAT(sold, ElementsAre("100001", "100002", "100003"));
    // As many active purchases as products sold, so none of them is left without a store item.
    EXPECT_EQ(m_purchases->GetActiveMtxItems().size(), 3u);
}

TEST_F(StoreTest, RecommendationsAreThoseTheServerSentThePlayer) {
    StoreRecommendationsService recommendations(*m_services);
    // Before the server has sent anything there is no value, which is different from an empty
    // list.
    EXPECT_FALSE(recommendations.GetActiveRecommendations());
    auto sent = Make<ActiveRecommendationsData>();
    sent->Recommendations = {"bundle", "pack_small"};
    // Recommendations are read from a component on the local player's entity, so adding it there
    // plays the server's message.
    m_localPlayer->LocalPlayerEntity()->AddOrOverrideIfNotEqual(sent);
    // The fallback makes a missing value fail the comparison and not throw.
    EXPECT_THAT(recommendations.GetActiveRecommendations().value_or(std::vector<String>()),
                ElementsAre("bundle", "pack_small"));
}

// Entries for the same item are added up at the place of the first one: a 1, b 2, a 3 becomes a 4,
// b 2.
TEST(StoreItemContainerTest, RewardsAreMergedByItemInOrderWithoutChangingTheList) {
    const auto reward = [](const char* item, int64_t amount) {
        auto entry = Make<ItemWithAmountData>();
        entry->Item = item;
        entry->Amount = amount;
        return entry;
    };
    const std::vector<Ref<ItemWithAmountData>> list = {reward("a", 1), reward("b", 2), reward("a", 3)};
    const auto merged = StoreItemContainer::AggregateRewardList(list);
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0]->Item, "a");
    EXPECT_EQ(merged[0]->Amount, 4);
    // The list holds references, so adding to an entry in place would show here as 4. The merged
    // list needs entries of its own.
    EXPECT_EQ(list[0]->Amount, 1);
    // Adds up a single item over the unmerged list: 1 + 3 = 4.
    EXPECT_EQ(StoreItemContainer::GetRewardAmountForItemType(list, "a"), 4);
}

}  // namespace
}  // namespace Brask
