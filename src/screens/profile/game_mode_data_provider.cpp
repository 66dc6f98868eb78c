/*
 * Runs the HUD's mode buttons: it moves the player between base, galaxy map, sectors and unit
 * screens, and decides which buttons may be pressed. Initialize registers a listener per action,
 * and a mode handler picks a wipe style and queues a loading-screen request whose callback asks
 * navigation to move. Once that is accepted, the buttons go off and the HUD state becomes None
 * until a navigation event shows the player somewhere else. UpdateButtonContext then combines the
 * player's place with the requirement results held by the HUD element models. OnDispose takes the
 * listeners off the registry again.
 */
#include "screens/profile/game_mode_data_provider.h"

#include "components/definitions/presentation.h"
#include "components/messages/alliances.h"
#include "components/messages/governance.h"
#include "components/messages/players.h"
#include "components/messages/sectors.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/screens/i_hud_element_control.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/property_block.h"
#include "navigation/navigation_util.h"
#include "screens/shared/world/sector_model.h"
#include "services/game/entity_util.h"
#include "services/game/platform/url_manager_service.h"
#include "services/game/requirements/i_requirements_service.h"
#include "services/game/transitions/i_camera_wipe_service.h"
#include "services/game/ui/hud_element_config_service.h"
#include "services/game/world/active_sector_service.h"
#include "services/game/world/entity_selection_service.h"

namespace Brask {

namespace {

// The kept contexts, in the order they are set.
constexpr std::string_view EnterBase = "EnterBase";
constexpr std::string_view EnterGalaxy = "EnterGalaxy";
constexpr std::string_view EnterHomeSector = "EnterHomeSector";
constexpr std::string_view OpenAlliances = "OpenAlliances";
constexpr std::string_view OpenMoreMenu = "OpenMoreMenu";
constexpr std::string_view OpenInventory = "OpenInventory";
constexpr std::string_view OpenSupportAndFeedback = "OpenSupportAndFeedback";

/// The weak "PostFTUE" element of the newest HUD.
WeakRef<HudElementModel>& PostFTUEModel() {
    // Holds no ownership, so the reference goes empty by itself once the element is gone.
    static WeakRef<HudElementModel> model;
    return model;
}

}  // namespace

// HudElementModel

HudElementModel::HudElementModel(String name, IServiceContext& services,
                                 const Ref<HudElementRequirementsData>& requirements, Action enabledCallback)
    : NamedModelCollection(std::move(name)),
      m_enabledCallback(std::move(enabledCallback)),
      m_requirementService(services.GetProvider<IRequirementsService>()) {
    // The lists have to be in place before the two Add calls below evaluate them. Without
    // requirements data both stay unset, and the element is visible and enabled.
    if (requirements) {
        m_visibleReqList = requirements->VisibleRequirements;
        m_enabledReqList = requirements->EnabledRequirements;
    }
    m_visible = Add<BoolModel>("Visible", Evaluate(m_visibleReqList));
    m_enabled = Add<BoolModel>("Enabled", Evaluate(m_enabledReqList));
    // Requirements are evaluated again on every dispatcher update, since nothing here reports a
    // change in them.
    m_subscriptions.Add(UIDataProviderDispatcher::UpdateEvent(), Bind(this, &HudElementModel::UpdateModel));
}

// An unset list passes without asking the service; a list that is set, even an empty one, is left
// to the service to judge.
bool HudElementModel::Evaluate(const std::optional<std::vector<String>>& requirements) const {
    return !requirements || m_requirementService->EvaluateRequirements(*requirements);
}

// Writes a model only when its result differs, so listeners are not woken on each dispatcher
// update. The callback follows a change of the enabled result alone; a change of visibility does
// not run it.
void HudElementModel::UpdateModel() {
    if (IsDisposed()) return;
    const bool visible = Evaluate(m_visibleReqList);
    if (visible != m_visible->AsBool()) m_visible->SetValue(visible);
    const bool enabled = Evaluate(m_enabledReqList);
    if (enabled == m_enabled->AsBool()) return;
    // The new value has to be set before the callback runs, because UpdateButtonContext reads it
    // back through the control model.
    m_enabled->SetValue(enabled);
    if (m_enabledCallback) m_enabledCallback();
}

void HudElementModel::OnDispose() {
    m_subscriptions.Clear();
    // Drops whatever the callback has captured, so a disposed element can't reach its HUD any
    // more.
    m_enabledCallback = nullptr;
    NamedModelCollection::OnDispose();
}

// HudElementControlModel

bool HudElementControlModel::ForceBaseButtonDisabled = false;

// Builds the elements by name, each with its own requirements from the config service. Galaxy,
// Sector and Base share one callback, as those three decide a button context; the others change
// only their own models.
HudElementControlModel::HudElementControlModel(String name, IServiceContext& services, Action buttonCallback)
    : NamedModelCollection(std::move(name)) {
    const auto config = services.GetProvider<IHudElementConfigService>();
    const auto element = [&](const char* elementName, const Ref<HudElementRequirementsData>& requirements,
                             Action callback = nullptr) {
        return AddModel(Make<HudElementModel>(elementName, services, requirements, std::move(callback)));
    };
    m_galaxyButtonModel = element("Galaxy", config->GalaxyButtonRequirements(), buttonCallback);
    m_sectorButtonModel = element("Sector", config->SectorButtonRequirements(), buttonCallback);
    m_baseButtonModel = element("Base", config->BaseButtonRequirements(), buttonCallback);
    element("Chat", config->ChatElementRequirements());
    // Replaces the reference to an earlier HUD's element, so the static IsPostFTUE answers for the
    // HUD built last.
    PostFTUEModel() = element("PostFTUE", config->PostFTUEElementRequirements());
    element("Resources", config->ResourcesRequirements());
    element("Commander", config->CommanderRequirements());
    element("ActivityView", config->CloseActivityViewRequirements());
    element("PostVideo", config->PostVideoElementRequirements());
}

// ForceBaseButtonDisabled is a plain static that notifies no one: a change to it reaches the
// button context at the next UpdateButtonContext.
bool HudElementControlModel::IsBaseButtonEnabled() const {
    return m_baseButtonModel->IsEnabled() && !ForceBaseButtonDisabled;
}

// With no live element, before a HUD is built or after it is disposed, the answer is true.
bool HudElementControlModel::IsPostFTUE() {
    const auto model = PostFTUEModel().Lock();
    return !model || model->IsVisible();
}

void HudElementControlModel::ClearPostFTUEModel() {
    PostFTUEModel() = nullptr;
}

bool HudElementControl::IsPostFTUE() {
    return HudElementControlModel::IsPostFTUE();
}

// GameModeDataProvider

void GameModeDataProvider::Initialize(IServiceContext& services) {
    // The steps below lean on their order: the registry must be there before listeners and
    // contexts, and the shared model service and the "ActiveSector" model before the first
    // UpdateCurrentSector.
    BraskUIDataProviderBase::Initialize(services);

    m_navigationManager = services.GetProvider<INavigationService>();
    m_subscriptions.Add(m_navigationManager->NavspaceStateChanged,
                        Bind(this, &GameModeDataProvider::OnNavigationRootMachineStateChanged));

    m_actionRegistry = services.GetProvider<IUIActionRegistry>();
    const auto listen = [&](const char* name, UIActionDelegate listener) {
        // The registry gets a copy first, as the next line moves the listener away. The kept pair
        // is what OnDispose needs to remove the same listener under the same name.
        m_actionRegistry->AddActionListener(name, listener);
        m_listeners.emplace_back(name, std::move(listener));
    };
    // Wraps a handler that needs neither the action name nor the parameters. The reference is weak
    // because m_listeners keeps the delegate inside this object, and a strong one would make the
    // provider hold itself alive.
    const auto plain = [this](void (GameModeDataProvider::*handler)()) -> UIActionDelegate {
        return [weak = WeakRef(this), handler](std::string_view, const Values&) {
            if (const auto self = weak.Lock()) (self.Get()->*handler)();
        };
    };
    // These two are bound directly, since they read the target sector from the parameters.
    listen("EnterSector", Bind(this, &GameModeDataProvider::HandleEnterSectorAction));
    listen("EnterHomeSector", Bind(this, &GameModeDataProvider::HandleEnterHomeSectorAction));
    listen("EnterBase", plain(&GameModeDataProvider::HandleEnterBaseAction));
    listen("EnterGalaxy", plain(&GameModeDataProvider::HandleEnterGalaxyAction));
    listen("EnterTrainUnits", plain(&GameModeDataProvider::HandleEnterTrainUnitsAction));
    listen("EnterDestroyUnits", plain(&GameModeDataProvider::HandleEnterDestroyUnitsAction));
    listen("RestoreGameMode", plain(&GameModeDataProvider::HandleRestoreGameMode));
    listen("OpenAlliances", plain(&GameModeDataProvider::HandleOpenAlliancesAction));
    listen("OpenMoreMenu", plain(&GameModeDataProvider::HandleOpenMoreMenuAction));
    listen("OpenInventory", plain(&GameModeDataProvider::HandleOpenInventoryAction));
    listen("OpenSupportAndFeedback", plain(&GameModeDataProvider::HandleOpenSupportAndFeedback));
    listen("GoToSelectedSector", plain(&GameModeDataProvider::GoToSelectedSector));
    listen("OpenGovernanceSectors", plain(&GameModeDataProvider::HandleOpenGovernanceAction));

    // The buttons start switched off and stay so until UpdateButtonContext finds out where the
    // player is.
    InvalidateButtons();

    m_transitionCoordinatorService = services.GetProvider<ITransitionCoordinatorService>();
    m_isModeTransitionInProgressModel = Add<BoolModel>("IsModeTransitionInProgress", false);

    m_sharedModelService = services.GetProvider<ISharedModelService>();
    m_activeSectorModel = AddModel(m_sharedModelService->GetEmptyEntityModelProxy<SectorModel>("ActiveSector"));

    m_activeSectorService = services.GetProvider<IActiveSectorService>();
    m_subscriptions.Add(m_activeSectorService->ActiveSectorChanged,
                        Bind(this, &GameModeDataProvider::UpdateCurrentSector));
    // The event tells only of later changes, so a sector that is active already is taken over by
    // hand.
    if (!m_activeSectorService->SectorId().IsEmpty()) UpdateCurrentSector(m_activeSectorService->SectorId());

    m_hudElementControlModel =
        AddModel(Make<HudElementControlModel>("HudElementControl", services, [weak = WeakRef(this)] {
            // Weak, because the provider holds the control model, whose elements hold this
            // callback.
            if (const auto self = weak.Lock()) self->UpdateButtonContext();
        }));

    m_wipeService = services.GetProvider<ICameraWipeService>();
}

// Listeners are removed while m_listeners still has them; clearing the list first would leave them
// in the registry. The null check covers a provider disposed before Initialize reached the
// registry.
void GameModeDataProvider::OnDispose() {
    m_subscriptions.Clear();
    HudElementControlModel::ClearPostFTUEModel();
    if (m_actionRegistry) {
        for (const auto& [name, listener] : m_listeners) m_actionRegistry->RemoveActionListener(name, listener);
    }
    m_listeners.clear();
    BraskUIDataProviderBase::OnDispose();
}

void GameModeDataProvider::UpdateCurrentSector(const EntityId& sectorId) {
    m_currentSectorId = sectorId;
    // The returned proxy is not kept: the model passed in is the one the screen is bound to, so it
    // stays the same object from sector to sector.
    if (m_activeSectorModel) m_sharedModelService->GetEntityModelProxy<SectorModel>(sectorId, m_activeSectorModel);
}

// Mode changes

void GameModeDataProvider::ChangeMode(TransitionId transitionId, const String& wipeStyle, const String& transition) {
    // The style is set before the request is registered, so it is in place whenever the
    // coordinator starts the loading screen. From the galaxy map to the base that is
    // "GalaxyMapToBase", followed by the transition "enter_base".
    m_wipeService->SetStyle(wipeStyle);
    m_transitionCoordinatorService->RegisterLoadingScreenRequest(
        transitionId, [self = Ref(this), transitionId, transition] {
            // The strong reference keeps the memory alive until the callback runs, but the
            // provider may have been disposed in between.
            if (self->IsDisposed()) return;
            if (self->m_navigationManager->HandleNavigationRequest(transition)) {
                self->OnModeNavigationRequested();
            } else {
                // A refused transition brings no arrival, so the loading-screen request is taken
                // back here. The HUD state is untouched in that case and the buttons stay as they
                // were.
                self->m_transitionCoordinatorService->UnregisterLoadingScreenRequest(transitionId);
            }
        });
}

// Remembers where the change began, then marks the place as unknown. The order matters: clearing
// the current state first would store None as the starting place. Leaving the galaxy map, for
// example, gives a press state of InGalaxy and a current state of None.
void GameModeDataProvider::OnModeNavigationRequested() {
    m_hudButtonPressState = m_currentHudButtonState;
    m_currentHudButtonState = HudButtonState::None;
    m_isModeTransitionInProgressModel->SetValue(true);
    InvalidateButtons();
}

void GameModeDataProvider::HandleEnterBaseAction() {
    // The state is None during a mode change, so this stops only a player who is known to be in
    // the base.
    if (m_currentHudButtonState == HudButtonState::InBase) return;
    const auto& navigation = *m_navigationManager;
    const char* style = NavigationUtil::IsInGalaxyMap(navigation) ? "GalaxyMapToBase"
                        : NavigationUtil::IsInSector(navigation)  ? "SectorToBase"
                                                                  : "ToBase";
    ChangeMode(TransitionId::LOAD_TO_BASE, style, "enter_base");
}

void GameModeDataProvider::HandleEnterGalaxyAction() {
    if (m_currentHudButtonState == HudButtonState::InGalaxy) return;
    const auto& navigation = *m_navigationManager;
    const char* style = NavigationUtil::IsInPlayerBase(navigation) ? "BaseToGalaxyMap"
                        : NavigationUtil::IsInSector(navigation)   ? "SectorToGalaxyMap"
                                                                   : "ToGalaxy";
    ChangeMode(TransitionId::RETURN_TO_GALAXY, style, "enter_galaxy_map");
}

void GameModeDataProvider::HandleEnterTrainUnitsAction() {
    // Taken before the mode change, so that it describes the view being left, which
    // RestoreGameMode later returns to.
    m_storedGameViewState = GameViewStateDataUtil::BuildCurrentGameViewState(Services());
    ChangeMode(TransitionId::LOAD_TO_TRAIN_UNITS, "ToTrainUnits", "enter_train_units");
}

void GameModeDataProvider::HandleEnterDestroyUnitsAction() {
    m_storedGameViewState = GameViewStateDataUtil::BuildCurrentGameViewState(Services());
    ChangeMode(TransitionId::LOAD_TO_DESTROY_UNITS, "ToDestroyUnits", "enter_destroy_units");
}

void GameModeDataProvider::HandleRestoreGameMode() {
    using GameMode = GameViewStateDataUtil::GameMode;
    // Empties the stored view before a handler runs, so each one is used once. A second restore
    // with no units screen opened in between finds nothing and goes to the base.
    const auto stored = std::exchange(m_storedGameViewState, std::nullopt);
    if (!stored) {
        HandleEnterBaseAction();
    } else {
        switch (stored->Mode) {
            case GameMode::Galaxy: HandleEnterGalaxyAction(); break;
            case GameMode::Sector: RestoreToSector(*stored); break;
            case GameMode::UnitTraining: HandleEnterTrainUnitsAction(); break;
            case GameMode::UnitDestruction: HandleEnterDestroyUnitsAction(); break;
            default: HandleEnterBaseAction(); break;
        }
    }
    // Also what the units handler that ran has just stored.
    m_storedGameViewState.reset();
}

// A stored sector brings back its focus and selected entity. If only the mode was stored, the
// player goes to the home sector with the overview focus.
void GameModeDataProvider::RestoreToSector(const GameViewState& state) {
    if (!state.SectorState) {
        EnterSector(GetLocalPlayerTerminalSectorId(), SectorFocus::Overview, String());
        return;
    }
    const auto& sector = *state.SectorState;
    EnterSector(sector.SectorId, sector.Focus,
                sector.SelectedEntityId.IsEmpty() ? String() : sector.SelectedEntityId.ToString());
}

// Sectors

void GameModeDataProvider::HandleEnterHomeSectorAction(std::string_view actionName, const Values& params) {
    // Already at home, there is nowhere to go.
    if (m_currentHudButtonState != HudButtonState::InFleetTerminalSector)
        return HandleEnterSectorAction(actionName, params);
    m_prevSectorId = m_currentSectorId;
}

void GameModeDataProvider::HandleEnterSectorAction(std::string_view, const Values& params) {
    // Kept before EnterSector, whose callback overwrites m_currentSectorId. UpdateButtonContext
    // compares the two to recognise a move from one sector to another.
    m_prevSectorId = m_currentSectorId;
    EntityId target;
    // The target may come as an entity reference or as a plain id. With no parameters, or a first
    // one of another type, it is the home sector.
    if (!params.empty() && params[0].Is<RuntimeEntityRef>()) {
        target = params[0].As<RuntimeEntityRef>().EntityId();
    } else if (!params.empty() && params[0].Is<EntityId>()) {
        target = params[0].As<EntityId>();
    } else {
        target = GetLocalPlayerTerminalSectorId();
    }
    EnterSector(target, SectorFocus::Overview, String());
}

void GameModeDataProvider::EnterSector(const EntityId& sectorId, SectorFocus initialSectorFocus,
                                       const String& initiallySelectedEntityId) {
    const auto& navigation = *m_navigationManager;
    // Moving from one sector to another has no style of its own and takes "ToSector", like any
    // other starting place.
    const char* style = NavigationUtil::IsInPlayerBase(navigation)  ? "BaseToSector"
                        : NavigationUtil::IsInGalaxyMap(navigation) ? "GalaxyMapToSector"
                                                                    : "ToSector";
    m_wipeService->SetStyle(style);
    m_transitionCoordinatorService->RegisterLoadingScreenRequest(
        TransitionId::LOAD_TO_SECTOR, [self = Ref(this), sectorId, initialSectorFocus, initiallySelectedEntityId] {
            if (self->IsDisposed()) return;
            self->m_currentSectorId = sectorId;
            // The target travels through the property block, so all three properties are written
            // before "enter_sector" is requested.
            const auto& properties = self->m_navigationManager->PropertyBlock();
            properties->SetProperty("Sector", sectorId.ToString());
            properties->SetProperty("SectorFocus", initialSectorFocus);
            properties->SetProperty("SectorSelectedEntity", initiallySelectedEntityId);
            if (!self->m_navigationManager->HandleNavigationRequest("enter_sector")) {
                self->m_transitionCoordinatorService->UnregisterLoadingScreenRequest(TransitionId::LOAD_TO_SECTOR);
                return;
            }
            self->OnModeNavigationRequested();
            // Points the sector model at the target at once, without waiting for
            // ActiveSectorChanged.
            self->UpdateCurrentSector(self->m_currentSectorId);
        });
}

void GameModeDataProvider::GoToSelectedSector() {
    // The selection service is optional here, and without it the action does nothing.
    const auto selection = Services().TryGetServiceProvider<IEntitySelectionService>();
    const auto selected = selection ? selection->SelectedEntity() : nullptr;
    // Nothing selected is nowhere to go.
    if (!selected || !EntityUtil::CanVisitSector(selected, Services())) return;
    // Wrapped as a reference, the selected entity takes the first branch of
    // HandleEnterSectorAction, which also records the previous sector.
    HandleEnterSectorAction("EnterSector", {Value(RuntimeEntityRef(selected))});
}

// Gives the empty id while the terminal's node or its summary data is not there.
EntityId GameModeDataProvider::GetLocalPlayerTerminalSectorId() const {
    const auto node = Services().GetProvider<ILocalPlayerService>()->FleetTerminalSpaceNodeEntity();
    const auto summary = node ? node->Current<SpaceNodeSummaryData>() : nullptr;
    return summary ? summary->Sector.EntityId() : EntityId::Empty;
}

// Compares with the active sector service and not with m_currentSectorId, which already names the
// target before the move is made.
bool GameModeDataProvider::IsInFleetTerminalSector() const {
    if (!NavigationUtil::IsInSector(*m_navigationManager)) return false;
    const EntityId home = GetLocalPlayerTerminalSectorId();
    // Without the empty check, an unknown home and no active sector would compare as equal and
    // pass for being at home.
    return !home.IsEmpty() && home == m_activeSectorService->SectorId();
}

// Button contexts

void GameModeDataProvider::SetContext(std::string_view actionName, bool valid) {
    m_actionRegistry->SetActionContext(actionName, valid ? ActionContextValue::Valid : ActionContextValue::Invalid);
}

void GameModeDataProvider::InvalidateButtons() {
    // UpdateButtonContext sets the same seven names. One added there but not here would stay
    // pressable during a mode change, and one added only here would never come on.
    for (const auto name : {EnterBase, EnterGalaxy, EnterHomeSector, OpenAlliances, OpenMoreMenu, OpenInventory,
                            OpenSupportAndFeedback}) {
        SetContext(name, false);
    }
}

// Runs on base navigation events and when the Galaxy, Sector or Base element is enabled or
// disabled. Each mode button starts from its requirements, and the one for the place the player is
// in is then switched off.
void GameModeDataProvider::UpdateButtonContext() {
    // Navigation events are subscribed to before the control model is built, so one may arrive
    // while it is still null.
    if (IsDisposed() || !m_hudElementControlModel) return;
    bool enterBase = m_hudElementControlModel->IsBaseButtonEnabled();
    bool enterGalaxy = m_hudElementControlModel->IsGalaxyButtonEnabled();
    bool enterHomeSector = m_hudElementControlModel->IsSectorButtonEnabled();
    bool menus = true;

    const auto& navigation = *m_navigationManager;
    HudButtonState state = HudButtonState::None;
    if (NavigationUtil::IsInGalaxyMap(navigation)) {
        state = HudButtonState::InGalaxy;
        enterGalaxy = false;
    } else if (NavigationUtil::IsInPlayerBase(navigation)) {
        state = HudButtonState::InBase;
        enterBase = false;
    } else if (IsInFleetTerminalSector()) {
        // Has to be tested before the general sector check, which the home sector would satisfy
        // too.
        state = HudButtonState::InFleetTerminalSector;
        enterHomeSector = false;
    } else if (NavigationUtil::IsInSector(navigation)) {
        state = HudButtonState::InOtherSector;
    } else {
        // Outside the base, the galaxy map and the sectors the menus are off, while the mode
        // buttons still follow their requirements.
        menus = false;
    }

    // Still where the last mode change started: only a move between two different sectors goes on.
    if (state != HudButtonState::None && state == m_hudButtonPressState &&
        (!enterHomeSector || m_prevSectorId == m_currentSectorId)) {
        // Leaves the contexts and the current state alone. After pressing Base in the galaxy map,
        // an event that still finds the player there gives InGalaxy twice, so the buttons stay off
        // until InBase appears. Going from sector A to sector B gives InOtherSector twice as well,
        // but A differs from B, so with the home button enabled the update goes on.
        return;
    }

    m_currentHudButtonState = state;
    SetContext(EnterBase, enterBase);
    SetContext(EnterGalaxy, enterGalaxy);
    SetContext(EnterHomeSector, enterHomeSector);
    SetContext(OpenAlliances, menus);
    SetContext(OpenMoreMenu, menus);
    SetContext(OpenInventory, menus);
    SetContext(OpenSupportAndFeedback, menus);
}

void GameModeDataProvider::OnNavigationRootMachineStateChanged(const String& navspaceId, const Ref<StatelyState>&,
                                                               const Ref<StatelyState>&) {
    // Other navspaces don't move the player between modes, so their events are ignored.
    if (navspaceId != BraskNavigationConstants::BASE_NAVSPACE_ID) return;
    UpdateButtonContext();
    // Depends on the state the call above has just worked out. While it is None, the transition
    // still counts as in progress.
    if (m_currentHudButtonState != HudButtonState::None) m_isModeTransitionInProgressModel->SetValue(false);
}

// Menus

void GameModeDataProvider::HandleOpenAlliancesAction() {
    // None covers the time from an accepted mode change to the arrival, so a menu can't open in
    // the middle of it.
    if (m_currentHudButtonState == HudButtonState::None) return;
    m_navigationManager->HandleNavigationRequest(IsInAlliancesHub ? "global_menu_close" : "open_alliances_hub");
}

void GameModeDataProvider::HandleOpenMoreMenuAction() {
    if (m_currentHudButtonState == HudButtonState::None) return;
    m_navigationManager->HandleNavigationRequest("open_more_hub");
}

// The avatar and name screens answer this one; the HUD only keeps its context.
void GameModeDataProvider::HandleOpenInventoryAction() {}

void GameModeDataProvider::HandleOpenGovernanceAction() {
    m_navigationManager->HandleNavigationRequest("open_governance_hub");
}

void GameModeDataProvider::HandleOpenSupportAndFeedback() {
    if (m_currentHudButtonState == HudButtonState::None) return;
    // The option may be chosen long after this method returns, so the context is held weakly and
    // the URL service fetched only then. The alias is kept as a bare pointer, which is why callers
    // must pass string literals.
    const auto openAlias = [services = WeakRef(&Services())](const char* alias) -> Action {
        return [services, alias] {
            if (const auto context = services.Lock()) context->GetProvider<IURLManagerService>()->OpenURIAlias(alias);
        };
    };
    Services().GetProvider<IUIPopupService>()->ActivateGenericMessageBox({
        .Layer = UILayerId::LocalPopupLayer,
        .Title = "txt_supportprompt_title",
        .Message = "txt_supportprompt_body",
        .Subtext = "txt_support_link_info",
        .ShowCloseButton = true,
        .Options = {{"txt_supportprompt_getsupport", openAlias("URLSupport")},
                    {"txt_supportprompt_leavefeedback", openAlias("URLFeedback")}},
    });
}

// Follows the chain from the local player to the alliance and its subscription, and gives the
// empty id where a link is missing. The first governorship with a sector wins: for a list of a
// null entry, one with an empty id and one in sector S, the result is S.
EntityId GameModeDataProvider::GetDefaultGovernanceSector(IServiceContext& services) {
    const auto player = services.GetProvider<ILocalPlayerService>()->LocalPlayerEntity();
    const auto summary = player ? player->Current<PlayerSummaryData>() : nullptr;
    const auto contents = summary ? summary->Contents : nullptr;
    // A player without an alliance stops here, before an entity is looked up by an empty id.
    if (!contents || contents->AllianceId.IsNullOrEmpty()) return EntityId::Empty;
    const auto alliance = services.EntityManager()->GetEntity(EntityId(contents->AllianceId));
    const auto subscription = alliance ? alliance->Current<AllianceSubscriptionData>() : nullptr;
    if (!subscription || !subscription->Summary) return EntityId::Empty;
    for (const auto& governorship : subscription->Summary->Governorships) {
        if (governorship && !governorship->ContainingSectorId.EntityId().IsEmpty()) {
            return governorship->ContainingSectorId.EntityId();
        }
    }
    return EntityId::Empty;
}

}  // namespace Brask
