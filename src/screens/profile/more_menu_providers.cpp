/*
 * Connects the settings menu to the stored preferences, opens the support page and publishes the
 * build's identifiers. Each switch is a bounded number whose action listener writes the player's
 * choice to the preference service and, where something must react at once, tells the audio or
 * telemetry side too. The support action creates a ticket builder, waits for its event and hands
 * the finished address to the URL service. The provider keeps at most one builder, and its
 * presence marks a ticket under way. The build's identifiers are read once, when their model is
 * made.
 */
#include "screens/profile/more_menu_providers.h"

#include "boot/content/asset_manifest_instance.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "contracts/services/i_client_logger_service.h"
#include "contracts/ui/i_localization_service.h"
#include "core/format.h"
#include "foundation/device/game_version_manager.h"
#include "foundation/service_context.h"
#include "foundation/settings/brask_build_settings.h"
#include "foundation/util/ui_utils.h"
#include "network/settings/brask_client_config.h"
#include "services/account/telemetry/brask_telemetry_controller.h"
#include "services/account/telemetry/tally_event.h"
#include "services/game/audio/i_audio_service.h"
#include "services/game/platform/url_manager_service.h"
#include "services/game/preferences/i_user_preference_service.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {

namespace {

// Both menus use this form: lower bound 0, upper bound 1, and the present state as 0 or 1.
Ref<BoundedNumberModel> MakeSwitch(String name, bool on) {
    return Make<BoundedNumberModel>(std::move(name), Value(0), Value(1), Value(on ? 1 : 0));
}

}  // namespace

// MoreMenuModel

MoreMenuModel::MoreMenuModel(String name, IServiceContext& services)
    : NamedModelCollection(std::move(name)),
      m_userPrefService(services.GetProvider<IUserPreferenceService>()),
      m_audioService(services.GetProvider<IAudioService>()) {
    m_playSoundModel = AddSwitch("SettingsPlaySound", m_userPrefService->PlaySound(), &MoreMenuModel::SetPlaySound);
    m_playMusicModel = AddSwitch("SettingsPlayMusic", m_userPrefService->PlayMusic(), &MoreMenuModel::SetPlayMusic);
    // The preference stores the refusal while the switch shows the consent, so the value is
    // negated on the way in and again in the setter. A stored true shows as 0, and switching to 1
    // stores false. The push notification switch works the same way.
    m_confirmPremiumCurrencySpendModel =
        AddSwitch("ConfirmPremiumCurrencySpending", !m_userPrefService->DisablePromptOnPremiumCurrencySpend(),
                  &MoreMenuModel::SetConfirmSpendingPrompt);
    m_disablePushNotificationsModel =
        AddSwitch("SettingsPushNotifications", !m_userPrefService->DisablePlayerPushNotifications(),
                  &MoreMenuModel::SetDisablePushNotificationsSetting);
}

// The setter is a member pointer, so one listener body serves all the switches and they differ
// only in name, first value and setter.
Ref<BoundedNumberModel> MoreMenuModel::AddSwitch(const char* name, bool on, Setter setter) {
    auto model = AddModel(MakeSwitch(name, on));
    // The listener lives in a model that this object holds. A strong reference here would close a
    // cycle and neither would be released, hence the weak one, locked for each action.
    model->AddActionListener(
        [weak = WeakRef(this), setter](const Ref<ModelBase>&, std::string_view, const Values& params) {
            // A switch that says nothing changes nothing.
            if (params.empty() || params[0].IsNull()) return;
            // Any number that converts to something other than 0 means on.
            if (const auto self = weak.Lock()) (self.Get()->*setter)(UiUtils::ConvertToInt(params[0]) != 0);
        });
    return model;
}

// The audio service compares the wish with the stored choice, so it hears of the change before it is stored.
void MoreMenuModel::SetPlaySound(bool isPlaying) {
    m_audioService->TogglePlaySfx(isPlaying);
    m_userPrefService->SetPlaySound(isPlaying);
}

void MoreMenuModel::SetPlayMusic(bool isPlaying) {
    m_audioService->TogglePlayMusic(isPlaying);
    m_userPrefService->SetPlayMusic(isPlaying);
}

void MoreMenuModel::SetConfirmSpendingPrompt(bool enableConfirmSpendingPrompt) {
    m_userPrefService->SetDisablePromptOnPremiumCurrencySpend(!enableConfirmSpendingPrompt);
}

void MoreMenuModel::SetDisablePushNotificationsSetting(bool enablePushNotificationsSetting) {
    m_userPrefService->SetDisablePlayerPushNotifications(!enablePushNotificationsSetting);
}

// MoreMenuDataProvider

void MoreMenuDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    AddModel(Make<MoreMenuModel>("MoreMenu", services));
    m_subscriptions.Add(services.GetProvider<IUIActionRegistry>()->Subscribe(
        "SupportTicket", Action(Bind(this, &MoreMenuDataProvider::OnSupportTicket))));
}

// The ticket goes first: its builder can outlive this provider through its pending request, and
// without the subscriptions a late answer reaches nobody here.
void MoreMenuDataProvider::OnDispose() {
    ForgetTicket();
    BraskUIDataProviderBase::OnDispose();
}

// Also runs from within the builder's own events. That works because the pending callback holds
// its own reference to the builder, so clearing the member does not destroy it in the middle of
// its call.
void MoreMenuDataProvider::ForgetTicket() {
    m_ticketSubscriptions.Clear();
    m_ticketBuilder = nullptr;
}

void MoreMenuDataProvider::OnSupportTicket() {
    // A second press while a ticket is under way is ignored.
    if (m_ticketBuilder) return;
    // The local copy keeps the builder alive through RequestURL even if a listener clears the
    // member during the call.
    const auto builder = m_ticketBuilder = Make<HelpTicketUrlBuilder>(Services());
    // Both listeners are attached before the request starts, or an answer given within the call
    // would be lost.
    m_ticketSubscriptions.Add(builder->OnURLReady, Bind(this, &MoreMenuDataProvider::OnUrlReady));
    // A ticket that failed must not block the next one.
    m_ticketSubscriptions.Add(builder->OnFailed, Bind(this, &MoreMenuDataProvider::ForgetTicket));
    try {
        builder->RequestURL();
    } catch (...) {
        // An exception from the request itself raises no event, so the builder has to be dropped
        // here. Otherwise the check at the top would turn away every later press.
        ForgetTicket();
        throw;
    }
}

void MoreMenuDataProvider::OnUrlReady(const String& url) {
    // Dropped before the address is opened, so a failure below cannot block the next ticket. The
    // text stays valid, since it belongs to the caller's frame and not to a member of the builder.
    ForgetTicket();
    // An address that does not parse opens nothing.
    if (const auto address = Uri::TryParse(EscapeAddress(url.View()).View())) {
        Services().GetProvider<IURLManagerService>()->OpenURI(*address, true);
    }
}

String MoreMenuDataProvider::EscapeAddress(std::string_view address) {
    // '%' is not among the kept characters, so an escape already in the token is escaped again:
    // "%2b" becomes "%252b". The separators '/', '?', '&' and '=' are kept, which leaves the
    // address's structure as it was.
    static constexpr std::string_view Kept = "-._~!#$&'()*+,/:;=?@";
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string escaped;
    for (const unsigned char byte : address) {
        // The bound of 0x80 keeps out high bytes that some locales count as letters; they are
        // escaped one by one.
        if (std::isalnum(byte) && byte < 0x80) {
            escaped += static_cast<char>(byte);
        } else if (Kept.find(static_cast<char>(byte)) != std::string_view::npos) {
            escaped += static_cast<char>(byte);
        } else {
            escaped += '%';
            escaped += Hex[byte >> 4];
            escaped += Hex[byte & 0xF];
        }
    }
    return String(escaped);
}

// UsageSharingMenuDataProvider

void UsageSharingMenuDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    m_localizationService = services.GetProvider<ILocalizationService>();
    m_userPreferenceService = services.GetProvider<IUserPreferenceService>();
    m_usageSharingModel = AddModel(MakeSwitch("SettingsUsageSharing", !m_userPreferenceService->DisableUsageSharing()));
    m_usageSharingModel->AddActionListener(Bind(this, &UsageSharingMenuDataProvider::HandleUsageSharingChanged));
    m_titleModel = Add<StringModel>("SettingsUsageSharingTitle");
    SetTitle();
}

// Reads the stored preference and not the switch, so a new choice must be stored before this is
// called.
void UsageSharingMenuDataProvider::SetTitle() {
    const auto& text = *m_localizationService;
    const bool off = m_userPreferenceService->DisableUsageSharing();
    m_titleModel->SetValue(
        text.Translate("txt_ui_usage_sharing_title",
                       {text.Translate("txt_usage_sharing"), text.Translate(off ? "txt_ui_OFF" : "txt_ui_ON")}));
}

void UsageSharingMenuDataProvider::HandleUsageSharingChanged(const Ref<ModelBase>&, std::string_view,
                                                             const Values& params) {
    // The switch sends its value as a single-precision number; anything else changes nothing.
    if (params.empty() || !params[0].Is<float>()) return;
    // The number is cut to an integer and only 1 means sharing: 1.0 opts in, while 0.0 and 0.9
    // both opt out.
    const bool optOut = static_cast<int>(params[0].As<float>()) != 1;
    // Repeating the present choice stores nothing and logs no event.
    if (optOut != m_userPreferenceService->DisableUsageSharing()) {
        // Stored first, because the refresh calls below are not given the new value.
        m_userPreferenceService->SetDisableUsageSharing(optOut);
        // The senders follow the new consent now, not at the next configuration.
        BraskTelemetryController::Instance().RefreshUsageSharingConsent();
        // The logger is optional; without it only telemetry is refreshed.
        if (const auto logger = Services().TryGetServiceProvider<IClientLoggerService>()) {
            logger->RefreshUsageSharingConsent();
        }
        LogUsageSharingTelemetryEvent(optOut);
    }
    SetTitle();
}

void UsageSharingMenuDataProvider::LogUsageSharingTelemetryEvent(bool optOutValue) {
    auto event = Make<TallyEvent>("settings");
    event->addRequiredParameterAsString("status", "accepted");
    event->addRequiredParameterAsString("type", optOutValue ? "opt_out_tel" : "opt_in_tel");
    BraskTelemetryController::Instance().LogEvent("settings", event);
}

// AboutModel

AboutModel::AboutModel(String name, IServiceContext& services) : ModelBase(std::move(name)) {
    m_versionNumber->SetValue(GameVersionManager::CurrentVersion().ToString());
    // The configuration is asked only once it is loaded. Until then the server commit and the data
    // hash stay empty, and as the model is filled only here, a later load does not change them.
    const bool configured = BraskClientConfig::IsLoaded();
    const String serverCommit = configured ? BraskClientConfig::Instance().ServerCommit() : String();
    const String dataHash = configured ? BraskClientConfig::Instance().DataHash() : String();
    const auto bundles = services.TryGetServiceProvider<IAssetBundleManager>();
    const auto manifest = bundles ? bundles->AssetManifestInstance() : nullptr;
    String galaxy;
    if (!BraskTelemetryController::Instance().GetCustomKey("galaxy_id", galaxy)) galaxy = "unassigned";
    // With a commit hash of "0123456789abcdef" and nothing else known, the line reads
    // "c:0123456789,s:,d:,a:,g:unassigned".
    m_buildCommit->SetValue(Format(Culture::Invariant(), "c:{0},s:{1},d:{2},a:{3},g:{4}",
                                   TruncateCommitString(BraskBuildSettings::Instance().CommitHash),
                                   TruncateCommitString(serverCommit), TruncateCommitString(dataHash),
                                   TruncateCommitString(manifest ? manifest->Commit : String()), galaxy));
}

String AboutModel::TruncateCommitString(const String& commit) {
    if (commit.IsNullOrEmpty()) return String("");
    // The cut stops at the end of the text, so a hash shorter than 10 characters comes back whole.
    return String(commit.View().substr(0, 10));
}

void AboutDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    DataModel = AddModel(Make<AboutModel>("About", services));
}

}  // namespace Brask
