#pragma once

#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/bounded_number_model.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "screens/profile/help_ticket_url_builder.h"

// The "more" hub: the player's settings, the switch for sharing usage data, the build's identifiers and the way to
// the support site.

namespace Brask {

class IAudioService;
class ILocalizationService;
class IUserPreferenceService;

/// Sound, music, the question before premium currency is spent, and push notices. Each is a switch from 0 (off) to 1
/// (on), and an action on it applies the wish in its first parameter at once.
class MoreMenuModel final : public NamedModelCollection {
public:
    MoreMenuModel(String name, IServiceContext& services);

    void SetPlaySound(bool isPlaying);
    void SetPlayMusic(bool isPlaying);
    void SetConfirmSpendingPrompt(bool enableConfirmSpendingPrompt);
    /// Takes the wish to receive notices, and stores its negation.
    void SetDisablePushNotificationsSetting(bool enablePushNotificationsSetting);

private:
    using Setter = void (MoreMenuModel::*)(bool);
    Ref<BoundedNumberModel> AddSwitch(const char* name, bool on, Setter setter);

    Ref<IUserPreferenceService> m_userPrefService;
    Ref<IAudioService> m_audioService;
    Ref<BoundedNumberModel> m_playSoundModel;
    Ref<BoundedNumberModel> m_playMusicModel;
    Ref<BoundedNumberModel> m_confirmPremiumCurrencySpendModel;
    Ref<BoundedNumberModel> m_disablePushNotificationsModel;
};

/// Publishes "MoreMenu", and opens a support ticket on the global action "SupportTicket".
class MoreMenuDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

    /// The whole address escaped once more, as the browser is handed it.
    static String EscapeAddress(std::string_view address);

private:
    void OnDispose() override;
    void OnSupportTicket();
    void OnUrlReady(const String& url);
    void ForgetTicket();

    Ref<HelpTicketUrlBuilder> m_ticketBuilder;
    Subscriptions m_ticketSubscriptions;
};

/// Publishes "SettingsUsageSharing" (1 while usage data may be shared) and its title line. A change takes effect at
/// once: telemetry and the error log stop or start without waiting for the next configuration.
class UsageSharingMenuDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

    void SetTitle();
    static void LogUsageSharingTelemetryEvent(bool optOutValue);

private:
    void HandleUsageSharingChanged(const Ref<ModelBase>& model, std::string_view actionName, const Values& params);

    Ref<ILocalizationService> m_localizationService;
    Ref<IUserPreferenceService> m_userPreferenceService;
    Ref<BoundedNumberModel> m_usageSharingModel;
    Ref<StringModel> m_titleModel;
};

/// The game's version and the identifiers of the build, its server and its content.
class AboutModel final : public ModelBase {
public:
    AboutModel(String name, IServiceContext& services);

    /// Empty for none, else the first 10 characters.
    static String TruncateCommitString(const String& commit);

private:
    Ref<StringModel> m_versionNumber = Add<StringModel>("VersionNumber");
    Ref<StringModel> m_buildCommit = Add<StringModel>("BuildCommit");
};

/// Publishes "About".
class AboutDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

    Ref<AboutModel> DataModel;
};

}  // namespace Brask
