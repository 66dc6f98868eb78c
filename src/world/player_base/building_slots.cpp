/*
 * Shows the state of the building slots and keeps it in step with the game's rules and with move
 * mode. The manager gives slot objects an id and an entity, asks the base's rules about them and
 * passes the answers to their controllers, which switch child objects on and off. Initialize must
 * run first, since UpdateSlots does nothing without the rules. UpdateSlots ends by raising
 * Changed, on which BuildingSlotDeformer levels the ground anew.
 */
#include "world/player_base/building_slots.h"

#include "components/definitions/buildings.h"
#include "contracts/processors/building_event_types.h"
#include "contracts/services/i_local_player_service.h"
#include "core/fields.h"
#include "core/numbers.h"
#include "definitions/building_definition.h"
#include "definitions/i_faction_config.h"
#include "engine/math/vector.h"
#include "engine/scene/scene_object.h"
#include "foundation/entity/entity_component.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/framework_data.h"
#include "foundation/event_dispatcher.h"
#include "foundation/service_context.h"
#include "services/game/player/player_base_utility_service.h"
#include "services/game/requirements/i_requirements_service.h"
#include "services/game/world/entity_selection_service.h"
#include "world/player_base/building_views.h"

namespace Brask {
namespace {

/// Touches the object only when its state differs.
void Show(const Ref<Engine::SceneObject>& object, bool active) {
    if (object && object->ActiveSelf() != active) object->SetActive(active);
}

}  // namespace

void BuildingSlotController::Describe(Fields<BuildingSlotController>& fields) {
    fields.Base<Component>()
        .Add("slotId", &BuildingSlotController::slotId)
        .Add("FootprintObject", &BuildingSlotController::FootprintObject)
        .Add("LockedGameObject", &BuildingSlotController::LockedGameObject)
        .Add("UnlockedGameObject", &BuildingSlotController::UnlockedGameObject)
        .Add("InvalidGameObject", &BuildingSlotController::InvalidGameObject)
        .Add("ValidGameObject", &BuildingSlotController::ValidGameObject)
        .Add("SharedGameObject", &BuildingSlotController::SharedGameObject);
}

// Stores the lock but refreshes just the footprint. The other objects follow at the next
// SetSlotState, so the manager calls the two in that order.
void BuildingSlotController::SetLocked(bool locked) {
    m_locked = locked;
    m_shouldUseLockedGameObject = locked;
    Show(FootprintObject, m_shouldUseFootprintGameObject);
}

void BuildingSlotController::SetSlotState(BuildingSlotState state) {
    m_slotState = state;
    SetSlotState();
}

// Works out the flags afresh from the stored lock and state, then applies them together. The lock
// outranks the state: a locked slot that is set to Valid in move mode still shows its locked,
// shared and footprint objects.
void BuildingSlotController::SetSlotState() {
    m_shouldUseFootprintGameObject = true;
    m_shouldUseLockedGameObject = m_shouldUseUnlockedGameObject = m_shouldUseSharedGameObject = false;
    m_shouldUseValidGameObject = m_shouldUseInvalidGameObject = false;
    if (m_locked) {
        m_shouldUseLockedGameObject = m_shouldUseSharedGameObject = true;
    } else {
        switch (m_slotState) {
            // The one state that hides the footprint too, leaving nothing of the slot visible.
            case BuildingSlotState::None: m_shouldUseFootprintGameObject = false; break;
            case BuildingSlotState::Idle: m_shouldUseUnlockedGameObject = m_shouldUseSharedGameObject = true; break;
            case BuildingSlotState::Valid: m_shouldUseValidGameObject = true; break;
            case BuildingSlotState::Invalid: m_shouldUseInvalidGameObject = true; break;
        }
    }
    Show(FootprintObject, m_shouldUseFootprintGameObject);
    Show(LockedGameObject, m_shouldUseLockedGameObject);
    Show(UnlockedGameObject, m_shouldUseUnlockedGameObject);
    Show(SharedGameObject, m_shouldUseSharedGameObject);
    Show(ValidGameObject, m_shouldUseValidGameObject);
    Show(InvalidGameObject, m_shouldUseInvalidGameObject);
}

// slotId must be set beforehand, because the definition is looked up by it. Without a player,
// faction or definition the entity gets null slot data, and requirement events are ignored later.
void BuildingSlotController::Initialize(const Ref<RuntimeEntity>& runtimeEntity, IServiceContext& services) {
    m_services = &services;
    const auto player = services.TryGetServiceProvider<ILocalPlayerService>();
    const auto faction = player ? player->PlayerFactionConfig() : nullptr;
    m_slotDefinition = faction ? faction->GetBuildingSlotData(slotId) : nullptr;
    runtimeEntity->AddOrModify<BuildingSlotDefinitionData>()->SlotData =
        m_slotDefinition ? m_slotDefinition->Data : nullptr;
    runtimeEntity->AddOrModify<SelectableInstanceData>()->Selectable = true;
    // Guards against a second listener when Initialize runs again on the same controller.
    if (!m_listening) {
        services.EventDispatcher()->AddListener<RequirementStatusChangeEvent>(
            Bind(this, &BuildingSlotController::OnRequirementStatusChanged));
        m_listening = true;
    }
    SetSlotState();
}

void BuildingSlotController::StopListening() {
    // The flag is cleared as it is read, so a repeated call returns here. If the services are
    // already gone there is no dispatcher left to remove from.
    if (!std::exchange(m_listening, false)) return;
    if (const auto services = m_services.Lock()) {
        services->EventDispatcher()->RemoveListener<RequirementStatusChangeEvent>(
            Bind(this, &BuildingSlotController::OnRequirementStatusChanged));
    }
}

void BuildingSlotController::OnRequirementStatusChanged(const RequirementStatusChangeEvent& event) {
    // Redraws from the stored lock and state, and only for a requirement that this slot's
    // definition names; neither value is asked for again.
    if (m_slotDefinition && Contains(m_slotDefinition->Requirements, event.RequirementName)) SetSlotState();
}

void BuildingSlotManager::Describe(Fields<BuildingSlotManager>& fields) {
    fields.Base<Component>()
        .Add("footprint", &BuildingSlotManager::footprint)
        .Add("BuildingSlotGameObjects", &BuildingSlotManager::BuildingSlotGameObjects);
}

// A filled or disabled slot shows nothing, any other is idle. The lock plays no part here, as the
// controller applies it over the state.
BuildingSlotState BuildingSlotManager::RestingState(const IPlayerBaseUtilityService& rules, int slotId) {
    return rules.IsBuildingSlotFilled(slotId) || rules.IsBuildingSlotDisabled(slotId) ? BuildingSlotState::None
                                                                                      : BuildingSlotState::Idle;
}

void BuildingSlotManager::Initialize(IServiceContext& services) {
    m_services = &services;
    m_baseUtils = services.GetProvider<IPlayerBaseUtilityService>();
    m_slotEntities.clear();
    m_buildingSlotControllers.clear();
    const auto entities = services.EntityManager();
    for (int i = 0; i < CountOf(BuildingSlotGameObjects); ++i) {
        const auto& slot = BuildingSlotGameObjects[static_cast<size_t>(i)];
        // Skipped entries still use up their index: a list of slot, null, slot gives the ids 0 and
        // 2 and two controllers.
        if (!slot) continue;
        const auto controller = slot->GetComponentInChildren<BuildingSlotController>(Engine::Include::Inactive);
        if (!controller) continue;
        const auto entity = entities->CreateEntity();
        EntityComponent::Setup(*slot, entity, services);
        // The id, lock and state go in before Initialize, which looks up the definition by the id
        // and then draws the slot from all three.
        controller->slotId = i;
        controller->SetLocked(m_baseUtils->IsBuildingSlotLocked(i));
        controller->SetSlotState(RestingState(*m_baseUtils, i));
        controller->Initialize(entity, services);
        m_buildingSlotControllers.push_back(controller);
        m_slotEntities.push_back(entity);
    }
    const auto dispatcher = services.EventDispatcher();
    // Dropping the old subscriptions first keeps a second Initialize from handling an event twice.
    m_subscriptions.Clear();
    m_subscriptions.Add(dispatcher->Subscribe<BuildingAddedEvent>(Bind(this, &BuildingSlotManager::OnBuildingAdded)));
    m_subscriptions.Add(
        dispatcher->Subscribe<BuildingRemovedEvent>(Bind(this, &BuildingSlotManager::OnBuildingRemoved)));
    m_subscriptions.Add(dispatcher->Subscribe<BuildingMovedEvent>(Bind(this, &BuildingSlotManager::OnBuildingMoved)));
    m_subscriptions.Add(
        dispatcher->Subscribe<BuildingLocksUpdatedEvent>(Bind(this, &BuildingSlotManager::OnBuildingLocksUpdated)));
    // Registered last, so whoever obtains the manager as a service finds its controllers in place.
    services.RegisterServiceProvider<IBuildingSlotManager>(Ref<Object>(this));
}

void BuildingSlotManager::SetMoveMode(bool movementMode) {
    m_movementMode = movementMode;
    UpdateSlots();
}

// Searches by id instead of indexing, since skipped slot objects make this list shorter than the
// range of ids. An unknown id gives null.
Ref<BuildingSlotController> BuildingSlotManager::GetBuildingSlotController(int slotId) const {
    for (const auto& controller : m_buildingSlotControllers) {
        if (controller->slotId == slotId) return controller;
    }
    return nullptr;
}

void BuildingSlotManager::BuildingSlotData::Describe(Fields<BuildingSlotData>& fields) {
    fields.Add("position", &BuildingSlotData::position)
        .Add("rotation", &BuildingSlotData::rotation)
        .Add("size", &BuildingSlotData::size)
        .Add("footprint", &BuildingSlotData::footprint);
}

// Position and rotation are compared with a tolerance, so rounding alone does not count as a
// change; size and footprint must be equal.
bool BuildingSlotManager::BuildingSlotData::Compare(const BuildingSlotData& a, const BuildingSlotData& b) {
    return Engine::NearlyEqual(a.position, b.position) && Approximately(a.rotation, b.rotation) && a.size == b.size &&
           a.footprint == b.footprint;
}

Ref<Engine::SceneObject> BuildingSlotManager::GetFootprintGO(const std::vector<BuildingSlotData>& slotDatas,
                                                             int footprintIndex) const {
    const bool inRange = footprintIndex >= 0 && footprintIndex < CountOf(slotDatas);
    // The conditional yields a temporary reference, which binding to a const reference keeps alive
    // until the end of the function.
    const auto& own = inRange ? slotDatas[static_cast<size_t>(footprintIndex)].footprint : nullptr;
    return own ? own : footprint;
}

// Null can mean an id out of range or an empty entry in the list, so callers have to check either
// way.
Ref<Engine::SceneObject> BuildingSlotManager::SlotObject(int slotId) const {
    return slotId >= 0 && slotId < SlotObjectCount() ? BuildingSlotGameObjects[static_cast<size_t>(slotId)] : nullptr;
}

namespace {

// A missing building, scene object data or scene object gives null instead of failing, so callers
// test just the final result.
Ref<BuildingController> ControllerOf(const Ref<RuntimeEntity>& building) {
    const auto data = building ? building->Current<SceneObjectData>() : nullptr;
    return data && data->SceneObject ? data->SceneObject->GetComponentInChildren<BuildingController>() : nullptr;
}

}  // namespace

void BuildingSlotManager::UpdateSlots() {
    // Move mode can be switched before Initialize; the mode is then remembered but no slot is
    // touched.
    if (!m_baseUtils) return;
    if (m_movementMode) {
        const auto services = m_services.Lock();
        const auto selection = services ? services->TryGetServiceProvider<IEntitySelectionService>() : nullptr;
        // Without a selection service the selection is null, and no slot is then offered as valid.
        UpdateSlotsInMoveMode(selection ? selection->SelectedEntity() : nullptr);
        Changed.Raise();
        return;
    }
    // Slot ids are the controllers' own, so that a slot object left out of the list shifts no other slot.
    for (const auto& controller : m_buildingSlotControllers) {
        const int slotId = controller->slotId;
        controller->SetLocked(m_baseUtils->IsBuildingSlotLocked(slotId));
        controller->SetSlotState(RestingState(*m_baseUtils, slotId));
        const auto view = ControllerOf(m_baseUtils->GetBuildingInSlot(slotId));
        // Clears the marks that move mode left on building views, and leaves alone those that
        // carry none.
        if (view && view->MoveState() != BuildingMoveState::None) view->SetMoveState(BuildingMoveState::None);
    }
    // Raised after the loop, so listeners see the slots in their final state and are called once
    // per update.
    Changed.Raise();
}

// Marks where the selected building may go, on the slots and on the buildings standing in them.
// Expects the rules to be present, which UpdateSlots has checked.
void BuildingSlotManager::UpdateSlotsInMoveMode(const Ref<RuntimeEntity>& selected) {
    for (const auto& controller : m_buildingSlotControllers) {
        const int slotId = controller->slotId;
        controller->SetLocked(m_baseUtils->IsBuildingSlotLocked(slotId));
        const auto building = m_baseUtils->GetBuildingInSlot(slotId);
        const bool fits = selected && m_baseUtils->CanBuildingMoveToSlot(slotId, selected);
        // Tested before the comparison with the selection: with nothing selected both are null,
        // and an empty slot would otherwise pass for the selected building's own.
        if (!building) {
            controller->SetSlotState(fits ? BuildingSlotState::Valid : BuildingSlotState::Invalid);
        } else if (building == selected) {
            // The selected building's own slot is hidden and its view marked as moving, whatever
            // the fit test said.
            controller->SetSlotState(BuildingSlotState::None);
            if (const auto view = ControllerOf(building)) view->SetMoveState(BuildingMoveState::Moving);
        } else {
            controller->SetSlotState(fits ? BuildingSlotState::Valid : BuildingSlotState::Invalid);
            if (const auto view = ControllerOf(building))
                view->SetMoveState(fits ? BuildingMoveState::PlacementValid : BuildingMoveState::PlacementInvalid);
        }
    }
}

void BuildingSlotManager::OnDestroy() {
    // Comes before the early return, so the event subscriptions end even when the services are
    // already gone.
    m_subscriptions.Clear();
    const auto services = m_services.Lock();
    if (!services) return;
    services->UnregisterServiceProvider<IBuildingSlotManager>(Ref<Object>(this));
    const auto entities = services->EntityManager();
    // The list is emptied as it is taken, so an entity cannot be queued for destruction twice from
    // here.
    for (const auto& entity : std::exchange(m_slotEntities, {})) entities->QueueDestroy(entity->UniqueId());
}

}  // namespace Brask
