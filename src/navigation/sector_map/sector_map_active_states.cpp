#include "navigation/sector_map/sector_map_active_states.h"

#include "components/messages/fleets.h"
#include "components/messages/sectors.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/framework_data.h"
#include "foundation/service_context.h"
#include "navigation/sector_map/i_map_touch_selection.h"
#include "navigation/sector_map/sector_map_states.h"
#include "network/errors/error_info.h"
#include "network/messages/update_message.h"
#include "processors/data/scene_data.h"
#include "services/game/player/i_local_player_service.h"
#include "services/game/transitions/i_transition_coordinator_service.h"
#include "services/game/world/entity_selection_service.h"
#include "services/game/world/i_overview_service.h"
#include "ui/presentation/popups/i_ui_popup_service.h"
#include "ui/presentation/popups/message_box_options.h"
#include "world/cameras/i_game_camera.h"

namespace Brask {

namespace {

constexpr float FleetFollowZoom = 0.85f;

Ref<ITouchCamera> TouchCamera() {
    const auto camera = IGameCamera::Active();
    return camera ? camera->GetTouchCamera() : nullptr;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

void SectorMapActiveNavState::Describe(Fields<SectorMapActiveNavState>& fields) {
    fields.Base<HierarchicalNavigationState>().Inject("Sector", &SectorMapActiveNavState::CurrentSectorEntityId);
}

void SectorMapActiveNavState::OnEnter() {
    m_sectorRef = RuntimeEntityRef(EntityId(CurrentSectorEntityId));
    m_touchSelection = MapTouchSelectionFactories::Create("TouchSelection", Services());
    m_overviewService = Services().GetProvider<IOverviewService>();
    // TODO(TAFBrask): the automation hooks for tapping, deselecting and waiting on the sector subscribe here.
    // TODO(IAudioService): the sector's music switch is set here.
    Services().GetProvider<ITransitionCoordinatorService>()->UnregisterLoadingScreenRequest(
        TransitionId::LOAD_TO_SECTOR);
}

void SectorMapActiveNavState::OnUpdate(float deltaTime) {
    if (m_touchSelection) m_touchSelection->OnUpdate(deltaTime);
    if (m_overviewService) m_overviewService->OnUpdate();
}

void SectorMapActiveNavState::OnLeave() {
    m_touchSelection = nullptr;
    if (const auto root = GetParentOfType<SectorMapRootNavState>()) {
        if (const auto loader = root->GetSectorMapStateAssetLoader()) loader->Unload();
        root->RemoveProcessors();
    }
}

bool SectorMapActiveNavState::OnError(const Ref<ErrorInfo>& info) {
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
    Services().GetProvider<IOverviewService>()->SetOverviewType(OverviewTypes::None);
    // TODO(UIActionContext): the "ToggleOverview" action becomes valid here.
}

bool SectorMapActiveDefaultNavState::OnEvent(const Ref<Navigation::StateEvent>& evt) {
    const auto selection = evt.As<SelectionChangedEvent>();
    if (!selection) return false;
    const auto& current = selection->CurrentSelection;
    if (!current) return true;
    if (const auto fleet = current->Current<FleetSummaryData>()) {
        const bool own = fleet->Owner.EntityId() == Services().GetProvider<ILocalPlayerService>()->LocalPlayerId();
        DoTransition(own ? "enter_fleet_inspection" : "enter_other_player_fleet_inspection");
    } else if (current->ContainsData<SpaceNodeSummaryData>()) {
        DoTransition("advance");
    } else if (current->ContainsData<FleetGroupSummaryData>()) {
        DoTransition("enter_other_player_fleet_group_inspection");
    }
    return true;
}

void SectorMapActiveFleetInspectionNavState::Describe(Fields<SectorMapActiveFleetInspectionNavState>& fields) {
    fields.Base<HierarchicalNavigationState>();
}

void SectorMapActiveFleetInspectionNavState::OnEnter() {
    OnSelectionChanged(Services().GetProvider<IEntitySelectionService>()->SelectedEntity());
}

bool SectorMapActiveFleetInspectionNavState::OnEvent(const Ref<Navigation::StateEvent>& evt) {
    const auto selection = evt.As<SelectionChangedEvent>();
    if (!selection) return false;
    OnSelectionChanged(selection->CurrentSelection);
    return true;
}

void SectorMapActiveFleetInspectionNavState::OnSelectionChanged(const Ref<RuntimeEntity>& selection) {
    StopWatching();
    if (!selection ||
        !(selection->ContainsData<FleetSummaryData>() || selection->ContainsData<FleetGroupSummaryData>())) {
        DoTransition("back");
        return;
    }
    Services().EntityManager()->WatchEntity(selection->UniqueId(), WeakRef<IEntityListener>(this));
    m_fleetEntity = selection;
    if (selection->ContainsData<VisibilityData>() && selection->ContainsData<SceneObjectData>()) Follow(selection);
}

void SectorMapActiveFleetInspectionNavState::Follow(const Ref<RuntimeEntity>& fleet) {
    const auto object = fleet->Current<SceneObjectData>();
    const auto touch = TouchCamera();
    if (touch && object && object->SceneObject) touch->FollowTarget(object->SceneObject, FleetFollowZoom);
    // TODO(IAudioService): the unit's selection sound plays on the fleet's object here.
}

void SectorMapActiveFleetInspectionNavState::StopWatching() {
    if (!m_fleetEntity) return;
    Services().EntityManager()->UnwatchEntity(m_fleetEntity->UniqueId(), WeakRef<IEntityListener>(this));
    m_fleetEntity = nullptr;
}

void SectorMapActiveFleetInspectionNavState::WatchedEntityModified(const Ref<RuntimeEntity>& entity) {
    if (entity->ContainsData<VisibilityData>() && entity->ContainsData<SceneObjectData>() &&
        entity->ContainsData<FleetTravelData>()) {
        Follow(entity);
    } else {
        Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(nullptr);
    }
}

void SectorMapActiveFleetInspectionNavState::OnLeave() {
    StopWatching();
    if (const auto touch = TouchCamera()) touch->SetUserControlled();
}

void SelectionListenerNavState::Describe(Fields<SelectionListenerNavState>& fields) {
    fields.Base<HierarchicalNavigationState>()
        .Add("TransitionOnSelect", &SelectionListenerNavState::TransitionOnSelect)
        .Add("TransitionOnDeselect", &SelectionListenerNavState::TransitionOnDeselect);
}

bool SelectionListenerNavState::OnEvent(const Ref<Navigation::StateEvent>& evt) {
    const auto selection = evt.As<SelectionChangedEvent>();
    if (!selection) return false;
    const String& transition = selection->CurrentSelection ? TransitionOnSelect : TransitionOnDeselect;
    if (transition.IsNullOrEmpty()) return false;
    DoTransition(transition);
    return true;
}

}  // namespace Brask
