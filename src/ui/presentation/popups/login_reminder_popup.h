#pragma once

#include "ui/presentation/popups/brask_popup.h"

namespace Brask {

namespace Engine {
class CanvasImage;
class Toggle;
}  // namespace Engine
class IAssetHandle;
class SchedulingTimer;

class LoginReminderInitData final : public BraskPopupInitializationDetails {
public:
    LoginReminderInitData(String rewardIcon, int64_t rewardAmount)
        : RewardIcon(std::move(rewardIcon)), RewardAmount(rewardAmount) {}

    /// The name of a sprite.
    String RewardIcon;
    int64_t RewardAmount;
};

/// Reminds a player without a linked account of the reward for linking one, whenever a stored cooldown runs out.
class LoginReminderPopup final : public BraskPopup {
public:
    static constexpr const char* LOGIN_REMINDER_COOLDOWN_TIMER_PREFIX = "LoginReminderCooldown_";
    static constexpr const char* LOGIN_REMINDER_DISABLED = "LoginReminderDisabled";

    static void Describe(Fields<LoginReminderPopup>& fields);

    /// Once the game has loaded: carries the stored cooldown on, or starts a new one.
    static void CheckReminderScheduled(IServiceContext& services);

    /// The running timer, or else the stored one, which is activated and may fire at once. Null when there is none.
    static Ref<SchedulingTimer> GetTimer(IServiceContext& services);

    /// Stored, but not activated. Null when the definitions switch the reminder off.
    static Ref<SchedulingTimer> CreateTimer(IServiceContext& services);
    static void OnLoginReminderTimerElapsed(IServiceContext& services);
    static void ShowPopup(IServiceContext& services);

    bool Initialize(const Ref<PopupInitializationDetails>& details) override;
    void CleanUp() override;
    void DismissPopup();
    void LinkAccount();

    Ref<Engine::CanvasText> RewardText;
    Ref<Engine::CanvasImage> RewardIcon;

    /// A button is on this object or below it.
    Ref<Engine::SceneObject> CloseButton;
    Ref<Engine::Button> NotNowButton;
    Ref<Engine::Button> LinkButton;
    Ref<Engine::Toggle> NeverAgainToggle;

private:
    void OnIconStatusChanged(const Ref<IAssetHandle>& handle);
    void ReleaseIcon();

    Ref<IAssetHandle> m_assetHandle;
};

}  // namespace Brask
