/*
 * Builds the binding models through which store screens show offers: the full list with a selected
 * and a promoted entry, a short summary, and the offer just bought. Each offer is wrapped in an
 * OfferDataModel that is filled once, at construction, so a change in the offers is shown by
 * building new models. The list and summary providers listen to the offer service's update event
 * and rebuild through UpdateModel, which does nothing while there is no local player entity.
 * Purchase results are reported for whichever offer the selection proxy holds when the result
 * arrives.
 */
#include "screens/store/offer_data_model.h"

#include "components/definitions/i_definition_database.h"
#include "components/definitions/presentation.h"
#include "components/definitions/store.h"
#include "contracts/services/i_local_player_service.h"
#include "foundation/binding/models/timer_models.h"
#include "foundation/time/server_time_util.h"
#include "screens/shared/profile/models/amount_models.h"
#include "screens/shared/profile/models/ui_custom_data_model.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "services/account/telemetry/telemetry_util.h"
#include "services/commerce/interstitial_service.h"
#include "services/commerce/offer_service.h"
#include "services/commerce/store_service.h"
#include "ui/binding/models/image_models.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {

// The price part is built for any container, while the display part needs an offer definition.
// Some child models are added only where their data exists, so a screen can find no Cost, TimeLeft
// or Items here.
OfferDataModel::OfferDataModel(Ref<Brask::Offer> offer, IServiceContext& services, String modelName)
    : ModelBase(std::move(modelName)), m_offer(std::move(offer)) {
    const auto& container = m_offer->StoreItem();
    const auto storeItem = container->StoreItemDefinition();
    const auto offerDefinition = container->OfferDefinition();
    if (container->IsMTXItem()) {
        // MTXPrice is present for each MTX item, as an empty text when there is no catalogue item
        // to take the price from.
        auto mtx = Add<NamedModelCollection>("MTX");
        const auto& catalogItem = container->MTXCatalogItem;
        mtx->Add<StringModel>("MTXPrice", catalogItem ? catalogItem->GetPriceWithCurrencyAndFormat() : String(""));
    }
    Add<BoolModel>("IsMTX", container->IsMTXItem());
    // Only the first cost entry is shown. An empty list or a null first entry leaves the model
    // without a Cost.
    if (storeItem && !storeItem->Cost.empty() && storeItem->Cost.front()) {
        AddModel(Make<ItemWithAmountModel>("Cost", storeItem->Cost.front(),
                                           services.GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase()));
    }
    // From here on everything describes the offer itself. A container without an offer definition
    // keeps just the price models added above, and does not even get HasExpiry.
    if (!offerDefinition) return;

    // Relies on a container with an offer definition also having an offer template.
    const auto& offerTemplate = container->OfferTemplate;
    AddModel(Make<UIDisplayDataModel>("DisplayData", DisplaySource(offerTemplate->Current<UIDisplayData>()), services));
    const auto modelData = offerTemplate->Current<UIModelData>();
    AddModel(Make<UICustomDataModel>("Custom", modelData ? modelData->UICustomModels : nullptr));
    const auto& endDate = m_offer->EndDate();
    // HasExpiry is added with or without an end date, so a screen can test it before it looks for
    // the two models below.
    Add<BoolModel>("HasExpiry", endDate.has_value());
    if (endDate) {
        const auto& clock = ServerTimeUtil::Instance();
        // The seconds are worked out once, when the model is built, whereas TimeLeft receives both
        // ends of the span in milliseconds. Both start from server time, not from the device's
        // clock.
        Add<LongModel>("ExpirySeconds", m_offer->GetTimeLeftInSeconds(clock.ServerTime()));
        Add<BoundedTimerModel>("TimeLeft")
            ->SetByStartAndEndTime(clock.ServerTimeMillis(), endDate->ToUnixMilliseconds());
    }
    Add<LongModel>("TotalValue", offerDefinition->TotalValue);
    Add<StringModel>("Prefab", offerDefinition->BasePrefab);
    Add<StringModel>("OldPrice", offerDefinition->OldPrice);
    auto items = Add<NamedModelCollection>("Items");
    auto list = items->Add<ListModelCollection>("ItemList", true);
    for (const auto& reward : offerDefinition->Rewards) {
        // Null rewards are skipped, so ItemList can be shorter than Rewards.
        if (reward) list->Add(Make<OfferItemDataModel>(*reward));
    }
}

// Adds the same set of child models whatever the reward holds. Without display data the texts are
// empty and the numbers zero, so no binding is left without its model.
OfferItemDataModel::OfferItemDataModel(const RewardWithDisplayData& reward) : NamedModelCollection("") {
    const auto& display = reward.OfferRewardDisplay;
    // Texts added this way are marked for localization. The image goes in without the helper, as
    // it is not a text to translate.
    auto localized = [&](std::string_view key, const String& text) {
        Add<StringModel>(String(key), text)->SetRequiresLocalization(true);
    };
    Add<LongModel>("Amount", reward.Reward ? reward.Reward->Amount : 0);
    localized("Name", display ? display->Name : String(""));
    localized("Description", display ? display->Description : String(""));
    Add<SimpleImageModel>("Image", display ? display->Image : String(""));
    localized("Total", display ? display->Total : String(""));
    // Zero stands for no multiplier, both when the display data is absent and when its amount was
    // not set.
    Add<IntModel>("Multiplier", display && IsSet(display->MultiplierAmount) ? display->MultiplierAmount : 0);
    AddModel(Make<UICustomDataModel>("Custom", reward.UICustomModels));
}

namespace {

bool HasLocalPlayer(IServiceContext& services) {
    const auto player = services.TryGetServiceProvider<ILocalPlayerService>();
    return player && player->LocalPlayerEntity();
}

}  // namespace

void OffersDataProvider::Describe(Fields<OffersDataProvider>& fields) {
    // UpdateModel compares against this field, so it has to be filled before Initialize runs for
    // the screen to open on that offer.
    fields.Inject("Offer", &OffersDataProvider::SelectedOffer);
}

void OffersDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    m_offerService = services.GetProvider<OfferService>();
    m_subscriptions.Add(m_offerService->OnOffersUpdated, Bind(this, &OffersDataProvider::UpdateModel));
    auto root = AddModel(Make<NamedModelCollection>("Offers"));
    m_offersAvailable = root->Add<BoolModel>("OffersAvailable", false);
    m_numOffers = root->Add<IntModel>("NumOffers", 0);
    m_itemList = root->Add<ListModelCollection>("ItemList", true);
    m_actionRegistry = services.GetProvider<IUIActionRegistry>();
    m_subscriptions.Add(m_actionRegistry->Subscribe("Next", Action(Bind(this, &OffersDataProvider::OnNext))));
    m_subscriptions.Add(m_actionRegistry->Subscribe("Prev", Action(Bind(this, &OffersDataProvider::OnPrev))));
    m_subscriptions.Add(
        m_actionRegistry->Subscribe("PurchaseItem", UIActionDelegate(Bind(this, &OffersDataProvider::OnPurchaseItem))));
    // The proxies give the screen two fixed names to bind to, while the entry behind each of them
    // changes.
    m_selected = root->AddModel(ProxyModel::Create("Selected"));
    m_promoted = root->AddModel(ProxyModel::Create("Promoted"));
    m_storeService = services.GetProvider<StoreService>();
    m_subscriptions.Add(m_storeService->OnPurchaseSuccess, Bind(this, &OffersDataProvider::OnPurchaseSuccess));
    m_subscriptions.Add(m_storeService->OnPurchaseFailure, Bind(this, &OffersDataProvider::OnPurchaseFailure));
    m_subscriptions.Add(m_storeService->OnPurchaseCancelled, Bind(this, &OffersDataProvider::OnPurchaseCancelled));
    // Comes last because it writes to the models and proxies created above and reports a view to
    // the offer service.
    UpdateModel();
}

// Rebuilds the list from nothing and works out the selection anew from SelectedOffer.
void OffersDataProvider::UpdateModel() {
    if (!HasLocalPlayer(Services())) return;
    m_itemList->Clear();
    std::vector<Ref<Brask::Offer>> offers;
    m_offerService->GetDisplayableOffers(offers);
    const auto promoted = m_offerService->GetPromotedOffer();
    // Both indexes start at 0, so the first offer stands in for one that is not found. With three
    // offers, SelectedOffer third and the promoted one not among them, the selection is 2 and the
    // promoted index 0.
    m_selectedIndex = 0;
    int promotedIndex = 0;
    for (int i = 0; i < CountOf(offers); ++i) {
        const auto& offer = offers[i];
        m_itemList->Add(Make<OfferDataModel>(offer, Services(), offer->StoreItem()->Name()));
        if (offer == SelectedOffer) m_selectedIndex = i;
        if (offer == promoted) promotedIndex = i;
    }
    // Set before the early return, so that an empty list is still shown as unavailable with a
    // count of 0.
    m_offersAvailable->SetValue(!offers.empty());
    m_numOffers->SetValue(CountOf(offers));
    if (offers.empty()) return;
    // The list received one model per offer in the same order, so an index into the offers also
    // fits the list.
    m_promoted->ChangeReferencedModel(m_itemList->Item(promotedIndex));
    Show(m_selectedIndex);
}

// Paging and rebuilding both pass through here, so a rebuild reports the offer as viewed too. The
// index must lie within the list.
void OffersDataProvider::Show(int index) {
    m_selectedIndex = index;
    const auto entry = m_itemList->Item(index);
    m_selected->ChangeReferencedModel(entry);
    if (const auto offer = entry.As<OfferDataModel>()) m_offerService->ViewedOffer(offer->Offer());
}

void OffersDataProvider::OnNext() {
    const int count = m_itemList->Count();
    if (count == 0) return;
    // Wraps round at the end: with three offers, index 2 is followed by 0.
    Show(m_selectedIndex + 1 >= count ? 0 : m_selectedIndex + 1);
}

void OffersDataProvider::OnPrev() {
    const int count = m_itemList->Count();
    if (count == 0) return;
    // Wraps the other way: with three offers, going back from index 0 leads to 2.
    Show(m_selectedIndex - 1 < 0 ? count - 1 : m_selectedIndex - 1);
}

void OffersDataProvider::OnPurchaseItem(std::string_view, const Values& params) {
    // The offer comes from the action's own parameters, not from the selection, so an entry can be
    // bought without being selected first.
    const auto model = UIActionUtils::GetModelFromActionWithKeyParams<OfferDataModel>(params);
    if (!model) return;
    m_storeService->PurchaseStoreItem(model->Offer()->StoreItem(), model->Offer(), 1);
}

// Gives null when the proxy refers to nothing or to a model of another type, and the purchase
// handlers then report nothing.
Ref<Brask::Offer> OffersDataProvider::CurrentOffer() const {
    const auto selected = m_selected->TryCastReferencedModel<OfferDataModel>();
    return selected ? selected->Offer() : nullptr;
}

void OffersDataProvider::OnPurchaseSuccess() {
    // Each of the three purchase results sets this action valid before looking at the offer, so it
    // becomes available even with nothing selected.
    m_actionRegistry->SetActionContext("InitiateMtxPurchase", ActionContextValue::Valid);
    // Only a purchase that went through converts the interstitial that led to the offer.
    const auto offer = CurrentOffer();
    Ref<BaseInterstitial> interstitial;
    // The call fills in the interstitial, which is read only when the call returns true.
    if (offer && TelemetryUtil::TryConsumeInterstitialForOffer(offer->StoreItem()->Name(), interstitial)) {
        Services().GetProvider<InterstitialService>()->ConvertedInterstitial(interstitial);
    }
}

void OffersDataProvider::OnPurchaseFailure() {
    m_actionRegistry->SetActionContext("InitiateMtxPurchase", ActionContextValue::Valid);
    if (const auto offer = CurrentOffer()) m_offerService->OfferPurchaseFailed(offer);
}

void OffersDataProvider::OnPurchaseCancelled() {
    m_actionRegistry->SetActionContext("InitiateMtxPurchase", ActionContextValue::Valid);
    if (const auto offer = CurrentOffer()) m_offerService->OfferPurchaseCancelled(offer);
}

void OffersSummaryDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    m_offerService = services.GetProvider<OfferService>();
    m_subscriptions.Add(m_offerService->OnOffersUpdated, Bind(this, &OffersSummaryDataProvider::UpdateModel));
    auto root = AddModel(Make<NamedModelCollection>("OffersSummary"));
    m_offersAvailable = root->Add<BoolModel>("OffersAvailable", false);
    m_numOffers = root->Add<IntModel>("NumOffers", 0);
    m_promoted = root->AddModel(ProxyModel::Create("Promoted"));
    UpdateModel();
}

void OffersSummaryDataProvider::UpdateModel() {
    if (!HasLocalPlayer(Services())) return;
    std::vector<Ref<Brask::Offer>> offers;
    m_offerService->GetDisplayableOffers(offers);
    m_offersAvailable->SetValue(!offers.empty());
    m_numOffers->SetValue(CountOf(offers));
    // This model sits in no collection, only behind the proxy, so it is disposed here by hand.
    // Both paths below then point the proxy elsewhere.
    if (m_promotedModel) m_promotedModel->Dispose();
    m_promotedModel = nullptr;
    if (offers.empty()) {
        m_promoted->ChangeReferencedModel(nullptr);
        return;
    }
    const auto promoted = m_offerService->GetPromotedOffer();
    // With no promoted offer the first displayable one takes its place, so the proxy has an entry
    // whenever offers exist.
    m_promotedModel = Make<OfferDataModel>(promoted ? promoted : offers.front(), Services(), "");
    m_promoted->ChangeReferencedModel(m_promotedModel);
    m_offerService->OfferReceived(m_promotedModel->Offer());
}

void PurchasedOffersDataProvider::Describe(Fields<PurchasedOffersDataProvider>& fields) {
    fields.Inject("StoreItemContainer", &PurchasedOffersDataProvider::PurchasedItem);
}

void PurchasedOffersDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    auto root = AddModel(Make<NamedModelCollection>("PurchasedOffers"));
    auto list = root->Add<ListModelCollection>("ItemList", true);
    if (PurchasedItem && PurchasedItem->IsValidOffer()) {
        // The bought item arrives as a store container, so it is wrapped in a new Offer to be
        // shown with the same model as the offers on sale.
        auto offer = Make<Brask::Offer>(PurchasedItem, std::nullopt, nullptr, String(""), String(""));
        list->Add(Make<OfferDataModel>(offer, services, PurchasedItem->Name()));
    }
    // Added after the list is filled because it is taken from the count. This provider subscribes
    // to nothing, so the value stays as it is.
    root->Add<BoolModel>("OffersAvailable", list->Count() > 0);
}

}  // namespace Brask
