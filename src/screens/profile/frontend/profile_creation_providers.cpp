/*
 * Backs two screens: one on which a player chooses a faction, an avatar and a name and gets a new
 * game account, and one on which a first-session player changes only the avatar. Both rest on a
 * shared picker that collects the avatar templates once, narrows them to the faction held in a
 * model, and keeps the choice, its model and the row marks in step. Suggested names come from a
 * queue that refills itself from the server and raises an event when an answer arrives. Confirming
 * saves the account locally, then asks for a session, and the answer either moves the player on or
 * leaves the account for another try. The faction has to be set before the avatars are filtered,
 * and an avatar chosen before the name queue is made.
 */
#include "screens/profile/frontend/profile_creation_providers.h"

#include "components/definitions/factions.h"
#include "components/definitions/i_definition_database.h"
#include "components/messages/profiles.h"
#include "contracts/first_session/i_ftue_account_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_auth_service.h"
#include "contracts/services/i_login_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "foundation/entity/entity_template.h"
#include "screens/shared/profile/models/player_avatar_model.h"
#include "server_api/endpoints/player_endpoint.h"
#include "server_api/requests/outcomes.h"
#include "services/account/auth/brask_account.h"
#include "services/game/platform/name_validation_service.h"
#include "services/game/platform/system_status_service.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {

using Generated::Endpoint::PlayerEndpoint;

namespace {

// May give null, and both screens allow for that: the faction then stays unset or empty.
Ref<FTUEAccount> CurrentFTUEAccount(IServiceContext& services) {
    return services.GetProvider<IFTUEAccountService>()->GetCurrentFTUEAccount();
}

/// The login service's refusal of a name that another player has.
constexpr const char* NAME_TAKEN_TXT = "txt_err_create_duplicate_name";

}  // namespace

SuggestedPlayerNameQueue::SuggestedPlayerNameQueue(IServiceContext& services, String avatarId)
    : m_services(&services), m_avatarId(std::move(avatarId)) {}

// The output is emptied first, so a caller that gets false never sees a stale name. The refill
// check runs after the name is taken, and also when there was none to take, so a failed call still
// sets a request going.
bool SuggestedPlayerNameQueue::TryGetNextName(String& name) {
    name = String();
    const bool hasName = !m_suggestedPlayerNames.empty();
    if (hasName) {
        name = std::move(m_suggestedPlayerNames.front());
        m_suggestedPlayerNames.pop_front();
    }
    RequestMoreNamesIfNecessary();
    return hasName;
}

void SuggestedPlayerNameQueue::RequestMoreNamesIfNecessary() {
    // The limit is inclusive: with 4 names queued, taking one leaves 3 and nothing is sent; taking
    // another leaves 2, and a request goes out. The flag keeps it to one request at a time.
    if (m_isRequestingMoreNames || CountOf(m_suggestedPlayerNames) > MIN_NAMES_REQUEST_THRESHOLD) return;
    const auto services = m_services.Lock();
    if (!services) return;
    m_isRequestingMoreNames = true;
    // The strong reference keeps the queue alive until the server answers, even if its screen has
    // gone by then.
    const auto onAnswer = [self = Ref(this)](const Ref<PlayerNameSuggestionsData>& answer) {
        if (answer) {
            for (const auto& name : answer->PlayerNames) self->m_suggestedPlayerNames.push_back(name);
        }
        // Cleared before the event is raised, because a listener that takes a name comes back into
        // RequestMoreNamesIfNecessary and would otherwise be turned away. The event is raised
        // after a null answer too, so a listener must expect an empty queue.
        self->m_isRequestingMoreNames = false;
        self->NamesFetched.Raise();
    };
    // A failed request may be made again: the next name taken asks once more.
    const RequestCallback onError = [self = Ref(this)](const auto&) { self->m_isRequestingMoreNames = false; };
    PlayerEndpoint::GetSuggestedDisplayNames(*services, m_avatarId, onAnswer, onError,
                                             ReportFailure(*services, onError));
}

// Without an account the id falls back to "Insurgency", so what is bound to it still finds a
// faction.
FTUEPlayerModel::FTUEPlayerModel(String name, IServiceContext& /*services*/, const Ref<FTUEAccount>& account)
    : ModelBase(std::move(name)) {
    const auto faction = Add<NamedModelCollection>("Faction");
    faction->Add<StringModel>("Id", account ? account->Faction : String("Insurgency"));
}

// Has to run before FilterByFaction, which only reads this list. A change of faction therefore
// needs no second query of the definitions.
void AvatarPickerBase::CollectAvatars() {
    m_allAvatars.clear();
    Services().GetProvider<IDefinitionDatabase>()->GetTemplatesWithData<PlayerAvatarDefinitionData>(m_allAvatars);
}

// Rebuilds the list from the faction model's present value, matching the text exactly. An earlier
// choice is lost, even if it belongs to the same faction, because the first avatar is chosen again
// at the end.
void AvatarPickerBase::FilterByFaction() {
    const String faction = m_selectedFaction->AsString();
    m_factionAvatars.clear();
    for (const auto& avatar : m_allAvatars) {
        if (avatar->Current<PlayerAvatarDefinitionData>()->Faction == faction) m_factionAvatars.push_back(avatar);
    }
    // The first callback refills a row that already exists, the second makes a new one. Both look
    // the avatar up by index in m_factionAvatars, so that list must be complete before this call.
    m_playerAvatarList->SetRange<PlayerAvatarModel>(
        CountOf(m_factionAvatars),
        [this](const Ref<PlayerAvatarModel>& element, int i) {
            const auto& avatar = At(m_factionAvatars, i);
            element->SetName(avatar->Name());
            element->SetTemplate(avatar);
        },
        [this](int i) {
            const auto& avatar = At(m_factionAvatars, i);
            auto element = Make<PlayerAvatarModel>(avatar->Name());
            element->SetTemplate(avatar);
            return element;
        });
    // A faction without avatars gives a null choice, which SelectedAvatarName turns into an empty
    // string.
    SelectAvatar(m_factionAvatars.empty() ? nullptr : m_factionAvatars.front());
}

// The one place that changes the choice, so that the stored template, the model on show and the
// marks in the list cannot drift apart.
void AvatarPickerBase::SelectAvatar(const Ref<IEntityTemplate>& avatar) {
    m_selectedAvatar = avatar;
    m_selectedAvatarModel->SetTemplate(avatar);
    RefreshSelectionMarks();
}

void AvatarPickerBase::RefreshSelectionMarks() {
    for (const auto& item : m_playerAvatarList->GetIndexedModels()) {
        const auto element = item.CastTo<PlayerAvatarModel>();
        // Compares template names rather than references. With nothing chosen, the first test
        // fails for each row and all marks are cleared.
        element->SetSelected(m_selectedAvatar && element->Template() &&
                             element->Template()->Name() == m_selectedAvatar->Name());
    }
}

String AvatarPickerBase::SelectedAvatarName() const {
    return m_selectedAvatar ? m_selectedAvatar->Name() : String("");
}

Ref<PlayerAvatarModel> AvatarPickerBase::PickedAvatar(const Values& actionParams) {
    return UIActionUtils::GetModelFromActionWithKeyParams<PlayerAvatarModel>(actionParams);
}

// The order matters: the models must exist before handlers are tied to them, the faction must be
// set before the avatars are filtered, and the avatar must be settled before the name queue is
// made.
void ProfileCreationDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    m_nameValidationService = services.GetProvider<INameValidationService>();
    const auto profile = Make<NamedModelCollection>("ProfileCreation");
    m_selectedAvatarModel = profile->Add<PlayerAvatarModel>("SelectedAvatar");
    m_selectedFaction = profile->Add<StringModel>("Faction");
    m_selectedDisplayName = profile->Add<StringModel>("Name");
    m_isValidDisplayName = profile->Add<BoolModel>("IsDisplayNameValid");
    m_isDisplayNameTaken = profile->Add<BoolModel>("IsDisplayNameTaken");
    m_playerAvatarList = profile->Add<ListModelCollection>("PlayerAvatarList");
    HandleAction("PlayDominion", m_selectedFaction, Bind(this, &ProfileCreationDataProvider::PlayDominion));
    HandleAction("PlayCommonwealth", m_selectedFaction, Bind(this, &ProfileCreationDataProvider::PlayCommonwealth));
    HandleAction("Set", m_selectedDisplayName, Bind(this, &ProfileCreationDataProvider::OnNameSet));
    HandleAction("Modify", m_selectedDisplayName, Bind(this, &ProfileCreationDataProvider::OnNameTyped));
    HandleAction("Confirm", Bind(this, &ProfileCreationDataProvider::Confirm));

    const auto ftueAccount = CurrentFTUEAccount(services);
    if (ftueAccount) m_selectedFaction->SetValue(ftueAccount->Faction);
    CollectAvatars();
    FilterByFaction();
    m_authService = services.GetProvider<IAuthService>();
    // Brings back the avatar stored on the first-session account, in place of the first one that
    // FilterByFaction chose. A stored name that is not among this faction's avatars changes
    // nothing.
    if (const auto account = m_authService->GetCurrentFTUEAccount(); account && !account->Avatar.IsNullOrEmpty()) {
        for (const auto& avatar : m_factionAvatars) {
            if (avatar->Name() == account->Avatar) SelectAvatar(avatar);
        }
    }
    EnsureNameQueue();
    // Set before the request goes out, so that the first batch to arrive fills the empty name
    // field by itself.
    m_isWaitingForSuggestedPlayerNames = true;
    m_suggestedPlayerNameQueue->RequestMoreNamesIfNecessary();

    AddModel(profile);
    const auto actions = services.GetProvider<IUIActionRegistry>();
    // The weak reference keeps this subscription from holding the provider alive.
    m_subscriptions.Add(
        actions->Subscribe("PickAvatar", UIActionDelegate([self = WeakRef(this)](auto, const Values& p) {
                               if (self) self->OnPickAvatar(p);
                           })));
    m_subscriptions.Add(actions->Subscribe("Refresh", Action(Bind(this, &ProfileCreationDataProvider::OnRefresh))));
    Add<FTUEPlayerModel>("LocalPlayer", services, ftueAccount);
}

// The queue is made once and keeps the avatar id it was given: picking another avatar later does
// not change which avatar the suggestions are asked for.
void ProfileCreationDataProvider::EnsureNameQueue() {
    if (m_suggestedPlayerNameQueue) return;
    const String avatarId = m_selectedAvatar ? m_selectedAvatar->Name() : String(DEFAULT_AVATAR_ID);
    m_suggestedPlayerNameQueue = Make<SuggestedPlayerNameQueue>(Services(), avatarId);
    m_subscriptions.Add(m_suggestedPlayerNameQueue->NamesFetched,
                        Bind(this, &ProfileCreationDataProvider::OnNamesFetched));
}

// Leaves the field and its marks untouched when the queue is empty. A suggestion passes the same
// two checks as a typed name, so one that the server refused earlier on this screen shows as
// taken.
bool ProfileCreationDataProvider::TakeSuggestedName() {
    String name;
    if (!m_suggestedPlayerNameQueue->TryGetNextName(name)) return false;
    m_selectedDisplayName->SetValue(name);
    m_isValidDisplayName->SetValue(m_nameValidationService->IsPlayerNameValid(name));
    m_isDisplayNameTaken->SetValue(Contains(m_takenNames, name));
    m_isWaitingForSuggestedPlayerNames = false;
    return true;
}

void ProfileCreationDataProvider::OnRefresh() {
    EnsureNameQueue();
    // On an empty queue the failed take has already asked the server for more, and the flag lets
    // OnNamesFetched put the first of them into the field.
    if (!TakeSuggestedName()) m_isWaitingForSuggestedPlayerNames = true;
}

void ProfileCreationDataProvider::OnNamesFetched() {
    // Batches are also fetched ahead of need; without this test such a batch would replace the
    // name already in the field.
    if (m_isWaitingForSuggestedPlayerNames) TakeSuggestedName();
}

void ProfileCreationDataProvider::OnPickAvatar(const Values& actionParams) {
    const auto picked = PickedAvatar(actionParams);
    if (picked) SelectAvatar(picked->Template());
}

// Only judges the text and leaves storing it to the model, hence PassOn. A missing parameter or
// one that is not text counts as neither valid nor taken.
ActionResult ProfileCreationDataProvider::OnNameSet(const DataAction& action) {
    const auto text = action.Params.empty() ? std::nullopt : action.Params[0].TryAs<String>();
    m_isValidDisplayName->SetValue(text && m_nameValidationService->IsPlayerNameValid(*text));
    m_isDisplayNameTaken->SetValue(text && Contains(m_takenNames, *text));
    // The player's own name: suggestions that arrive later wait for "Refresh" rather than write over it.
    m_isWaitingForSuggestedPlayerNames = false;
    return ActionResult::PassOn;
}

void ProfileCreationDataProvider::OnNameTyped(const Values& params) {
    // The field also reports the suggestions that the model writes into it; only a text of the player's own counts.
    const auto text = params.empty() ? std::nullopt : params[0].TryAs<String>();
    // When a suggestion is written, the field reports the same text that the model holds, so the
    // two are equal and the wait goes on. One more typed letter makes them differ and ends it.
    if (text && *text != m_selectedDisplayName->AsString()) m_isWaitingForSuggestedPlayerNames = false;
}

ActionResult ProfileCreationDataProvider::Confirm(const DataAction& action) {
    if (action.Model == m_selectedFaction || action.Model == m_selectedDisplayName) return ActionResult::PassOn;
    OnConfirm();
    return ActionResult::Handled;
}

// The faction goes into the model first because FilterByFaction reads it from there. The avatar
// becomes the first of the new faction before the screen moves on.
void ProfileCreationDataProvider::ChooseFaction(const char* faction) {
    m_selectedFaction->SetValue(faction);
    FilterByFaction();
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("advance");
}

// The account is written to disk before the server is asked, so that UnansweredAccount can find it
// if the game closes during the wait. The loading screen requested here is released in
// OnSessionResult, on success and on failure alike.
void ProfileCreationDataProvider::OnConfirm() {
    // The name rules only advise, at the field: the server decides, and says why it refuses a name.
    if (std::exchange(m_isCreatingSession, true)) return;
    IServiceContext& services = Services();
    services.GetProvider<ITransitionCoordinatorService>()->RegisterLoadingScreenRequest(
        TransitionId::LOGIN_CREATE_SESSION);
    const String name = m_selectedDisplayName->AsString();
    const String faction = m_selectedFaction->AsString();
    // An account is looked for in order: the one from a refused try, then one saved without an
    // answer, and only then a new one. If "Ann" is refused and the player confirms "Bea", the same
    // account is renamed and sent again.
    if (!m_pendingAccount) m_pendingAccount = UnansweredAccount();
    if (m_pendingAccount) {
        m_pendingAccount->Username = name;
        m_pendingAccount->Faction = faction;
    } else {
        m_pendingAccount = m_authService->CreateBraskAccountLocally(name, faction);
    }
    m_pendingAccount->Avatar = SelectedAvatarName();
    m_authService->SaveAccountCacheToDisk();
    services.GetProvider<ISystemStatusService>()->SetActivityState("Creating session");
    services.GetProvider<ILoginService>()->CreateGameSession(
        m_pendingAccount,
        [self = Ref(this)](const String& title, const String& message) { self->OnSessionResult(title, message); });
}

/// The account that an earlier confirm saved and never heard back about, as when the game was closed while it waited.
/// Trying that one again keeps one account on the device, and its secret finds the player if the server did make one.
Ref<BraskAccount> ProfileCreationDataProvider::UnansweredAccount() const {
    for (const auto& account : m_authService->Accounts()) {
        // The account must not be the first-session one, must have no id yet and must not be
        // waiting for verification. The first match is used; with none, OnConfirm creates an
        // account.
        if (!account->InFTUE && account->BraskId.IsNull() && !account->IsPendingVerification) return account;
    }
    return nullptr;
}

// An empty message alone means success; the title is not looked at. The busy flag is cleared on
// both paths so that the player can confirm again, and after a failure m_pendingAccount is kept
// for that next try.
void ProfileCreationDataProvider::OnSessionResult(const String& errorTitle, const String& errorMessage) {
    m_isCreatingSession = false;
    IServiceContext& services = Services();
    services.GetProvider<ISystemStatusService>()->SetActivityState(String());
    const auto transitions = services.GetProvider<ITransitionCoordinatorService>();
    if (errorMessage.IsNullOrEmpty()) {
        m_pendingAccount = nullptr;
        // Only now that the server made the player is the first-session account no longer needed.
        m_authService->RemoveFTUEAccount();
        transitions->UnregisterLoadingScreenRequest(TransitionId::LOGIN_CREATE_SESSION);
        services.GetProvider<INavigationService>()->HandleNavigationRequest("advance");
        return;
    }
    // A name that another player has stays marked at the field, as one against the rules is, until it is changed.
    if (errorMessage == NAME_TAKEN_TXT) {
        // Remembered for as long as this provider lives: OnNameSet and TakeSuggestedName both
        // check against this list, so going back to the refused name marks it again without asking
        // the server.
        m_takenNames.push_back(m_selectedDisplayName->AsString());
        m_isDisplayNameTaken->SetValue(true);
    }
    // The loading screen request is held until the player closes the box. The callback captures
    // only the transition service, so it does not depend on this provider still being there.
    services.GetProvider<IUIPopupService>()->ActivateGenericMessageBox(
        {.Title = errorTitle, .Message = errorMessage, .ShowCloseButton = true, .CloseAction = [transitions] {
             transitions->UnregisterLoadingScreenRequest(TransitionId::LOGIN_CREATE_SESSION);
         }});
}

// Relies on Initialize having run, since the two models emptied here are created there.
void ProfileCreationDataProvider::OnDispose() {
    m_selectedFaction->SetValue("");
    m_selectedDisplayName->SetValue("");
    AvatarPickerBase::OnDispose();
}

// Two services are asked: the auth service gives the account that the avatar is saved to, the
// first-session service gives the faction. Either may have none, and each case is handled
// separately.
void AvatarSelectionDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    m_authService = services.GetProvider<IAuthService>();
    m_currentAccount = m_authService->GetCurrentFTUEAccount();
    const auto profile = Make<NamedModelCollection>("ProfileCreation");
    m_selectedAvatarModel = profile->Add<PlayerAvatarModel>("SelectedAvatar");
    m_selectedFaction = profile->Add<StringModel>("Faction");
    m_playerAvatarList = profile->Add<ListModelCollection>("PlayerAvatarList");
    const auto ftueAccount = CurrentFTUEAccount(services);
    m_selectedFaction->SetValue(ftueAccount ? ftueAccount->Faction : String(""));
    CollectAvatars();
    FilterByFaction();
    // Saves the avatar chosen by default, so the account has one even if the player leaves without
    // picking.
    SaveAvatar();
    AddModel(profile);
    m_subscriptions.Add(services.GetProvider<IUIActionRegistry>()->Subscribe(
        "PickAvatar", UIActionDelegate([self = WeakRef(this)](auto, const Values& p) {
            if (self) self->OnPickAvatar(p);
        })));
}

void AvatarSelectionDataProvider::OnPickAvatar(const Values& actionParams) {
    const auto picked = PickedAvatar(actionParams);
    // An action that carries no avatar model keeps the present choice and saves nothing.
    if (!picked) return;
    SelectAvatar(picked->Template());
    SaveAvatar();
}

// Without an account the choice lives only on the screen. SelectAvatar must come first, because
// the name is read from the current choice.
void AvatarSelectionDataProvider::SaveAvatar() {
    if (!m_currentAccount) return;
    m_currentAccount->Avatar = SelectedAvatarName();
    m_authService->UpdateAccountAvatar(m_currentAccount, m_currentAccount->Avatar);
}

void AvatarSelectionDataProvider::OnDispose() {
    m_selectedFaction->SetValue("");
    AvatarPickerBase::OnDispose();
}

}  // namespace Brask
