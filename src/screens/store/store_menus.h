#pragma once

// The smaller screens of the store: the premium-currency packs, the store's category tiles, interstitial promotions,
// the credits, and the download and activity state that loading screens show.

#include "contracts/boot/i_asset_handle.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/bounded_number_model.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "ui/binding/binders/list_binder_utils.h"

namespace Brask {

class BaseInterstitial;
class IAssetBundleManager;
class IDefinitionDatabaseService;
class IEntityTemplate;
class ILocalizationService;
class ISystemStatusService;
class IUIActionRegistry;
class MTXService;
class StoreItemContainer;
class StoreService;
class TesselBridge_MTXCatalogItem;
struct DownloaderStatus;
struct SystemStatus;

/// One pack of the premium-currency store, which buys itself on "InitiateMtxPurchase".
class MtxItemModel final : public ModelBase {
public:
    MtxItemModel(String name, const Ref<IEntityTemplate>& storeItemTemplate,
                 const Ref<TesselBridge_MTXCatalogItem>& catalogItem, IServiceContext& services);

    const Ref<StoreItemContainer>& Container() const { return m_storeItemContainer; }

protected:
    void OnDispose() override;

private:
    void InitiateMtxPurchase();
    void OnPurchaseOutcome();

    WeakRef<IServiceContext> m_services;
    Ref<StoreService> m_storeService;
    Ref<StoreItemContainer> m_storeItemContainer;
    Subscriptions m_storeEvents;
};

/// The premium-currency store: the packs that the platform store sells, cheapest first.
class MtxDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;
};

/// One tile of the store's category bar.
class StoreCategoryDataModel final : public ModelBase {
public:
    StoreCategoryDataModel(const IEntityTemplate& category, IServiceContext& services);
};

class StoreCategoryDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;
};

/// The interstitial on display.
class InterstitialDataModel final : public ModelBase {
public:
    InterstitialDataModel(Ref<BaseInterstitial> interstitial, IServiceContext& services);

    const Ref<BaseInterstitial>& Interstitial() const { return m_interstitial; }

private:
    Ref<BaseInterstitial> m_interstitial;
};

/// Shows the interstitial at the head of the active list; showing it counts as viewed.
class InterstitialDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

private:
    void OnGoto(std::string_view actionName, const Values& params);
    void OnClose(std::string_view actionName, const Values& params);
};

BRASK_ENUM(CreditsMenuListEntryType, Header, Item, Paragraph);

struct CreditsMenuListEntry {
    CreditsMenuListEntryType type = CreditsMenuListEntryType::Paragraph;
    String rawText;
};

class DeveloperCreditsHeaderModel final : public ModelBase, public IUITemplatedItem {
public:
    DeveloperCreditsHeaderModel() : ModelBase("") {}
    String UITemplateType() const override { return "Header"; }
    void SetData(const CreditsMenuListEntry& entry);

private:
    Ref<StringModel> m_header = Add<StringModel>("Header", "");
};

class DeveloperCreditsItemModel final : public ModelBase, public IUITemplatedItem {
public:
    DeveloperCreditsItemModel() : ModelBase("") {}
    String UITemplateType() const override { return "Item"; }
    void SetData(const CreditsMenuListEntry& entry);

private:
    Ref<StringModel> m_name = Add<StringModel>("Name", "");
    Ref<StringModel> m_role = Add<StringModel>("Role", "");
    Ref<StringModel> m_id = Add<StringModel>("Id", "Insurgency");
};

class DeveloperCreditsParagraphModel final : public ModelBase, public IUITemplatedItem {
public:
    DeveloperCreditsParagraphModel() : ModelBase("") {}
    String UITemplateType() const override { return "Paragraph"; }
    void SetData(const CreditsMenuListEntry& entry) { UpdateParagraphText(entry); }
    void UpdateParagraphText(const CreditsMenuListEntry& entry) { m_text->SetValue(entry.rawText); }

private:
    Ref<StringModel> m_text = Add<StringModel>("Text", "");
};

/// The credits as a list of headings, people and paragraphs.
class DeveloperCreditsModel final : public NamedModelCollection {
public:
    DeveloperCreditsModel() : NamedModelCollection("CreditsMenu") {}

    const String& CreditsText() const { return m_creditsText; }
    /// Appends the text's lines: a second text adds to the list.
    void SetCreditsText(String text);
    void AddCreditsMenuListEntries(const String& text);
    static CreditsMenuListEntry AddSingleCreditsMenuListEntry(const String& line);
    const std::vector<CreditsMenuListEntry>& Entries() const { return m_entries; }
    const Ref<ListModelCollection>& CreditsList() const { return m_creditsList; }

private:
    String m_creditsText;
    std::vector<CreditsMenuListEntry> m_entries;
    Ref<ListModelCollection> m_creditsList = Add<ListModelCollection>("CreditsList", true);
};

/// The credits screen, from the text asset "credits".
class CreditsMenuDataProvider final : public BraskUIDataProviderBase {
public:
    static constexpr std::string_view kStringIdPrefix = "txt_";
    static constexpr std::string_view kEndOfStringIdCharacters = " \r\n\t|#<>";

    void Initialize(IServiceContext& services) override;
    /// Replaces each localization id in the text by its translation, from the end of the text towards its start.
    static String LocalizeTxtStrings(const String& text, const ILocalizationService* localization);

    const Ref<DeveloperCreditsModel>& Credits() const { return m_credits; }

private:
    void OnDispose() override;
    void OnStatusChange(const Ref<IAssetHandle>& handle);
    void Receive(const Ref<IAssetHandle>& handle);

    Ref<IAssetBundleManager> m_assetManager;
    Ref<IAssetHandle> m_handle;
    Ref<DeveloperCreditsModel> m_credits;
};

class DLCDataModel final : public ModelBase {
public:
    DLCDataModel(String name, IServiceContext& services);
    void UpdateData(const DownloaderStatus& status);

private:
    Ref<ILocalizationService> m_localization;
    Ref<IntModel> m_downloadFileCount = Add<IntModel>("DownloadFileCount", 0);
    Ref<StringModel> m_downloadRemaining = Add<StringModel>("DownloadRemaining", "");
    Ref<StringModel> m_downloadCompleted = Add<StringModel>("DownloadCompleted", "");
    Ref<BoundedNumberModel> m_downloadProgress;
};

/// How many downloads run, how much has come, and the overall progress.
class DLCDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;
    void UpdateModel(const DownloaderStatus& status);

    Ref<DLCDataModel> DataModel;
};

class SystemDataModel final : public ModelBase {
public:
    explicit SystemDataModel(String name) : ModelBase(std::move(name)) {}
    void UpdateData(const SystemStatus& status);

private:
    Ref<StringModel> m_activityState = Add<StringModel>("ActivityState", "");
    Ref<BoolModel> m_waitsOnPlayer = Add<BoolModel>("WaitsOnPlayer", false);
};

/// What the boot flow is doing, in a few words.
class SystemDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;
    void UpdateModel(const SystemStatus& status);

    Ref<SystemDataModel> SystemModel;
};

}  // namespace Brask
