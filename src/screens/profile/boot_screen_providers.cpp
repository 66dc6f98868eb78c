#include "screens/profile/boot_screen_providers.h"

#include "boot/flow/authentication_steps.h"
#include "contracts/navigation/i_navigation_service.h"
#include "core/numbers.h"
#include "services/account/sdk/tessel_wrapper_base.h"
#include "states/i_application_state_service.h"
#include "states/state.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {
namespace {

constexpr const char* SubmitAction = "CoppaSubmitAge";
constexpr const char* NextStep = "enter_client_config";

}  // namespace

void CoppaSetupDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    for (auto* changed : {&m_Age->SetActionHandled, &m_Age->IncrementActionHandled, &m_Age->DecrementActionHandled}) {
        m_subscriptions.Add(*changed, Bind(this, &CoppaSetupDataProvider::OnAgeModified));
    }
    HandleAction("Modify", m_Age, Bind(this, &CoppaSetupDataProvider::OnAgeTyped));
    const auto actions = services.GetProvider<IUIActionRegistry>();
    actions->SetActionContext(SubmitAction, ActionContextValue::Invalid);
    m_subscriptions.Add(actions->Subscribe(SubmitAction, Action(Bind(this, &CoppaSetupDataProvider::OnSubmit))));
}

void CoppaSetupDataProvider::OnAgeModified(const Ref<BoundedNumberModel>&) {
    m_hasAgeBeenModified->Set(true);
    Services().GetProvider<IUIActionRegistry>()->SetActionContext(SubmitAction, ActionContextValue::Valid);
}

void CoppaSetupDataProvider::OnAgeTyped(const Values& parameters) {
    // The field stores the age when its edit ends, which a tap on the button does first; the button lights up as
    // soon as another age is typed, so that it looks as it works. The field showing the stored age changes nothing.
    const String typed = parameters.empty() ? String() : parameters[0].ToString();
    const int age = TryParseInt(typed.View()).value_or(0);
    if (age > 0 && age != m_Age->AsInt()) OnAgeModified(m_Age);
}

void CoppaSetupDataProvider::OnSubmit() {
    if (m_Age->AsInt() <= 0) return;
    TesselUtil::Instance().SetPlayerAge(m_Age->AsInt());
    const auto active = Services().GetProvider<IApplicationStateService>()->ApplicationState()->ActiveState();
    if (active.Is<CoppaSetupBootState>()) return active->DoTransition(NextStep);
    Services().GetProvider<INavigationService>()->HandleNavigationRequest(String(NextStep));
}

}  // namespace Brask
