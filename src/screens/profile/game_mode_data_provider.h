#pragma once

#include <optional>

#include "components/forward.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/proxy_model.h"
#include "navigation/game_view_state_data_util.h"
#include "ui/binding/ui_action_registry.h"

// The HUD that stays over the player base, the galaxy map and the sector map: its mode buttons, its menus and which of
// its elements the requirement rules show and enable.

namespace Brask {

class IActiveSectorService;
class ICameraWipeService;
class INavigationService;
class IRequirementsService;
class ISharedModelService;
class StatelyState;

/// Where the HUD holds the player to be; `None` while a mode change is under way.
BRASK_ENUM(HudButtonState, None, InBase, InGalaxy, InFleetTerminalSector, InOtherSector);

/// One element of the HUD: "Visible" and "Enabled", each the verdict of a list of requirements that is asked again
/// every frame. An element without requirements is visible and enabled.
class HudElementModel final : public NamedModelCollection {
public:
    HudElementModel(String name, IServiceContext& services, const Ref<HudElementRequirementsData>& requirements,
                    Action enabledCallback = nullptr);

    bool IsEnabled() const { return m_enabled->AsBool(); }
    bool IsVisible() const { return m_visible->AsBool(); }
    /// Sets a child only when its verdict changed; a change of "Enabled" then runs the callback.
    void UpdateModel();

private:
    void OnDispose() override;
    bool Evaluate(const std::optional<std::vector<String>>& requirements) const;

    std::optional<std::vector<String>> m_visibleReqList;
    std::optional<std::vector<String>> m_enabledReqList;
    Action m_enabledCallback;
    Ref<IRequirementsService> m_requirementService;
    Ref<BoolModel> m_visible;
    Ref<BoolModel> m_enabled;
};

/// The nine elements of the HUD, in the order panels know them.
class HudElementControlModel final : public NamedModelCollection {
public:
    /// `buttonCallback` runs when a mode button becomes enabled or disabled.
    HudElementControlModel(String name, IServiceContext& services, Action buttonCallback);

    bool IsBaseButtonEnabled() const;
    bool IsGalaxyButtonEnabled() const { return m_galaxyButtonModel->IsEnabled(); }
    bool IsSectorButtonEnabled() const { return m_sectorButtonModel->IsEnabled(); }

    /// Whether the elements kept for the game after the first session show; true while no HUD is built.
    static bool IsPostFTUE();
    static void ClearPostFTUEModel();

    /// The offline first session holds the base button off, whatever its requirements say.
    static bool ForceBaseButtonDisabled;

private:
    Ref<HudElementModel> m_galaxyButtonModel;
    Ref<HudElementModel> m_sectorButtonModel;
    Ref<HudElementModel> m_baseButtonModel;
};

/// The HUD's provider. Its actions are global, so that a button on any panel reaches it, and the registry's context of
/// each name is what that button shows.
class GameModeDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

    /// The sector of the local player's alliance's first governorship that names one, or the empty id.
    static EntityId GetDefaultGovernanceSector(IServiceContext& services);

    HudButtonState CurrentHudButtonState() const { return m_currentHudButtonState; }
    /// Set by the alliance hub while it is open.
    bool IsInAlliancesHub = false;

private:
    using GameViewState = GameViewStateDataUtil::GameViewState;
    using SectorFocus = GameViewStateDataUtil::SectorFocus;

    void OnDispose() override;

    void HandleEnterSectorAction(std::string_view actionName, const Values& params);
    void HandleEnterHomeSectorAction(std::string_view actionName, const Values& params);
    void HandleEnterBaseAction();
    void HandleEnterGalaxyAction();
    void HandleEnterTrainUnitsAction();
    void HandleEnterDestroyUnitsAction();
    void HandleRestoreGameMode();
    void HandleOpenAlliancesAction();
    void HandleOpenMoreMenuAction();
    void HandleOpenInventoryAction();
    void HandleOpenSupportAndFeedback();
    void HandleOpenGovernanceAction();
    void GoToSelectedSector();

    void EnterSector(const EntityId& sectorId, SectorFocus initialSectorFocus, const String& initiallySelectedEntityId);
    void RestoreToSector(const GameViewState& state);
    /// Wipes in, then asks for the transition; an accepted one starts the mode change.
    void ChangeMode(TransitionId transitionId, const String& wipeStyle, const String& transition);
    void OnModeNavigationRequested();
    void UpdateCurrentSector(const EntityId& sectorId);
    void UpdateButtonContext();
    void InvalidateButtons();
    void SetContext(std::string_view actionName, bool valid);
    void OnNavigationRootMachineStateChanged(const String& navspaceId, const Ref<StatelyState>& previousState,
                                             const Ref<StatelyState>& newState);
    EntityId GetLocalPlayerTerminalSectorId() const;
    bool IsInFleetTerminalSector() const;

    HudButtonState m_currentHudButtonState = HudButtonState::None;
    HudButtonState m_hudButtonPressState = HudButtonState::None;
    Ref<INavigationService> m_navigationManager;
    Ref<IUIActionRegistry> m_actionRegistry;
    Ref<ITransitionCoordinatorService> m_transitionCoordinatorService;
    Ref<ISharedModelService> m_sharedModelService;
    Ref<ICameraWipeService> m_wipeService;
    Ref<IActiveSectorService> m_activeSectorService;
    Ref<BoolModel> m_isModeTransitionInProgressModel;
    Ref<HudElementControlModel> m_hudElementControlModel;
    Ref<ProxyModel> m_activeSectorModel;
    EntityId m_prevSectorId;
    EntityId m_currentSectorId;
    std::optional<GameViewState> m_storedGameViewState;
    /// The listeners as they were added, to remove the same ones.
    std::vector<std::pair<String, UIActionDelegate>> m_listeners;
};

}  // namespace Brask
