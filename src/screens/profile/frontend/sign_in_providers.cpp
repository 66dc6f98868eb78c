/*
 * Drives the email sign-in screens: entering an address, having the server check it, entering the
 * one-time code sent to it, and going back after a refusal. The address travels between screens
 * through the auth service: the entry screens store it there, and the code screen reads it once
 * when it starts. Moves between screens mostly go through a shared helper that picks the boot
 * flow's state or the navigation service, whichever is in charge. Server answers come back in
 * callbacks that keep their provider alive, so they check whether it has been disposed before
 * touching the screen.
 */
#include "screens/profile/frontend/sign_in_providers.h"

#include "boot/flow/authentication_steps.h"
#include "components/messages/session.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_auth_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "foundation/util/email_verifier.h"
#include "network/settings/brask_client_config.h"
#include "sdk_bridge/tessel_bridge_error.h"
#include "server_api/requests/player_requests.h"
#include "services/account/sdk/tessel_wrapper_base.h"
#include "states/i_application_state_service.h"
#include "states/state.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {
namespace {

// A missing or null parameter becomes an empty string, so the callers treat a cleared field like
// one that holds no text. Other values are converted to text.
String FirstText(const Values& actionParams) {
    return actionParams.empty() || actionParams[0].IsNull() ? String("") : actionParams[0].ToString();
}

void ShowResultBox(IServiceContext& services, const char* title, const char* message) {
    services.GetProvider<IUIPopupService>()->ActivateGenericMessageBox(
        {.Title = title, .Message = message, .Position = PopupPosition::LastInLine});
}

}  // namespace

namespace FrontendNavigation {

// A null application state counts as being outside the boot flow. DoTransition relies on this:
// once the answer is true, it uses the state without a null check of its own.
bool IsInBootflowLogin(IServiceContext& services) {
    const auto application = services.GetProvider<IApplicationStateService>()->ApplicationState();
    return application && application->ActiveState().Is<BootflowLoginUIState>();
}

// The same transition name goes to exactly one receiver: the active state during the boot login,
// otherwise the navigation service.
void DoTransition(IServiceContext& services, const String& transition) {
    if (IsInBootflowLogin(services)) {
        return services.GetProvider<IApplicationStateService>()->ApplicationState()->ActiveState()->DoTransition(
            transition);
    }
    services.GetProvider<INavigationService>()->HandleNavigationRequest(transition);
}

}  // namespace FrontendNavigation

void LoginAuthenticationDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    HandleAction("Set", m_emailAddressModel, Bind(this, &LoginAuthenticationDataProvider::SetEmailAddress));
    m_bWhitelistCheckInProgress = false;
    const auto actions = services.GetProvider<IUIActionRegistry>();
    m_subscriptions.Add(actions->Subscribe(
        "CheckEmailWhitelist", Action(Bind(this, &LoginAuthenticationDataProvider::OnCheckEmailWhitelist))));
    m_subscriptions.Add(actions->Subscribe(
        "ContinueAsAnonymous", Action(Bind(this, &LoginAuthenticationDataProvider::OnContinueAsAnonymous))));
    m_subscriptions.Add(
        actions->Subscribe("ExitAuthMenu", Action(Bind(this, &LoginAuthenticationDataProvider::OnExitAuthMenu))));
    // Where sign-in is forced, both ways past this screen are made invalid: going on anonymously
    // and closing the menu.
    const auto mayLeave = BraskClientConfig::Instance().ForceHublineAuthentication() ? ActionContextValue::Invalid
                                                                                     : ActionContextValue::Valid;
    actions->SetActionContext("ContinueAsAnonymous", mayLeave);
    actions->SetActionContext("ExitAuthMenu", mayLeave);
    // Sets the starting state of "CheckEmailWhitelist", which would otherwise not be settled until
    // the first edit.
    UpdateContinue();
}

// Blanks do not count as an address: a field holding only spaces trims to nothing and keeps the
// action invalid.
void LoginAuthenticationDataProvider::UpdateContinue() {
    // An empty field names no address to check: the server would be asked about none and refuse it.
    Services().GetProvider<IUIActionRegistry>()->SetActionContext(
        "CheckEmailWhitelist",
        ActionContext::ConvertToValid(!Trim(m_emailAddressModel->AsString().View()).IsNullOrEmpty()));
}

// While the check runs, actions on this provider's models are reported as handled without being
// carried out. The address therefore cannot be changed on screen between the question and its
// answer.
bool LoginAuthenticationDataProvider::HandleOwnModelDataAction(const UIDataKey& key, const Ref<ModelBase>& model,
                                                               std::string_view actionName,
                                                               const Values& actionParams) {
    return m_bWhitelistCheckInProgress ||
           BraskUIDataProviderBase::HandleOwnModelDataAction(key, model, actionName, actionParams);
}

// Accepts the text whatever its form; the validity model only reports on it, and the server check
// needs no more than a field that is not blank. UpdateContinue comes after the model is written
// because it reads the address from there.
void LoginAuthenticationDataProvider::SetEmailAddress(const Values& params) {
    const String text = FirstText(params);
    m_emailAddressModel->SetValue(text);
    m_emailIsValidModel->SetValue(EmailVerifier::IsValidEmail(text));
    Services().GetProvider<IAuthService>()->SetEmailAddress(text);
    UpdateContinue();
}

void LoginAuthenticationDataProvider::OnCheckEmailWhitelist() {
    // Tested before the flag is set: returning with the flag already up would leave the screen
    // locked, since only the server's answer lowers it.
    if (Trim(m_emailAddressModel->AsString().View()).IsNullOrEmpty()) return;
    if (std::exchange(m_bWhitelistCheckInProgress, true)) return;
    PlayerRequests::getInstance()->ValidatePlayerIdentifier(
        Services(), m_emailAddressModel->AsString(), [self = Ref(this)](const Ref<PlayerValidationResultData>& result) {
            // The callback's reference keeps the object in memory, but the screen may have been
            // closed during the wait, and then the answer must not move the player anywhere.
            if (self->IsDisposed()) return;
            // Unlocked again, so that a transition that leads nowhere does not leave the screen dead.
            self->m_bWhitelistCheckInProgress = false;
            IServiceContext& services = self->Services();
            // A null result counts as a refusal, like an answer that does not allow the address.
            // Only an allowed address clears the auth conflict.
            if (result && result->Allowed) {
                services.GetProvider<IAuthService>()->ClearAuthConflict();
                return FrontendNavigation::DoTransition(services, "email_whitelist_success");
            }
            FrontendNavigation::DoTransition(services, "email_whitelist_failure");
        });
}

// Drops a pending auth conflict before leaving, as an accepted address does, but asks the
// navigation service directly whether or not the boot flow is active.
void LoginAuthenticationDataProvider::OnContinueAsAnonymous() {
    Services().GetProvider<IAuthService>()->ClearAuthConflict();
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("login_completed");
}

// Outside the boot flow this simply closes the menu. Within it, the login step is reported as
// completed and the "BootflowLogin" action is made valid again.
void LoginAuthenticationDataProvider::OnExitAuthMenu() {
    IServiceContext& services = Services();
    if (!FrontendNavigation::IsInBootflowLogin(services)) {
        services.GetProvider<INavigationService>()->HandleNavigationRequest("global_menu_close");
        return;
    }
    FrontendNavigation::DoTransition(services, "bootflow_login_completed");
    services.GetProvider<IUIActionRegistry>()->SetActionContext("BootflowLogin", ActionContextValue::Valid);
}

void LoginAuthenticationRejectedDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    m_subscriptions.Add(services.GetProvider<IUIActionRegistry>()->Subscribe(
        "Back", Action([self = WeakRef(this)] {
            // The weak reference keeps the subscription from holding the screen alive; once the
            // screen is gone, "Back" does nothing here.
            if (self) FrontendNavigation::DoTransition(self->Services(), "enter_login_authentication");
        })));
}

void KivoLoginOTPInputUIDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    // Copied once, so the code is sent to and redeemed for the same address even if the one in the
    // auth service changes meanwhile.
    m_strEmailAddress = services.GetProvider<IAuthService>()->EmailAddress();
    m_emailAddressModel = Add<StringModel>("KivoAccountEmail", m_strEmailAddress);
    m_isOTPValidModel = Add<BoolModel>("IsOTPValid");
    m_otpModel = Add<StringModel>("KivoAccountOTP");
    m_hasAcceptedPrivacyPolicyModel = Add<BoolModel>("AcceptedKivoPrivacyPolicy");
    HandleAction("Set", m_otpModel, Bind(this, &KivoLoginOTPInputUIDataProvider::OnOTPSet));
    HandleAction("Toggle", m_hasAcceptedPrivacyPolicyModel,
                 Bind(this, &KivoLoginOTPInputUIDataProvider::OnPrivacyPolicyToggled));
    const auto actions = services.GetProvider<IUIActionRegistry>();
    m_subscriptions.Add(actions->Subscribe("RequestNewOTP", Action([self = WeakRef(this)] {
                                               if (self) self->SendOTPToEmail(true);
                                           })));
    m_subscriptions.Add(
        actions->Subscribe("SubmitOTP", Action(Bind(this, &KivoLoginOTPInputUIDataProvider::OnSubmitOTP))));
    // Closed until the privacy policy is accepted; OnPrivacyPolicyToggled is what opens it.
    actions->SetActionContext("SubmitOTP", ActionContextValue::Invalid);
    m_subscriptions.Add(actions->Subscribe("Back", Action(Bind(this, &KivoLoginOTPInputUIDataProvider::OnBack))));
    // The first code is sent without a success box, as the player did not ask for it by hand;
    // "RequestNewOTP" passes true and does confirm it.
    SendOTPToEmail(false);
}

// A failure is shown whatever the flag says; the flag only decides whether a success is announced.
void KivoLoginOTPInputUIDataProvider::SendOTPToEmail(bool showSuccessPopup) {
    const auto tessel = Services().GetProvider<IAuthService>()->TesselWrapper();
    tessel->RegisterEmail(m_strEmailAddress, tessel->GetPlayerBirthdateAsString(), "EN", "CA",
                          [self = Ref(this), showSuccessPopup](const Json&, const Ref<TesselBridge_Error>& error) {
                              if (self->IsDisposed()) return;
                              if (TesselBridge_Error::IsFailure(error)) {
                                  ShowResultBox(self->Services(), "txt_authentication_otpsenderror_title",
                                                "txt_authentication_otpsenderror_body");
                              } else if (showSuccessPopup) {
                                  ShowResultBox(self->Services(), "txt_authentication_otpcodesent_title",
                                                "txt_authentication_otpcodesent_body");
                              }
                          });
}

// Valid here means only that some text was entered; whether the code is right is learned from
// LoginWithCode. PassOn lets the model store the text.
ActionResult KivoLoginOTPInputUIDataProvider::OnOTPSet(const DataAction& action) {
    const auto text = action.Params.empty() ? std::nullopt : action.Params[0].TryAs<String>();
    m_isOTPValidModel->SetValue(text && !text->IsNullOrEmpty());
    return ActionResult::PassOn;
}

// On the first tick the model still reads false, so "SubmitOTP" becomes valid and PassOn then lets
// the model turn true. Unticking reads true and closes it again. Reading the value after the
// change would need the two outcomes swapped.
ActionResult KivoLoginOTPInputUIDataProvider::OnPrivacyPolicyToggled(const DataAction&) {
    // The model toggles after this: the code may be sent once the policy was not accepted before.
    Services().GetProvider<IUIActionRegistry>()->SetActionContext("SubmitOTP", m_hasAcceptedPrivacyPolicyModel->AsBool()
                                                                                   ? ActionContextValue::Invalid
                                                                                   : ActionContextValue::Valid);
    return ActionResult::PassOn;
}

void KivoLoginOTPInputUIDataProvider::OnSubmitOTP() {
    // Drops a second submit while the first is unanswered. The same flag holds back OnBack.
    if (std::exchange(m_bSubmittingOTP, true)) return;
    Services().GetProvider<IAuthService>()->TesselWrapper()->LoginWithCode(
        m_strEmailAddress, m_otpModel->AsString(),
        [self = Ref(this)](const Json&, const Ref<TesselBridge_Error>& error) {
            // Lowered before the other checks, so that after a wrong code the player can submit
            // another one or go back.
            self->m_bSubmittingOTP = false;
            if (self->IsDisposed()) return;
            IServiceContext& services = self->Services();
            if (TesselBridge_Error::IsFailure(error)) {
                return ShowResultBox(services, "txt_authentication_otpcodeinvalid_title",
                                     "txt_authentication_otpcodeinvalid_body");
            }
            const auto auth = services.GetProvider<IAuthService>();
            // The identifier has to be set before the cache is saved, or the saved cache would
            // lack it.
            auth->SetIdentifier(self->m_strEmailAddress);
            auth->SaveAccountCacheToDisk();
            // Within the boot flow, the identity service's report of the sign-in moves the flow on.
            if (!FrontendNavigation::IsInBootflowLogin(services)) {
                services.GetProvider<INavigationService>()->HandleNavigationRequest("login_completed");
            }
        });
}

// Ignored while a code is being checked, so the player does not leave a screen whose answer may be
// about to move them on.
void KivoLoginOTPInputUIDataProvider::OnBack() {
    if (!m_bSubmittingOTP) FrontendNavigation::DoTransition(Services(), "enter_login_authentication");
}

void KivoLoginEmailInputUIDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    HandleAction("Set", m_emailAddressModel, Bind(this, &KivoLoginEmailInputUIDataProvider::SetEmailAddress));
    HandleAction("Modify", m_emailAddressModel, Bind(this, &KivoLoginEmailInputUIDataProvider::OnEmailModified));
}

// An edit makes the server's earlier verdict out of date, so it is withdrawn at once; a new one is
// asked for only when the field is set.
void KivoLoginEmailInputUIDataProvider::OnEmailModified() {
    m_emailIsServerValidatedModel->SetValue(false);
}

// The address has to pass two checks: a malformed one is marked invalid at once and costs no
// request, while a well-formed one becomes valid only when the server allows it. Until that answer
// comes, the validity model keeps its previous value.
void KivoLoginEmailInputUIDataProvider::SetEmailAddress(const Values& params) {
    const String text = FirstText(params);
    m_emailAddressModel->SetValue(text);
    if (EmailVerifier::IsValidEmail(text)) {
        // The text is captured by value to be compared when the answer arrives. If the player sets
        // one address and then a second, the answer for the first no longer matches the field and
        // is dropped, and the second's answer decides.
        PlayerRequests::getInstance()->ValidatePlayerIdentifier(
            Services(), text, [self = Ref(this), text](const Ref<PlayerValidationResultData>& result) {
                // An answer about an address that has since been changed says nothing about the current one.
                if (self->IsDisposed() || self->m_emailAddressModel->AsString() != text) return;
                // A null result counts as not allowed, so a check that brought no data leaves both
                // marks false.
                const bool allowed = result && result->Allowed;
                self->m_emailIsValidModel->SetValue(allowed);
                self->m_emailIsServerValidatedModel->SetValue(allowed);
            });
    } else {
        m_emailIsValidModel->SetValue(false);
    }
    // Stored whatever the checks say, so the auth service holds the text last set here and not
    // necessarily an accepted address.
    Services().GetProvider<IAuthService>()->SetEmailAddress(text);
}

}  // namespace Brask
