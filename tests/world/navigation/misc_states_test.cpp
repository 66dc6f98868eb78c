/*
 * Drives navigation states through a real navigation manager and checks both where a transition
 * ends up and what the states asked of their services on the way. A YAML scene holds the states as
 * objects; the fixture loads it and registers recording doubles for loading screens, popups,
 * panels and consumables. A test prepares entity data, a selection or a property, requests a
 * transition by name through Go, which also steps frames, and then reads Where and the recorders.
 * State that carries over between steps of a test sits in the navigation's property block, the
 * entity store, the selection service and the recorders' public members, so loops over cases reset
 * what they reuse. GuidanceTest runs on the same graph and adds the services that tutorial
 * conditions and filtered transitions read.
 */
#include <gmock/gmock.h>

#include "app/register_types.h"
#include "boot/content/packages/i_data_packages_service.h"
#include "boot/flow/bootflow_state.h"
#include "components/common.h"
#include "components/definitions/buildings.h"
#include "components/definitions/factions.h"
#include "components/definitions/galaxy.h"
#include "components/definitions/shared.h"
#include "components/definitions/space_nodes.h"
#include "components/messages/alliances.h"
#include "components/messages/commanders.h"
#include "components/messages/conflicts.h"
#include "components/messages/fleets.h"
#include "components/messages/governance.h"
#include "components/messages/player_base.h"
#include "components/messages/sectors.h"
#include "components/messages/session.h"
#include "components/messages/stationed_fleets.h"
#include "components/runtime/player_data.h"
#include "components/runtime/scene_data.h"
#include "contracts/first_session/i_ftue_account_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/screens/i_purchase_building_requirements_data_provider.h"
#include "contracts/screens/i_watermark_controller.h"
#include "contracts/ui/i_ui_panel_service.h"
#include "definitions/faction_config_provider_service.h"
#include "definitions/templates_load_operation.h"
#include "engine/assets/resources.h"
#include "engine/canvas/rect_transform.h"
#include "engine/scene/scene.h"
#include "flow/flow.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/entity/framework_data.h"
#include "foundation/property_block.h"
#include "navigation/brask_navigation_manager.h"
#include "navigation/consumables/consumable_states.h"
#include "navigation/galaxy_map/galaxy_map_states.h"
#include "navigation/game_view_state_data_util.h"
#include "navigation/links/navigation_flow_service.h"
#include "navigation/panel_prefetch/panel_prefetch_behaviour.h"
#include "navigation/player_base/player_base_nav_states.h"
#include "navigation/recoverable_state.h"
#include "navigation/sector_map/sector_map_active_states.h"
#include "navigation/sector_map/sector_map_states.h"
#include "navigation/sector_map/sector_navigation_util.h"
#include "navigation/tutorial/guidance_behaviours.h"
#include "navigation/tutorial/tutorial_state.h"
#include "navigation/unit_scenes/unit_scene_states.h"
#include "network/errors/error_info.h"
#include "network/messages/update_message.h"
#include "network/settings/brask_client_config.h"
#include "processors/processor_fixture.h"
#include "screens/profile/game_mode_data_provider.h"
#include "screens/shared/store/inventory_store_data.h"
#include "screens/store/inventory_store_item_model.h"
#include "screens/tasks/tutorial_data_provider.h"
#include "server_api/requests/i_consumable_requests_service.h"
#include "services/account/auth/brask_account.h"
#include "services/account/watermark_controller.h"
#include "services/game/audio/brask_sound.h"
#include "services/game/guidance/i_tutorial_service.h"
#include "services/game/platform/event_system_service.h"
#include "services/game/platform/system_status_service.h"
#include "services/game/player/player_history_service.h"
#include "services/game/settings/client_config_service.h"
#include "services/game/world/active_sector_service.h"
#include "services/game/world/entity_selection_service.h"
#include "services/game/world/i_overview_service.h"
#include "support/game/quiet_audio.h"
#include "support/game/service_stand_ins.h"
#include "support/log_capture.h"
#include "support/packed_content.h"
#include "ui/binding/ui_action_registry.h"
#include "ui/presentation/localization/brask_localization_manager.h"
#include "ui/scripted_bundles.h"
#include "world/cameras/camera_fixture.h"

namespace Brask {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// A value such as "@Idle" points to another object of this scene by its name, and Where gives back
// those same names, so renaming an object means changing its references and the tests'
// expectations together. The transitions on Base are what tests request from wherever they stand.
// Those inside a state or an inner machine can share a name and still lead elsewhere: advance goes
// from Deferred to Idle, but from GalaxyDefault to Galaxy Sector. Several targets are bare states,
// such as Galaxy Fleet or Game Loading, which only mark that the right transition was taken.
constexpr const char* Graphs = R"(
scene: Graphs
objects:
  - name: Navigation
    BraskNavigationBehaviour:
      {BaseStateMachine: "@Base", GloballyAccessibleStateMachine: "@Global", WipesStateMachine: "@Wipes",
       DefaultSectorState: "@DefaultSectorMap"}
    children:
      - name: Base
        StatelyStateMachine:
          DefaultState: "@Idle"
          Transitions:
            - {TransitionName: idle, Target: "@Idle"}
            - {TransitionName: consume, Target: "@Deferred"}
            - {TransitionName: switch_faction, Target: "@Faction Switch"}
            - {TransitionName: switch_faction_unwired, Target: "@Unwired Faction Switch"}
            - {TransitionName: reload, Target: "@Reload"}
            - {TransitionName: hub, Target: "@Hub"}
            - {TransitionName: tutorial, Target: "@Tutorial"}
            - {TransitionName: sector, Target: "@Sector"}
            - {TransitionName: switch_galaxy, Target: "@Galaxy Switch"}
            - {TransitionName: prefetch, Target: "@Prefetch"}
            - {TransitionName: guided, Target: "@Guided"}
            - {TransitionName: gate, Target: "@Gate"}
            - {TransitionName: wait, Target: "@Waiting"}
            - {TransitionName: watch, Target: "@Watching"}
            - {TransitionName: watch_drop, Target: "@Watching Drop"}
            - {TransitionName: galaxy_sector, Target: "@Galaxy Sector"}
            - {TransitionName: enter_sector_map, Target: "@Regular View"}
            - {TransitionName: enter_galaxy_map, Target: "@Galaxy"}
            - {TransitionName: enter_galaxy_default, Target: "@GalaxyDefault"}
            - {TransitionName: base_default, Target: "@BaseDefault"}
            - {TransitionName: slot_redirect, Target: "@Slot Redirect"}
            - {TransitionName: upgrade_building, Target: "@Upgrade Building"}
            - {TransitionName: train_units_menu, Target: "@Train Units Menu"}
            - {TransitionName: destroy_units_menu, Target: "@Destroy Units Menu"}
            - {TransitionName: research, Target: "@Research"}
            - {TransitionName: building_requirements, Target: "@Building Requirements"}
            - {TransitionName: definitions, Target: "@Definitions"}
            - {TransitionName: faction_select_menu, Target: "@Faction Select Menu"}
            - {TransitionName: login_loading, Target: "@Login Loading"}
            - {TransitionName: login_hiding, Target: "@Login Hiding"}
            - {TransitionName: inspect_unseen_node, Target: "@Node Inspection"}
            - {TransitionName: login_page, Target: "@Login Page"}
            - {TransitionName: login_check, Target: "@Login Check"}
            - {TransitionName: faction_select, Target: "@Faction Select"}
            - {TransitionName: ftue_account_check, Target: "@FTUE Account Check"}
            - {TransitionName: ftue_end_check, Target: "@FTUE End Check"}
            - {TransitionName: pve_menu, Target: "@Pve Menu"}
            - {TransitionName: inspect_fleet, Target: "@Fleet Inspection"}
            - {TransitionName: residents, Target: "@Residents"}
            - {TransitionName: activity_view_node_destroyed, Target: "@Idle"}
        children:
          - name: Node Inspection
            StatelyStateMachine:
              DefaultState: "@Node Menu"
              Transitions:
                - {TransitionName: open_poi_inspect_menu, Target: "@Node Menu"}
                - {TransitionName: open_pve_fleet_menu, Target: "@Node Menu"}
            SectorMapActiveSpaceNodeInspectionNavState: {}
            children: [{name: Node Menu, StatelyState: {}}]
          - name: Research
            StatelyState: {Transitions: [{TransitionName: back, Target: "@Idle"}]}
            PlayerBaseBuildingResearchNavState: {}
          - {name: Definitions, StatelyState: {}, DefinitionDataLoadState: {}}
          - name: Building Requirements
            StatelyState: {Transitions: [{TransitionName: back, Target: "@Idle"}]}
            PlayerBasePurchaseBuildingRequirementsNavState: {}
          - {name: Train Units Menu, StatelyState: {}, TrainUnitsActiveNavState: {}}
          - {name: Destroy Units Menu, StatelyState: {}, DestroyUnitsActiveNavState: {}}
          - {name: Faction Select Menu, StatelyState: {}, FactionSelectActiveNavState: {}}
          - {name: Login Page, StatelyState: {}, LoginPageState: {}}
          - name: Login Check
            StatelyState: {Transitions: [{TransitionName: enter_gamestate_loading, Target: "@Game Loading"}]}
            LoginCheckState: {}
          - name: Faction Select
            StatelyStateMachine: {DefaultState: "@Faction Select Waiting"}
            FactionSelectNavState: {}
            children: [{name: Faction Select Waiting, StatelyState: {}}]
          - name: FTUE Account Check
            StatelyState:
              Transitions:
                - {TransitionName: advance, Target: "@Faction Choice"}
                - {TransitionName: enter_gamestate_loading, Target: "@Game Loading"}
            FTUEAccountCheckState: {}
          - name: FTUE End Check
            StatelyState:
              Transitions:
                - {TransitionName: advance, Target: "@Avatar Choice"}
                - {TransitionName: enter_profile_creation_flow, Target: "@Profile Creation"}
            FTUEEndAccountCheckState: {}
          - {name: Faction Choice, StatelyState: {}}
          - {name: Game Loading, StatelyState: {}}
          - {name: Avatar Choice, StatelyState: {}}
          - {name: Profile Creation, StatelyState: {}}
          - {name: Login Loading, StatelyState: {}, LoginLoadingRemoverState: {PanelName: LoginSelectTypeMenu}}
          - name: Login Hiding
            StatelyState: {}
            LoginLoadingRemoverState: {PanelName: LoginSelectTypeMenu, DeactiveOnly: true}
          - name: Regular View
            StatelyState: {}
            RecoverableSectorMapRegularViewStateRecorder: {RememberCameraPosition: true}
          - {name: Galaxy, StatelyState: {}, RecoverableGalaxyMapStateRecorder: {}}
          - name: GalaxyDefault
            StatelyState:
              Transitions:
                - {TransitionName: advance, Target: "@Galaxy Sector"}
                - {TransitionName: enter_fleet_inspection, Target: "@Galaxy Fleet"}
            GalaxyMapActiveDefaultNavState: {}
          - {name: Galaxy Fleet, StatelyState: {}}
          - name: BaseDefault
            StatelyState:
              Transitions:
                - {TransitionName: enter_fleet_inspection, Target: "@Base Fleet"}
                - {TransitionName: enter_selected_building, Target: "@Base Building"}
            PlayerBaseDefaultNavState: {}
          - {name: Base Fleet, StatelyState: {}}
          - {name: Base Building, StatelyState: {}}
          - name: Slot Redirect
            StatelyState: {Transitions: [{TransitionName: back, Target: "@Idle"}]}
            PlayerBaseSlotSelectRedirectNavState: {}
          - name: Upgrade Building
            StatelyState: {Transitions: [{TransitionName: back, Target: "@Idle"}]}
            PlayerBaseBuildingUpgradeNavState: {}
          - name: Galaxy Sector
            StatelyState: {Transitions: [{TransitionName: back, Target: "@Idle"}]}
            GalaxyMapActiveSectorSelectedNavState: {}
          - {name: Idle, StatelyState: {}}
          - {name: Pve Menu, StatelyState: {}, SectorMapActivePVEFleetInspectionNavState: {}}
          - name: Fleet Inspection
            StatelyState: {Transitions: [{TransitionName: back, Target: "@Idle"}]}
            SectorMapActiveFleetInspectionNavState: {}
          - {name: Residents, StatelyState: {}, SectorPOIResidentsActiveNavState: {}}
          - name: Waiting
            StatelyState: {Transitions: [{TransitionName: waited, Target: "@Waited"}]}
            WaitNavState: {SecondsToWait: 1, Trigger: waited}
          - {name: Waited, StatelyState: {}}
          - name: Watching
            StatelyState: {Transitions: [{TransitionName: picked, Target: "@Picked"}, {TransitionName: dropped, Target: "@Dropped"}]}
            SelectionListenerNavState: {TransitionOnSelect: picked, TransitionOnDeselect: dropped}
          - name: Watching Drop
            StatelyState: {Transitions: [{TransitionName: dropped, Target: "@Dropped"}]}
            SelectionListenerNavState: {TransitionOnDeselect: dropped}
          - {name: Picked, StatelyState: {}}
          - {name: Dropped, StatelyState: {}}
          - name: Guided
            StatelyState: {}
            StatelyTutorial:
              Tutorials:
                - {TutorialFile: tut_always, Requirements: []}
                - {TutorialFile: tut_conflict, Requirements: [SectorInConflict]}
                - {TutorialFile: tut_alliance, Requirements: [PlayerInAlliance]}
                - {TutorialFile: tut_allies, Requirements: [NodeHasAllies]}
                - {TutorialFile: tut_combat, Requirements: [NodeHasCombat]}
                - {TutorialFile: tut_contested_combat, Requirements: [SectorInConflict, NodeHasCombat]}
                - {TutorialFile: tut_offers, Requirements: [HasPendingOffers]}
                - {TutorialFile: tut_assign, Requirements: [CanAssignLeaders]}
                - {TutorialFile: tut_warship, Requirements: [SelectedNonCargoShip]}
                - {TutorialFile: tut_home, Requirements: [LivesInNonCapitalSector]}
          - name: Gate
            StatelyState: {Transitions: [{TransitionName: contested, Target: "@Contested"}]}
            StatelyFilteredTransition: {Transitions: [{TransitionName: contested, EventName: seen_conflict}]}
          - name: Contested
            StatelyState: {}
            SectorIsInConflictRequirement: {}
            PlayerHistoryRequirement: {EventCountToTriggerScreen: 1}
          - name: Deferred
            StatelyState: {Transitions: [{TransitionName: advance, Target: "@Idle"}]}
            DeferredConsumeState: {}
          - name: Faction Switch
            StatelyState: {Transitions: [{TransitionName: switch_yes, Target: "@Switched"}]}
            FactionSwitchState: {OnOKAction: switch_yes, OnCancelAction: idle}
          - {name: Switched, StatelyState: {}}
          - {name: Unwired Faction Switch, StatelyState: {Transitions: [{TransitionName: "", Target: "@Switched"}]}, FactionSwitchState: {}}
          - {name: Galaxy Switch, StatelyState: {}, GalaxySwitchState: {}}
          - {name: Reload, StatelyState: {}, DynamicDataReloader: {}}
          - {name: Prefetch, StatelyState: {}, PanelPrefetchBehaviour: {PanelsToFetch: [PageOne, PageTwo]}}
          - {name: Hub, StatelyState: {}, AllianceHubNavState: {}}
          - name: Tutorial
            StatelyState: {Transitions: [{TransitionName: advance, Target: "@Idle"}]}
            TutorialState: {TutorialPanels: [PageOne, PageTwo, PageThree]}
          - name: Sector
            StatelyStateMachine:
              DefaultState: "@DefaultSectorMap"
              Transitions:
                - {TransitionName: enter_fleet_inspection, Target: "@SectorFleetInspection"}
                - {TransitionName: enter_other_player_fleet_inspection, Target: "@OtherFleetInspection"}
                - {TransitionName: enter_other_player_fleet_group_inspection, Target: "@FleetGroupInspection"}
                - {TransitionName: advance, Target: "@NodeInspection"}
                - {TransitionName: inspect_node, Target: "@LiveNodeInspection"}
            SectorMapActiveNavState: {}
            children:
              - {name: DefaultSectorMap, StatelyState: {}, SectorMapActiveDefaultNavState: {}}
              - {name: SectorFleetInspection, StatelyState: {}}
              - {name: OtherFleetInspection, StatelyState: {}}
              - {name: FleetGroupInspection, StatelyState: {}}
              - {name: NodeInspection, StatelyState: {}}
              - name: LiveNodeInspection
                StatelyState: {Transitions: [{TransitionName: back, Target: "@DefaultSectorMap"}]}
                SectorMapActiveSpaceNodeInspectionNavState: {}
      - name: Global
        StatelyStateMachine: {DefaultState: "@Closed"}
        children: [{name: Closed, StatelyState: {}}]
      - name: Wipes
        StatelyStateMachine: {DefaultState: "@Still"}
        children: [{name: Still, StatelyState: {}}]
)";

/// Keeps each use and answers it when told to.
class RecordingConsumables final : public IDeferredConsumableRequestService {
public:
    // One use as the state sent it, with both callbacks kept. The test plays the server by running
    // Success or Error itself, as many frames later as it likes.
    struct Call {
        String Name;
        ConsumableTargetEntityType TargetType;
        String Target;
        int Quantity;
        Action Success;
        Delegate<void(const String&)> Error;
    };

    // Agrees to whatever is asked, so a refusal in these tests arrives through a kept Error
    // callback and not from this check.
    bool CanUseConsumable(const Ref<ConsumableData>&, ConsumableTargetEntityType, const EntityId&,
                          const Map<String, String>&, String&) const override {
        return true;
    }
    // Neither callback runs in here, which is what keeps a state waiting until the test answers.
    // The map of extra parameters is not recorded.
    void UseConsumable(const String& name, ConsumableTargetEntityType targetType, const String& target,
                       const Map<String, String>&, int quantity, Action success,
                       Delegate<void(const String&)> error) override {
        Calls.push_back({name, targetType, target, quantity, std::move(success), std::move(error)});
    }

    // In the order of asking, so back() is the latest use. The list grows over a test, and a
    // reference into it must not be kept across a further use, since pushing to a vector may move
    // its elements.
    std::vector<Call> Calls;
};

/// Panels that are asked for are shown at once; the group's requests are kept.
class RecordingPanels final : public IUIPanelService {
public:
    // Keyed by panel id with the caller's id as the value: a second request for the same panel
    // replaces the caller and does not list the panel twice.
    void RequestPanelActivation(int callerId, const PanelPlacement& placement) override {
        Requested.Set(placement.PanelId, callerId);
    }
    // A suspended panel still counts as shown here, because its request stays in the map.
    void RequestPanelSuspension(int, const String&, bool) override {}
    // Drops the panel whoever asked for it, as the caller's id is not compared. Hides that were to
    // happen at once are also listed by themselves.
    void UnregisterPanelRequest(int, const String& panelId, bool immediate) override {
        Requested.Remove(panelId);
        if (immediate) ImmediateHides.push_back(panelId);
    }
    // Direct activation and deactivation leave no trace; what counts as shown comes from the
    // requests alone.
    void ActivatePanel(const PanelPlacement&, bool, PanelInitializer) override {}
    void DeactivatePanel(const String&, bool) override {}
    // This query and the next five, up to IsPanelRequestActive, share one answer: a panel is
    // displayed from the moment it is requested until the request is withdrawn. A state that waits
    // for a panel to finish its animation is therefore not held up.
    bool IsPanelDisplayed(std::string_view id) const override { return Requested.Contains(id); }
    bool IsPanelDisplayedOrPreparingForDisplay(std::string_view id) const override { return Requested.Contains(id); }
    bool IsPanelDisplayedAndNotAnimatingOut(std::string_view id) const override { return Requested.Contains(id); }
    bool IsPanelDisplayedAndNotAnimating(std::string_view id) const override { return Requested.Contains(id); }
    bool IsPanelRequestedAndNotAnimatingOut(std::string_view id) const override { return Requested.Contains(id); }
    bool IsPanelRequestActive(const String& id) const override { return Requested.Contains(id); }
    bool AreAnyPanelsInTransition() const override { return InTransition; }
    void RegisterPanelProvider(const Ref<IPanelProvider>&) override {}
    void Reset(bool) override {}
    void SoftReset() override {}
    Ref<IPanelProvider> GetPanelProvider() const override { return nullptr; }
    Ref<IPanelGroup> CreatePanelGroup(IServiceContext&, const std::vector<String>&,
                                      const std::vector<String>&) override {
        return nullptr;
    }

    // Ids of the panels that are requested and not yet withdrawn. The tutorial test compares this
    // as an ordered list, with PageOne before PageTwo while both are up.
    std::vector<String> Shown() const { return Requested.Keys(); }

    // Public so that a test can put a panel on screen without a state asking for it, as the boot
    // UI test does with the sign-in menu.
    Map<String, int> Requested;
    std::vector<String> ImmediateHides;
    bool InTransition = false;
};

/// Says whether packages wait, and loads none.
class StandInPackages final : public IDataPackagesService {
public:
    // The database is kept just to be passed on to the load operations made below.
    explicit StandInPackages(Ref<IDefinitionDatabase> database) : m_database(std::move(database)) {}

    bool IsReadyForLoad() const override { return Ready; }
    bool HasPendingLoad() const override { return Pending; }
    bool HasError() const override { return false; }
    const std::vector<Ref<DataPackage>>& Packages() const override { return m_packages; }
    void UpdatePackages(const Ref<DataPackagesInfo>&) override {}
    void TryToUpdatePackages(const Ref<DataPackagesInfo>&) override {}
    void Reset() override {}
    // Lowers Pending as the operation is made, not when it ends, and counts the call. The
    // operation gets an empty package list, so it has nothing to load.
    Ref<TemplatesLoadOperation> CreateLoadOperation() override {
        ++Loads;
        Pending = false;
        return Make<TemplatesLoadOperation>(std::vector<Ref<IDataPackage>>{}, m_database, nullptr);
    }

    // Pending says that packages wait to be loaded, Ready that they can be loaded now. The reload
    // test raises them one after the other to catch the state between the two.
    bool Pending = false;
    bool Ready = false;
    // Counts the load operations handed out; it stays 0 while the packages are pending but not
    // ready.
    int Loads = 0;

private:
    Ref<IDefinitionDatabase> m_database;
    std::vector<Ref<DataPackage>> m_packages;
};

// Reports that no overview is up and ignores requests to change it, so the sector and galaxy
// states under test run in their normal view.
class StandInOverview final : public IOverviewService {
public:
    bool OverviewActive() const override { return false; }
    void SetOverviewType(OverviewTypes) override {}
    float GetOverviewDistance() const override { return 0; }
    void OnUpdate() override {}
};

/// The real navigation over a small graph of the states, with the store of the processors' tests and the local
/// player "me"; loading screens, popups, panels, requests and packages are recorded.
/// Notes the sounds that are posted, by name, and plays none.
class TapAudio final : public QuietAudio {
public:
    // A null sound is noted as "none" instead of being skipped, so tests that compare the whole
    // list notice it.
    void PostEvent(const Ref<IBraskSound>& sound, const Emitter&) override {
        Posted.push_back(sound ? sound->SoundName : String("none"));
    }
    // The events data is not looked at: the entry is a fixed prefix plus the name of the event
    // type. Type Tap gives "the sector's own Tap", and the sounds of a ship carry the same prefix,
    // as in "the sector's own Select".
    void ParseAndPostEvent(const Ref<SoundEventsData>&, SoundEventType type, const Emitter&) override {
        Posted.push_back("the sector's own " + EnumName(type));
    }
    // Makes a sound that bears the name of its own key, so that posting it afterwards shows the
    // key in the list, for example "Sec_Map_Tap_In".
    Ref<IBraskSound> TryGetBraskSound(BraskSoundEvents key) const override {
        auto sound = Make<BraskSound>();
        sound->SoundName = EnumName(key);
        return sound;
    }

    // In the order of posting. The galaxy map test clears it before each case; the fleet test lets
    // it grow to see the selection and the unselection in turn.
    std::vector<String> Posted;
};

// Common ground of the tests here, including GuidanceTest, which derives from it. A test that
// needs a further service registers it in its own body, after this constructor has already loaded
// the graph and entered Idle.
class MiscStatesTest : public ProcessorFixture {
protected:
    // The order matters. The types come before the scene that names them, the recorders are
    // registered before the navigation that uses them, and the frames at the end let the state
    // machines settle in their default states, so a test body starts in Idle.
    MiscStatesTest() {
        RegisterTypes(Engine::ContentTypes());
        // The YAML is offered to the resource system as a packed file, which the scene lookup
        // below then finds. A member owns it, so it lasts as long as the fixture.
        m_content = PackedContent::FromFiles({{"resources/graphs.yaml", Graphs}});
        Services->Register<IUIActionRegistry>(Actions);
        Services->Register<ITransitionCoordinatorService>(Transitions);
        Services->Register<IUIPopupService>(Popups);
        Services->Register<IUIPanelService>(Panels);
        Services->Register<IUIDataProvidingService>(Providers);
        Services->Register<IDeferredConsumableRequestService>(Consumables);
        Services->Register<IDataPackagesService>(Packages);
        Services->Register<ISystemStatusService>(Status);
        Services->Register<IOverviewService>(Make<StandInOverview>());
        Selection = Services->Register<IEntitySelectionService>(Make<EntitySelectionService>(*Services));
        // The two faction switch texts carry a {0} slot, so a test can see what the state filled
        // in: the title is compared in full as "Join Insurgency?", the cooldown text only by its
        // start, "Wait ".
        Services->Register<ILocalizationService>(Localization)
            ->LocalizedTextTable()
            .AddTable({{"txt_consumable_cant_use_title", "Cannot use item"},
                       {"txt_not_enough", "Not enough"},
                       {FactionSwitchState::POPUP_COOLDOWN_BODY, "Wait {0}"},
                       {FactionSwitchState::POPUP_TITLE, "Join {0}?"}});
        m_scene = Engine::Scenes::Load(Engine::Resources::FindScene("Graphs"), Engine::LoadSceneMode::Additive);
        // The navigation behaviour comes out of the scene just loaded and registers itself as
        // INavigationService, so the provider on the next line can be fetched only after this
        // call.
        Engine::Scenes::FindComponent<BraskNavigationBehaviour>()->RegisterWithServices(*Services);
        Navigation = Services->GetProvider<INavigationService>();
        StepFrames(2);
    }

    // Gives the innermost active state of the main machine: after entering Sector it answers
    // DefaultSectorMap, the inner default, and not Sector. The "base" here names the Base state
    // machine, not the player's base.
    String Where() const { return Navigation->GetCurrentState("base")->Name(); }
    // Three frames are enough for a state that moves on by itself to have done so. That is why a
    // test may find itself one state further than it asked: consume without a transaction ends in
    // Idle, not in Deferred.
    void Go(String transition) {
        Navigation->HandleNavigationRequest(std::move(transition));
        StepFrames(3);
    }
    /// What the inventory store hands on when it uses an item.
    Ref<InventoryTransactionData> Transaction(const String& item, int quantity = 1) {
        auto model = Make<InventoryStoreItemModel>(item, EntityId(item), 1, nullptr, nullptr, nullptr, nullptr,
                                                   *Services, nullptr, nullptr, RarityIdentifier::None);
        model->InventoryItemTemplate = item;
        auto use = Make<TransactionData>();
        use->itemModel = model;
        // The target is fixed to a fleet named fleet-1; the deferred use test expects both values
        // to reach the request unchanged.
        use->targetType = ConsumableTargetEntityType::Fleet;
        use->targetEntity = "fleet-1";
        use->quantity = quantity;
        auto handed = Make<InventoryTransactionData>();
        handed->TransactionData = use;
        return handed;
    }
    // Leaves the transaction in the property block under the key that the consumable states read
    // as they are entered. It has to come before the Go, and it stays there for later states until
    // something clears or replaces it.
    void Hand(const Ref<Object>& transaction) {
        Navigation->PropertyBlock()->SetProperty(ConsumableTransactionNavState::TransactionProperty, transaction);
    }

    // These initialisers run before the constructor body, which registers the objects. The fixture
    // keeps the concrete types because the tests read their recorded lists and flags, which the
    // service interfaces do not show.
    const Ref<UIActionRegistry> Actions = Make<UIActionRegistry>();
    const Ref<RecordingTransitions> Transitions = Make<RecordingTransitions>();
    const Ref<RecordingPopups> Popups = Make<RecordingPopups>();
    const Ref<RecordingPanels> Panels = Make<RecordingPanels>();
    const Ref<UIDataProvidingService> Providers = Make<UIDataProvidingService>();
    const Ref<RecordingConsumables> Consumables = Make<RecordingConsumables>();
    // Definitions and Services belong to the base fixture and so exist by the time these
    // initialisers use them.
    const Ref<StandInPackages> Packages = Make<StandInPackages>(Definitions);
    const Ref<SystemStatusService> Status = Make<SystemStatusService>();
    // Filled in by the constructor body, unlike its neighbours; it is the selection the states
    // listen to, so setting it in a test drives them as a player's tap would.
    Ref<EntitySelectionService> Selection;
    const Ref<BraskLocalizationManager> Localization = Make<BraskLocalizationManager>(*Services);
    Ref<INavigationService> Navigation;

private:
    std::unique_ptr<PackedContent> m_content;
    // Declared after the content and so released before it.
    Ref<Engine::Scene> m_scene;
};

// The visit to the galaxy map comes first just to leave a recoverable record behind. The test then
// sees the record outlast the wait for the server and go once the use has succeeded.
TEST_F(MiscStatesTest, ADeferredUseWaitsBehindTheLoadingScreenForTheServerAndGoesOn) {
    Go("enter_galaxy_map");
    Go("idle");
    const String me = Services->GetProvider<ILocalPlayerService>()->LocalPlayerId().Id();
    ASSERT_TRUE(RecoverableStateUtility::HasRecoverableState(me));
    Hand(Transaction("item_warp_drive", 2));
    Go("consume");
    ASSERT_EQ(Where(), "Deferred");
    EXPECT_THAT(Transitions->OpenRequests(), ElementsAre(TransitionId::DEFERRED_CONSUME));
    ASSERT_EQ(Consumables->Calls.size(), 1u);
    // A reference into the recorder's list; it stays good because no other use is requested before
    // Success is run through it.
    const auto& call = Consumables->Calls[0];
    EXPECT_EQ(call.Name, "item_warp_drive");
    EXPECT_EQ(call.TargetType, ConsumableTargetEntityType::Fleet);
    EXPECT_EQ(call.Target, "fleet-1");
    EXPECT_EQ(call.Quantity, 2);

    StepFrames(5);
    EXPECT_EQ(Where(), "Deferred") << "it waits for the answer";
    EXPECT_TRUE(RecoverableStateUtility::HasRecoverableState(me));
    // Plays the server's yes. The state then withdraws its loading screen and takes advance, which
    // leads from Deferred to Idle.
    call.Success();
    StepFrames(3);
    EXPECT_EQ(Where(), "Idle");
    EXPECT_FALSE(RecoverableStateUtility::HasRecoverableState(me)) << "the next start opens in the base";
    EXPECT_THAT(Transitions->OpenRequests(), IsEmpty());
    EXPECT_THAT(Popups->Open.Keys(), IsEmpty());
}

/// Says whether the player is in the offline first session, as the test sets it.
class FirstSessionAuth final : public SessionOnlyAuthService {
public:
    bool IsCurrentUserInFTUE() override { return InFirstSession; }
    bool InFirstSession = false;
};

// A main screen is recorded as it is entered, and again as it is left; without a camera the record keeps no pose but
// still its screen and properties. The next start replays it once, and the offline first session keeps none. (The
// pose kept at leaving and replayed is shown by the sector map's restart scenario.)
TEST_F(MiscStatesTest, TheLastMainScreenIsRecordedAndOpenedOnceAtTheNextStart) {
    const auto auth = Services->Register<IAuthService>(Make<FirstSessionAuth>());
    const String me = Services->GetProvider<ILocalPlayerService>()->LocalPlayerId().Id();
    // Looks the record up anew at each call, because entering and leaving main screens replaces
    // it. The result is null when the player has none.
    const auto recorded = [&] {
        return RecoverableStateUtility::GetRecoverableStateDataContainer()->PlayeRecoverableStateData.GetOrDefault(me);
    };

    auth->InFirstSession = true;
    Go("enter_galaxy_map");
    EXPECT_FALSE(RecoverableStateUtility::HasRecoverableState(me)) << "the first session records nothing";
    Go("idle");
    auth->InFirstSession = false;
    Go("enter_galaxy_map");
    ASSERT_TRUE(recorded());
    EXPECT_EQ(recorded()->StateTransitionName, "enter_galaxy_map");

    Go("enter_sector_map");
    Go("idle");
    const auto record = recorded();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->StateTransitionName, "enter_sector_map");
    EXPECT_FALSE(record->CameraPositionData) << "no camera, no pose";

    // Both properties were set while the sector map was up. Clearing them means that the values
    // checked after the recovery can only have come from the replayed record.
    Navigation->PropertyBlock()->ClearProperty("Sector");
    Navigation->PropertyBlock()->ClearProperty("SectorFocus");
    ASSERT_TRUE(RecoverableStateUtility::RecoverState(*Services, me));
    EXPECT_FALSE(RecoverableStateUtility::HasRecoverableState(me)) << "a record is replayed once";
    const auto focus = Navigation->PropertyBlock()->GetProperty("SectorFocus");
    ASSERT_TRUE(focus);
    EXPECT_EQ(focus->AsObject().TryAs<GameViewStateDataUtil::SectorFocus>(),
              std::optional(GameViewStateDataUtil::SectorFocus::RegularView));
    EXPECT_TRUE(Navigation->PropertyBlock()->GetProperty("Sector"));
    // No Go is needed: RecoverState itself has requested enter_sector_map, and these frames let
    // the transition happen.
    StepFrames(3);
    EXPECT_EQ(Where(), "Regular View");
    Go("idle");
    // Leaving Regular View has just recorded it again, so the record is cleared by hand to reach
    // the case without one.
    RecoverableStateUtility::ClearState(me);
    EXPECT_FALSE(RecoverableStateUtility::RecoverState(*Services, me)) << "without a record the start enters the base";
}

// Each unit scene, once shown, withdraws its own loading-screen request, which opens the wipe; an update message
// with details that comes while it shows is told in a box, its first detail as it came, and counts as handled.
TEST_F(MiscStatesTest, AUnitSceneOpensItsOwnWipeAndTellsTheServersErrors) {
    // Both requests are raised by hand, since the states here only withdraw them. With two open at
    // once, the check after the training screen shows that it took back its own and left the
    // other.
    Transitions->RegisterLoadingScreenRequest(TransitionId::LOAD_TO_TRAIN_UNITS, nullptr);
    Transitions->RegisterLoadingScreenRequest(TransitionId::LOAD_TO_DESTROY_UNITS, nullptr);
    Go("train_units_menu");
    EXPECT_THAT(Transitions->OpenRequests(), ElementsAre(TransitionId::LOAD_TO_DESTROY_UNITS));
    Go("destroy_units_menu");
    EXPECT_THAT(Transitions->OpenRequests(), IsEmpty());
    Transitions->RegisterLoadingScreenRequest(TransitionId::LOAD_TO_FACTION_SELECT, nullptr);
    Go("faction_select_menu");
    EXPECT_THAT(Transitions->OpenRequests(), IsEmpty()) << "so does the faction choice";

    // Builds an update message from the server with the given error details and nothing else set.
    const auto update = [](std::vector<String> details) {
        auto message = Make<UpdateMessage>();
        message->ErrorDetails = std::move(details);
        return message;
    };
    // Four kinds of extra data that an error can carry: a message with details, one without, a
    // REST error and none at all. The first is taken by the state; for the rest OnError returns
    // false and no box opens.
    const struct {
        Ref<Object> extra;
        const char* shown;  // null: not handled here
    } cases[] = {{update({"Shipyard busy: try later", "second"}), "Shipyard busy: try later"},
                 {update({}), nullptr},
                 {Make<RestInfo>(RestInfoErrorType::ServerError, "r1", 500, "Server Error"), nullptr},
                 {nullptr, nullptr}};
    // The faction choice tells them the same way.
    for (const char* state : {"destroy_units_menu", "faction_select_menu"}) {
        // Names the state in a failure message, as both rounds run the same checks.
        SCOPED_TRACE(state);
        Go(state);
        for (const auto& c : cases) {
            const auto error = Make<GenericErrorInfo>(ErrorPriority::FollowUp, "", c.extra, false);
            // The error travels through the navigation to the active state, and the result tells
            // whether it was taken there.
            EXPECT_EQ(Navigation->OnError(error), c.shown != nullptr) << (c.shown ? c.shown : "not handled");
            if (!c.shown) {
                EXPECT_THAT(Popups->Open.Keys(), IsEmpty());
                continue;
            }
            ASSERT_EQ(Popups->Open.Count(), 1u);
            const auto& box = Popups->Front();
            EXPECT_EQ(box.Layer, UILayerId::GlobalPopupLayer);
            EXPECT_EQ(box.Title.Text, "txt_general_error_title");
            EXPECT_EQ(box.Message.Text, c.shown);
            // The detail is the server's own wording, so it must not be looked up as a text id;
            // the title, in contrast, is given as one.
            EXPECT_FALSE(box.Message.Localize);
            EXPECT_FALSE(box.ShowCloseButton || box.TypeInText || !box.Options.empty());
            // Empties the popups so that the next case counts from zero and Front is its own box.
            Popups->Reset();
        }
    }
}

// Whether the server agrees or refuses, the state must not hang: the loading screen goes and the
// player ends in Idle. A refusal differs by the box that explains it.
TEST_F(MiscStatesTest, ARefusedUseSaysWhyAndGoesOn) {
    // A text id of ours is translated; the server's own words are shown as they came, colons and all.
    const struct {
        // The message text is the same in both columns; what differs is the Localize flag. The
        // first error is one of the ids that the fixture put into the text table, the second is
        // free text with a colon in it.
        const char* error;
        const char* shown;
        bool localized;
    } cases[] = {{"txt_not_enough", "txt_not_enough", true},
                 {"Fleet Error: not docked, try later", "Fleet Error: not docked, try later", false}};
    for (const auto& c : cases) {
        Hand(Transaction("item_repair_kit"));
        Go("consume");
        ASSERT_FALSE(Consumables->Calls.empty());
        // The recorder still holds the uses of earlier rounds, so the latest one is answered.
        Consumables->Calls.back().Error(c.error);
        StepFrames(3);
        EXPECT_EQ(Where(), "Idle") << c.error;
        EXPECT_THAT(Transitions->OpenRequests(), IsEmpty());
        ASSERT_EQ(Popups->Open.Count(), 1u);
        const auto& box = Popups->Front();
        EXPECT_EQ(box.Title.Text, "txt_consumable_cant_use_title");
        EXPECT_EQ(box.Message.Text, c.shown);
        EXPECT_EQ(box.Message.Localize, c.localized) << c.error;
        // The box queues behind others instead of replacing them.
        EXPECT_EQ(box.Position, PopupPosition::NextInLine);
        Popups->Reset();
    }
}

// Covers two uses that have nothing to act on: one that was entered without a transaction, so no
// request is sent, and one whose answer arrives after the player has left the state.
TEST_F(MiscStatesTest, ADeferredUseWithoutATransactionGoesOnAndALateAnswerMovesNothing) {
    Go("consume");
    EXPECT_EQ(Where(), "Idle") << "nothing to wait for";
    EXPECT_THAT(Transitions->OpenRequests(), IsEmpty());
    EXPECT_THAT(Consumables->Calls, IsEmpty());

    Hand(Transaction("item_warp_drive"));
    Go("consume");
    // Leaves Deferred while its use is still unanswered. The visit to another consumable state
    // after it puts a full change of state between the question and the answer.
    Go("idle");
    Go("switch_faction");
    Go("idle");
    // The recorder still holds the callback of the state left earlier. Running it must neither
    // request a transition nor leave a loading screen open.
    Consumables->Calls.back().Success();
    StepFrames(3);
    EXPECT_EQ(Where(), "Idle");
    EXPECT_THAT(Transitions->OpenRequests(), IsEmpty());
}

TEST_F(MiscStatesTest, TheFactionSwitchAsksUntilTheCooldownEndsToTheMillisecond) {
    // Sets the time of the last switch and the length of the cooldown, both in milliseconds. The
    // cooldown ends at their sum, which is compared with the clock set below.
    const auto switched = [&](int64_t last, int64_t cooldown) {
        Push("me", {With<PlayerInternalUpdateData>([&](auto& d) {
                 d.LastFactionSwitchTime = last;
                 d.LastFactionSwitchCooldownDuration = cooldown;
             })});
    };
    for (const char* faction : {"Dominion", "Insurgency"}) {
        // Both factions get a text id as their display name. The player belongs to the Dominion,
        // so the offer is for the Insurgency, and that is the one name that needs a text in the
        // table.
        Define(String("factionconfig_") + faction, {Make<FactionConfigurationData>(), With<UIDisplayData>([&](auto& d) {
                                                        d.UIDisplayFields = With<UIDisplayFieldsData>([&](auto& f) {
                                                            f.DisplayName = String("txt_faction_") + faction;
                                                        });
                                                    })});
    }
    const auto factions = Make<FactionConfigProviderService>(*Services, Definitions);
    factions->Initialize();
    Services->Register<IFactionConfigProviderService>(factions);
    Localization->LocalizedTextTable().AddTable({{"txt_faction_Insurgency", "Insurgency"}});
    Push("me", {With<PlayerSummaryData>([](auto& d) {
             d.Contents = With<PlayerSummaryContentsData>([](auto& c) { c.Faction = "Dominion"; });
         })});
    Hand(Transaction("item_faction_switch"));
    // The clock stands still at 5000 for the whole test, so each case below is decided by last
    // switch plus duration. In the first case the plain sum would be 0 + 100000, far ahead of
    // 5000, yet a last switch of 0 means that there is no cooldown.
    Time->Millis = 5000;
    // A player who never switched has no cooldown, whatever the duration says.
    switched(0, 100000);
    Go("switch_faction");
    ASSERT_EQ(Popups->Open.Count(), 1u);
    EXPECT_EQ(Popups->Front().Title.Text, "Join Insurgency?");
    EXPECT_EQ(Popups->Front().Layer, UILayerId::LocalPopupLayer);
    // Button 0 confirms and takes the state's OnOKAction, switch_yes, to Switched. Button 1
    // cancels and takes OnCancelAction, idle.
    Popups->Press(0);
    StepFrames(3);
    EXPECT_EQ(Where(), "Switched") << "yes";

    // 1000 + 4001 = 5001, one millisecond ahead of the clock at 5000: the cooldown still runs, and
    // a box with a single button appears in place of the question.
    switched(1000, 4001);
    Go("switch_faction");
    ASSERT_EQ(Popups->Open.Count(), 1u);
    EXPECT_EQ(Popups->Front().Title.Text, FactionSwitchState::POPUP_COOLDOWN_TITLE);
    EXPECT_THAT(Popups->Front().Message.Text.Str(), testing::StartsWith("Wait "));
    ASSERT_EQ(Popups->Front().Options.size(), 1u);
    Popups->Press(0);
    StepFrames(3);
    EXPECT_EQ(Where(), "Idle") << "the cooldown box's button cancels";

    // 1000 + 4000 = 5000, equal to the clock: the cooldown counts as over at that very
    // millisecond, so the question is asked again.
    switched(1000, 4000);
    Go("switch_faction");
    EXPECT_EQ(Popups->Front().Title.Text, "Join Insurgency?") << "the cooldown is over at its last millisecond";
    Popups->Press(1);
    StepFrames(3);
    EXPECT_EQ(Where(), "Idle") << "no";

    // Without the scene's transitions either button only closes the box.
    for (int button : {0, 1}) {
        Hand(Transaction("item_faction_switch"));
        // This state has no OK or cancel action, and the graph gives it a transition with an empty
        // name that leads to Switched. If a button requested its unset action anyway, the state
        // would be seen to move there.
        Go("switch_faction_unwired");
        // In the second round this also shows that the first press closed its box.
        ASSERT_EQ(Popups->Open.Count(), 1u);
        Popups->Press(button);
        StepFrames(3);
        EXPECT_EQ(Where(), "Unwired Faction Switch") << button;
        Go("idle");
    }
}

// A sector selected on the galaxy map sounds its own tap, or the map's when it has no definition; a selection that
// is no sector on the map goes back.
TEST_F(MiscStatesTest, ASectorSelectedOnTheGalaxyMapSoundsItsTapAndAnythingElseGoesBack) {
    // Registered before the first entry, so that the state posts its sounds to this recorder.
    const auto audio = Services->Register<IAudioService>(Make<TapAudio>());
    Define("sec_defined", {Make<SectorDefinitionData>()});
    // Puts an entity with a scene object into the store, as if it stood on the map. The sector
    // summary is what makes it a sector, and the template name ties it to a definition; an empty
    // name leaves it without one.
    const auto onMap = [&](const String& id, const String& templateName, bool isSector) {
        DataList datas{Make<SceneObjectData>()};
        if (isSector) datas.push_back(Make<SectorSummaryData>());
        const auto entity = Push(id, datas, templateName);
        entity->Current<SceneObjectData>()->SceneObject = Engine::SceneObject::Create(id);
        return entity;
    };
    // The last two cases end in Idle because the state takes its back transition, which the graph
    // leads there, and they must do so without a sound.
    const struct {
        const char* Case;
        Ref<RuntimeEntity> Selection;
        const char* Where;
        std::vector<String> Posted;
    } cases[] = {
        {"a sector with a definition", onMap("s1", "sec_defined", true), "Galaxy Sector", {"the sector's own Tap"}},
        {"a sector without one", onMap("s2", "", true), "Galaxy Sector", {"Sec_Map_Tap_In"}},
        {"no sector", onMap("n1", "", false), "Idle", {}},
        {"nothing", nullptr, "Idle", {}},
    };
    for (const auto& each : cases) {
        // Leaves the state that the previous case may still be in, so that each case is a new
        // entry.
        Go("idle");
        Selection->SetSelectedEntity(each.Selection);
        // Cleared just before the entry, so the list holds the sounds of this entry and nothing
        // older.
        audio->Posted.clear();
        Go("galaxy_sector");
        EXPECT_EQ(Where(), each.Where) << each.Case;
        EXPECT_EQ(audio->Posted, each.Posted) << each.Case;
    }
}

// On the galaxy map with nothing selected, a sector selected is shown as selected and a fleet opens its inspection;
// anything else, or a deselection, leaves the map as it is.
TEST_F(MiscStatesTest, OnTheGalaxyMapASelectedSectorOrFleetLeadsOnAndNothingElseDoes) {
    const auto sector = Push("s1", {Make<SceneObjectData>(), Make<SectorSummaryData>()});
    // The Galaxy Sector state that this leads to is a real one in the graph and goes back from a
    // selection it does not accept, so the sector is given a scene object like those of the test
    // above. Galaxy Fleet, in contrast, is a bare state.
    sector->Current<SceneObjectData>()->SceneObject = Engine::SceneObject::Create("s1");
    const struct {
        const char* Case;
        Ref<RuntimeEntity> Selection;
        const char* Where;
    } cases[] = {
        {"a sector", sector, "Galaxy Sector"},
        {"a fleet", Push("f1", {Make<FleetSummaryData>()}), "Galaxy Fleet"},
        {"a node", Push("n1", {Make<SpaceNodeSummaryData>()}), "GalaxyDefault"},
        {"nothing", nullptr, "GalaxyDefault"},
    };
    for (const auto& each : cases) {
        // Selecting a node beforehand turns the later selection into a change. Without it the
        // "nothing" case would set an empty selection over an empty one and would not be a
        // deselection.
        Selection->SetSelectedEntity(Push("n0", {Make<SpaceNodeSummaryData>()}));
        Go("enter_galaxy_default");
        ASSERT_EQ(Where(), "GalaxyDefault");
        // The state is already up when the selection changes, so this tests its listening and not
        // its entry.
        Selection->SetSelectedEntity(each.Selection);
        StepFrames(3);
        EXPECT_EQ(Where(), each.Where) << each.Case;
    }
}

// In the idle base a fleet selected opens its inspection and a building its screen; a selection of anything else,
// or none, leaves the base as it is.
TEST_F(MiscStatesTest, InTheIdleBaseASelectedFleetOrBuildingLeadsOnAndNothingElseDoes) {
    const struct {
        const char* Case;
        Ref<RuntimeEntity> Selection;
        const char* Where;
    } cases[] = {
        {"a fleet", Push("f1", {Make<FleetSummaryData>()}), "Base Fleet"},
        {"a building", Push("b1", {Make<BuildingDefinitionData>()}), "Base Building"},
        {"a node", Push("n1", {Make<SpaceNodeSummaryData>()}), "BaseDefault"},
        {"nothing", nullptr, "BaseDefault"},
    };
    for (const auto& each : cases) {
        Go("base_default");
        ASSERT_EQ(Where(), "BaseDefault");
        // Does two jobs: it shows that a node selected while the base is idle leads nowhere, and
        // it makes the "nothing" case a true deselection.
        Selection->SetSelectedEntity(Push("n0", {Make<SpaceNodeSummaryData>()}));
        StepFrames(3);
        ASSERT_EQ(Where(), "BaseDefault");
        Selection->SetSelectedEntity(each.Selection);
        StepFrames(3);
        EXPECT_EQ(Where(), each.Where) << each.Case;
    }

    // The screens of a slot or a building go back when what is selected is neither.
    for (const char* screen : {"slot_redirect", "upgrade_building"}) {
        // Starts from Idle, which is also where the back transition of both screens leads.
        Go("idle");
        Selection->SetSelectedEntity(Push("n2", {Make<SpaceNodeSummaryData>()}));
        Go(screen);
        EXPECT_EQ(Where(), "Idle") << screen;
    }
}

// The galaxy map's scene is the one that the player's faction names.
TEST_F(MiscStatesTest, TheGalaxyMapIsTheSceneThatThePlayersFactionNames) {
    // Records which scenes are to be unloaded and so reveals the scene name that the loader has
    // worked out.
    const auto bundles = Services->Register<IAssetBundleManager>(Make<ScriptedBundles>());
    for (const char* faction : {"Dominion", "Insurgency"}) {
        // Each faction names a scene of its own, such as GalaxyMap_Dominion, so a loader that took
        // the wrong faction would show in the result.
        Define(
            String("factionconfig_") + faction,
            {With<FactionConfigurationData>([&](auto& d) { d.GalaxyMapSceneName = String("GalaxyMap_") + faction; })});
    }
    const auto factions = Make<FactionConfigProviderService>(*Services, Definitions);
    factions->Initialize();
    Services->Register<IFactionConfigProviderService>(factions);
    Push("me", {With<PlayerSummaryData>([](auto& d) {
             d.Contents = With<PlayerSummaryContentsData>([](auto& c) { c.Faction = "Insurgency"; });
         })});
    // The state component is made by hand, outside the graph, because the loader alone is tested
    // here.
    const auto root = Engine::SceneObject::Create("Galaxy Map")->AddComponent<GalaxyMapNavState>();
    // Unloading is enough to see the choice: the player's faction is Insurgency, so the name
    // passed on is "GalaxyMap_" + "Insurgency".
    Make<GalaxyStateAssetLoader>(*Services, *root)->Unload();
    EXPECT_EQ(bundles->DelayedUnloads, std::vector<String>({"GalaxyMap_Insurgency"}));
}

/// The requirement panel's provider, as the state that hands it its building sees it.
class RequirementPanel final : public IPurchaseBuildingRequirementsDataProvider {
public:
    // The types are written with Brask:: because the accessors bear the same names; inside the
    // class the plain name would mean the method.
    const Ref<Brask::BuildingDefinition>& BuildingDefinition() const override { return m_definition; }
    void SetBuildingDefinition(const Ref<Brask::BuildingDefinition>& definition) override { m_definition = definition; }
    const Ref<Brask::BuildingSlotData>& BuildingSlotData() const override { return m_slot; }
    void SetBuildingSlotData(const Ref<Brask::BuildingSlotData>& slot) override { m_slot = slot; }

private:
    Ref<Brask::BuildingDefinition> m_definition;
    Ref<Brask::BuildingSlotData> m_slot;
};

// The requirement panel's provider registers itself once its panel has loaded, after the state has entered: the state
// hands it the building then. A building that the player's faction does not build goes back.
TEST_F(MiscStatesTest, TheBuildingRequirementsStateHandsItsBuildingToThePanelOnceThePanelIsThere) {
    Define("cantina_levels", {Make<BuildingLevelTableData>()});
    // The building refers to its level table by name, which is why that table is defined first,
    // and its prefab comes as a second piece of data on the same definition.
    Define("cantina", {With<BuildingDefinitionData>([](auto& d) { d.LevelTable = "cantina_levels"; }),
                       With<StreamedPrefabData>([](auto& d) { d.PrefabName = "Cantina"; })});
    // The build menu holds the cantina alone, so the shipyard asked for at the end is not among
    // the buildings of the player's faction.
    Define("factionconfig_Dominion", {With<FactionConfigurationData>([](auto& d) {
               d.BuildMenu = With<BuildMenuDefinitionData>([](auto& menu) { menu.Buildings = {"cantina"}; });
           })});
    const auto factions = Make<FactionConfigProviderService>(*Services, Definitions);
    factions->Initialize();
    Services->Register<IFactionConfigProviderService>(factions);
    Push("me", {With<PlayerSummaryData>([](auto& d) {
             d.Contents = With<PlayerSummaryContentsData>([](auto& c) { c.Faction = "Dominion"; });
         })});
    // The state reads the building's name from the property block, so the property is set before
    // the transition is requested.
    const auto ask = [&](const char* building) {
        Navigation->PropertyBlock()->SetProperty(PlayerBasePurchaseBuildingRequirementsNavState::BUILDING_PROPERTY,
                                                 String(building));
        Go("building_requirements");
    };

    // No panel provider is registered yet, and the state has to stay up all the same.
    ask("cantina");
    EXPECT_EQ(Where(), "Building Requirements");
    const auto panel = Services->Register<IPurchaseBuildingRequirementsDataProvider>(Make<RequirementPanel>());
    // A single frame is enough for the waiting state to notice the new provider and hand it the
    // building.
    StepFrames(1);
    ASSERT_TRUE(panel->BuildingDefinition()) << "the panel came after the state";
    EXPECT_EQ(panel->BuildingDefinition()->Name, "cantina");
    Go("idle");
    // Taken away after the state has been left, so that the second request begins without a panel,
    // as the first one did.
    Services->UnregisterServiceProvider<IPurchaseBuildingRequirementsDataProvider>(panel);

    ask("shipyard");
    EXPECT_EQ(Where(), "Idle") << "a building the faction does not build";
}

/// Ready when told, and with a first-session account when given one.
class ReadyWhenToldAuth final : public SessionOnlyAuthService {
public:
    bool IsReady() const override { return Ready; }
    // Null until a test fills in an account, which stands for a player without a first session
    // under way.
    Ref<BraskAccount> GetCurrentFTUEAccount() const override { return FirstSessionAccount; }

    bool Ready = false;
    Ref<BraskAccount> FirstSessionAccount;
};

// The sign-in page keeps a loading screen up while the sign-in service gets ready, and none when it is ready already.
TEST_F(MiscStatesTest, TheSignInPageWaitsBehindALoadingScreenUntilTheSignInIsReady) {
    const auto auth = Services->Register<IAuthService>(Make<ReadyWhenToldAuth>());
    Go("login_page");
    // The sign-in service is still not ready after these frames, so the loading screen must have
    // stayed up.
    StepFrames(3);
    EXPECT_THAT(Transitions->OpenRequests(), ElementsAre(TransitionId::AUTH_SETUP));
    auth->Ready = true;
    StepFrames(1);
    EXPECT_THAT(Transitions->OpenRequests(), IsEmpty());

    Go("idle");
    // This list keeps requests even after they are withdrawn, unlike the open ones. Emptying it
    // before the second visit shows a screen that was raised and dropped again within the frames
    // of Go.
    Transitions->Registered.clear();
    Go("login_page");
    EXPECT_EQ(Where(), "Login Page");
    EXPECT_THAT(Transitions->Registered, IsEmpty()) << "not even for a frame";
}

/// An account conflict that the test holds pending; keeps the login check's callbacks.
class ConflictedAuth final : public SessionOnlyAuthService {
public:
    bool HasAuthConflict() const override { return Conflict; }
    // Keeps the question and answers nothing, so the login check stays where it is until the test
    // goes on. Null resolvers are kept too, and the test expects exactly one of them.
    void ResolveTesselConflict(const Ref<TesselBridge_KeymarkRefAuthResolver>& resolver) override {
        Questions.push_back(resolver);
    }
    // Holds one callback; a later one would replace it.
    void AddRefAuthConflictIgnoreCallback(const ConflictCallback& callback) override { OnIgnored = callback; }
    // Clears the callback without comparing it, so an empty OnIgnored at the end of the test means
    // that the login check has taken its callback back.
    void RemoveRefAuthConflictIgnoreCallback(const ConflictCallback&) override { OnIgnored = nullptr; }
    // Counts the attempt and keeps the success callback alone. No login completes by itself; the
    // test runs OnLoggedIn when it wants one to.
    void LoginWithKivoAccount(LoginCallback onSuccess, Action, LoginCallback, LoginErrorCallback) override {
        ++Logins;
        OnLoggedIn = std::move(onSuccess);
    }

    // Stays true through the whole test. The login that follows is therefore set off by the ignore
    // callback and not by the conflict having gone away.
    bool Conflict = true;
    std::vector<Ref<TesselBridge_KeymarkRefAuthResolver>> Questions;
    ConflictCallback OnIgnored;
    LoginCallback OnLoggedIn;
    int Logins = 0;
};

/// A configuration that is fetched again at once.
class AnsweringConfig final : public IClientConfigService {
public:
    // Calls back before it returns, so a state that refreshes the configuration first is not held
    // up by it. An empty callback is accepted.
    void RefreshClientConfig(Action callback) override {
        if (callback) callback();
    }
    bool HasValidData() const override { return true; }
    void EnableTimer() override {}
    void DisableTimer() override {}
};

// With an account conflict pending, the login check asks the player about it and logs in only once the player has
// ignored it; then it goes on to load the game.
TEST_F(MiscStatesTest, TheLoginCheckWaitsForAPendingConflictToBeIgnored) {
    const auto auth = Services->Register<IAuthService>(Make<ConflictedAuth>());
    Services->Register<IClientConfigService>(Make<AnsweringConfig>());
    Go("login_check");
    ASSERT_EQ(Where(), "Login Check");
    EXPECT_EQ(auth->Questions, std::vector<Ref<TesselBridge_KeymarkRefAuthResolver>>{nullptr}) << "no resolver";
    EXPECT_EQ(auth->Logins, 0) << "no login while the conflict is pending";
    ASSERT_TRUE(auth->OnIgnored);
    // Plays the player's choice to ignore the conflict, which has to lead to one login and no
    // more.
    auth->OnIgnored(nullptr);
    ASSERT_EQ(auth->Logins, 1);
    // A successful login takes enter_gamestate_loading, the one transition the graph gives to
    // Login Check.
    auth->OnLoggedIn(Make<LoginResponseData>());
    StepFrames(3);
    EXPECT_EQ(Where(), "Game Loading");
    EXPECT_FALSE(auth->OnIgnored) << "the check let go of its callback as it left";
}

// The faction choice puts its loading screen up as it is entered, and lets its scene go a while after it is left.
TEST_F(MiscStatesTest, TheFactionChoiceRaisesItsLoadingScreenAndLetsItsSceneGoOnceLeft) {
    // Takes the place of real bundle loading and keeps the names of the scenes that are released.
    const auto bundles = Services->Register<IAssetBundleManager>(Make<ScriptedBundles>());
    Go("faction_select");
    EXPECT_THAT(Transitions->OpenRequests(), ElementsAre(TransitionId::LOAD_TO_FACTION_SELECT));
    // While the choice is up its scene must not be released.
    EXPECT_THAT(bundles->DelayedUnloads, IsEmpty());
    Go("idle");
    // The release is requested within the few frames after leaving and recorded as a delayed one,
    // so the waiting itself is not part of this test.
    EXPECT_THAT(bundles->DelayedUnloads, ElementsAre("FTUE_Faction_scn"));
}

// A player with a first-session account goes straight back into it, with that account set up; one without picks a
// side first. At the end of the first session the player with an account chooses a portrait, and one without makes a
// profile.
TEST_F(MiscStatesTest, TheFirstSessionsAccountChecksLeadOnByWhetherThereIsAnAccount) {
    // The two checks use advance for opposite cases. At the start it is taken without an account,
    // to Faction Choice, while an account leads to Game Loading. At the end it is taken with an
    // account, to Avatar Choice, while a player without one goes to Profile Creation.
    const auto auth = Services->Register<IAuthService>(Make<ReadyWhenToldAuth>());
    const auto accounts = Services->Register<IFTUEAccountService>(Make<FirstSessionAccounts>());
    Go("ftue_account_check");
    EXPECT_EQ(Where(), "Faction Choice");
    EXPECT_FALSE(accounts->Current);
    Go("ftue_end_check");
    EXPECT_EQ(Where(), "Profile Creation");

    // From here on the same two checks run again with an account in place, so the changed answers
    // come from it alone.
    auth->FirstSessionAccount = Make<BraskAccount>();
    auth->FirstSessionAccount->Username = "pilot";
    Go("ftue_account_check");
    EXPECT_EQ(Where(), "Game Loading");
    ASSERT_TRUE(accounts->Current) << "the first session is set up for the account";
    EXPECT_EQ(accounts->Current->Username, "pilot");
    Go("ftue_end_check");
    EXPECT_EQ(Where(), "Avatar Choice");
}

// Behind the sign-in, the boot UI goes a frame after the sign-in menu has appeared in front of it: hidden where the
// state says so, and otherwise unloaded with its scene.
TEST_F(MiscStatesTest, TheBootUiGoesAFrameAfterTheSignInMenuAppearsHiddenOrUnloaded) {
    const auto bootUi = Engine::Scenes::Create(BootflowStateConstants::BOOT_UI_SCENE);
    const auto root = Engine::SceneObject::Create("Boot UI");
    // The boot UI lives in a scene of its own, because unloading it in the second part means that
    // this whole scene goes.
    root->MoveToScene(bootUi);
    // The login states reach the boot UI through this static reference, so it has to be set before
    // one of them is entered.
    BootflowState::BootflowUIRoot() = root;
    // One pass through a sign-in state: entered without the menu, after which the boot UI must
    // still show, then with the menu on screen for a few frames, and at last left again.
    const auto signIn = [&](const char* state) {
        SCOPED_TRACE(state);
        Go(state);
        StepFrames(3);
        EXPECT_TRUE(root->ActiveSelf()) << "the menu is not there yet";
        // Puts the menu on screen as if some caller had requested it; the states look for it
        // through the panel service.
        Panels->Requested.Set("LoginSelectTypeMenu", 0);
        StepFrames(3);
        // Takes the menu away again, so that the next pass starts without it.
        Panels->Requested.Remove("LoginSelectTypeMenu");
        Go("idle");
    };
    signIn("login_hiding");
    EXPECT_FALSE(root->ActiveSelf()) << "hidden";
    EXPECT_TRUE(Engine::Scenes::Find(BootflowStateConstants::BOOT_UI_SCENE)) << "and kept";
    // The first state only hid the boot UI; it is shown again because the second pass uses the
    // same object and first checks that it is active.
    root->SetActive(true);
    signIn("login_loading");
    // Gives the unloading of the scene a few frames more to complete.
    StepFrames(3);
    EXPECT_FALSE(Engine::Scenes::Find(BootflowStateConstants::BOOT_UI_SCENE)) << "and then unloaded";
}

// The state holds on to the transaction between entering and leaving, so that a finished switch
// does not keep old store data alive.
TEST_F(MiscStatesTest, TheGalaxySwitchCarriesTheTransactionOnlyWhileItIsUp) {
    const auto transaction = Transaction("item_galaxy_switch");
    Hand(transaction);
    Go("switch_galaxy");
    // The test keeps its own reference to the state, which lets it look inside after the state has
    // been left.
    const auto state = Navigation->GetActiveNavigationState<GalaxySwitchState>();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->TransactionData, transaction);
    Go("idle");
    EXPECT_FALSE(state->TransactionData);
    EXPECT_FALSE(Navigation->GetActiveNavigationState<GalaxySwitchState>());
}

// Checks the reloader with nothing to load and then with a load that first has to arrive. In both
// cases it stays in Reload, for the graph gives it nowhere to go.
TEST_F(MiscStatesTest, TheReloaderHoldsItsStateUntilWaitingPackagesAreLoaded) {
    Go("reload");
    EXPECT_EQ(Where(), "Reload") << "nothing waits: loaded at once";
    EXPECT_THAT(Transitions->OpenRequests(), IsEmpty());
    EXPECT_EQ(Packages->Loads, 0);
    Go("idle");

    // Pending alone keeps the state behind its loading screen, with the activity text set. Once
    // Ready is raised too, it asks for a load operation, and making one lowers Pending, so the
    // count stays at 1 over the frames that follow.
    Packages->Pending = true;
    Go("reload");
    StepFrames(3);
    EXPECT_THAT(Transitions->OpenRequests(), ElementsAre(TransitionId::DATA_DYNAMIC_RELOADING));
    EXPECT_EQ(Status->GetStatus().ActivityState, "Loading definitions");
    EXPECT_EQ(Packages->Loads, 0) << "the packages are still on their way";
    Packages->Ready = true;
    StepFrames(3);
    EXPECT_EQ(Packages->Loads, 1);
    EXPECT_THAT(Transitions->OpenRequests(), IsEmpty());
    // The activity text has to be cleared along with the loading screen, or the status would go on
    // reporting a load that is over.
    EXPECT_EQ(Status->GetStatus().ActivityState, "");
    EXPECT_EQ(Where(), "Reload");
}

// Prefetching is off: a state that names panels to fetch loads at once and fetches none of them.
TEST_F(MiscStatesTest, AStateThatNamesPanelsToPrefetchLoadsWithoutFetchingThem) {
    Go("prefetch");
    EXPECT_EQ(Where(), "Prefetch");
    EXPECT_THAT(Panels->Shown(), IsEmpty());
    const auto prefetch = Engine::Scenes::FindComponent<PanelPrefetchBehaviour>();
    // The graph names PageOne and PageTwo on this state, so an empty queue shows that the list was
    // read without being acted on.
    EXPECT_THAT(prefetch->QueuedForFetch(), IsEmpty());
    EXPECT_FALSE(prefetch->OnPanelFetchComplete("PageOne", nullptr)) << "a fetched panel is not kept";
}

TEST_F(MiscStatesTest, TheAllianceHubTellsTheHudWhileItIsOpen) {
    // The first visit is made without a HUD provider, and the state must cope with not finding
    // one.
    Go("hub");
    EXPECT_EQ(Where(), "Hub") << "without a HUD there is nothing to tell";
    Go("idle");

    const auto hud = Make<GameModeDataProvider>();
    // Added before the state is entered, which is when the state raises the flag on it.
    Providers->AddDataProvider(hud);
    Go("hub");
    EXPECT_TRUE(hud->IsInAlliancesHub);
    Go("idle");
    EXPECT_FALSE(hud->IsInAlliancesHub);
    // The provider is the test's own, so the test takes it out again.
    Providers->RemoveDataProvider(hud);
}

/// Counts its start-ups.
class CountingWatermark final : public Engine::Component, public IWatermarkController {
public:
    // Counts the calls, and IsInitialized turns true with the first one. That lets the tutorial
    // state see on a second visit that there is nothing left to start.
    void Initialize(IServiceContext&) override { ++Initialized; }
    bool IsInitialized() const override { return Initialized > 0; }
    int Initialized = 0;
};

// The definitions' loading, as after a logout, hides the stamp of the player who was in the game.
TEST_F(MiscStatesTest, LoadingTheDefinitionsHidesTheWatermark) {
    const auto overlay = Engine::SceneObject::Create("WatermarkOverlay");
    // The overlay stays inactive while it is put together, so the controller is not active with an
    // empty Watermark field.
    overlay->SetActive(false);
    const auto watermark = overlay->AddComponent<WatermarkController>();
    watermark->Watermark = Engine::RectTransform::Create("Watermark", overlay);
    overlay->SetActive(true);
    // The player has a name before the watermark starts, so there is a stamp to hide.
    Push("me", {With<PlayerSummaryData>([](auto& d) {
             d.Contents = With<PlayerSummaryContentsData>([](auto& c) { c.DisplayName = "Vega"; });
         })});
    watermark->Initialize(*Services);
    ASSERT_TRUE(watermark->IsInitialized());
    Go("definitions");
    EXPECT_EQ(Where(), "Definitions");
    // Hiding is more than switching the object off: the controller also counts as not started and
    // can be started again for the next player.
    EXPECT_FALSE(watermark->IsInitialized());
    EXPECT_FALSE(watermark->Watermark->GetSceneObject()->ActiveSelf());
}

TEST_F(MiscStatesTest, TheTutorialTurnsItsPagesAndLeavesNothingBehind) {
    // Taken before the tutorial starts, to show at the end that its page counter was removed from
    // the providers.
    const size_t providers = Providers->AllProviders().size();
    // A component on a scene object that is not registered as a service, so the state has to find
    // it in the scene.
    const auto watermark = Engine::SceneObject::Create("Watermark")->AddComponent<CountingWatermark>();
    Go("tutorial");
    ASSERT_EQ(Where(), "Tutorial");
    const auto counter = Providers->GetDataProvider<PagedTutorial::TutorialDataProvider>();
    ASSERT_TRUE(counter);
    // Reads the page number and the panels on screen together, so that a number that runs ahead of
    // its panel is noticed. Pages count from 1.
    const auto page = [&] { return std::pair(counter->DataModel->m_currentPage->Get(), Panels->Shown()); };
    EXPECT_EQ(page(), std::pair(1, std::vector<String>{"PageOne"}));
    EXPECT_EQ(counter->DataModel->m_numberOfPages->Get(), 3);

    Actions->TriggerAction("Prev");
    StepFrames(2);
    EXPECT_EQ(page(), std::pair(1, std::vector<String>{"PageOne"})) << "there is no page before the first";

    Actions->TriggerAction("Next");
    // Stepping a single frame catches the overlap: the new page is already up and the old one has
    // not been withdrawn yet, so no empty frame shows between them.
    StepFrames(1);
    EXPECT_EQ(page(), std::pair(2, std::vector<String>({"PageOne", "PageTwo"}))) << "the old page waits a frame";
    StepFrames(2);
    EXPECT_EQ(page(), std::pair(2, std::vector<String>{"PageTwo"}));
    Actions->TriggerAction("Prev");
    StepFrames(3);
    EXPECT_EQ(page(), std::pair(1, std::vector<String>{"PageOne"}));

    // Three presses without a frame in between, starting from page 1: the first leads to page 2,
    // the second to page 3, and the third completes the tutorial, which takes advance to Idle.
    Actions->TriggerAction("Next");
    Actions->TriggerAction("Next");
    Actions->TriggerAction("Next");
    StepFrames(3);
    EXPECT_EQ(Where(), "Idle") << "next on the last page completes";
    EXPECT_THAT(Panels->Shown(), IsEmpty());
    EXPECT_EQ(Providers->AllProviders().size(), providers);
    // The test's reference keeps the counter alive after its removal, so its disposal can still be
    // checked.
    EXPECT_TRUE(counter->IsDisposed());
    // Pressed after the tutorial is gone; an action still subscribed would bring a page back.
    Actions->TriggerAction("Next");
    StepFrames(2);
    EXPECT_THAT(Panels->Shown(), IsEmpty()) << "the actions went with the state";

    Go("tutorial");
    // The second visit finds the watermark already started, so the count stays at 1.
    EXPECT_EQ(watermark->Initialized, 1) << "the watermark is started by the first tutorial only";
}

// An entity can be selected while the store knows nothing but its id. The default sector state
// then has to wait for data that tells what the entity is, and must drop the wait when the
// selection goes.
TEST_F(MiscStatesTest, AFleetSelectedBeforeItsSummaryCameOpensOnceItComes) {
    Go("sector");
    ASSERT_EQ(Where(), "DefaultSectorMap");
    // Creates the entity without data, as when something refers to a fleet whose own update has
    // not arrived.
    const auto fleet = Store()->GetOrCreateEntity(EntityId("fleet-1"));
    Selection->SetSelectedEntity(fleet);
    StepFrames(3);
    EXPECT_EQ(Where(), "DefaultSectorMap") << "not yet known as a fleet";
    // The summary both makes the entity a fleet and names its owner; with "me" as the owner it is
    // the inspection of the player's own fleets that opens.
    Push("fleet-1", {With<FleetSummaryData>([](auto& d) { d.Owner = RefTo("me"); })});
    StepFrames(3);
    EXPECT_EQ(Where(), "SectorFleetInspection");

    // One that is deselected before it shows what it is opens nothing.
    Selection->SetSelectedEntity(nullptr);
    // Entering the sector again brings the inner machine back to DefaultSectorMap from the
    // inspection it stood in.
    Go("sector");
    const auto node = Store()->GetOrCreateEntity(EntityId("node-1"));
    Selection->SetSelectedEntity(node);
    // Deselected before any data has come, so the summary pushed next must find nobody waiting for
    // it.
    Selection->SetSelectedEntity(nullptr);
    Push("node-1", {Make<SpaceNodeSummaryData>()});
    StepFrames(3);
    EXPECT_EQ(Where(), "DefaultSectorMap");
}

TEST_F(MiscStatesTest, TheSectorMapOpensTheInspectionOfWhatIsSelectedAndNothingForADeselection) {
    // Each kind of selection takes a different transition of the Sector machine:
    // enter_fleet_inspection for an own fleet, the two enter_other_player ones for a foreign fleet
    // and for a group, and advance for a node. The rock has a position and nothing that tells a
    // kind, so it opens nothing.
    const struct {
        const char* entity;
        DataList datas;
        const char* state;
    } cases[] = {
        {"fleet-own", {With<FleetSummaryData>([](auto& d) { d.Owner = RefTo("me"); })}, "SectorFleetInspection"},
        {"fleet-other", {With<FleetSummaryData>([](auto& d) { d.Owner = RefTo("other"); })}, "OtherFleetInspection"},
        // A group has no owner: the player's own fleets in it open the other players' group inspection too.
        {"group", {With<FleetGroupSummaryData>([](auto& d) { d.FleetCount = 2; })}, "FleetGroupInspection"},
        {"node", {Make<SpaceNodeSummaryData>()}, "NodeInspection"},
        {"rock", {Make<PositionData>()}, "DefaultSectorMap"},
    };
    for (const auto& c : cases) {
        // Cleared before the sector is entered, so that the state starts without a selection and
        // the case below reaches it as a change.
        Selection->SetSelectedEntity(nullptr);
        Go("sector");
        ASSERT_EQ(Where(), "DefaultSectorMap");
        Selection->SetSelectedEntity(Push(c.entity, c.datas));
        StepFrames(3);
        EXPECT_EQ(Where(), c.state) << c.entity;
    }
    Go("sector");
    Selection->SetSelectedEntity(nullptr);
    StepFrames(3);
    EXPECT_EQ(Where(), "DefaultSectorMap") << "a deselection opens nothing";
}

// A node that goes while it is inspected takes its selection with it, and so ends its inspection.
TEST_F(MiscStatesTest, ANodeThatGoesWhileItIsInspectedEndsItsInspection) {
    // The fixture does not provide the active sector service, so the tests that inspect a node
    // register it themselves.
    Services->Register<IActiveSectorService>(Make<ActiveSectorService>(*Services));
    Go("sector");
    const auto node = Push("node", {Make<SpaceNodeSummaryData>(), Make<PositionData>()});
    Selection->SetSelectedEntity(node);
    // The selection alone opens the bare NodeInspection through advance. This transition leads to
    // LiveNodeInspection, which carries the inspection state that is under test.
    Go("inspect_node");
    ASSERT_EQ(Where(), "LiveNodeInspection");
    // Destroying the entity clears the selection, and the inspection answers that with back, which
    // leads to DefaultSectorMap inside the sector.
    Destroy(node);
    StepFrames(3);
    EXPECT_FALSE(Selection->SelectedEntity());
    EXPECT_EQ(Where(), "DefaultSectorMap");
}

// A node inspected before its view is in the scene leaves the camera alone, and the camera follows the node once its
// view comes; later changes to the node leave the camera where the player has put it.
TEST_F(MiscStatesTest, ANodeInspectedBeforeItsViewCameFollowsItOnceItComes) {
    Services->Register<IActiveSectorService>(Make<ActiveSectorService>(*Services));
    const auto rig = CameraRig::Build();
    // Lets the camera components start before a state asks them for anything.
    StepFrames(2);
    const auto node = Push("node-1", {Make<SpaceNodeSummaryData>(), Make<PositionData>()});
    Selection->SetSelectedEntity(node);
    // Leads to the Node Inspection machine directly under Base, whose menu transitions both end in
    // Node Menu, so the camera can be watched without the rest of the sector map.
    Go("inspect_unseen_node");
    ASSERT_EQ(Where(), "Node Menu");
    EXPECT_NE(rig.Touch->CurrentCameraMode(), rig.Touch->FollowMode());

    const auto view = Engine::SceneObject::Create("NodeView");
    view->GetTransform()->SetPosition({30, 0, 40});
    // Adds the view to the entity that is already there; its summary and position stay as they
    // were.
    Push("node-1", {With<SceneObjectData>([&](auto& d) { d.SceneObject = view; })});
    StepFrames(2);
    ASSERT_EQ(rig.Touch->CurrentCameraMode(), rig.Touch->FollowMode());
    EXPECT_EQ(rig.Touch->FollowMode()->LookAtTarget, view);

    // Takes the camera out of follow mode, as a player's drag would, so that a second focusing on
    // the node could be seen.
    rig.Touch->SetUserControlled();
    // An ordinary change of the node, which reaches the same watcher that noticed the view.
    Push("node-1", {With<SpaceNodeSummaryData>([](auto& d) { d.BattleActive = true; })});
    StepFrames(2);
    EXPECT_NE(rig.Touch->CurrentCameraMode(), rig.Touch->FollowMode()) << "the node was focused once";
    Go("idle");
    // The rig and the view were made by the test and are not part of the loaded graph, so the test
    // removes them itself.
    Engine::DestroyNow(rig.Rig);
    Engine::DestroyNow(view);
}

// A node inspected on the way to its activity view goes on to it at once, and names the node to the sector.
TEST_F(MiscStatesTest, ANodeInspectedForItsActivityViewGoesOnToItAtOnce) {
    using Focus = GameViewStateDataUtil::SectorFocus;
    const auto sector = Services->Register<IActiveSectorService>(Make<ActiveSectorService>(*Services));
    const auto node = Push("node-1", {Make<SpaceNodeSummaryData>(), Make<PositionData>()});
    // The two rounds differ in the focus alone. ActivityView takes advance and ends in
    // NodeInspection, while PoiInspection stays in LiveNodeInspection.
    for (const auto& [focus, where] :
         {std::pair{Focus::ActivityView, "NodeInspection"}, {Focus::PoiInspection, "LiveNodeInspection"}}) {
        Go("sector");
        Selection->SetSelectedEntity(node);
        // Set after the sector has been entered and before the inspection starts, since it is the
        // inspection that reads it.
        sector->InitialSectorFocus = focus;
        Go("inspect_node");
        // Steps until the expected state shows, and fails if it does not come.
        EXPECT_TRUE(StepUntil([&] { return Where() == where; })) << where;
        // Holds for both ways: the sector knows the inspected node whether or not its activity
        // view opens.
        EXPECT_EQ(sector->SpaceNodeId(), EntityId("node-1"));
    }
}

// An inspected fleet in view is followed by the camera and sounds its ship's selection, and its unselection as the
// inspection ends; a fleet that stops flying clears the selection, and so goes back. A fleet whose ship is not a unit
// says so.
TEST_F(MiscStatesTest, AnInspectedFleetIsFollowedWhileItFliesAndGoesBackOnceItStops) {
    const auto audio = Services->Register<IAudioService>(Make<TapAudio>());
    const auto rig = CameraRig::Build();
    StepFrames(2);
    // The ship's sounds hang from its unit definition, so the definition needs sound events for
    // the selection to be heard.
    auto unit = Make<UnitDefinitionData>();
    unit->Unit = With<UnitData>([](auto& d) { d.SoundEvents = Make<SoundEventsData>(); });
    Define("unit_scout", {unit});
    // A definition without any data: the name can be found, but it is no unit. The second case of
    // the loop below uses it.
    Define("item_crate", {});
    const auto view = Engine::SceneObject::Create("FleetView");
    // The travel data is what marks the fleet as flying; removing it later is how the fleet stops.
    const auto fleet =
        Push("fleet", {With<FleetSummaryData>([](auto& d) { d.UnitToShow = "unit_scout"; }), Make<VisibilityData>(),
                       With<SceneObjectData>([&](auto& d) { d.SceneObject = view; }), Make<FleetTravelData>()});
    Selection->SetSelectedEntity(fleet);
    Go("inspect_fleet");
    ASSERT_EQ(Where(), "Fleet Inspection");
    ASSERT_EQ(rig.Touch->CurrentCameraMode(), rig.Touch->FollowMode());
    EXPECT_EQ(rig.Touch->FollowMode()->LookAtTarget, view);
    // The prefix comes from the audio recorder, which uses it for whatever event set is played.
    // The sound itself is that of the ship.
    EXPECT_THAT(audio->Posted, ElementsAre("the sector's own Select"));

    // Stopping sets off a chain: the state clears the selection, the lost selection takes it back
    // to Idle, and leaving sounds the unselection and frees the camera.
    Remove<FleetTravelData>(fleet);
    StepFrames(3);
    EXPECT_FALSE(Selection->SelectedEntity());
    EXPECT_EQ(Where(), "Idle");
    EXPECT_THAT(audio->Posted, ElementsAre("the sector's own Select", "the sector's own Unselect"));
    EXPECT_NE(rig.Touch->CurrentCameraMode(), rig.Touch->FollowMode());
    // The state must also stop watching the fleet's entity, or later updates would still reach a
    // state that has been left.
    EXPECT_FALSE(Store()->IsWatched(EntityId("fleet")));

    // Two ways for a ship not to be a unit, each with its own message: unit_gone has no definition
    // at all, and item_crate has one without unit data.
    for (const auto& [ship, error] : {std::pair{"unit_gone", "Failed to find item: unit_gone"},
                                      {"item_crate",
                                       "Item item_crate does not have UnitDefinitionData (not actually "
                                       "a unit?)"}}) {
        const auto odd =
            Push(ship, {With<FleetSummaryData>([&](auto& d) { d.UnitToShow = ship; }), Make<VisibilityData>(),
                        With<SceneObjectData>([&](auto& d) { d.SceneObject = view; })});
        Selection->SetSelectedEntity(odd);
        // Made anew in each round and just before the entry, so the messages found belong to this
        // fleet.
        LogCapture log;
        Go("inspect_fleet");
        EXPECT_TRUE(log.Contains(error)) << testing::PrintToString(log.Errors());
        Selection->SetSelectedEntity(nullptr);
        Go("idle");
    }
    Engine::DestroyNow(rig.Rig);
    Engine::DestroyNow(view);
}

// The menu of a node's computer-controlled fleet goes once that fleet has left the node or the node is gone; the
// node's residents go only with the node. Neither watches the node once it has gone.
TEST_F(MiscStatesTest, ANodesPveFleetMenuGoesWithItsFleetAndItsResidentsWithTheNode) {
    // Stationed fleets with a count under the faction key "None", which is the one the fleet menu
    // goes by: at 1 and 2 the menu stays, at 0 it goes.
    const auto pve = [](int64_t players) {
        auto stationed = Make<StationedFleetsAggregateData>();
        stationed->StationedFleetsFactionAggregates.Set(
            "None", With<StationedFleetsFactionAggregateData>([&](auto& d) { d.PlayerCount = players; }));
        return stationed;
    };
    const auto node = Push("node", {Make<SpaceNodeSummaryData>(), pve(1)});
    Selection->SetSelectedEntity(node);
    Go("pve_menu");
    ASSERT_EQ(Where(), "Pve Menu");
    Push("node", {pve(2)});
    StepFrames(3);
    EXPECT_EQ(Where(), "Pve Menu") << "its fleet is still there";
    Push("node", {pve(0)});
    StepFrames(3);
    // The graph gives Pve Menu and Residents no transitions of their own, so they leave by those
    // on Base.
    EXPECT_EQ(Where(), "Idle");
    EXPECT_FALSE(Store()->IsWatched(EntityId("node")));

    // The node is still selected and still in the store, just without its fleet, which is all that
    // the residents screen needs.
    Go("residents");
    ASSERT_EQ(Where(), "Residents");
    // The same drop to 0 that closed the fleet menu, repeated to show that this screen does not
    // react to it.
    Push("node", {pve(1)});
    Push("node", {pve(0)});
    StepFrames(3);
    EXPECT_EQ(Where(), "Residents") << "a change of the node leaves its residents up";
    Destroy(node);
    StepFrames(3);
    EXPECT_EQ(Where(), "Idle");

    // The second way out of the fleet menu: the node itself goes while its fleet is still counted.
    const auto held = Push("held", {Make<SpaceNodeSummaryData>(), pve(1)});
    Selection->SetSelectedEntity(held);
    Go("pve_menu");
    ASSERT_EQ(Where(), "Pve Menu");
    Destroy(held);
    StepFrames(3);
    EXPECT_EQ(Where(), "Idle");
    EXPECT_FALSE(Store()->IsWatched(EntityId("held")));
}

// The research screen stays while its building is selected and goes back without one; while it shows, an update
// message with details is told in a box, its first detail as it came.
TEST_F(MiscStatesTest, TheResearchScreenKeepsToItsBuildingAndTellsTheServersErrors) {
    Go("research");
    EXPECT_EQ(Where(), "Idle") << "nothing selected";
    const auto lab = Push("lab", {Make<SceneObjectData>()});
    // The lab has a scene object but no building data, and that is enough for the screen to stay.
    lab->Current<SceneObjectData>()->SceneObject = Engine::SceneObject::Create("Lab");
    Selection->SetSelectedEntity(lab);
    Go("research");
    ASSERT_EQ(Where(), "Research");

    // The same message is used twice, first without details and then with two of them, so the
    // details alone decide whether the error is taken.
    auto message = Make<UpdateMessage>();
    EXPECT_FALSE(Navigation->OnError(Make<GenericErrorInfo>(ErrorPriority::FollowUp, "", message, false)))
        << "no details";
    EXPECT_THAT(Popups->Open.Keys(), IsEmpty());
    message->ErrorDetails = {"Research queue full", "second"};
    EXPECT_TRUE(Navigation->OnError(Make<GenericErrorInfo>(ErrorPriority::FollowUp, "", message, false)));
    ASSERT_EQ(Popups->Open.Count(), 1u);
    EXPECT_EQ(Popups->Front().Layer, UILayerId::GlobalPopupLayer);
    EXPECT_EQ(Popups->Front().Title.Text, "txt_general_error_title");
    EXPECT_EQ(Popups->Front().Message.Text, "Research queue full");
    EXPECT_FALSE(Popups->Front().Message.Localize);
    Popups->Reset();

    // Losing the selection while the screen is up takes back to Idle, just as entering without one
    // did.
    Selection->SetSelectedEntity(nullptr);
    StepFrames(3);
    EXPECT_EQ(Where(), "Idle");
}

// While a sector shows, an update message whose first detail is a fleet's error, in any letter case, is told in a box
// as it came; any other error is left to the error handler.
TEST_F(MiscStatesTest, TheSectorMapTellsAFleetsErrorAndLeavesOthers) {
    Go("sector");
    // The tag has to open the first detail. At the front it counts in lower case as well; the same
    // tag behind the text does not count, and neither does a message without details.
    const struct {
        std::vector<String> details;
        bool shown;
    } cases[] = {{{"[fleet error] Not docked", "second"}, true}, {{"Not docked [Fleet Error]"}, false}, {{}, false}};
    for (const auto& c : cases) {
        auto message = Make<UpdateMessage>();
        message->ErrorDetails = c.details;
        const auto error = Make<GenericErrorInfo>(ErrorPriority::FollowUp, "", message, false);
        // Serves both as the expected text of the box and as the label of a failed case; an empty
        // list gets the label "none".
        const String first = c.details.empty() ? String("none") : c.details.front();
        EXPECT_EQ(Navigation->OnError(error), c.shown) << first;
        if (!c.shown) {
            EXPECT_THAT(Popups->Open.Keys(), IsEmpty()) << first;
            continue;
        }
        ASSERT_EQ(Popups->Open.Count(), 1u);
        const auto& box = Popups->Front();
        EXPECT_EQ(box.Layer, UILayerId::GlobalPopupLayer);
        EXPECT_EQ(box.Title.Text, "txt_general_error_title");
        EXPECT_EQ(box.Message.Text, first);
        EXPECT_FALSE(box.Message.Localize);
        EXPECT_FALSE(box.ShowCloseButton || box.TypeInText || !box.Options.empty());
        Popups->Reset();
    }
}

/// The navigation as a sector map shows: its root, and the sector's active state as the graph entered it.
class ShownSector final : public RecordingNavigation {
public:
    explicit ShownSector(Ref<HierarchicalNavigationState> active) {
        // The check under test reads the stack of states, root first. The graph has no sector map
        // root, so one is made here and the graph's own active state is placed beneath it.
        m_stack = {Make<SectorMapRootNavState>(), std::move(active)};
    }
};

TEST_F(MiscStatesTest, TheFleetTerminalSectorIsTheSectorOfTheNodeTheFleetsStartFrom) {
    // The chain to follow: the player's base lies at home-node, and home-node lies in sector-1.
    Push("home-node", {With<SpaceNodeSummaryData>([](auto& d) { d.Sector = RefTo("sector-1"); })});
    Push("me", {With<PlayerBaseUpdateData>([](auto& d) { d.HomePOI = RefTo("home-node"); })});
    const auto& player = *Services->GetProvider<ILocalPlayerService>();
    // Starts as true, so that the function is seen to write false when no sector is shown.
    bool inSector = true;
    EXPECT_FALSE(NavigationUtil::IsInFleetTerminalSector(*Navigation, player, &inSector));
    EXPECT_FALSE(inSector);

    for (const char* sector : {"sector-1", "sector-2"}) {
        // The sector state takes its sector from this property, so it is set before the
        // transition.
        Navigation->PropertyBlock()->SetProperty("Sector", String(sector));
        Go("sector");
        const ShownSector shown(Navigation->GetActiveNavigationState<SectorMapActiveNavState>());
        // The result tells whether the sector shown is the one of the base, the out value whether
        // a sector is shown at all. For sector-2 they come out as false and true. Building a
        // std::string makes the comparison one of text and not of pointers.
        EXPECT_EQ(NavigationUtil::IsInFleetTerminalSector(shown, player, &inSector), sector == std::string("sector-1"))
            << sector;
        EXPECT_TRUE(inSector);
        Go("idle");
    }
}

// Flows move only when the test updates the flow service, so each wait below pairs frames with
// updates.
TEST_F(MiscStatesTest, ALinkToTheSectorThatShowsStaysInIt) {
    const auto flows = Services->Register<IFlowService>(Make<FlowService>());
    Services->Register<IEventSystemService>(Make<EventSystemService>());
    const auto links = Services->Register<INavigationFlowService>(Make<NavigationFlowService>(*Services));
    std::vector<String> entered;
    // Listens in place of the game's own handler and notes the sector that the action carries. The
    // returned function ends the subscription.
    const auto subscription = Actions->Subscribe("EnterSector", [&](std::string_view, const Values& params) {
        entered.push_back(params.at(0).As<RuntimeEntityRef>().EntityId().ToString());
    });
    Navigation->PropertyBlock()->SetProperty("Sector", String("sector-1"));
    Go("sector");
    // Goes one screen deeper into the sector. Entering the sector anew would fall back to
    // DefaultSectorMap, so staying in NodeInspection proves that it was left alone.
    Go("advance");
    ASSERT_EQ(Where(), "NodeInspection");

    links->Goto("goto://sector/sectorId=sector-1");
    ASSERT_TRUE(StepUntil([&] {
        flows->Update(0.05f);
        return !links->IsInFlow();
    }));
    EXPECT_EQ(Where(), "NodeInspection") << "the screen it showed stays";
    EXPECT_THAT(entered, IsEmpty());

    // Nothing in this test answers the EnterSector action, so this flow would go on waiting for
    // its sector; it is cancelled at the end.
    links->Goto("goto://sector/sectorId=sector-2");
    StepFrames(3);
    flows->Update(0.05f);
    EXPECT_THAT(entered, ElementsAre("sector-2")) << "another sector is entered";
    links->CancelFlows(true);
    subscription();
}

// A link to the galaxy from elsewhere raises the action that enters it and goes on once its map shows.
TEST_F(MiscStatesTest, ALinkToTheGalaxyEntersItsMap) {
    const auto flows = Services->Register<IFlowService>(Make<FlowService>());
    Services->Register<IEventSystemService>(Make<EventSystemService>());
    const auto links = Services->Register<INavigationFlowService>(Make<NavigationFlowService>(*Services));
    int entered = 0;
    // Acts as the game's handler: it counts the action and then requests the transition that
    // brings up the galaxy map.
    const auto subscription = Actions->Subscribe("EnterGalaxy", [&](std::string_view, const Values&) {
        ++entered;
        Navigation->HandleNavigationRequest("enter_galaxy_default");
    });
    links->Goto("goto://galaxy");
    // The flow is over once GalaxyDefault is up, because that state carries the galaxy map's
    // default state, which the link waits for.
    ASSERT_TRUE(StepUntil([&] {
        flows->Update(0.05f);
        return !links->IsInFlow();
    }));
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(Where(), "GalaxyDefault");
    subscription();
}

// A link into the sector waits for what it names: a node's scene object as long as it takes, the sector's mineable
// nodes a few seconds, and then selects the node, or the mineable one of that sector nearest the base.
TEST_F(MiscStatesTest, ALinkToANodeOrTheNearestAsteroidWaitsForItThenSelectsIt) {
    const auto flows = Services->Register<IFlowService>(Make<FlowService>());
    Services->Register<IEventSystemService>(Make<EventSystemService>());
    const auto links = Services->Register<INavigationFlowService>(Make<NavigationFlowService>(*Services));
    Services->Register<IActiveSectorService>(Make<ActiveSectorService>(*Services))
        ->EnterSectorMap(EntityId("sector-1"));
    // Mining resources are what make a node mineable; the planet's template has none.
    Define("ore", {With<SpaceNodeTemplateData>([](auto& d) {
               d.MiningResources = With<ItemWithAmountData>([](auto& m) { m.Item = "chromium"; });
           })});
    Define("planet", {Make<SpaceNodeTemplateData>()});
    // Makes a node with the three things the link looks at: its sector, its position and the
    // template that tells whether it can be mined. No scene object is given yet.
    const auto node = [&](const char* id, const char* sector, const char* kind, float x) {
        return Push(id, {With<SpaceNodeSummaryData>([&](auto& d) { d.Sector = RefTo(sector); }),
                         With<PositionData>([&](auto& d) { d.Position = {x, 1}; }),
                         With<SpaceNodeDefinitionData>([&](auto& d) { d.SpaceNodeTemplate = kind; })});
    };
    Navigation->PropertyBlock()->SetProperty("Sector", String("sector-1"));
    Go("sector");
    // Advances the flows alone, without engine frames, by 0.04 seconds each: 25 frames make one
    // second.
    const auto frames = [&](int count) {
        for (int frame = 0; frame < count; ++frame) flows->Update(0.04f);
    };

    const String nearest = "goto://sector/sectorId=sector-1/NodeInspection/poi=nearestMineable";
    links->Goto(nearest);
    frames(25);
    EXPECT_TRUE(links->IsInFlow()) << "a second without the sector's nodes";
    // 25 + 100 frames are 125 x 0.04 = 5 seconds since the link was followed, which is past the
    // time it waits for mineable nodes.
    frames(100);
    EXPECT_FALSE(links->IsInFlow()) << "five seconds without them";
    links->Goto(nearest);
    frames(25);
    // Of these four, near-ore wins: measured along x from 0 it lies 20 away and far-ore 30. The
    // two closer ones are out, since planet cannot be mined and elsewhere lies in sector-2.
    node("far-ore", "sector-1", "ore", 30);
    node("planet", "sector-1", "planet", 1);
    node("elsewhere", "sector-2", "ore", 2);
    node("near-ore", "sector-1", "ore", -20);
    frames(1);
    EXPECT_EQ(Selection->SelectedEntity(), Store()->GetEntity(EntityId("near-ore")));
    links->CancelFlows(true);
    // The second link has to start without a selection and from the sector's default screen, or
    // the node found before could pass for its result.
    Selection->SetSelectedEntity(nullptr);
    Go("sector");

    links->Goto("goto://sector/sectorId=sector-1/NodeInspection/poiId=late-ore");
    // Two seconds without the named node; the link must still be waiting, because the node and its
    // selection come only after this.
    frames(50);
    const auto late = node("late-ore", "sector-1", "ore", 5);
    frames(1);
    EXPECT_FALSE(Selection->SelectedEntity()) << "its scene object is not there yet";
    // The last thing missing. The very next update selects the node.
    late->AddData<SceneObjectData>();
    frames(1);
    EXPECT_EQ(Selection->SelectedEntity(), late);
    links->CancelFlows(true);
}

/// Notes the tutorials that it is asked to play.
class RecordingTutorials final : public ITutorialService {
public:
    void Clear() override {}
    // Notes the name and nothing else. Nothing is marked as seen, so the same tutorial can be
    // asked for again on the next visit.
    void PlayTutorial(const String& name, bool) override { Asked.push_back(name); }
    void PlayTutorial(const Ref<TutorialDefinitionData>&) override {}
    void ShowPanels(const std::vector<String>&) override {}
    void EndTutorial() override {}
    bool ShowPinnedTask() const override { return false; }
    // Says that no tutorial is showing, so an offer is not held back by one that was asked for
    // before.
    bool IsShowingTutorial(const String&) const override { return false; }
    void CancelTutorial(const String&) override {}
    void CancelTutorialWithName(const String&) override {}
    void SetTutorialGameObject(const Ref<Engine::SceneObject>&) override {}
    void SetTutorialGameObjectName(const String&) override {}
    Ref<Engine::SceneObject> GetTutorialGameObject() override { return nullptr; }

    std::vector<String> Asked;
};

/// Counts the events that it is told of, by kind and key.
class CountingHistory final : public IPlayerHistoryService {
public:
    // Kind and key together make the entry, with the kind written as its number, so equal keys of
    // different kinds are counted apart.
    void RecordPlayerHistoryEvent(PlayerHistoryEvent kind, const String& key) override {
        ++Counts.GetOrAdd(fmt::format("{}:{}", static_cast<int>(kind), key));
    }
    // Gives 0 for an event that was not recorded.
    int64_t GetPlayerHistoryEventCount(PlayerHistoryEvent kind, std::string_view key) const override {
        return Counts.GetOrDefault(fmt::format("{}:{}", static_cast<int>(kind), key));
    }
    Map<String, int> Counts;
};

/// Whether the player is in the first session, and whether a link is being followed.
class GuidanceGate final : public SessionOnlyAuthService, public INavigationFlowService {
public:
    // One object answers for two services, so a test can close either gate through the same
    // member.
    bool IsCurrentUserInFTUE() override { return InFirstSession; }
    void Goto(const String&) override {}
    void CancelFlows(bool) override {}
    bool IsInFlow() const override { return InFlow; }
    Ref<IFlow> BuildGotoFlow(std::string_view) override { return nullptr; }
    std::optional<NavigationLinkData> GetLinkData(std::string_view) const override { return {}; }

    bool InFirstSession = false;
    bool InFlow = false;
};

// The tests of tutorials and filtered transitions. Its helpers push the data that single
// conditions read, and a test combines them before it enters a state.
class GuidanceTest : public MiscStatesTest {
protected:
    // Runs after the base constructor, when the graph already stands in Idle. That is early
    // enough, because the states that need these services are entered by the tests.
    GuidanceTest() {
        Services->Register<ITutorialService>(Tutorials);
        Services->Register<IPlayerHistoryService>(History);
        Services->Register<IAuthService>(Gate);
        Services->Register<INavigationFlowService>(Gate);
        Services->Register<IActiveSectorService>(Make<ActiveSectorService>(*Services));
    }

    // Also makes this sector the active one, which is why tests call it with false as well before
    // they look at offers. Calling it again only changes the conflict.
    void InConflict(bool active) {
        Push("sector", {With<SectorSummaryData>([&](auto& d) {
                 d.ConflictSummary = With<ConflictSummaryData>([&](auto& c) { c.Active = active; });
             })});
        Services->GetProvider<IActiveSectorService>()->EnterSectorMap(EntityId("sector"));
    }
    /// The node selected, with that many players of the local player's faction stationed there.
    void SelectNode(int dominionPlayers, bool battle) {
        Push("node", {With<SpaceNodeSummaryData>([&](auto& d) { d.BattleActive = battle; }),
                      With<StationedFleetsAggregateData>([&](auto& d) {
                          auto aggregate = Make<StationedFleetsFactionAggregateData>();
                          aggregate->Faction = "Dominion";
                          aggregate->PlayerCount = dominionPlayers;
                          d.StationedFleetsFactionAggregates.Set("Dominion", aggregate);
                      })});
        // Fetched from the store after the push, so the selection is the entity that holds the
        // data just set.
        Selection->SetSelectedEntity(Store()->GetEntity(EntityId("node")));
    }
    // The player is of the Dominion, the faction that SelectNode counts. An empty alliance id
    // means no alliance.
    void Player(const char* alliance) {
        Push("me", {With<PlayerSummaryData>([&](auto& d) {
                 d.Contents = With<PlayerSummaryContentsData>([&](auto& c) {
                     c.Faction = "Dominion";
                     c.AllianceId = alliance;
                 });
             })});
    }
    // Offers are made as the state is entered, so each call goes in once and comes out again; the
    // list is cleared first and holds this visit alone.
    std::vector<String> Offered() {
        Tutorials->Asked.clear();
        Go("guided");
        Go("idle");
        return Tutorials->Asked;
    }

    const Ref<RecordingTutorials> Tutorials = Make<RecordingTutorials>();
    const Ref<CountingHistory> History = Make<CountingHistory>();
    const Ref<GuidanceGate> Gate = Make<GuidanceGate>();
};

TEST_F(GuidanceTest, AStateOffersEachTutorialWhoseConditionsAllHoldAsItIsEntered) {
    // No node is selected yet and no alliance or conflict is there, so the entry without
    // requirements is the only one left.
    Player("");
    InConflict(false);
    EXPECT_THAT(Offered(), ElementsAre("tut_always")) << "no conditions: offered on every visit";

    // Raises conflict, alliance, ally and battle at once. The entry with two requirements,
    // conflict and combat, is offered as well, while those for offers, leaders, warships and the
    // home sector still lack their data.
    InConflict(true);
    Player("alliance-1");
    SelectNode(1, true);
    EXPECT_THAT(Offered(), ElementsAre("tut_always", "tut_conflict", "tut_alliance", "tut_allies", "tut_combat",
                                       "tut_contested_combat"))
        << "in the array's order";

    // Takes away the conflict and the allies but keeps the battle: tut_combat stays, and
    // tut_contested_combat goes because one of its two requirements no longer holds.
    InConflict(false);
    SelectNode(0, true);
    EXPECT_THAT(Offered(), ElementsAre("tut_always", "tut_alliance", "tut_combat"))
        << "every condition of an entry must hold; no player of the faction at the node is no ally";

    // With one of the player's own fleets at the node, the player is counted there too: allies are others.
    Push("fleet", {With<FleetStationedData>([](auto& d) { d.Node = RefTo("node"); })});
    // Ties the player to the node in steps: the player's deployed commander has the fleet, and the
    // fleet is stationed at the node.
    const auto commander = Push("commander", {With<CommanderSummaryData>([](auto& d) {
                                    d.CommanderProperties =
                                        With<CommanderPropertiesData>([](auto& p) { p.FleetId = RefTo("fleet"); });
                                })});
    Store()->GetEntity(EntityId("me"))->AddOrModify<LocalPlayerCommandersData>()->DeployedCommanders = {commander};
    // With the player counted among them, 1 means that there is nobody else and no ally, while 2
    // leaves one other player.
    for (const auto& [players, offered] : {std::pair{1, false}, std::pair{2, true}}) {
        SelectNode(players, false);
        EXPECT_EQ(Contains(Offered(), "tut_allies"), offered) << players << " of the faction, one of them the player";
    }

    // One gate is closed in each round and the other is open, so either is enough by itself. Even
    // the entry without requirements is held back.
    for (const bool firstSession : {true, false}) {
        Gate->InFirstSession = firstSession;
        Gate->InFlow = !firstSession;
        EXPECT_THAT(Offered(), IsEmpty()) << (firstSession ? "in the first session" : "while a link is followed");
    }
}

// A screen whose data may have changed asks the state it stands in to offer its tutorials again: those whose conditions
// hold now are offered without the state being left, and nothing is offered in a state without tutorials.
TEST_F(GuidanceTest, AScreensRecheckOffersTheTutorialsOfTheStateItStandsIn) {
    Player("");
    InConflict(false);
    Go("guided");
    const auto service = Make<StatelyTutorialService>(*Services);
    // Entering the state has already offered tut_always once; clearing leaves the recheck's offers
    // alone in the list.
    Tutorials->Asked.clear();
    // The data changes while the state is up, which is the case the recheck is there for.
    InConflict(true);
    // The name is that of the state machine to look in; whatever state is current there offers its
    // tutorials.
    service->CheckStateForTutorial("base");
    EXPECT_THAT(Tutorials->Asked, ElementsAre("tut_always", "tut_conflict"));
    Go("idle");
    Tutorials->Asked.clear();
    service->CheckStateForTutorial("base");
    EXPECT_THAT(Tutorials->Asked, IsEmpty()) << "the idle state carries none";
}

// An alliance's pending offer, a governed sector with planets to give, and a warship chosen on the training screen
// each bring their tutorial; a settled offer or a sector without planets does not.
TEST_F(GuidanceTest, OffersAssignablePlanetsAndAChosenWarshipEachBringTheirTutorial) {
    Player("alliance-1");
    InConflict(false);
    /// The alliance governs a node of the sector, and the sector itself unless `nodeOnly`.
    const auto alliance = [&](GovernorshipOfferStatus offer, bool planets, bool nodeOnly = false) {
        // The sector's node summaries stand for the planets that can be given; without them the
        // list stays empty.
        Push("sector", {With<SectorGovernanceSummaryData>([&](auto& d) {
                 if (planets) d.SpaceNodeGovernanceSummaries = {Make<SpaceNodeGovernanceSummaryData>()};
             })});
        Push("alliance-1", {With<AllianceSubscriptionData>([&](auto& d) {
                 d.Summary = With<AllianceSummaryData>([&](auto& a) {
                     a.GovernorshipOffers = {With<GovernorshipPendingOfferData>([&](auto& o) { o.Status = offer; })};
                     // Both kinds of governorship name the sector as the governed entity here, so
                     // only the type tells them apart.
                     const auto governs = [](GovernorshipTypeEnum type) {
                         return With<GovernorshipData>([type](auto& g) {
                             g.GovernorshipType = type;
                             g.GovernedEntityId = RefTo("sector");
                         });
                     };
                     // The node's governorship comes first, so the one of the sector has to be
                     // found behind another entry.
                     a.Governorships = {governs(GovernorshipTypeEnum::SpaceNode)};
                     if (!nodeOnly) a.Governorships.push_back(governs(GovernorshipTypeEnum::Sector));
                 });
             })});
    };
    const auto offered = [&](const char* tutorial) { return Contains(Offered(), tutorial); };
    // The offer is settled and the sector has no planets, so neither tutorial comes although the
    // alliance governs the sector.
    alliance(GovernorshipOfferStatus::Declined, false);
    EXPECT_FALSE(offered("tut_offers"));
    EXPECT_FALSE(offered("tut_assign"));
    // Both conditions are turned round at once; each tutorial answers to its own.
    alliance(GovernorshipOfferStatus::Pending, true);
    EXPECT_TRUE(offered("tut_offers"));
    EXPECT_TRUE(offered("tut_assign"));
    alliance(GovernorshipOfferStatus::Pending, true, true);
    EXPECT_FALSE(offered("tut_assign")) << "leaders are assigned to the planets of a governed sector alone";

    // Before a check has been set, the condition for a warship does not hold.
    EXPECT_FALSE(offered("tut_warship"));
    bool warship = true;
    // The check is static and outlives the test, and this one refers to a local variable. It reads
    // the variable at each offer, so changing the flag is enough for the next case.
    StatelyTutorial::SetNonCargoShipCheck([&](IServiceContext&) { return warship; });
    EXPECT_TRUE(offered("tut_warship"));
    warship = false;
    EXPECT_FALSE(offered("tut_warship"));
    // Must be reset before the variable goes out of scope; otherwise a later test would call into
    // a variable that no longer exists.
    StatelyTutorial::SetNonCargoShipCheck(nullptr);
}

// A player whose base lies in a sector of a known type other than the capital's is offered the tutorial for it.
TEST_F(GuidanceTest, AHomeInASectorOtherThanTheCapitalBringsItsTutorial) {
    Player("");
    InConflict(false);
    using Type = SectorTypeDefinitionData::SectorTypeEnum;
    // Three types are defined; type_nowhere from the table below is left undefined on purpose, as
    // a name that leads to nothing.
    Define("type_core", {With<SectorTypeDefinitionData>([](auto& d) { d.SectorType = Type::Core; })});
    Define("type_capital", {With<SectorTypeDefinitionData>([](auto& d) { d.SectorType = Type::Capital; })});
    Define("type_frontier", {With<SectorTypeDefinitionData>([](auto& d) { d.SectorType = Type::Frontier; })});
    // Core and frontier sectors count, the capital does not. The last three have no usable type,
    // in three ways: an empty name, a name without a definition, and a sector without a definition
    // of its own.
    const struct {
        const char* Sector;
        const char* Type;  // of the sector's definition; none without one
        bool Offered;
    } cases[] = {
        {"core", "type_core", true}, {"capital", "type_capital", false},      {"frontier", "type_frontier", true},
        {"untyped", "", false},      {"unknown type", "type_nowhere", false}, {"undefined", nullptr, false}};
    // The player's base stays at this node; the cases move the node from sector to sector instead.
    Push("me", {With<PlayerBaseUpdateData>([](auto& d) { d.HomePOI = RefTo("home"); })});
    for (const auto& each : cases) {
        const String sector = String("sector ") + each.Sector;
        // The definition bears the same name as the sector, and the push below uses that name as
        // the template. A null type skips both.
        if (each.Type) Define(sector, {With<SectorDefinitionData>([&](auto& d) { d.SectorType = each.Type; })});
        Push(sector, {Make<SectorSummaryData>()}, each.Type ? sector : String());
        Push("home", {With<SpaceNodeSummaryData>([&](auto& d) { d.Sector = RefTo(sector); })});
        // The active sector is the one set by InConflict throughout, so the answer comes from
        // where the base lies and not from the sector on view.
        EXPECT_EQ(Contains(Offered(), "tut_home"), each.Offered) << each.Sector;
    }
    // This sector was never pushed, so the chain from the base ends at a name that the store does
    // not know.
    Push("home", {With<SpaceNodeSummaryData>([&](auto& d) { d.Sector = RefTo("sector nowhere"); })});
    EXPECT_FALSE(Contains(Offered(), "tut_home")) << "a sector that is not there";
}

TEST_F(GuidanceTest, AFilteredTransitionIsTakenWhileItsDestinationsRequirementsHoldAndCountsItsVisits) {
    // The graph asks for a count of 1 before the transition to Contested is taken, so the event is
    // recorded once here. The five purchases set under the same key would spoil that count if the
    // kinds were mixed.
    History->RecordPlayerHistoryEvent(PlayerHistoryEvent::Tutorial, "seen_conflict");
    // Another kind of event under the same key does not count.
    History->Counts.Set(fmt::format("{}:seen_conflict", static_cast<int>(PlayerHistoryEvent::StoreItemPurchased)), 5);
    // Notes where the request ended before going back to Idle, so each visit enters Gate anew.
    const auto visit = [&] {
        Go("gate");
        const String where = Where();
        Go("idle");
        return where;
    };
    InConflict(false);
    EXPECT_EQ(visit(), "Gate") << "the sector is not in conflict";
    // Still the one recorded at the start; the visit counts only when the transition is taken.
    EXPECT_EQ(History->GetPlayerHistoryEventCount(PlayerHistoryEvent::Tutorial, "seen_conflict"), 1)
        << "nothing recorded for a transition not taken";

    InConflict(true);
    const auto config = Make<ClientConfigData>();
    // A switch that is on turns the guidance off, though the conflict and the count both allow it.
    config->FeatureSwitches = {{BraskClientConfig::FeatureFTUEKillSwitch, true}};
    BraskClientConfig::Instance().SetConfigFromServer(config);
    EXPECT_EQ(visit(), "Gate") << "switched off";
    // Changes the object already handed to the client configuration, which takes effect without
    // handing it over again. The configuration is a singleton, so this also leaves no switch on
    // for later tests.
    config->FeatureSwitches = {};
    // From here each gate is closed by itself and opened again before the next, so a refusal has
    // one cause.
    Gate->InFirstSession = true;
    EXPECT_EQ(visit(), "Gate") << "in the first session";
    Gate->InFirstSession = false;
    Gate->InFlow = true;
    EXPECT_EQ(visit(), "Gate") << "while a link is followed";
    Gate->InFlow = false;

    // The transition is taken at last and records its event, which raises the count from 1 to 2.
    // That is why the visit after it stays in Gate.
    EXPECT_EQ(visit(), "Contested") << "in conflict, and seen once";
    EXPECT_EQ(History->GetPlayerHistoryEventCount(PlayerHistoryEvent::Tutorial, "seen_conflict"), 2);
    EXPECT_EQ(visit(), "Gate") << "seen twice now";
}

TEST_F(MiscStatesTest, AWaitingStateMovesOnOnceItsTimeHasPassedAndNotAfterItWasLeft) {
    // Captures from the start, so that a wait that ran on after its state was left would show as
    // an error for an unknown transition.
    LogCapture log;
    Go("wait");
    // The state waits for 1 second. After 0.8 it must still be there; 0.4 more make 1.2, which is
    // past the limit with some room for the frames that Go has stepped.
    StepSeconds(0.8);
    EXPECT_EQ(Where(), "Waiting");
    StepSeconds(0.4);
    EXPECT_EQ(Where(), "Waited");

    Go("wait");
    // Left after about half a second, then a full second more: 1.5 since the entry, so a wait
    // still running would have ended by now.
    StepSeconds(0.5);
    Go("idle");
    StepSeconds(1);
    EXPECT_EQ(Where(), "Idle") << "left before its time";
    EXPECT_THAT(log.Errors(), IsEmpty()) << "and no request for its trigger from elsewhere";
}

TEST_F(MiscStatesTest, ASelectionListenerMovesOnAsTheSelectionComesAndGoes) {
    Push("node", {Make<SpaceNodeSummaryData>()});
    const auto node = Store()->GetEntity(EntityId("node"));
    // The first state has transitions for both a selection and a deselection, the second for a
    // deselection alone. The two flags give the selection before the entry and the one set while
    // the state is up.
    const struct {
        const char* watch;
        bool selectedBefore;
        bool selectedThen;
        const char* where;
    } cases[] = {
        {"watch", true, true, "Picked"},              // a selection as it is entered
        {"watch", false, true, "Picked"},             // one that comes while it is there
        {"watch", false, false, "Watching"},          // none: it stays
        {"watch_drop", true, true, "Watching Drop"},  // no transition on a selection
        {"watch_drop", true, false, "Dropped"},       // one that goes while it is there
        {"watch_drop", false, true, "Watching Drop"},
    };
    for (const auto& c : cases) {
        Selection->SetSelectedEntity(c.selectedBefore ? node : nullptr);
        Go(c.watch);
        // Where both flags are equal this sets what is already set, so the case rests on the entry
        // alone.
        Selection->SetSelectedEntity(c.selectedThen ? node : nullptr);
        StepFrames(3);
        EXPECT_EQ(Where(), c.where) << c.watch << c.selectedBefore << c.selectedThen;
        // Returns to Idle, so that the next case enters its listener anew instead of starting from
        // Picked or Dropped.
        Go("idle");
    }
}

}  // namespace
}  // namespace Brask
