#pragma once

#include <optional>

#include "core/date_time.h"
#include "core/files.h"
#include "core/json.h"
#include "sdk_bridge/promotions/tessel_bridge_pennant_action_provider.h"
#include "sdk_bridge/promotions/tessel_bridge_pennant_service.h"

namespace Brask {

class IDownloader;
class IDownloadRequest;
class IServiceContext;
class TesselWrapperBase;

/// A campaign that the promotion engine gave the player: an offer, an interstitial or a mail.
class PennantBaseItem : public virtual Object {
public:
    PennantBaseItem(String id, Ref<TesselBridge_PennantAction> action, String source, std::optional<DateTime> endDate);

    const String& ID() const { return m_id; }
    const Ref<TesselBridge_PennantAction>& Action() const { return m_action; }
    void SetAction(Ref<TesselBridge_PennantAction> action) { m_action = std::move(action); }
    /// The trigger that delivered it.
    const String& Source() const { return m_source; }
    const std::optional<DateTime>& EndDate() const { return m_endDate; }

    /// `now` is the server's time.
    virtual bool IsValidForDisplay(DateTime now) const;
    /// -1 without an end date; negative once past it.
    int64_t GetTimeLeftInSeconds(DateTime now) const;

protected:
    String m_id;
    Ref<TesselBridge_PennantAction> m_action;
    String m_source;
    std::optional<DateTime> m_endDate;
};

/// The texts of a full-screen promotion.
struct CommonInterstitialDisplayData final : Object {
    static Ref<CommonInterstitialDisplayData> FromJson(const Json& node);

    String URLText;
    String ButtonText;
    String Title;
    String SubTitle;
};

/// A promotion shown between screens.
class BaseInterstitial : public PennantBaseItem {
public:
    using PennantBaseItem::PennantBaseItem;

    virtual Ref<CommonInterstitialDisplayData> DisplayData() const = 0;
    virtual String URL() const = 0;
};

/// Where a promotion's images are kept: "Pennant/" in the data folder, under the digest of their address.
namespace PennantUtility {
Path DownloadFolder();
Path LocalFilePath(std::string_view file);
/// The MD5 of the address in 32 hexadecimal digits, and its extension.
Path LocalFilePathForUrl(std::string_view url);
/// A date-time text read as UTC; one with an offset is converted. None for an empty or unreadable text.
std::optional<DateTime> ParseDate(std::string_view text);
/// The text of a member of an object; empty when it is missing or no text.
String TextOf(const Json& node, std::string_view key);
}  // namespace PennantUtility

/// One image of a standard message, and whether it is on the disk.
struct LocalAsset final : Object {
    explicit LocalAsset(String url);
    void UpdateAvailability() { Available = FileExists(LocalPath); }

    String URL;
    Path LocalPath;
    bool Available = false;
};

/// What a standard message shows.
struct RenderNode final : Object {
    static Ref<RenderNode> FromJson(const Json& node);

    String Asset;
    String ContentId;
    String LandScape;
    String Portrait;
    Ref<CommonInterstitialDisplayData> DisplayData;
    std::optional<DateTime> EndDate;
    std::optional<DateTime> StartDate;
};

/// The engine's own message format, whose images must be downloaded before it can show.
class MobileStandardMessage final : public BaseInterstitial {
public:
    MobileStandardMessage(const Json& json, Ref<TesselBridge_PennantAction> action, String source);

    Ref<CommonInterstitialDisplayData> DisplayData() const override { return m_renderNode->DisplayData; }
    String URL() const override { return m_url; }
    Path AssetFile() const;
    bool AreAssetsReady() const;
    /// Looks at that image's file again.
    void AssetLoaded(const String& url);
    const Map<String, Ref<LocalAsset>>& RequiredAssets() const { return m_requiredAssets; }

    String Name;
    String SubType;
    String Type;
    TesselBridge_PennantActionProvider::LoadCallback LoadCallback;

private:
    Ref<RenderNode> m_renderNode;
    Map<String, Ref<LocalAsset>> m_requiredAssets;
    String m_url;
};

/// Free-form actions: a JSON document whose "braskItems" the item services read.
class FreeFormProvider final : public TesselBridge_PennantActionProvider {
public:
    Event<const Json&, const Ref<TesselBridge_PennantAction>&, const String&> ItemHandlers;

    void Load(const Ref<TesselBridge_PennantAction>& action, const LoadCallback& loadCallback) override;
    void Run(const Ref<TesselBridge_PennantAction>& action, const RunCallback& runCallback) override;

    void TrackInteration(const Ref<TesselBridge_PennantAction>& action) { trackInteraction(action); }
    void TrackConversion(const Ref<TesselBridge_PennantAction>& action) { trackConversion(action); }
    void ProcessJSON(const String& text, const Ref<TesselBridge_PennantAction>& action, const String& source);
    void ProcessJSON(const Json& node, const Ref<TesselBridge_PennantAction>& action, const String& source);
};

/// Standard messages, made available once their images are on the disk.
class MobileStandardProvider final : public TesselBridge_PennantActionProvider {
public:
    explicit MobileStandardProvider(IServiceContext& services);

    Event<const Ref<MobileStandardMessage>&, const Ref<TesselBridge_PennantAction>&, const String&> ItemHandlers;

    void Load(const Ref<TesselBridge_PennantAction>& action, const LoadCallback& loadCallback) override;
    void Run(const Ref<TesselBridge_PennantAction>& action, const RunCallback& runCallback) override;

    void Queue(const Ref<MobileStandardMessage>& message);
    const std::vector<Ref<MobileStandardMessage>>& AvailableMessages() const { return m_availableMessages; }
    const std::vector<Ref<MobileStandardMessage>>& LoadingMessages() const { return m_loadingMessages; }

private:
    void OnDownloadSucceeded(const Ref<IDownloadRequest>& request);
    void MakeAvailable(const Ref<MobileStandardMessage>& message);

    WeakRef<IServiceContext> m_serviceContext;
    std::vector<Ref<MobileStandardMessage>> m_availableMessages;
    std::vector<Ref<MobileStandardMessage>> m_loadingMessages;
};

BRASK_ENUM(PennantStates, Clear, Reload, TriggerRequested);

/// The game's side of the promotion engine: starts it, turns its actions into promotion items through two providers,
/// asks for triggers with the player's game variables, and tells the item services when to drop or reload their items.
/// Main thread only.
class PennantService final : public Object {
public:
    static constexpr const char* DEFAULT_REFRESH = "15m";
    static constexpr const char* DEFAULT_AFTER_PURCHASE_REFRESH_DELAY = "10s";
    static constexpr const char* MOBILE_STANDARD = "MOBILE_STANDARD";
    static constexpr const char* FREEFORM = "FREEFORM";
    static constexpr const char* MESSAGE = "message";
    static constexpr const char* COMMON_ID = "id";
    static constexpr const char* COMMON_END_DATE = "endDate";
    static constexpr const char* COMMON_FACTION = "faction";
    static constexpr const char* COMMON_ITEM = "item";

    explicit PennantService(IServiceContext& services);

    Event<PennantStates, const String&> StateNotifications;

    /// Once a run; later calls do nothing.
    void Initialize();
    bool Available() const { return m_tessel != nullptr; }
    const Ref<Brask::FreeFormProvider>& FreeFormProvider() const { return m_freeFormProvider; }
    const Ref<Brask::MobileStandardProvider>& MobileStandardProvider() const { return m_mobileStandardProvider; }

    void Clear() { StateNotifications.Raise(PennantStates::Clear, ""); }
    void Reload() { StateNotifications.Raise(PennantStates::Reload, ""); }
    void TriggerRequested(const String& trigger) { StateNotifications.Raise(PennantStates::TriggerRequested, trigger); }
    /// Asks nothing while the promotion requirement is not met; `Reload` follows once it is.
    void RequestTrigger(const String& triggerId, TesselBridge_PennantService::RequestCallback callback);
    /// True for an empty text, or the local player's faction in any case.
    bool IsValidForFaction(const String& faction) const;
    bool RegisterProvider(const String& type, const String& subtype,
                          const Ref<TesselBridge_PennantActionProvider>& provider);

    String GetDefaultNowString() const;
    /// The node's end date, after writing `expiry` (or 30 days from now) into it when it had none.
    String AddDefaultExpiryOnItemNode(Json& node, String expiry) const;
    /// The node's id, after writing the action's id (or the time as 14 digits) into it when it had none.
    String AddValidIDOnNode(Json& node, const Ref<TesselBridge_PennantAction>& action) const;
    /// The node's "endDate", or else `defaultValue`, as UTC; none for an empty text.
    static std::optional<DateTime> DateTimeFromNode(const Json& node, const String& defaultValue);
    static int64_t ToUnixTimeMillis(DateTime date) { return date.ToUnixMilliseconds(); }
    StringMap GetGameVariables() const;
    /// The server's time.
    DateTime Now() const;

private:
    bool GateIsOpen() const;
    void OnUpdate();

    Ref<TesselWrapperBase> m_tessel;
    WeakRef<IServiceContext> m_services;
    Ref<Brask::FreeFormProvider> m_freeFormProvider;
    Ref<Brask::MobileStandardProvider> m_mobileStandardProvider;
    bool m_requirementsFailed = false;
    Subscriptions m_frames;
};

}  // namespace Brask
