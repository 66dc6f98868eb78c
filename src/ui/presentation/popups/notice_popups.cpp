/*
 * Fills popups from the details they are opened with: a reward list, a mail message, an account
 * choice, a rating request and an account status notice. Each Initialize turns the general details
 * into the popup's own kind, then writes texts, sets a data key or gives buttons their actions.
 * Where the cast is checked, details of another kind give false before the popup's own fields are
 * touched.
 */
#include "ui/presentation/popups/notice_popups.h"

#include "components/messages/session.h"
#include "core/fields.h"
#include "engine/canvas/button.h"
#include "engine/canvas/canvas_text.h"
#include "ui/binding/binders/smart_binder.h"

namespace Brask {
namespace {

using Generated::DataComponents::PlayerTOSStatus;

// A status without a case of its own gets DEFAULT_TITLE, so there is a title key for every value.
const char* TitleOf(PlayerTOSStatus status) {
    switch (status) {
        case PlayerTOSStatus::Banned: return "txt_banned";
        case PlayerTOSStatus::Suspended: return "txt_suspended";
        case PlayerTOSStatus::Warned: return "txt_warned";
        default: return BannedPlayerPopup::DEFAULT_TITLE;
    }
}

}  // namespace

void RewardsListBox::Describe(Fields<RewardsListBox>& fields) {
    fields.Base<BraskPopup>()
        .Add("TargetBinder", &RewardsListBox::TargetBinder)
        .Add("TitleText", &RewardsListBox::TitleText);
}

bool RewardsListBox::Initialize(const Ref<PopupInitializationDetails>& details) {
    BraskPopup::Initialize(details);
    const auto data = details.CastTo<RewardsListBoxInitializationData>();
    // The key comes from the details, so the same popup can list rewards from different places in
    // the data.
    TargetBinder->DataKey = data->DataKey;
    TitleText->SetText(data->Title);
    return true;
}

bool CustomMailMessagePopup::Initialize(const Ref<PopupInitializationDetails>& details) {
    BraskPopup::Initialize(details);
    const auto data = details.As<CustomMailPopupInitializationData>();
    if (!data) return false;
    // With the MessageId "42" the prefix is made of "Mail" and "42", so a binder with the relative
    // key "Title" reads from that one message.
    GetBindingContainerImplementation()->SetRelativeKeyPrefix(UIDataKeyRoot::FromNames({"Mail", data->MessageId}));
    return true;
}

void AccountConflictPopup::Describe(Fields<AccountConflictPopup>& fields) {
    fields.Base<BraskPopup>()
        .Add("KeepAccountButton", &AccountConflictPopup::m_keepAccountButton)
        .Add("RestoreAccountButton", &AccountConflictPopup::m_restoreAccountButton)
        .Add("MessageText", &AccountConflictPopup::m_messageText);
}

bool AccountConflictPopup::Initialize(const Ref<PopupInitializationDetails>& details) {
    BraskPopup::Initialize(details);
    const auto data = details.As<AccountConflictPopupInitializationData>();
    if (!data) return false;
    m_messageText->SetText(data->Message);
    // Each button carries its own action from the details, so the button clicked is what decides
    // the outcome.
    CloseOnClick(m_keepAccountButton, data->KeepCurrentAccountAction);
    CloseOnClick(m_restoreAccountButton, data->LoadPreviousAccountAction);
    return true;
}

void AppRatingPopup::Describe(Fields<AppRatingPopup>& fields) {
    fields.Base<BraskPopup>()
        .Add("TitleText", &AppRatingPopup::TitleText)
        .Add("BodyText", &AppRatingPopup::BodyText)
        .Add("CancelText", &AppRatingPopup::CancelText)
        .Add("CancelButton", &AppRatingPopup::CancelButton)
        .Add("NeverText", &AppRatingPopup::NeverText)
        .Add("NeverButton", &AppRatingPopup::NeverButton)
        .Add("RateText", &AppRatingPopup::RateText)
        .Add("RateButton", &AppRatingPopup::RateButton);
}

bool AppRatingPopup::Initialize(const Ref<PopupInitializationDetails>& details) {
    BraskPopup::Initialize(details);
    const auto data = details.As<AppRatingPopupDetails>();
    // Only the three actions come from the details, while the texts are fixed keys. The check has
    // to stay ahead of the first use of data.
    if (!data) return false;
    SetText(TitleText, "txt_ui_apprating_header");
    SetText(BodyText, "txt_ui_apprating_body");
    SetText(CancelText, "txt_ui_apprating_cancel");
    SetText(NeverText, "txt_ui_apprating_never");
    SetText(RateText, "txt_ui_apprating_rate");
    CloseOnClick(CancelButton, data->CancelAction);
    CloseOnClick(NeverButton, data->NeverAction);
    CloseOnClick(RateButton, data->RateAction);
    return true;
}

void BannedPlayerPopup::Describe(Fields<BannedPlayerPopup>& fields) {
    fields.Base<BraskPopup>()
        .Add("TitleLabel", &BannedPlayerPopup::TitleLabel)
        .Add("MessageLabel", &BannedPlayerPopup::MessageLabel)
        .Add("ConfirmButton", &BannedPlayerPopup::ConfirmButton);
}

// The actions of the general details are not taken over here: CloseAction is set from the status,
// and a status other than the three handled below leaves it as it was.
bool BannedPlayerPopup::Initialize(const Ref<PopupInitializationDetails>& details) {
    if (!details) return false;
    const auto data = details.CastTo<BannedPlayerPopupInitDetails>();
    const auto& state = *data->PlayerTOSStateData;
    const String message = state.Message.IsNullOrEmpty() ? DEFAULT_MESSAGE : state.Message;
    SetText(TitleLabel, TitleOf(state.Status));
    // The flag is true just for the default key. An empty state.Message gives DEFAULT_MESSAGE and
    // true; a message such as "Hello" is passed on with false.
    SetText(MessageLabel, {message, message == DEFAULT_MESSAGE});

    if (state.Status == PlayerTOSStatus::Banned || state.Status == PlayerTOSStatus::Suspended) {
        CloseAction = data->OnBannedOrSuspended;
    } else if (state.Status == PlayerTOSStatus::Warned) {
        CloseAction = data->OnWarned;
    }
    // No action is given with the button, because the outcome is already in CloseAction, which
    // RunAndClose runs however the popup is closed.
    CloseOnClick(ConfirmButton);
    return true;
}

}  // namespace Brask
