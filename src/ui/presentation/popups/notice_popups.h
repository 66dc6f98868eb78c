#pragma once

#include "ui/presentation/popups/brask_popup.h"

namespace Generated::DataComponents {
class PlayerTOSStateData;
}

namespace Brask {

class SmartBinderBase;

class RewardsListBoxInitializationData final : public BraskPopupInitializationDetails {
public:
    UIDataKeyRoot DataKey;

    /// Already translated.
    String Title;
};

/// Lists the reward models under a key.
class RewardsListBox final : public BraskPopup {
public:
    static void Describe(Fields<RewardsListBox>& fields);

    bool Initialize(const Ref<PopupInitializationDetails>& details) override;

    Ref<SmartBinderBase> TargetBinder;
    Ref<Engine::CanvasText> TitleText;
};

class CustomMailPopupInitializationData final : public BraskPopupInitializationDetails {
public:
    String MessageId;
};

/// Shows one mail message: the relative keys of its binders continue "Mail.<id>".
class CustomMailMessagePopup final : public BraskPopup {
public:
    bool Initialize(const Ref<PopupInitializationDetails>& details) override;
};

class AccountConflictPopupInitializationData final : public BraskPopupInitializationDetails {
public:
    Action KeepCurrentAccountAction;
    Action LoadPreviousAccountAction;

    /// Already translated.
    String Message;
};

/// Lets the player choose between the current account and one that was linked before.
class AccountConflictPopup final : public BraskPopup {
public:
    static void Describe(Fields<AccountConflictPopup>& fields);

    bool Initialize(const Ref<PopupInitializationDetails>& details) override;

private:
    Ref<Engine::Button> m_keepAccountButton;
    Ref<Engine::Button> m_restoreAccountButton;
    Ref<Engine::CanvasText> m_messageText;
};

/// Asks the player to rate the game.
class AppRatingPopup final : public BraskPopup {
public:
    static void Describe(Fields<AppRatingPopup>& fields);

    bool Initialize(const Ref<PopupInitializationDetails>& details) override;

    Ref<Engine::CanvasText> TitleText;
    Ref<Engine::CanvasText> BodyText;
    Ref<Engine::CanvasText> CancelText;
    Ref<Engine::Button> CancelButton;
    Ref<Engine::CanvasText> NeverText;
    Ref<Engine::Button> NeverButton;
    Ref<Engine::CanvasText> RateText;
    Ref<Engine::Button> RateButton;
};

class BannedPlayerPopupInitDetails final : public BraskPopupInitializationDetails {
public:
    Ref<Generated::DataComponents::PlayerTOSStateData> PlayerTOSStateData;
    Action OnBannedOrSuspended;
    Action OnWarned;
};

/// Tells a player about a ban, a suspension or a warning. Only the status decides what closing it does.
class BannedPlayerPopup final : public BraskPopup {
public:
    static constexpr const char* DEFAULT_TITLE = "txt_ui_banned_account";
    static constexpr const char* DEFAULT_MESSAGE = "txt_default_tos_message";

    static void Describe(Fields<BannedPlayerPopup>& fields);

    bool Initialize(const Ref<PopupInitializationDetails>& details) override;

    Ref<Engine::CanvasText> TitleLabel;
    Ref<Engine::CanvasText> MessageLabel;
    Ref<Engine::Button> ConfirmButton;
};

}  // namespace Brask
