/*
 * Turns a released single tap into an action in the world. OnUpdate checks its gates, casts a ray
 * from the tap through the world camera, sorts the hits by distance and passes them to
 * ProcessRaycast, which tries each one first as a button and then as a selectable entity.
 * Selecting and clearing both end in Select, which sends the entity, or null, to the selection
 * service. TapSelectableEntryByName joins this path at the entity step, without a touch.
 */
#include "world/selection/touch_selection.h"

#include "contracts/screens/i_hud_element_control.h"
#include "contracts/services/telemetry_types.h"
#include "contracts/world/i_game_camera.h"
#include "core/containers.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "foundation/entity/entity_component.h"
#include "foundation/entity/framework_data.h"
#include "foundation/input/input_manager.h"
#include "services/account/telemetry/brask_telemetry_controller.h"
#include "services/game/platform/event_system_service.h"
#include "services/game/world/entity_selection_service.h"
#include "ui/binding/binders/telemetry_menu_tracker.h"
#include "ui/binding/controls/button_controls.h"

namespace Brask {

namespace {

/// Whether the player has finished the first session; taps pick nothing in the world before.
bool IsPostFtue() {
    return HudElementControl::IsPostFTUE();
}

/// The camera that taps on the world go through.
Ref<Engine::Camera> WorldCamera() {
    const auto active = IGameCamera::Active();
    return active ? active->Camera() : nullptr;
}

/// Whether the world camera is showing its overview, where taps pick nothing.
bool IsInOverview() {
    const auto active = IGameCamera::Active();
    const auto touchCamera = active ? active->GetTouchCamera() : nullptr;
    return touchCamera && touchCamera->IsInOverviewMode();
}

}  // namespace

// The event system service is looked up once here. The selection service is looked up on each
// Select through a weak reference, so this object does not keep the service context alive.
TouchSelection::TouchSelection(IServiceContext& services)
    : m_eventSystemService(services.TryGetServiceProvider<IEventSystemService>()), m_services(&services) {}

void TouchSelection::OnUpdate(float /*deltaTime*/) {
    const auto input = InputManager::Instance();
    if (!input || input->NumTouches != 1 || !m_isAcceptingTouches) return;
    // Without an event system service this gate is passed over, not closed.
    if (m_eventSystemService && !m_eventSystemService->IsActive()) return;
    if (!IsPostFtue()) return;
    const auto& pointer = input->Pointers[0];
    if (!pointer || pointer->Used || !pointer->IsReleasedTap()) return;
    const auto camera = WorldCamera();
    if (!camera || IsInOverview()) return;

    const Engine::Ray ray = camera->ScreenPointToRay(pointer->Position());
    // The ray is as long as the depth between the clipping planes: near 0.5 and far 100 give 99.5.
    auto hits = Engine::Physics::RaycastAll(ray, camera->FarClipPlane - camera->NearClipPlane,
                                            Engine::RenderLayers::Everything);
    if (hits.empty()) {
        Deselect();
        return;
    }
    StableSort(
        hits, [](const Engine::RaycastHit& a, const Engine::RaycastHit& b) { return Compare(a.Distance, b.Distance); });
    ProcessRaycast(hits);
}

void TouchSelection::ProcessRaycast(std::vector<Engine::RaycastHit>& hits) {
    for (const auto& hit : hits) {
        if (!hit.Collider) continue;
        const auto& object = hit.Collider->GetSceneObject();
        if (!object) continue;
        // An object that is neither a button nor selectable does not block what lies behind it.
        // With a plain wall at distance 3, a selectable entity at 5 and a button at 8, the wall is
        // passed over, the entity is selected and the button is never tried.
        if (TapCanvaslessButtonIfPossible(*object)) return;
        if (TapSelectableEntryIfPossible(*object)) return;
    }
    Deselect();
}

bool TouchSelection::TapCanvaslessButtonIfPossible(const Engine::SceneObject& sceneObject) {
    const auto button = sceneObject.GetComponent<CanvaslessButtonControl>();
    if (!button) return false;
    button->OnButtonPressed();
    return true;
}

bool TouchSelection::TapSelectableEntryIfPossible(const Engine::SceneObject& sceneObject) {
    const auto holder = sceneObject.GetComponentInParent<EntityComponent>();
    if (!holder || !holder->Entity) return false;
    const auto selectable = holder->Entity->Current<SelectableInstanceData>();
    if (!selectable || !selectable->Selectable) return false;
    // A holder without a scene object is still selected, only without a telemetry event.
    if (const auto& object = holder->GetSceneObject()) {
        BraskTelemetryController::Instance().LogEvent(
            TallyEventNames::UI_INTERACTION,
            BraskTallyEventUIInteraction::GenerateSelectableTelemetryEvent(*object, holder->Entity->TemplateName()));
    }
    Select(holder->Entity);
    return true;
}

// None of OnUpdate's gates apply here, so this works while touches are not accepted. A result of
// false leaves the selection as it was.
bool TouchSelection::TapSelectableEntryByName(const String& objectName) {
    const auto object = Engine::SceneObject::Find(objectName);
    return object && TapSelectableEntryIfPossible(*object);
}

// Null is passed on like an entity, which is how Deselect clears the selection. Without a live
// service context or a selection service the call does nothing.
void TouchSelection::Select(Ref<RuntimeEntity> entity) {
    const auto services = m_services.Lock();
    const auto selection = services ? services->TryGetServiceProvider<IEntitySelectionService>() : nullptr;
    if (selection) selection->SetSelectedEntity(std::move(entity));
}

}  // namespace Brask
