/*
 * Plays a list of scripted steps one after another and ends with the choice of a faction.
 * PlayNextStep moves the position on and shows a step; the next call comes either from the
 * player's "AdvanceTutorial" or from OnUpdate when a step's wait has run out. Past the last step
 * StartFactionSelect opens the choice, and PickFaction creates the local account and leaves the
 * screen. Everything is shown through the models of the "Tutorial" collection, which Initialize
 * must build before the first step plays.
 */
#include "screens/profile/frontend/ftue_intro_provider.h"

#include "boot/content/background_dlc_service.h"
#include "boot/frontend/faction_select_states.h"
#include "components/definitions/constants.h"
#include "contracts/first_session/i_ftue_account_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_auth_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "engine/scene/time.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/frame/i_application_manager.h"
#include "services/game/settings/shared_constants_service.h"
#include "ui/binding/models/image_models.h"

namespace Brask {

using StepType = FTUEIntroStepData::StepTypeEnum;

void FTUEIntroDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    HandleAction("AdvanceTutorial", Bind(this, &FTUEIntroDataProvider::AdvanceTutorial));
    // The second action's name differs from the faction it picks: "PlayCommonwealth" stands for
    // "Insurgency". The captured names are string literals, so the pointers stay valid for as long
    // as the handlers live.
    for (const auto& [action, faction] :
         {std::pair{"PlayDominion", "Dominion"}, std::pair{"PlayCommonwealth", "Insurgency"}}) {
        HandleAction(action, [self = WeakRef(this), faction] {
            if (self) self->PickFaction(faction);
        });
    }
    const auto tutorial = Make<NamedModelCollection>("Tutorial");
    m_selectedFaction = tutorial->Add<StringModel>("Faction");
    m_headerModel = tutorial->Add<StringModel>("Header", "", true);
    m_nameModel = tutorial->Add<StringModel>("Name", "", true);
    m_dialogueModel = tutorial->Add<StringModel>("Dialogue", "", true);
    m_leftAvatarModel = tutorial->Add<SimpleImageModel>("LeftAvatar");
    m_rightAvatarModel = tutorial->Add<SimpleImageModel>("RightAvatar");
    m_showHeader = tutorial->Add<BoolModel>("ShowHeader");
    m_showLeftDialogue = tutorial->Add<BoolModel>("ShowLeftDialogue");
    m_showRightDialogue = tutorial->Add<BoolModel>("ShowRightDialogue");
    m_showFactionSelect = tutorial->Add<BoolModel>("ShowFactionSelect");
    AddModel(tutorial);

    // Starts one before the first step, because PlayNextStep increments before it reads.
    m_currentStep = -1;
    m_delay = 0;
    const auto settings = services.GetProvider<ISharedConstantsService>()->FTUESettings();
    m_steps = settings ? settings->IntroFlow : std::vector<Ref<FTUEIntroStepData>>{};
    m_subscriptions.Add(services.GetProvider<IApplicationManager>()->OnUpdate.Subscribe(
        Action(Bind(this, &FTUEIntroDataProvider::OnUpdate))));
    // Must come last, since it writes to the models and reads the steps set up above. With no
    // settings the list is empty and the faction choice opens at once.
    PlayNextStep();
}

void FTUEIntroDataProvider::AdvanceTutorial() {
    // The line that the player skipped to replaces the running wait, which would otherwise skip the next one.
    m_delay = 0;
    PlayNextStep();
}

void FTUEIntroDataProvider::OnUpdate() {
    // Steps without a wait leave the delay at 0 or just below, and then only the player moves the
    // introduction on. For example, a delay of 1 second at 0.25 seconds a frame plays the next
    // step on the fourth frame.
    if (m_delay <= 0) return;
    m_delay -= Engine::Time::DeltaTime();
    if (m_delay <= 0) PlayNextStep();
}

void FTUEIntroDataProvider::ShowOnly(bool header, bool left, bool right) {
    m_showHeader->SetValue(header);
    m_showLeftDialogue->SetValue(left);
    m_showRightDialogue->SetValue(right);
}

// Loops only over steps that show nothing themselves; any other step returns and waits. Each
// caller arrives with a delay of 0 or less, so a step that sets none has no old wait running.
void FTUEIntroDataProvider::PlayNextStep() {
    while (true) {
        ++m_currentStep;
        if (m_currentStep >= CountOf(m_steps)) return StartFactionSelect();
        const auto& step = At(m_steps, m_currentStep);
        // An empty entry leaves the display as it is and waits for "AdvanceTutorial".
        if (!step) return;
        switch (step->StepType) {
            case StepType::Header:
                m_headerModel->SetValue(step->Body);
                m_delay = step->Time;
                return ShowOnly(true, false, false);
            case StepType::DialogueLeft:
                m_nameModel->SetValue(step->Name);
                m_dialogueModel->SetValue(step->Body);
                m_rightAvatarModel->SetValue(step->Avatar);
                return ShowOnly(false, true, false);
            case StepType::DialogueRight:
                m_nameModel->SetValue(step->Name);
                m_dialogueModel->SetValue(step->Body);
                m_leftAvatarModel->SetValue(step->Avatar);
                return ShowOnly(false, false, true);
            case StepType::AnimationTrigger:
                if (const auto scene = FactionSelectSceneBehaviour::Instance()) {
                    scene->SetAnimatorParameter(step->TriggerName, step->TriggerValue);
                }
                // Continues the outer loop, so the trigger and the step after it take effect in
                // the same call. Without a scene the trigger is skipped.
                continue;
            case StepType::Delay: m_delay = step->Time; return ShowOnly(false, false, false);
            default: return;  // Waits for "AdvanceTutorial".
        }
    }
}

void FTUEIntroDataProvider::StartFactionSelect() {
    const auto settings = Services().GetProvider<ISharedConstantsService>()->FTUESettings();
    m_leftAvatarModel->SetValue(settings ? settings->DominionFactionSelectAvatar : String(""));
    m_rightAvatarModel->SetValue(settings ? settings->CommonwealthFactionSelectAvatar : String(""));
    m_showFactionSelect->SetValue(true);
}

void FTUEIntroDataProvider::PickFaction(const char* faction) {
    IServiceContext& services = Services();
    m_showFactionSelect->SetValue(false);
    m_selectedFaction->SetValue(faction);
    services.GetProvider<IBackgroundDLCService>()->PickFTUEFaction(faction);
    const auto transitions = services.GetProvider<ITransitionCoordinatorService>();
    // The loading screen is requested before the account is made and released once it is set up;
    // only then does navigation leave this screen.
    transitions->RegisterLoadingScreenRequest(TransitionId::LOGIN_CREATE_SESSION);
    const auto account = services.GetProvider<IAuthService>()->CreateFTUEAccountLocally(faction);
    services.GetProvider<IFTUEAccountService>()->SetupFTUEForAccount(account);
    transitions->UnregisterLoadingScreenRequest(TransitionId::LOGIN_CREATE_SESSION);
    services.GetProvider<INavigationService>()->HandleNavigationRequest("advance");
}

void FTUEIntroDataProvider::OnDispose() {
    // The chosen faction does not outlast the screen; it is cleared while the model is still in
    // use, before the base class disposes.
    m_selectedFaction->SetValue("");
    BraskUIDataProviderBase::OnDispose();
}

}  // namespace Brask
