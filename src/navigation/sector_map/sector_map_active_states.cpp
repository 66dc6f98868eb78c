/*
 * Runs the sector map after loading: one state owns tap handling and clean-up, while others show
 * the plain view, inspect a fleet or node, or show the overview. They meet in the entity selection
 * service: each selection state reads the current selection on entry, then follows
 * SelectionChangedEvent and answers with named transitions. The inspection and watch states also
 * listen to one entity through the entity manager, so each watch started must be ended on leaving
 * or before the next one. Camera, sound and loading screen requests follow the same enter and
 * leave pairing.
 */
#include "navigation/sector_map/sector_map_active_states.h"

#include "components/definitions/faction.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/items.h"
#include "components/messages/conflicts.h"
#include "components/messages/fleets.h"
#include "components/messages/sectors.h"
#include "components/messages/stationed_fleets.h"
#include "components/runtime/scene_data.h"
#include "components/runtime/sector_data.h"
#include "components/runtime/space_node_data.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "contracts/ui/message_box_types.h"
#include "contracts/world/i_game_camera.h"
#include "core/numbers.h"
#include "definitions/i_faction_config.h"
#include "foundation/automation/taf_brask.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/framework_data.h"
#include "foundation/service_context.h"
#include "navigation/sector_map/i_map_touch_selection.h"
#include "navigation/sector_map/sector_map_states.h"
#include "network/errors/error_info.h"
#include "network/messages/update_message.h"
#include "services/game/audio/i_audio_service.h"
#include "services/game/world/active_sector_service.h"
#include "services/game/world/entity_selection_service.h"
#include "services/game/world/i_overview_service.h"
#include "services/game/world/space_node_data_service.h"

namespace Brask {

namespace {

constexpr float FleetFollowZoom = 0.85f;
constexpr float SpaceNodeFollowZoom = 1.0f;

// Null when no camera is active, so callers test the result each time instead of keeping it.
Ref<ITouchCamera> TouchCamera() {
    const auto camera = IGameCamera::Active();
    return camera ? camera->GetTouchCamera() : nullptr;
}

/// The HUD's overview button works in both of the sector's views.
void MarkOverviewToggleValid(IServiceContext& services) {
    if (const auto actions = services.TryGetServiceProvider<IUIActionRegistry>()) {
        actions->SetActionContext("ToggleOverview", ActionContextValue::Valid);
    }
}

/// A computer-controlled fleet waits at the node.
bool HasPveFleet(const Ref<RuntimeEntity>& node) {
    const auto stationed = node ? node->Current<StationedFleetsAggregateData>() : nullptr;
    // Computer-controlled fleets are counted under Faction::None. A missing node, aggregate or
    // entry ends in null and so in false.
    const auto pve = stationed ? stationed->StationedFleetsFactionAggregates.GetOrDefault(Faction::None) : nullptr;
    // The count may be unset, so that is tested before the comparison: a count of 2 gives true,
    // while 0 or an unset count gives false.
    return pve && IsSet(pve->PlayerCount) && pve->PlayerCount > 0;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    // Keeps the loop below inside the text: "[Fleet" has 6 characters against the 13 of "[Fleet
    // Error]" and is rejected here.
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        // std::tolower is undefined for negative values other than EOF, and a plain char above 127
        // can be negative, hence the casts to unsigned char.
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

void SectorMapActiveNavState::Describe(Fields<SectorMapActiveNavState>& fields) {
    // OnEnter builds the sector reference from this field, so the "Sector" value has to be in
    // place before the state is entered.
    fields.Base<HierarchicalNavigationState>().Inject("Sector", &SectorMapActiveNavState::CurrentSectorEntityId);
}

void SectorMapActiveNavState::OnEnter() {
    // Only the id is held; the entity is looked up at each use and may be null, which
    // MusicSwitchOf and TAFWaitUntilSectorIsReady both allow for.
    m_sectorRef = RuntimeEntityRef(EntityId(CurrentSectorEntityId));
    m_touchSelection = MapTouchSelectionFactories::Create("TouchSelection", Services());
    m_overviewService = Services().GetProvider<IOverviewService>();
    // These three handlers point at this state, so each Add needs its Remove in OnLeave, built
    // from the same object and method; otherwise the automation would keep calling a state that
    // has been left.
    TAFBrask::OnTapSelectableEntry.Add(Bind(this, &SectorMapActiveNavState::TAFClickOnPOI));
    TAFBrask::OnTapDeselect.Add(Bind(this, &SectorMapActiveNavState::TAFDeselect));
    TAFBrask::OnWaitUntilSectorIsReady.Add(Bind(this, &SectorMapActiveNavState::TAFWaitUntilSectorIsReady));
    if (const auto audio = Services().TryGetServiceProvider<IAudioService>()) {
        // This class sets the music switch at entry alone, so a conflict that starts later does
        // not change it from here.
        audio->SetAkSwitch(MusicSwitchOf(m_sectorRef.Value(*Services().EntityManager()), Services()));
    }
    // Released last, once tap selection, overview service and music are set up, so the loading
    // screen is not let go over a half-prepared map.
    Services().GetProvider<ITransitionCoordinatorService>()->UnregisterLoadingScreenRequest(
        TransitionId::LOAD_TO_SECTOR);
}

void SectorMapActiveNavState::OnUpdate(float deltaTime) {
    if (m_touchSelection) m_touchSelection->OnUpdate(deltaTime);
    if (m_overviewService) m_overviewService->OnUpdate();
}

void SectorMapActiveNavState::OnLeave() {
    TAFBrask::OnTapSelectableEntry.Remove(Bind(this, &SectorMapActiveNavState::TAFClickOnPOI));
    TAFBrask::OnTapDeselect.Remove(Bind(this, &SectorMapActiveNavState::TAFDeselect));
    TAFBrask::OnWaitUntilSectorIsReady.Remove(Bind(this, &SectorMapActiveNavState::TAFWaitUntilSectorIsReady));
    // Dropped before the assets are unloaded, so no tap handling of this state outlives the scene
    // objects it works on. From here on the automation methods return false.
    m_touchSelection = nullptr;
    if (const auto root = GetParentOfType<SectorMapRootNavState>()) {
        // Unloading and removing the processors both go through the root state, the owner of the
        // loader. Without such a parent there is nothing to undo here.
        if (const auto loader = root->GetSectorMapStateAssetLoader()) loader->Unload();
        root->RemoveProcessors();
    }
}

bool SectorMapActiveNavState::TAFClickOnPOI(const String& gameObjectName) {
    return m_touchSelection && m_touchSelection->TapSelectableEntryByName(gameObjectName);
}

bool SectorMapActiveNavState::TAFDeselect() {
    if (!m_touchSelection) return false;
    m_touchSelection->Deselect();
    return true;
}

bool SectorMapActiveNavState::TAFWaitUntilSectorIsReady() {
    const auto sector = m_sectorRef.Value(*Services().EntityManager());
    const auto nodes = sector ? sector->Current<SectorSpaceNodeData>() : nullptr;
    // A sector that is not there yet, or has no nodes, counts as not ready, and no response is
    // sent.
    if (!nodes || nodes->SpaceNodes.Count() == 0) return false;
    for (const auto& planet : nodes->Planets) {
        // One planet without CullingData holds back the whole sector: with three planets of which
        // two have it, the result is false. A sector with nodes but no planets passes.
        if (!planet || !planet->ContainsData<CullingData>()) return false;
    }
    TAFBrask::RespondWaitUntilSectorIsReady();
    return true;
}

BraskSwitchEvents SectorMapActiveNavState::MusicSwitchOf(const Ref<RuntimeEntity>& sector, IServiceContext& services) {
    const auto summary = sector ? sector->Current<SectorSummaryData>() : nullptr;
    // Tested before the faction, so a Dominion capital with an active conflict still gives
    // SectorInConflict.
    if (summary && summary->ConflictSummary && summary->ConflictSummary->Active) {
        return BraskSwitchEvents::SectorInConflict;
    }
    const auto faction = sector ? sector->Current<FactionData>() : nullptr;
    if (!faction) return BraskSwitchEvents::SectorNeutral;
    const auto configs = services.TryGetServiceProvider<IFactionConfigProviderService>();
    // The lambda uses sector without a check. That holds because it is called only after faction
    // was found, which requires a sector.
    const auto isCapitalOf = [&](const Ref<IFactionConfig>& config) {
        return config && config->CapitalSector() == sector->TemplateName();
    };
    if (faction->Faction == Faction::Dominion) {
        // The condition is the whole "configs && isCapitalOf" part, so without the config service
        // a Dominion capital gets the plain controlled music instead of the home one.
        return configs && isCapitalOf(configs->Dominion()) ? BraskSwitchEvents::SectorDominionHome
                                                           : BraskSwitchEvents::SectorDominionControlled;
    }
    if (faction->Faction == Faction::Commonwealth) {
        return configs && isCapitalOf(configs->Commonwealth()) ? BraskSwitchEvents::SectorCommonwealthHome
                                                               : BraskSwitchEvents::SectorCommonwealthControlled;
    }
    return BraskSwitchEvents::SectorNeutral;
}

bool SectorMapActiveNavState::OnError(const Ref<ErrorInfo>& info) {
    // Claims an error only if it carries an UpdateMessage whose first detail begins with the fleet
    // tag in any letter case; later details are not looked at. Everything else returns false.
    const auto message = info->ExtraData.As<UpdateMessage>();
    if (!message || message->ErrorDetails.empty()) return false;
    const String& first = message->ErrorDetails.front();
    if (!StartsWithIgnoringCase(first.View(), "[Fleet Error]")) return false;
    Services().GetProvider<IUIPopupService>()->ActivateGenericMessageBox({
        .Title = "txt_general_error_title",
        .Message = PopupText::Plain(first),
    });
    return true;
}

void SectorMapActiveDefaultNavState::Describe(Fields<SectorMapActiveDefaultNavState>& fields) {
    fields.Base<HierarchicalNavigationState>();
}

void SectorMapActiveDefaultNavState::OnEnter() {
    Services().GetProvider<ITransitionCoordinatorService>()->UnregisterLoadingScreenRequest(
        TransitionId::LOAD_TO_SECTOR_FROM_OVERVIEW);
    // Undoes the Overview type that SectorOverviewLoadingNavState sets on the way into the
    // overview.
    Services().GetProvider<IOverviewService>()->SetOverviewType(OverviewTypes::None);
    MarkOverviewToggleValid(Services());
    // A fleet tapped while a node was inspected is opened here, once the node's inspection has made way. A node still
    // selected is on its way out and is left alone.
    const auto selected = Services().GetProvider<IEntitySelectionService>()->SelectedEntity();
    // Going through HandleSelection means that an entity whose summary has not arrived is put on
    // watch here too, just as after a tap.
    if (selected && !selected->ContainsData<SpaceNodeSummaryData>()) HandleSelection(selected);
}

void SectorMapActiveDefaultNavState::OnLeave() {
    StopWatching();
}

bool SectorMapActiveDefaultNavState::OnEvent(const Ref<Navigation::StateEvent>& evt) {
    const auto selection = evt.As<SelectionChangedEvent>();
    if (!selection) return false;
    HandleSelection(selection->CurrentSelection);
    return true;
}

void SectorMapActiveDefaultNavState::HandleSelection(const Ref<RuntimeEntity>& current) {
    // There is room for one pending id, so the earlier watch ends before the new selection is
    // looked at, also when that selection is null.
    StopWatching();
    if (!current || OpenSelection(*current)) return;
    // Set before the watch starts, because WatchedEntityModified ignores an entity whose id
    // differs from this one.
    m_pendingSelectionId = current->UniqueId();
    Services().EntityManager()->WatchEntity(m_pendingSelectionId, WeakRef<IEntityListener>(this));
}

bool SectorMapActiveDefaultNavState::OpenSelection(const RuntimeEntity& current) {
    // The order decides when an entity carries several summaries: a fleet wins over a node, and a
    // node over a fleet group.
    if (const auto fleet = current.Current<FleetSummaryData>()) {
        // The owner's id picks the view: a fleet owned by the local player opens the own
        // inspection, and any other owner leads to the other player's.
        const bool own = fleet->Owner.EntityId() == Services().GetProvider<ILocalPlayerService>()->LocalPlayerId();
        DoTransition(own ? "enter_fleet_inspection" : "enter_other_player_fleet_inspection");
    } else if (current.ContainsData<SpaceNodeSummaryData>()) {
        DoTransition("advance");
    } else if (current.ContainsData<FleetGroupSummaryData>()) {
        DoTransition("enter_other_player_fleet_group_inspection");
    } else {
        return false;
    }
    return true;
}

void SectorMapActiveDefaultNavState::WatchedEntityDestroyed(const Ref<RuntimeEntity>& entity) {
    // Only the watch is dropped; the selection itself is left as it is.
    if (entity->UniqueId() == m_pendingSelectionId) StopWatching();
}

void SectorMapActiveDefaultNavState::StopWatching() {
    if (m_pendingSelectionId.IsEmpty()) return;
    // std::exchange empties the id while passing on the old one, so a second call, such as the one
    // from OnLeave, stops at the check above.
    Services().EntityManager()->UnwatchEntity(std::exchange(m_pendingSelectionId, {}), WeakRef<IEntityListener>(this));
}

void SectorMapActiveDefaultNavState::WatchedEntityModified(const Ref<RuntimeEntity>& entity) {
    if (entity->UniqueId() != m_pendingSelectionId) return;
    // Only while it is still the selection: another tap has its own event. Still unknown, it stays watched.
    if (Services().GetProvider<IEntitySelectionService>()->SelectedEntity() != entity) return StopWatching();
    // A fleet tapped before its summary arrived is opened by the first update that brings
    // FleetSummaryData, and its watch ends with that.
    if (OpenSelection(*entity)) StopWatching();
}

void SectorMapActiveFleetInspectionNavState::Describe(Fields<SectorMapActiveFleetInspectionNavState>& fields) {
    fields.Base<HierarchicalNavigationState>();
}

void SectorMapActiveFleetInspectionNavState::OnEnter() {
    // Entry takes the same path as a later event, so entering without a fleet or group selected
    // requests "back" at once.
    OnSelectionChanged(Services().GetProvider<IEntitySelectionService>()->SelectedEntity());
}

bool SectorMapActiveFleetInspectionNavState::OnEvent(const Ref<Navigation::StateEvent>& evt) {
    const auto selection = evt.As<SelectionChangedEvent>();
    if (!selection) return false;
    OnSelectionChanged(selection->CurrentSelection);
    return true;
}

void SectorMapActiveFleetInspectionNavState::OnSelectionChanged(const Ref<RuntimeEntity>& selection) {
    // Comes first so that the earlier fleet gets its Unselect sound and loses its watch before the
    // new selection replaces it, and also when the state is about to go back.
    StopWatching();
    if (!selection ||
        !(selection->ContainsData<FleetSummaryData>() || selection->ContainsData<FleetGroupSummaryData>())) {
        DoTransition("back");
        return;
    }
    Services().EntityManager()->WatchEntity(selection->UniqueId(), WeakRef<IEntityListener>(this));
    m_fleetEntity = selection;
    // Without both components the camera stays where it is, and the next update of the watched
    // entity decides whether to follow it or clear the selection.
    if (selection->ContainsData<VisibilityData>() && selection->ContainsData<SceneObjectData>()) Follow(selection);
}

void SectorMapActiveFleetInspectionNavState::Follow(const Ref<RuntimeEntity>& fleet) {
    const auto object = fleet->Current<SceneObjectData>();
    const auto touch = TouchCamera();
    // The flight needs a touch camera and a scene object. The sound below does not depend on the
    // camera.
    if (touch && object && object->SceneObject) touch->FollowTarget(object->SceneObject, FleetFollowZoom);
    if (object) PlaySelectionSound(fleet, object->SceneObject);
}

void SectorMapActiveFleetInspectionNavState::PlaySelectionSound(const Ref<RuntimeEntity>& fleet,
                                                                const Ref<Engine::SceneObject>& object) {
    // Kept weakly, for the Unselect sound later, without holding the scene object alive.
    m_activeAudioGameObject = object;
    const auto summary = fleet->Current<FleetSummaryData>();
    // A fleet group without FleetSummaryData ends here: no sound events are stored for it, so
    // StopSelectionSound has nothing to post either.
    if (!summary) return;
    const auto definition = Services().GetProvider<IDefinitionDatabase>()->TryGetDefinition(summary->UnitToShow);
    // A unit missing from the definitions, or an item without unit data, is raised as an exception
    // to whoever caused the selection or update, with the item named in the text.
    if (!definition) throw KeyNotFoundError(fmt::format("Failed to find item: {}", summary->UnitToShow));
    const auto unit = definition->Current<UnitDefinitionData>();
    if (!unit || !unit->Unit) {
        throw InvalidOperationError(
            fmt::format("Item {0} does not have UnitDefinitionData (not actually a unit?)", summary->UnitToShow));
    }
    // Stored along with the object so that StopSelectionSound can post the Unselect event from the
    // same set of sounds.
    m_activeAudioEventsData = unit->Unit->SoundEvents;
    if (const auto audio = Services().TryGetServiceProvider<IAudioService>()) {
        audio->ParseAndPostEvent(m_activeAudioEventsData, SoundEventType::Select, object);
    }
}

void SectorMapActiveFleetInspectionNavState::StopSelectionSound() {
    const auto object = m_activeAudioGameObject.Lock();
    // If the scene object has already gone, Lock gives null and no Unselect is posted. Both
    // members are cleared in either case, so calling this twice does not post twice.
    if (m_activeAudioEventsData && object) {
        if (const auto audio = Services().TryGetServiceProvider<IAudioService>()) {
            audio->ParseAndPostEvent(m_activeAudioEventsData, SoundEventType::Unselect, object);
        }
    }
    m_activeAudioEventsData = nullptr;
    m_activeAudioGameObject = nullptr;
}

void SectorMapActiveFleetInspectionNavState::StopWatching() {
    StopSelectionSound();
    // The sound is stopped above this check, so it ends even when no fleet is being watched.
    if (!m_fleetEntity) return;
    Services().EntityManager()->UnwatchEntity(m_fleetEntity->UniqueId(), WeakRef<IEntityListener>(this));
    m_fleetEntity = nullptr;
}

void SectorMapActiveFleetInspectionNavState::WatchedEntityModified(const Ref<RuntimeEntity>& entity) {
    // A group flies by its summary and never has travel keys of its own: while it is still a group, it is followed
    // too, or its inspection would end at its first update.
    const bool flies = entity->ContainsData<FleetTravelData>() || entity->ContainsData<FleetGroupSummaryData>();
    if (entity->ContainsData<VisibilityData>() && entity->ContainsData<SceneObjectData>() && flies) {
        Follow(entity);
    } else {
        // Only the selection is cleared; "back" is requested by OnSelectionChanged when that
        // change is reported. A single fleet ends up here when it loses its visibility, scene
        // object or FleetTravelData.
        Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(nullptr);
    }
}

void SectorMapActiveFleetInspectionNavState::OnLeave() {
    StopWatching();
    // Hands the camera back to the player after FollowTarget. The fleet is no longer watched by
    // then, so no update can start following again.
    if (const auto touch = TouchCamera()) touch->SetUserControlled();
}

void SectorMapActiveSpaceNodeInspectionNavState::Describe(Fields<SectorMapActiveSpaceNodeInspectionNavState>& fields) {
    fields.Base<HierarchicalNavigationState>();
}

String SectorMapActiveSpaceNodeInspectionNavState::MenuTransitionOf(const Ref<RuntimeEntity>& node) {
    const auto summary = node ? node->Current<SpaceNodeSummaryData>() : nullptr;
    const bool battle = summary && summary->BattleActive;
    // A node with a computer-controlled fleet and no battle gives "open_pve_fleet_menu". The same
    // node with BattleActive set, or a null node, gives "open_poi_inspect_menu".
    return !battle && HasPveFleet(node) ? "open_pve_fleet_menu" : "open_poi_inspect_menu";
}

void SectorMapActiveSpaceNodeInspectionNavState::OnEnter() {
    const auto selected = Services().GetProvider<IEntitySelectionService>()->SelectedEntity();
    OnSelectionChanged(selected);
    const auto activeSector = Services().GetProvider<IActiveSectorService>();
    // OnSelectionChanged returns before storing an id when nothing is selected; this line then
    // empties the active node, so an earlier one does not linger.
    activeSector->SetSpaceNodeId(selected ? selected->UniqueId() : EntityId());
    // Requested after the menu transition that OnSelectionChanged makes for a valid node, so the
    // order of these calls matters.
    if (activeSector->InitialSectorFocus == GameViewStateDataUtil::SectorFocus::ActivityView) DoTransition("advance");
}

bool SectorMapActiveSpaceNodeInspectionNavState::OnEvent(const Ref<Navigation::StateEvent>& evt) {
    const auto selection = evt.As<SelectionChangedEvent>();
    if (!selection) return false;
    OnSelectionChanged(selection->CurrentSelection);
    return true;
}

void SectorMapActiveSpaceNodeInspectionNavState::OnSelectionChanged(const Ref<RuntimeEntity>& selection) {
    StopWatching();
    // The node needs a position as well as its summary; lacking either, the state goes back and
    // nothing is watched.
    if (!selection || !selection->ContainsData<SpaceNodeSummaryData>() || !selection->ContainsData<PositionData>()) {
        DoTransition("back");
        return;
    }
    // The activity view's Watch shows the node that is inspected now, also when another was tapped before it.
    Services().GetProvider<IActiveSectorService>()->SetSpaceNodeId(selection->UniqueId());
    const String menu = MenuTransitionOf(selection);
    Services().EntityManager()->WatchEntity(selection->UniqueId(), WeakRef<IEntityListener>(this));
    // The node is stored before the menu is requested, since StopWatching, which OnLeave calls,
    // can only end a watch whose entity it knows.
    m_spaceNodeEntity = selection;
    DoTransition(menu);
    // A node may be selected before its scene object exists. The camera then waits, and
    // WatchedEntityModified calls FocusCamera when the object arrives.
    m_isWaitingForGameObjectOnSelectedEntity = !selection->ContainsData<SceneObjectData>();
    if (!m_isWaitingForGameObjectOnSelectedEntity) FocusCamera();
}

void SectorMapActiveSpaceNodeInspectionNavState::FocusCamera() {
    const auto object = m_spaceNodeEntity ? m_spaceNodeEntity->Current<SceneObjectData>() : nullptr;
    if (!object || !object->SceneObject) return;
    const auto definition = m_spaceNodeEntity->Current<SpaceNodeDefinitionData>();
    // Definition, data service and node data are each optional: if one is missing, the tap sound
    // is skipped, but the camera still flies to the node.
    const auto nodes = definition ? Services().TryGetServiceProvider<ISpaceNodeDataService>() : nullptr;
    if (const auto node = nodes ? nodes->GetSpaceNodeData(definition) : nullptr) {
        if (const auto audio = Services().TryGetServiceProvider<IAudioService>()) {
            audio->ParseAndPostEvent(node->SoundEvents(), SoundEventType::Tap, object->SceneObject);
        }
    }
    if (const auto touch = TouchCamera()) touch->FollowTarget(object->SceneObject, SpaceNodeFollowZoom);
}

void SectorMapActiveSpaceNodeInspectionNavState::StopWatching() {
    if (!m_spaceNodeEntity) return;
    Services().EntityManager()->UnwatchEntity(m_spaceNodeEntity->UniqueId(), WeakRef<IEntityListener>(this));
    m_spaceNodeEntity = nullptr;
}

void SectorMapActiveSpaceNodeInspectionNavState::WatchedEntityModified(const Ref<RuntimeEntity>& entity) {
    if (!m_isWaitingForGameObjectOnSelectedEntity || !entity->ContainsData<SceneObjectData>()) return;
    // Cleared so that the focus happens once per selection. Otherwise each later update of the
    // node would pull the camera back and repeat the tap sound.
    m_isWaitingForGameObjectOnSelectedEntity = false;
    FocusCamera();
}

void SectorMapActiveSpaceNodeInspectionNavState::WatchedEntityDestroyed(const Ref<RuntimeEntity>& /*entity*/) {
    // Clears the selection instead of changing state directly; OnSelectionChanged answers the
    // reported change with "back".
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(nullptr);
}

void SectorMapActiveSpaceNodeInspectionNavState::OnLeave() {
    // The node's selection goes with its inspection; a fleet tapped from here stays selected for the default view.
    const auto selection = Services().GetProvider<IEntitySelectionService>();
    const auto selected = selection->SelectedEntity();
    if (!selected || selected->ContainsData<SpaceNodeSummaryData>()) selection->SetSelectedEntity(nullptr);
    StopWatching();
    // Ends the follow started by FocusCamera and gives the camera back to the player.
    if (const auto touch = TouchCamera()) touch->SetUserControlled();
}

template <bool TLeavesWithoutPveFleet>
void SpaceNodeWatchNavState<TLeavesWithoutPveFleet>::OnEnter() {
    const auto selected = Services().template GetProvider<IEntitySelectionService>()->SelectedEntity();
    // Without a selection there is nothing to watch.
    if (!selected) return;
    // The id is kept because the selection may change while the screen is up, and OnLeave must end
    // the watch on the node it was started for.
    m_spaceNodeId = selected->UniqueId();
    Services().EntityManager()->WatchEntity(m_spaceNodeId, WeakRef<IEntityListener>(this));
}

template <bool TLeavesWithoutPveFleet>
void SpaceNodeWatchNavState<TLeavesWithoutPveFleet>::OnLeave() {
    // An empty id means that OnEnter found no selection, so no watch was started.
    if (!m_spaceNodeId.IsEmpty()) {
        Services().EntityManager()->UnwatchEntity(m_spaceNodeId, WeakRef<IEntityListener>(this));
    }
    m_spaceNodeId = {};
}

template <bool TLeavesWithoutPveFleet>
void SpaceNodeWatchNavState<TLeavesWithoutPveFleet>::WatchedEntityModified(const Ref<RuntimeEntity>& entity) {
    // With the template argument false, updates are ignored and only the node's destruction closes
    // the screen. With true, a PlayerCount going from 1 to 0 also closes it.
    if (TLeavesWithoutPveFleet && !HasPveFleet(entity)) LeaveNode();
}

template <bool TLeavesWithoutPveFleet>
void SpaceNodeWatchNavState<TLeavesWithoutPveFleet>::WatchedEntityDestroyed(const Ref<RuntimeEntity>& /*entity*/) {
    LeaveNode();
}

template <bool TLeavesWithoutPveFleet>
void SpaceNodeWatchNavState<TLeavesWithoutPveFleet>::LeaveNode() {
    // Both kinds of screen leave through this one named request to the navigation service, not
    // through a transition of their own.
    Services().template GetProvider<INavigationService>()->HandleNavigationRequest(NodeDestroyedRequest);
}

// The members are defined in this source file, so both variants are instantiated here for the
// classes derived from them; otherwise other source files could fail to link.
template class SpaceNodeWatchNavState<true>;
template class SpaceNodeWatchNavState<false>;

void SectorMapActivePVEFleetInspectionNavState::Describe(Fields<SectorMapActivePVEFleetInspectionNavState>& fields) {
    // Names HierarchicalNavigationState as the base although SpaceNodeWatchNavState lies between
    // them, because the template describes no fields of its own.
    fields.Base<HierarchicalNavigationState>();
}

void SectorPOIResidentsActiveNavState::Describe(Fields<SectorPOIResidentsActiveNavState>& fields) {
    fields.Base<HierarchicalNavigationState>();
}

void SectorOverviewLoadingNavState::Describe(Fields<SectorOverviewLoadingNavState>& fields) {
    fields.Base<HierarchicalNavigationState>();
}

void SectorOverviewLoadingNavState::OnEnter() {
    // Set before "advance", so the overview type is already in place when the next state is
    // entered.
    Services().GetProvider<IOverviewService>()->SetOverviewType(OverviewTypes::Overview);
    DoTransition("advance");
}

void SectorOverviewActiveNavState::Describe(Fields<SectorOverviewActiveNavState>& fields) {
    fields.Base<HierarchicalNavigationState>();
}

void SectorOverviewActiveNavState::OnEnter() {
    const auto transitions = Services().GetProvider<ITransitionCoordinatorService>();
    transitions->UnregisterLoadingScreenRequest(TransitionId::LOAD_TO_SECTOR_OVERVIEW_FROM_SECTOR);
    MarkOverviewToggleValid(Services());
    // SectorMapActiveNavState releases this same request on its own entry; here it is released
    // along with the overview's request, once the overview is up.
    transitions->UnregisterLoadingScreenRequest(TransitionId::LOAD_TO_SECTOR);
}

void SelectionListenerNavState::Describe(Fields<SelectionListenerNavState>& fields) {
    fields.Base<HierarchicalNavigationState>()
        .Add("TransitionOnSelect", &SelectionListenerNavState::TransitionOnSelect)
        .Add("TransitionOnDeselect", &SelectionListenerNavState::TransitionOnDeselect);
}

void SelectionListenerNavState::OnEnter() {
    if (TransitionOnSelect.IsNullOrEmpty()) return;
    const auto selection = Services().TryGetServiceProvider<IEntitySelectionService>();
    // Covers a selection made before this state was entered, for which no event would follow. An
    // empty selection at entry does not fire TransitionOnDeselect.
    if (selection && selection->SelectedEntity()) DoTransition(TransitionOnSelect);
}

bool SelectionListenerNavState::OnEvent(const Ref<Navigation::StateEvent>& evt) {
    const auto selection = evt.As<SelectionChangedEvent>();
    if (!selection) return false;
    const String& transition = selection->CurrentSelection ? TransitionOnSelect : TransitionOnDeselect;
    // With only TransitionOnSelect filled, clearing the selection requests nothing, yet the method
    // still returns true, as it does for every selection change.
    if (!transition.IsNullOrEmpty()) DoTransition(transition);
    return true;
}

}  // namespace Brask
