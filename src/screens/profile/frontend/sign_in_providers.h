#pragma once

#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/primitive_models.h"

namespace Brask {

/// The sign-in screen: the player types an e-mail address, and the game server says whether it may sign in.
class LoginAuthenticationDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

private:
    /// While the check runs the screen takes every action, and does nothing with it.
    bool HandleOwnModelDataAction(const UIDataKey& key, const Ref<ModelBase>& model, std::string_view actionName,
                                  const Values& actionParams) override;
    void SetEmailAddress(const Values& params);
    void OnCheckEmailWhitelist();
    /// Continue is on while the field holds an address to check.
    void UpdateContinue();
    void OnContinueAsAnonymous();
    void OnExitAuthMenu();

    Ref<BoolModel> m_emailIsValidModel = Add<BoolModel>("IsValidEmailAddress", true);
    Ref<StringModel> m_emailAddressModel = Add<StringModel>("KivoAccountEmail");
    /// Locks the screen from the check until its answer.
    bool m_bWhitelistCheckInProgress = false;
};

/// Shown when the address may not sign in; it only leads back.
class LoginAuthenticationRejectedDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;
};

/// The one-time-code screen: a code goes to the address, and the typed code signs the player in once the privacy policy
/// is accepted.
class KivoLoginOTPInputUIDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

private:
    // Both only look at the input, and pass it on to the model.
    ActionResult OnOTPSet(const DataAction& action);
    ActionResult OnPrivacyPolicyToggled(const DataAction& action);
    void SendOTPToEmail(bool showSuccessPopup);
    void OnSubmitOTP();
    void OnBack();

    String m_strEmailAddress;
    Ref<StringModel> m_emailAddressModel;
    Ref<BoolModel> m_isOTPValidModel;
    Ref<StringModel> m_otpModel;
    Ref<BoolModel> m_hasAcceptedPrivacyPolicyModel;
    bool m_bSubmittingOTP = false;
};

/// An e-mail field that checks the address on the device and with the game server, and keeps it for the code screen.
class KivoLoginEmailInputUIDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

private:
    void SetEmailAddress(const Values& params);
    void OnEmailModified();

    Ref<BoolModel> m_emailIsValidModel = Add<BoolModel>("IsValidEmailAddress", true);
    Ref<BoolModel> m_emailIsServerValidatedModel = Add<BoolModel>("IsServerValidatedEmailAddress");
    Ref<StringModel> m_emailAddressModel = Add<StringModel>("KivoAccountEmail");
};

namespace FrontendNavigation {

/// Takes the transition on the boot flow's sign-in step while that is the active state, and otherwise requests it from
/// the navigation graphs.
void DoTransition(IServiceContext& services, const String& transition);
/// The boot flow's sign-in step, when it is the active state.
bool IsInBootflowLogin(IServiceContext& services);

}  // namespace FrontendNavigation

}  // namespace Brask
