/*
 * Shows a player who has not linked an account what linking would earn, and spaces these reminders
 * with a persistent timer. CheckReminderScheduled resumes or starts the cooldown; its expiry
 * checks the conditions again and looks up the first reward, whose icon and amount travel to the
 * popup in its init data. Dismissing the popup restarts the cooldown or turns reminders off, while
 * linking keeps a cooldown going and navigates to the login flow. The timer is found by a key made
 * from the player's id, and the popup holds at most one icon handle at a time.
 */
#include "ui/presentation/popups/login_reminder_popup.h"

#include "components/definitions/i_definition_database.h"
#include "components/definitions/loot.h"
#include "components/definitions/ui_display_data_extension.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_auth_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "core/fields.h"
#include "engine/canvas/button.h"
#include "engine/canvas/canvas_image.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/toggle.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene_object.h"
#include "foundation/entity/entity_template.h"
#include "foundation/persistence/player_prefs_util.h"
#include "foundation/service_context.h"
#include "services/game/platform/scheduling_service.h"
#include "services/game/settings/shared_constants_service.h"

namespace Brask {
namespace {

String TimerKey(IServiceContext& services) {
    const EntityId playerId = services.GetProvider<ILocalPlayerService>()->LocalPlayerId();
    // The id gives each local player a separate cooldown, both among running timers and in
    // storage.
    return String(LoginReminderPopup::LOGIN_REMINDER_COOLDOWN_TIMER_PREFIX) + playerId.Id();
}

bool IsReminderWanted(IServiceContext& services) {
    // A player who never touched the setting counts as wanting reminders.
    return !PlayerPrefsUtil::GetValue(LoginReminderPopup::LOGIN_REMINDER_DISABLED, false) &&
           !services.GetProvider<IAuthService>()->IsLoggedIntoHubline();
}

void RemindOnExpiry(SchedulingTimer& timer, IServiceContext& services) {
    timer.AutoDelete();
    // The weak reference keeps a long-running timer from extending the lifetime of the services.
    timer.OnExpired += [weak = WeakRef<IServiceContext>(&services)](const Ref<SchedulingTimer>&) {
        LoginReminderPopup::OnLoginReminderTimerElapsed(*weak.Lock());
    };
}

void StartCooldown(IServiceContext& services) {
    // A delay of zero or less yields no timer, and then nothing is scheduled.
    if (const auto timer = LoginReminderPopup::CreateTimer(services)) {
        services.GetProvider<SchedulingService>()->ActivateTimer(timer);
    }
}

}  // namespace

void LoginReminderPopup::Describe(Fields<LoginReminderPopup>& fields) {
    fields.Base<BraskPopup>()
        .Add("RewardText", &LoginReminderPopup::RewardText)
        .Add("RewardIcon", &LoginReminderPopup::RewardIcon)
        .Add("CloseButton", &LoginReminderPopup::CloseButton)
        .Add("NotNowButton", &LoginReminderPopup::NotNowButton)
        .Add("LinkButton", &LoginReminderPopup::LinkButton)
        .Add("NeverAgainToggle", &LoginReminderPopup::NeverAgainToggle);
}

void LoginReminderPopup::CheckReminderScheduled(IServiceContext& services) {
    if (!IsReminderWanted(services)) return;
    if (const auto timer = GetTimer(services)) {
        // A cooldown still running is left alone, so checking again does not push the reminder
        // back.
        if (!timer->IsExpired(SchedulingService::Now())) return;
        // The old timer has to go before the new one is stored, because both use the same key.
        timer->Delete();
    }
    StartCooldown(services);
}

Ref<SchedulingTimer> LoginReminderPopup::GetTimer(IServiceContext& services) {
    const auto scheduling = services.GetProvider<SchedulingService>();
    // Looking among the running timers first avoids activating a second copy of the same cooldown
    // from storage.
    if (auto running = scheduling->GetTimerByKey(TimerKey(services))) return running;
    auto stored = SchedulingTimer::Load(TimerKey(services));
    if (!stored) return nullptr;
    // Subscribed before activation, since a stored timer that ran out in the meantime may expire
    // during that call.
    RemindOnExpiry(*stored, services);
    scheduling->ActivateTimer(stored);
    return stored;
}

Ref<SchedulingTimer> LoginReminderPopup::CreateTimer(IServiceContext& services) {
    const int64_t delaySeconds = services.GetProvider<ISharedConstantsService>()->LoginReminderDelaySeconds();
    if (delaySeconds <= 0) return nullptr;
    // The cap comes before the multiplication, so the product fits 64 bits. A delay of 3600
    // seconds becomes 3600000 milliseconds, while 3000000000 seconds is first cut to 2147483647.
    const int64_t delayMs = std::min<int64_t>(delaySeconds, INT32_MAX) * 1000;
    auto timer = Make<SchedulingTimer>(TimerKey(services), SchedulingService::GetExpiryTime(delayMs));
    RemindOnExpiry(*timer, services);
    // Saving is what lets GetTimer find the cooldown again when no running timer has its key.
    timer->Save();
    return timer;
}

void LoginReminderPopup::OnLoginReminderTimerElapsed(IServiceContext& services) {
    // The player may have linked an account or opted out during the cooldown, so the conditions
    // are tested again. A refusal here starts no new cooldown.
    if (IsReminderWanted(services) && !services.GetProvider<IAuthService>()->IsCurrentUserInFTUE()) ShowPopup(services);
}

void LoginReminderPopup::ShowPopup(IServiceContext& services) {
    const String rewardId = services.GetProvider<ISharedConstantsService>()->LoginReward();
    if (rewardId.IsNullOrEmpty()) return;
    const auto definitions = services.GetProvider<IDefinitionDatabase>();
    const auto rewardTemplate = definitions->TryGetDefinition(rewardId);
    const auto reward = rewardTemplate ? rewardTemplate->Current<RewardDefinitionData>() : nullptr;
    // An unknown reward id, a definition without reward data and an empty reward list all end
    // quietly without a popup.
    if (!reward || reward->Rewards.empty()) return;

    // Further entries of the reward are not shown; the icon and the amount both come from this
    // one.
    const auto& item = reward->Rewards.front();
    const auto display = UIDisplayDataExtension::GetDisplayData(*definitions, item->Item);
    if (!display || !display->UIDisplayFields) return;
    String icon;
    if (!UIDisplayFieldsDataExtension::TryGetImageName(*display->UIDisplayFields, UIImageType::Default, icon)) return;
    services.GetProvider<IUIPopupService>()->ActivatePopup("KivoIDLinking", UILayerId::GlobalPopupLayer,
                                                           Make<LoginReminderInitData>(icon, item->Amount));
}

bool LoginReminderPopup::Initialize(const Ref<PopupInitializationDetails>& details) {
    BraskPopup::Initialize(details);
    const auto data = details.As<LoginReminderInitData>();
    if (!data) return false;
    NeverAgainToggle->SetIsOn(false);
    RewardText->SetText(std::to_string(data->RewardAmount));

    // A handle left from an earlier showing is given back before the member is overwritten.
    ReleaseIcon();
    const auto handle = Services()->GetProvider<IAssetBundleManager>()->RequestAsset<Engine::Sprite>(data->RewardIcon);
    // Stored before the listener is added, as OnIconStatusChanged compares against it and would
    // throw if it were called during registration.
    m_assetHandle = handle;
    handle->AddOnStatusChange(Bind(this, &LoginReminderPopup::OnIconStatusChanged));

    OnClick(CloseButton->GetComponentInChildren<Engine::Button>(), Bind(this, &LoginReminderPopup::DismissPopup));
    OnClick(NotNowButton, Bind(this, &LoginReminderPopup::DismissPopup));
    OnClick(LinkButton, Bind(this, &LoginReminderPopup::LinkAccount));
    return true;
}

void LoginReminderPopup::CleanUp() {
    BraskPopup::CleanUp();
    // Covers a popup that goes away while its icon is still loading.
    ReleaseIcon();
}

void LoginReminderPopup::DismissPopup() {
    const auto services = Services();
    // Written for both states, so leaving the toggle off also stores that reminders are wanted.
    PlayerPrefsUtil::SetValue(LOGIN_REMINDER_DISABLED, NeverAgainToggle->IsOn());
    // The previous timer is cleared before StartCooldown puts a new one under the same key. With
    // the toggle on, no timer follows.
    if (const auto timer = GetTimer(*services)) services->GetProvider<SchedulingService>()->ClearTimer(timer);
    if (!NeverAgainToggle->IsOn()) StartCooldown(*services);
    CloseWithoutAction();
}

void LoginReminderPopup::LinkAccount() {
    const auto services = Services();
    // If the player abandons the login flow, the cooldown still brings the reminder back; if the
    // link succeeds, the check at expiry suppresses it.
    if (!GetTimer(*services)) StartCooldown(*services);
    CloseWithoutAction();
    // The local reference taken at the top keeps the services available after the popup has
    // closed.
    services->GetProvider<INavigationService>()->HandleNavigationRequest(String("enter_global_kivologin_flow"));
}

void LoginReminderPopup::OnIconStatusChanged(const Ref<IAssetHandle>& handle) {
    if (handle != m_assetHandle) throw InvalidOperationError("Given asset handle does not match own handle.");
    // Other statuses leave the image as it is, and the handle stays held until a later status or
    // CleanUp.
    if (handle->Status() != AssetStatus::Loaded) return;
    RewardIcon->SetSprite(handle->Asset().As<Engine::Sprite>());
    ReleaseIcon();
}

void LoginReminderPopup::ReleaseIcon() {
    // The member is emptied first, so a repeated call finds null and the handle is not released
    // twice.
    const auto handle = std::exchange(m_assetHandle, nullptr);
    const auto bundles = handle && Services() ? Services()->TryGetServiceProvider<IAssetBundleManager>() : nullptr;
    if (bundles) bundles->ReleaseAssetHandle(handle);
}

}  // namespace Brask
