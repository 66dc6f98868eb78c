/*
 * Builds the data that several small store and loading screens show. Each provider's Initialize
 * runs the base first, looks up its services and adds models under string keys. Player actions
 * come back by name, either to a model's own HandleAction or to a provider's subscription in the
 * action registry, and go on to the store, interstitial or navigation service. The credits take a
 * longer path: a text asset is localized as one string, cut into lines, each line is classed, and
 * each gets a row model. Download and activity models are built once and then refreshed by service
 * events.
 */
#include "screens/store/store_menus.h"

#include "components/definitions/i_definition_database.h"
#include "components/definitions/presentation.h"
#include "components/definitions/shared.h"
#include "components/definitions/store.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "contracts/boot/i_downloader.h"
#include "contracts/navigation/i_navigation_flow_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/ui/i_localization_service.h"
#include "engine/assets/text_asset.h"
#include "foundation/service_context.h"
#include "screens/shared/profile/models/ui_custom_data_model.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "screens/shared/store/store_constants.h"
#include "services/commerce/interstitial_service.h"
#include "services/commerce/mtx_service.h"
#include "services/commerce/store_service.h"
#include "services/game/platform/system_status_service.h"
#include "ui/binding/models/image_models.h"
#include "ui/binding/ui_action_registry.h"
#include "ui/presentation/localization/number_util.h"

namespace Brask {

// The premium-currency store.

MtxItemModel::MtxItemModel(String name, const Ref<IEntityTemplate>& storeItemTemplate,
                           const Ref<TesselBridge_MTXCatalogItem>& catalogItem, IServiceContext& services)
    : ModelBase(std::move(name)),
      m_services(&services),
      m_storeService(services.GetProvider<StoreService>()),
      m_storeItemContainer(m_storeService->FindByStoreItemName(storeItemTemplate->Name())) {
    // The initialisers above run in the order in which the class declares its members. The
    // container lookup goes through m_storeService, so that member has to stay declared before
    // m_storeItemContainer.
    HandleAction("InitiateMtxPurchase", Bind(this, &MtxItemModel::InitiateMtxPurchase));
    Add<BoolModel>("IsHighlighted", false);
    AddModel(
        Make<UIDisplayDataModel>("DisplayData", DisplaySource(storeItemTemplate->Current<UIDisplayData>()), services));
    const auto modelData = storeItemTemplate->Current<UIModelData>();
    AddModel(Make<UICustomDataModel>("Custom", modelData ? modelData->UICustomModels : nullptr));
    Add<StringModel>("Price", catalogItem ? catalogItem->GetPriceWithCurrencyAndFormat() : String(""));
    // Stays 0 when the store service has no container for the template's name. Otherwise it counts
    // just the premium currency among the container's rewards, not the other things a pack may
    // give.
    int64_t quantity = 0;
    if (m_storeItemContainer) {
        std::vector<Ref<ItemWithAmountData>> rewards;
        m_storeItemContainer->GetRewards(services, rewards);
        quantity = StoreItemContainer::GetRewardAmountForItemType(rewards, StoreConstants::PremiumCurrency);
    }
    Add<LongModel>("Quantity", quantity);
    // The handler takes no arguments and the events belong to the service, not to one pack. An
    // outcome therefore resets the button of every pack model that is subscribed, whichever pack
    // was bought.
    for (auto* event : {&m_storeService->OnPurchaseSuccess, &m_storeService->OnPurchaseFailure,
                        &m_storeService->OnPurchaseCancelled}) {
        m_storeEvents.Add(*event, Bind(this, &MtxItemModel::OnPurchaseOutcome));
    }
}

void MtxItemModel::OnDispose() {
    // The subscriptions are bound to this object, while the store service is shared and may live
    // longer. They have to go before the model is torn down, or a later purchase outcome would
    // call into it.
    m_storeEvents.Clear();
    ModelBase::OnDispose();
}

// Success, failure and cancellation all end here, since each of them just has to take the button
// out of the spinning state that InitiateMtxPurchase set.
void MtxItemModel::OnPurchaseOutcome() {
    SetActionContextValue("InitiateMtxPurchase", ActionContextValue::Valid);
}

void MtxItemModel::InitiateMtxPurchase() {
    // Set before the purchase starts. If an outcome were raised during the call below, the reverse
    // order would overwrite its Valid and leave the button spinning.
    SetActionContextValue("InitiateMtxPurchase", ActionContextValue::Spinning);
    if (m_storeItemContainer) m_storeService->PurchaseStoreItem(m_storeItemContainer, nullptr, 1);
}

void MtxDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    const auto database = services.GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
    const auto purchases = services.GetProvider<MTXService>();
    auto root = AddModel(Make<NamedModelCollection>("MtxStore"));
    auto crystals = root->Add<ListModelCollection>("CrystalStoreItems", true);
    auto offers = root->Add<ListModelCollection>("OfferSToreItems", true);
    const bool available = purchases->IsMtxAvailable();
    root->Add<BoolModel>("MTXAvailable", available);
    // By now the root, both lists and the flag exist, so a screen opened without purchases finds
    // empty lists and MTXAvailable false instead of missing keys.
    if (!available) return;

    TemplateList storeItems;
    database->GetTemplatesWithData<StoreItemDefinitionData>(storeItems);
    auto pairs = purchases->GetActiveMtxItems();
    std::ranges::sort(pairs, [](const auto& a, const auto& b) {
        if (!a.second || !b.second) return false;
        return a.second->GetPriceDecimal() < b.second->GetPriceDecimal();
    });
    for (const auto& [entry, catalogItem] : pairs) {
        if (!entry) continue;
        Ref<MtxItemModel> model;
        // Joins the catalog entry to its store template by name. The scan does not stop at a
        // match, so if two templates shared a name the later one would decide, and a disabled one
        // would set the model back to null.
        for (const auto& storeItem : storeItems) {
            if (storeItem->Name() != entry->StoreItem) continue;
            model = storeItem->Current<StoreItemDefinitionData>()->Disabled
                        ? nullptr
                        : Make<MtxItemModel>(storeItem->Name(), storeItem, catalogItem, services);
        }
        // Drops entries with no enabled template, entries whose name the store service does not
        // know, and items not sold for real money. What is left goes into exactly one of the two
        // lists, in the order of the sorted pairs.
        if (!model || !model->Container() || !model->Container()->IsMTXItem()) continue;
        (model->Container()->IsOffer() ? offers : crystals)->Add(model);
    }
}

// Store categories and interstitials.

StoreCategoryDataModel::StoreCategoryDataModel(const IEntityTemplate& category, IServiceContext& services)
    : ModelBase("StoreCategory") {
    const auto definition = category.Current<StoreCategoryDefinitionData>();
    AddModel(Make<UIDisplayDataModel>("DisplayData", DisplaySource(definition ? definition->UIDisplayFields : nullptr),
                                      services));
    AddModel(Make<UICustomDataModel>("Custom", category.Current<UIModelData>()));
}

void StoreCategoryDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    // Clears models the provider already holds, so that running this again would replace the
    // StoreCategories root and not add a second one.
    RemoveAllModels();
    auto root = Make<NamedModelCollection>("StoreCategories");
    auto list = Make<ListModelCollection>("ItemList", true);
    TemplateList categories;
    services.GetProvider<IDefinitionDatabaseService>()
        ->DefinitionDatabase()
        ->GetTemplatesWithData<StoreCategoryDefinitionData>(categories);
    // The tiles keep the order in which the database returned the templates; nothing sorts them
    // here.
    for (const auto& category : categories) list->Add(Make<StoreCategoryDataModel>(*category, services));
    root->AddModel(list);
    AddModel(root);
    // The tiles only show the categories; choosing one is the store screen's.
    m_subscriptions.Add(services.GetProvider<IUIActionRegistry>()->Subscribe("SelectStoreCategory", Action([] {})));
}

InterstitialDataModel::InterstitialDataModel(Ref<BaseInterstitial> interstitial, IServiceContext& services)
    : ModelBase("Item"), m_interstitial(std::move(interstitial)) {
    // Both casts are tried because the two kinds carry different picture fields: the first gives
    // Prefab and Background, the second Texture. An interstitial of neither kind gets just the
    // common fields below, with IsLocal false.
    const auto freeForm = m_interstitial.As<InterstitialItem>();
    const auto standard = m_interstitial.As<MobileStandardMessage>();
    if (freeForm) {
        Add<StringModel>("Prefab", freeForm->Prefab);
        Add<SimpleImageModel>("Background", freeForm->BackgroundImage);
    }
    if (standard) Add<StringModel>("Texture", String(standard->AssetFile().string()));
    Add<BoolModel>("IsLocal", standard != nullptr);
    const auto display = m_interstitial->DisplayData();
    // Adds the text under its key and marks it as still needing localization, so what is stored
    // here is the text before translation. The four keys are added even when there is no display
    // data.
    auto localized = [&](const char* key, const String& text) {
        Add<StringModel>(key, text)->SetRequiresLocalization(true);
    };
    localized("Title", display ? display->Title : String(""));
    localized("SubTitle", display ? display->SubTitle : String(""));
    localized("URL", display ? display->URLText : String(""));
    localized("ButtonText", display ? display->ButtonText : String(""));
    const String url = m_interstitial->URL();
    bool isExternal = false;
    if (!url.IsNullOrEmpty()) {
        // A link that the flow service does not know is not taken for an outside one.
        const auto flows = services.TryGetServiceProvider<INavigationFlowService>();
        const auto link = flows ? flows->GetLinkData(url.Str()) : std::nullopt;
        isExternal = link && link->isExternal;
    }
    // False as well for an empty URL and when no flow service is registered. It becomes true only
    // if the service returns data for the link and that data says external.
    Add<BoolModel>("IsExternalLink", isExternal);
}

void InterstitialDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    auto root = AddModel(Make<NamedModelCollection>("Interstitial"));
    auto available = root->Add<BoolModel>("Available", false);
    const auto interstitials = services.GetProvider<InterstitialService>();
    if (const auto active = interstitials->GetActiveInterstitial()) {
        available->SetValue(true);
        root->AddModel(Make<InterstitialDataModel>(active, services));
        // Reported once per Initialize, when the model has been built, and not when nothing is
        // active. The model holds its own reference to the interstitial, which OnGoto and OnClose
        // later hand back to the service.
        interstitials->ViewedInterstitial(active);
    }
    const auto registry = services.GetProvider<IUIActionRegistry>();
    m_subscriptions.Add(registry->Subscribe("Goto", UIActionDelegate(Bind(this, &InterstitialDataProvider::OnGoto))));
    m_subscriptions.Add(registry->Subscribe("Close", UIActionDelegate(Bind(this, &InterstitialDataProvider::OnClose))));
}

void InterstitialDataProvider::OnGoto(std::string_view, const Values& params) {
    const auto model = UIActionUtils::GetModelFromActionWithKeyParams<InterstitialDataModel>(params);
    // Without a model there is no link to follow, so the action is ignored and the menu stays
    // open. OnClose differs: it closes the menu even when it finds no model to report.
    if (!model) return;
    auto& services = Services();
    services.GetProvider<InterstitialService>()->InteractedWithInterstitial(model->Interstitial());
    // The menu is closed before the link is followed. The other way round, the close request would
    // come after the navigation that the link started. An interstitial without a URL just closes
    // the menu.
    services.GetProvider<INavigationService>()->HandleNavigationRequest("global_menu_close");
    if (const String url = model->Interstitial()->URL(); !url.IsNullOrEmpty()) {
        services.GetProvider<INavigationFlowService>()->Goto(url);
    }
}

void InterstitialDataProvider::OnClose(std::string_view, const Values& params) {
    auto& services = Services();
    if (const auto model = UIActionUtils::GetModelFromActionWithKeyParams<InterstitialDataModel>(params)) {
        services.GetProvider<InterstitialService>()->CancelledInterstial(model->Interstitial());
    }
    services.GetProvider<INavigationService>()->HandleNavigationRequest("global_menu_close");
}

// The credits.

namespace {

// Cuts at every bar and keeps empty fields, so n bars give n + 1 fields: "a||c" gives "a", "" and
// "c", and a line without a bar gives itself as the single field.
std::vector<String> SplitFields(std::string_view line) {
    std::vector<String> fields;
    size_t start = 0;
    while (true) {
        const size_t bar = line.find('|', start);
        fields.emplace_back(line.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos) return fields;
        start = bar + 1;
    }
}

}  // namespace

void DeveloperCreditsHeaderModel::SetData(const CreditsMenuListEntry& entry) {
    std::string text(entry.rawText.Str());
    // Removes the first hash only. Lines classed as Header start with one, so "#Art" becomes
    // "Art", "##Art" becomes "#Art", and "# Art" keeps its leading space.
    if (const size_t hash = text.find('#'); hash != std::string::npos) text.erase(hash, 1);
    m_header->SetValue(String(text));
}

void DeveloperCreditsItemModel::SetData(const CreditsMenuListEntry& entry) {
    const auto fields = SplitFields(entry.rawText.Str());
    // One bar is enough to be classed as an Item, but a row needs three fields. "Name|Role"
    // therefore gives a blank row. All three values are cleared so that a model filled earlier
    // keeps none of its old text.
    if (fields.size() < 3) {
        m_name->SetValue("");
        m_role->SetValue("");
        m_id->SetValue("");
        return;
    }
    m_name->SetValue(fields[0]);
    m_role->SetValue(fields[1]);
    // Anything other than "dominion" in the third field counts as Insurgency, including an empty
    // field as in "Name|Role|". Fields after the third are ignored.
    m_id->SetValue(fields[2] == "dominion" ? "Dominion" : "Insurgency");
}

void DeveloperCreditsModel::SetCreditsText(String text) {
    // Holds the latest text only, whereas m_entries keeps the lines of all texts set so far. After
    // a second call CreditsText() and Entries() no longer cover the same lines.
    m_creditsText = std::move(text);
    AddCreditsMenuListEntries(m_creditsText);
}

CreditsMenuListEntry DeveloperCreditsModel::AddSingleCreditsMenuListEntry(const String& line) {
    const std::string_view text = line.Str();
    // The hash is tested before the bar, so "#Art|Sound" is a heading and not a person. An empty
    // line matches neither test and becomes a Paragraph, which keeps blank lines as spacing rows.
    if (text.starts_with('#')) return {CreditsMenuListEntryType::Header, line};
    if (text.find('|') != std::string_view::npos) return {CreditsMenuListEntryType::Item, line};
    return {CreditsMenuListEntryType::Paragraph, line};
}

void DeveloperCreditsModel::AddCreditsMenuListEntries(const String& text) {
    const std::string_view all = text.Str();
    size_t start = 0;
    while (true) {
        const size_t end = all.find_first_of("\r\n", start);
        // Without a further line break, end is npos and substr takes the rest of the text. An
        // empty text thus gives one empty Paragraph, and a text ending in a line break gives an
        // empty last entry.
        m_entries.push_back(AddSingleCreditsMenuListEntry(String(all.substr(start, end - start))));
        if (end == std::string_view::npos) break;
        // A carriage return with its line feed counts as one break. In "a\r\nb" the break is found
        // at 1, both characters match, and the next line starts at 3. Stepping by 1 would add an
        // empty row between the two lines.
        start = end + (all.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    const auto modelFor = [](const CreditsMenuListEntry& entry) -> Ref<ModelBase> {
        switch (entry.type) {
            case CreditsMenuListEntryType::Header: {
                auto model = Make<DeveloperCreditsHeaderModel>();
                model->SetData(entry);
                return model;
            }
            case CreditsMenuListEntryType::Item: {
                auto model = Make<DeveloperCreditsItemModel>();
                model->SetData(entry);
                return model;
            }
            case CreditsMenuListEntryType::Paragraph: {
                auto model = Make<DeveloperCreditsParagraphModel>();
                model->SetData(entry);
                return model;
            }
        }
        throw InvalidOperationError("Invalid message list entry type");
    };
    // Covers all entries, not just the lines added now. m_entries only ever grows, so entry i
    // never changes its type, and a model built earlier for row i still fits the entry it is
    // given. The casts pick the matching SetData.
    m_creditsList->SetRange<ModelBase>(
        CountOf(m_entries),
        [&](const Ref<ModelBase>& model, int i) {
            const auto& entry = At(m_entries, i);
            if (const auto header = model.As<DeveloperCreditsHeaderModel>()) header->SetData(entry);
            if (const auto item = model.As<DeveloperCreditsItemModel>()) item->SetData(entry);
            if (const auto paragraph = model.As<DeveloperCreditsParagraphModel>()) paragraph->SetData(entry);
        },
        [&](int i) { return modelFor(At(m_entries, i)); });
}

String CreditsMenuDataProvider::LocalizeTxtStrings(const String& input, const ILocalizationService* localization) {
    // Without a localization service the result is empty, so the credits show no text at all, not
    // raw ids.
    if (input.IsNullOrEmpty() || !localization) return "";
    std::string text(input.Str());
    size_t from = text.size();
    while (true) {
        const size_t p = text.rfind(kStringIdPrefix, from);
        if (p == std::string::npos) break;
        // The id runs to the next end character or to the end of the text. Bars, hashes and line
        // breaks are among those characters, so an id inside a credits line stops before the
        // separators that are parsed later. A comma or full stop is not, and would count as part
        // of the id.
        const size_t end = text.find_first_of(kEndOfStringIdCharacters, p);
        const std::string id = text.substr(p, end == std::string::npos ? std::string::npos : end - p);
        const std::string translation(localization->Translate(id).Str());
        // An id without a translation is left in the text as it stands.
        if (!translation.empty()) {
            // Whole occurrences only: an id that begins a longer id is not a part of it.
            for (size_t at = text.find(id); at != std::string::npos; at = text.find(id, at)) {
                const size_t after = at + id.size();
                // For the id txt_art, the occurrence inside txt_art_lead is followed by an
                // underscore, which ends no id, so it is skipped. An occurrence that reaches the
                // end of the text is whole.
                const bool whole =
                    after >= text.size() || kEndOfStringIdCharacters.find(text[after]) != std::string_view::npos;
                if (!whole) {
                    at = after;
                    continue;
                }
                text.replace(at, id.size(), translation);
                // Continues behind the inserted text. Searching from the same place would find the
                // id again if its translation contained it, and the loop would not end.
                at += translation.size();
            }
        }
        // At 0, p - 1 would wrap round to the largest size_t and the minimum below would turn it
        // into the text's size. An untranslated id at the very start would then send the search
        // back to the end for ever.
        if (p == 0) break;
        from = std::min(p - 1, text.size());
    }
    return String(text);
}

void CreditsMenuDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    m_credits = AddModel(Make<DeveloperCreditsModel>());
    m_assetManager = services.GetProvider<IAssetBundleManager>();
    m_handle = m_assetManager->RequestAsset<Engine::TextAsset>("credits", 0);
    if (m_handle->Status() == AssetStatus::Loaded) {
        Receive(m_handle);
    } else {
        // The callback acts on Loaded only. After any other status the handle is kept until the
        // text does arrive or OnDispose releases it.
        m_handle->AddOnStatusChange(Bind(this, &CreditsMenuDataProvider::OnStatusChange));
    }
}

void CreditsMenuDataProvider::OnStatusChange(const Ref<IAssetHandle>& handle) {
    if (handle->Status() == AssetStatus::Loaded) Receive(handle);
}

void CreditsMenuDataProvider::Receive(const Ref<IAssetHandle>& handle) {
    // Read before m_handle is emptied below: Initialize passes m_handle itself by reference, so on
    // that path the parameter is null after the exchange.
    const auto asset = handle->Asset().As<Engine::TextAsset>();
    const auto localization = Services().TryGetServiceProvider<ILocalizationService>();
    // Localization comes before the text is cut into lines and fields, so a bar or line break
    // inside a translation would take part in the splitting. An asset that is not a text asset
    // gives empty credits.
    m_credits->SetCreditsText(asset ? LocalizeTxtStrings(asset->Text(), localization.Get()) : String(""));
    // Emptying m_handle first means that the request is released once: OnDispose finds null
    // afterwards and does nothing. The text has already been taken from the asset when the handle
    // is given back.
    if (auto held = std::exchange(m_handle, nullptr)) {
        // The delegate is built anew, so it has to name the same object and method as the one
        // added in Initialize to be recognised as that callback.
        held->RemoveOnStatusChange(Bind(this, &CreditsMenuDataProvider::OnStatusChange));
        m_assetManager->ReleaseAssetHandle(held);
    }
}

void CreditsMenuDataProvider::OnDispose() {
    // A screen closed before the text came lets go of the request, and with it of the callback.
    if (auto held = std::exchange(m_handle, nullptr)) {
        held->RemoveOnStatusChange(Bind(this, &CreditsMenuDataProvider::OnStatusChange));
        m_assetManager->ReleaseAssetHandle(held);
    }
    BraskUIDataProviderBase::OnDispose();
}

// Downloads and activity.

DLCDataModel::DLCDataModel(String name, IServiceContext& services)
    : ModelBase(std::move(name)), m_localization(services.GetProvider<ILocalizationService>()) {
    // Progress is a fraction between 0 and 1, not a percentage, and UpdateData passes the
    // downloader's value on without scaling it.
    m_downloadProgress = AddModel(Make<BoundedNumberModel>("DownloadProgress", Value(0.0f), Value(1.0f), Value(0.0f)));
}

void DLCDataModel::UpdateData(const DownloaderStatus& status) {
    m_downloadFileCount->SetValue(status.Count);
    m_downloadProgress->SetCurrentValue(Value(status.Progress));
    // A float holds whole numbers exactly only up to 16,777,216, so larger byte counts are rounded
    // here before they are shortened for display.
    m_downloadCompleted->SetValue(NumberUtil::ToKNotation(static_cast<float>(status.DownloadedBytes), *m_localization));
    // Shows RequestedBytes as the downloader reports it; DownloadedBytes is not subtracted from
    // it.
    m_downloadRemaining->SetValue(NumberUtil::ToKNotation(static_cast<float>(status.RequestedBytes), *m_localization));
}

void DLCDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    // The loading screens may open before the downloader is there; the progress then starts with its first update.
    if (const auto downloader = services.TryGetServiceProvider<IDownloader>()) {
        m_subscriptions.Add(downloader->OnStatusUpdate, Bind(this, &DLCDataProvider::UpdateModel));
    }
    DataModel = AddModel(Make<DLCDataModel>("DLCModel", services));
}

void DLCDataProvider::UpdateModel(const DownloaderStatus& status) {
    // DataModel is used without a check, so it must have been set by Initialize before the first
    // update is delivered.
    DataModel->UpdateData(status);
}

void SystemDataModel::UpdateData(const SystemStatus& status) {
    m_activityState->SetValue(status.ActivityState);
    m_waitsOnPlayer->SetValue(status.WaitsOnPlayer);
}

void SystemDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    SystemModel = AddModel(Make<SystemDataModel>("System"));
    // Like the download progress, it may open on a loading screen before the service is there.
    if (const auto system = services.TryGetServiceProvider<ISystemStatusService>()) {
        // Filled from the current status at once, because the event reports changes only and the
        // screen would otherwise stay blank until the next one. The model has to exist before this
        // call and before the subscription.
        SystemModel->UpdateData(system->GetStatus());
        m_subscriptions.Add(system->OnStatusChanged, Bind(this, &SystemDataProvider::UpdateModel));
    }
}

void SystemDataProvider::UpdateModel(const SystemStatus& status) {
    SystemModel->UpdateData(status);
}

}  // namespace Brask
