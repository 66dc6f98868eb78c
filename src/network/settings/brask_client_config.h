/*
 * Holds the latest configuration record that the server sent and hands its raw values out as
 * flags, sizes, time spans and addresses. Optional settings go by a text key and a default through
 * `IsFeatureEnabled` and the `GetFeatureConfig` lookups, while fixed settings read a member of
 * `m_config` directly and so need a loaded record. Periods pass through `Seconds` or the clamping
 * `Interval`, and buffer sizes through `BufferSize`. The package information and the server's code
 * version sit beside the record and are set separately, so a loaded record says nothing about
 * them.
 */
#pragma once

#include "components/messages/client_config.h"
#include "components/messages/content.h"
#include "core/date_time.h"
#include "core/delegate.h"
#include "core/numbers.h"
#include "core/uri.h"
#include "network/http/generated_code_version.h"

namespace Brask {

/// The data packages that the server wants the client to have.
class DataPackagesInfo final : public Object {
public:
    String Hash;
    String DataLocation;
    std::vector<Ref<DataPackageManifestData>> Packages;
};

/// The configuration that the server sends. Each copy replaces the last one whole, and nothing is cached.
///
/// The feature lookups give their default until a copy has arrived; the fixed fields throw, so ask `IsLoaded()`.
class BraskClientConfig {
public:
    // The text, not the constant's name, is what the lookups are given. The two can differ, as in
    // `FeatureRegularPveLoot` with "regularPveLoot", so renaming a constant changes no lookup,
    // while changing its text asks for another setting.
    static constexpr const char* FeatureNetworkPermissions = "NetworkPermissions";
    static constexpr const char* FeatureInactiveAsteroidFieldUnsubscribeSeconds =
        "InactiveAsteroidFieldUnsubscribeSeconds";
    static constexpr const char* FeatureInactiveAsteroidFieldUnsubscribeMaxCount =
        "InactiveAsteroidFieldUnsubscribeMaxCount";
    static constexpr const char* FeatureFTUEKillSwitch = "FTUEKillSwitch";
    static constexpr const char* FeatureChatPlayerDetailsPollingIntervalMillis =
        "ChatPlayerDetailsPollingIntervalMillis";
    static constexpr const char* FeatureRegularPveLoot = "regularPveLoot";
    static constexpr const char* FeatureLogNetStats = "LogNetStats";
    static constexpr const char* FeatureCoppa = "Coppa";
    static constexpr const char* FeatureBaseHelpTicketUrl = "BaseHelpTicketUrl";
    static constexpr const char* FeatureCoppaComplianceValIfDisabled = "CoppaComplianceValIfDisabled";
    static constexpr const char* FeatureCoppaDefaultAgeSetting = "CoppaDefaultAgeSetting";
    static constexpr const char* FeatureForceIOSHublineAuthentication = "ForceIOSHublineAuthentication";
    static constexpr const char* FeatureForceHublineAuthentication = "ForceHublineAuthentication";
    static constexpr const char* FeatureBlockDeployedCommanderSkillUpgrades = "BlockDeployedCommanderSkillUpgrades";
    static constexpr const char* FeatureDisableMTX = "DisableMTX";
    static constexpr const char* FeaturePennantEnvironment = "PennantEnvironment";
    static constexpr const char* FeatureRateMeScheduleTime = "RateMeScheduleTime";
    static constexpr const char* FeatureInterstitialScheduleTime = "InterstitialScheduleTime";
    static constexpr const char* FeatureOffersScheduleTime = "OffersScheduleTime";
    static constexpr const char* FeatureOffersRefreshOnPurchase = "OffersRefreshOnPurchase";
    static constexpr const char* FeatureOffersRefreshOnPurchaseDelay = "OffersRefreshOnPurchaseDelay";
    static constexpr const char* FeatureLocalMailScheduleTime = "LocalMailScheduleTime";
    static constexpr const char* FeaturePanelCacheSizeLow = "PanelCacheSizeLow";
    static constexpr const char* FeaturePanelCacheSizeMedium = "PanelCacheSizeMedium";
    static constexpr const char* FeaturePanelCacheSizeHigh = "PanelCacheSizeHigh";
    static constexpr const char* FeaturePanelCacheSizeAlwaysPersist = "PanelCacheSizeAlwaysPersist";
    static constexpr const char* FeatureFleetRedirectsUseCommandPoints = "FleetRedirectsUseCommandPoints";
    static constexpr const char* FeatureAllianceRequestsBatchingFrames = "AllianceRequestsBatchingFrames";
    static constexpr const char* FeaturePlayerRequestsBatchingFrames = "PlayerRequestsBatchingFrames";
    static constexpr const char* FeatureChatMessageSendRetryAttempts = "ChatMessageSendRetryAttempts";
    // These heartbeat keys belong to the feature lookups. `UserSessionHeartbeatInterval()` and
    // `WebSocketHeartbeatInterval()` read fixed fields of the record instead, so a value under
    // these keys does not alter them.
    static constexpr const char* FeatureHeartbeatInterval = "network.heartbeat.interval_seconds";
    static constexpr const char* FeatureHeartbeatErrorInterval = "network.heartbeat.error.interval_seconds";
    static constexpr const char* FeatureHeartbeatMaxInterval = "network.heartbeat.max_interval_between_beats";
    static constexpr const char* FeatureCrcCheckDuration = "assetbundle.crc_check_duration_seconds";
    static constexpr const char* KillswitchAllianceGifting = "alliance.gifting.enabled";

    // An `int64_t`, as the seconds in `Interval` are, because `std::max` deduces one type from
    // both arguments and would not compile with an `int` here.
    static constexpr int64_t MinimumServerIntervalSeconds = 10;

    static BraskClientConfig& Instance();
    static bool IsLoaded();

    void SetConfigFromServer(Ref<ClientConfigData> record);
    // A reference to the member itself: it is null before the first copy and shows the new record
    // after a replacement. Copy the `Ref` to keep working on one record across an update.
    const Ref<ClientConfigData>& GetConfigData() const { return m_config; }

    // The caller supplies the default, so two callers of the same key must agree on it, or they
    // behave differently while the server is silent. Wrappers such as `CoppaEnabled()` fix it in
    // one place.
    bool IsFeatureEnabled(std::string_view key, bool defaultValue) const;
    int GetFeatureConfigInt(std::string_view key, int defaultValue) const;
    float GetFeatureConfigFloat(std::string_view key, float defaultValue) const;
    String GetFeatureConfigString(std::string_view key, String defaultValue) const;

    bool CoppaEnabled() const { return IsFeatureEnabled(FeatureCoppa, true); }
    bool CoppaDefaultCompValIfDisabled() const { return IsFeatureEnabled(FeatureCoppaComplianceValIfDisabled, false); }
    int CoppaDefaultAgeSetting() const { return GetFeatureConfigInt(FeatureCoppaDefaultAgeSetting, 13); }
    bool MTXDisabled() const { return IsFeatureEnabled(FeatureDisableMTX, false); }
    bool ForceHublineAuthentication() const { return IsFeatureEnabled(FeatureForceHublineAuthentication, false); }
    bool ForceIOSHublineAuthentication() const { return IsFeatureEnabled(FeatureForceIOSHublineAuthentication, true); }
    String PennantEnvironment() const { return GetFeatureConfigString(FeaturePennantEnvironment, "integration"); }

    /// The version of the definitions that requests announce; "" until it is known.
    String DataHash() const { return DataPackagesInfo ? DataPackagesInfo->Hash : ""; }
    /// Null until a copy has arrived.
    String ServerCommit() const { return m_config ? m_config->ServerCommit : String(); }
    String DlcPlatformUrl() const;
    // This and `CustomURLs()` refer into the current record. A later copy replaces that record, so
    // a caller that keeps the map longer needs its own copy, or a `Ref` from `GetConfigData()`.
    const Map<String, bool>& FeatureSwitches() const { return m_config->FeatureSwitches; }
    const Map<String, String>& CustomURLs() const { return m_config->CustomURLs; }
    // The type is written out in full since this method's name hides it within the class. The
    // returned `Ref` keeps the device part alive after the record has been replaced.
    Ref<Generated::DataComponents::DeviceConfigData> DeviceConfigData() const { return m_config->DeviceConfig; }

    /// The periods of repeated work are at least `MinimumServerInterval`, whatever the server says: a 0 or a small
    /// value would have every client ask again at every frame. A session heartbeat of 0 or less (or none) stays off,
    /// and then never pings nor asks an idle player whether to stay. The WebSocket's own ping is sent by the socket,
    /// not by the frame, so it keeps the server's period, and 0 or less leaves it off too.
    TimeSpan ClientConfigDownloadInterval() const { return Interval(m_config->ClientConfigDownloadIntervalSec); }
    // The test for 0 comes before the clamp, as `Interval` would turn 0 into 10 seconds and switch
    // the heartbeat on. So 0 gives an empty span, 4 gives 10 seconds and 60 stays 60.
    TimeSpan UserSessionHeartbeatInterval() const {
        return m_config->UserSessionHeartbeatIntervalSec <= 0 ? TimeSpan()
                                                              : Interval(m_config->UserSessionHeartbeatIntervalSec);
    }
    // Uses `Seconds`, so a period below the minimum stands: 4 stays 4 seconds here, where the
    // session heartbeat makes it 10.
    TimeSpan WebSocketHeartbeatInterval() const {
        return m_config->WebSocketHeartbeatIntervalSec <= 0 ? TimeSpan()
                                                            : Seconds(m_config->WebSocketHeartbeatIntervalSec);
    }
    TimeSpan WebSocketRetryInterval() const { return Interval(m_config->WebSocketRetryIntervalSec); }
    // The timeouts are not clamped: what the server sends, 0 or a negative number included,
    // reaches the caller as that many seconds.
    TimeSpan ViewServiceTimeout() const { return Seconds(m_config->ViewServiceTimeoutSec); }
    TimeSpan NorlandSenderTimeout() const { return Seconds(m_config->NorlandSenderTimeoutSec); }
    TimeSpan ClientLoggerSenderTimeout() const { return Seconds(m_config->ClientLoggerSenderTimeoutSec); }
    TimeSpan NetworkConnectivityTimeout() const { return Seconds(m_config->NetworkAvailabilityTimeoutSec); }

    int WebSocketAttemptsBeforeBlock() const { return m_config->WebSocketAttemptsBeforeBlock; }
    int FileTrackerDownloadMaxRetries() const { return m_config->FileTrackerDownloadMaxRetries; }
    /// In bytes; none when the server sends no size, or none above 0. A size too large for an int is the largest.
    std::optional<int> NorlandPersistentBufferSize() const { return BufferSize(m_config->NorlandPersistentBufferSize); }
    std::optional<int> ClientLoggerPersistentBufferSize() const {
        return BufferSize(m_config->ClientLoggerPersistentBufferSize);
    }
    // These amounts come as the record holds them, without the `IsSet` and above-zero tests of
    // `BufferSize`, so a caller has to deal with an unset or zero value.
    int64_t MinimumDownloadSpeed() const { return m_config->MinimumDownloadSpeed; }
    int64_t MinimumRequiredDiskSpace() const { return m_config->MinimumRequiredDiskSpaceBytes; }
    int64_t MinimumRequiredDiskSpaceBuffer() const { return m_config->MinimumRequiredDiskSpaceBufferBytes; }

    bool WebsocketBlocksOnError() const { return m_config->WebSocketBlocksOnError; }
    bool NorlandSenderEnabled() const { return m_config->NorlandSenderEnabled; }
    bool NorlandForwarderEnabled() const { return m_config->NorlandFowarderEnabled; }
    bool TallyForwarderEnabled() const { return m_config->TallyFowarderEnabled; }
    bool DisableDominion() const { return m_config->DisableDominion; }
    bool DisableCommonwealth() const { return m_config->DisableCommonwealth; }
    bool ClientLoggerEnabled() const { return m_config->ClientLoggerEnabled; }
    bool ClientLoggerPerisistence() const { return m_config->ClientLoggerPersistenceEnabled; }
    bool GlobalServerMaintenanceModeEnabled() const { return m_config->GlobalServerMaintenanceModeEnabled; }

    String DlcUrl() const { return m_config->DlcServer; }
    String UpgradeUrlCommon() const { return m_config->UpgradeUrlCommon; }
    String UpgradeUrlAndroid() const { return m_config->UpgradeUrlAndroid; }
    String UpgradeUrlIos() const { return m_config->UpgradeUrlIos; }
    String MessageLogin() const { return m_config->MessageLogin; }
    String LumioDeskServer() const { return m_config->LumioDeskServer; }

    // The text is parsed at every call, and the result is empty when it is no URI, so test it
    // before use.
    std::optional<Uri> UrlHelp() const { return Uri::TryParse(m_config->UrlHelp); }
    std::optional<Uri> UrlForum() const { return Uri::TryParse(m_config->UrlForum); }
    std::optional<Uri> UrlLoginMoreInfo() const { return Uri::TryParse(m_config->UrlLoginMoreInfo); }
    std::optional<Uri> UrlFeedback() const { return Uri::TryParse(m_config->UrlFeedback); }
    std::optional<Uri> UrlSupport() const { return Uri::TryParse(m_config->UrlSupport); }
    std::optional<Uri> UrlService() const { return Uri::TryParse(m_config->UrlService); }
    std::optional<Uri> UrlApache() const { return Uri::TryParse(m_config->UrlApache); }
    std::optional<Uri> UrlPrivacy() const { return Uri::TryParse(m_config->UrlPrivacy); }

    Event<> OnConfigUpdate;
    // The boot flow sets these.
    Ref<Brask::DataPackagesInfo> DataPackagesInfo;
    GeneratedCodeVersion::VersionInfo ServerGeneratedCodeVersion;

private:
    static TimeSpan Seconds(int64_t count) { return TimeSpan::FromSeconds(static_cast<double>(count)); }
    // Raises short periods and leaves long ones: 0 and 9 give 10 seconds, 300 stays 300. Values
    // below zero are raised too, so callers for which 0 means off must test before they call.
    static TimeSpan Interval(int64_t seconds) { return Seconds(std::max(seconds, MinimumServerIntervalSeconds)); }
    // `IsSet` sorts out a field without a value before the size is looked at. 0 and -1 give none,
    // 65536 stays 65536, and 3000000000 is cut to 2147483647 by `ToInt`.
    static std::optional<int> BufferSize(int64_t bytes) {
        return IsSet(bytes) && bytes > 0 ? std::optional(ToInt(bytes)) : std::nullopt;
    }

    // Null until `SetConfigFromServer` has brought a record. The feature lookups and
    // `ServerCommit()` allow for that; the accessors of fixed fields dereference it as it is.
    Ref<ClientConfigData> m_config;
};

}  // namespace Brask
