/*
 * Moves the galaxy map's view by tap, drag, pinch and wheel. The camera turns input and selection
 * changes into a zoom level and a target depth, then eases its local position there. The rotator
 * turns and shifts the map and tilts its pivot, reading the camera's clock, Zoom, CurrentZoomLevel
 * and LastColliderSelected. A set LastColliderSelected swings the map towards that sector, and
 * clearing it sends the map back. FreezeFocus joins the two: a drag or pinch sets it so that the
 * release is not taken for a tap.
 */
#include "world/cameras/galaxy_map_camera.h"

#include "contracts/screens/i_hud_element_control.h"
#include "contracts/world/i_galaxy_map_navigation_state.h"
#include "contracts/world/i_game_camera.h"
#include "core/global.h"
#include "engine/math/rotation.h"
#include "engine/physics/physics.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/render_layers.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "foundation/input/input_manager.h"
#include "foundation/service_context.h"
#include "services/game/world/entity_selection_service.h"
#include "world/selection/touch_selection.h"

namespace Brask {
namespace {

using Constants = GalaxyMapConstants;

// Weak, so the shared slot does not keep a camera alive; once the camera is gone, Lock gives null.
WeakRef<GalaxyMapCamera>& Current() {
    return Global<WeakRef<GalaxyMapCamera>, GalaxyMapCamera>::Get();
}

/// Whether the player has finished the first session; the map does not take gestures before.
bool IsPostFtue() {
    return HudElementControl::IsPostFTUE();
}

Ref<InputManager> Input() {
    return InputManager::Instance();
}

}  // namespace

void GalaxyMapSettings::Describe(Fields<GalaxyMapSettings>& fields) {
    fields.Add("ZoomBoundaryFromNear", &GalaxyMapSettings::ZoomBoundaryFromNear)
        .Add("ZoomBoundaryFromMiddle", &GalaxyMapSettings::ZoomBoundaryFromMiddle)
        .Add("ZoomMinBounds", &GalaxyMapSettings::ZoomMinBounds)
        .Add("ZoomMidBounds", &GalaxyMapSettings::ZoomMidBounds)
        .Add("ZoomMaxBounds", &GalaxyMapSettings::ZoomMaxBounds)
        .Add("ZoomMultiplier", &GalaxyMapSettings::ZoomMultiplier)
        .Add("TiltMin", &GalaxyMapSettings::TiltMin)
        .Add("TiltMax", &GalaxyMapSettings::TiltMax)
        .Add("MapTranslationYMin", &GalaxyMapSettings::MapTranslationYMin)
        .Add("MapTranslationYMax", &GalaxyMapSettings::MapTranslationYMax)
        .Add("MapRotationStart", &GalaxyMapSettings::MapRotationStart)
        .Add("MapRotationStartMin", &GalaxyMapSettings::MapRotationStartMin)
        .Add("MapRotationStartMax", &GalaxyMapSettings::MapRotationStartMax)
        .Add("LerpTime", &GalaxyMapSettings::LerpTime)
        .Add("VelocityRate", &GalaxyMapSettings::VelocityRate);
}

void GalaxyMapTime::Update() {
    const auto input = Input();
    if (input && input->NumTouches == 1 && input->Pointers[0] && input->Pointers[0]->State == PointerState::Released) {
        // A single finger's release restarts the clock, so whatever the tap chooses is eased from
        // the beginning.
        m_currentLerpTime = 0;
    }
    const float lerpTime = m_galaxyMapSettings ? m_galaxyMapSettings->LerpTime : GalaxyMapSettings().LerpTime;
    // Capped at the length, so the share of time passed does not exceed 1. With a length of 2 s
    // and frames of 0.1 s, the frame of the release already stands at 0.05.
    m_currentLerpTime = std::min(m_currentLerpTime + Engine::Time::DeltaTime(), lerpTime);
    // A clock of no length has always run out.
    m_totalTime = lerpTime > 0 ? m_currentLerpTime / lerpTime : 1;
}

void GalaxyMapCamera::Describe(Fields<GalaxyMapCamera>& fields) {
    fields.Base<Component>().Add("GalaxyMapSettings", &GalaxyMapCamera::Settings);
}

Ref<GalaxyMapCamera> GalaxyMapCamera::Active() {
    return Current().Lock();
}

float GalaxyMapCamera::TouchDistanceToScreenPercentHorizontal(float distance) {
    // Gives a fraction, not a percentage: 192 pixels on a screen 1920 wide are 0.1.
    return distance / static_cast<float>(Engine::Screen::Width());
}

void GalaxyMapCamera::SetDistance(float distance) {
    // Only the target changes. The next ApplyCameraMovement clamps it, and the position follows
    // only while the clock is running.
    m_distance = distance;
    SetZoomLevelBasedOnDistance();
    UpdateZoomPercent();
}

void GalaxyMapCamera::OnStart() {
    // Created before the clock, which is given the same settings object.
    if (!Settings) Settings = Make<GalaxyMapSettings>();
    m_mapTime = Make<GalaxyMapTime>(Settings);
    m_cachedTransform = GetTransform();
    m_camera = GetComponent<Engine::Camera>();
    m_navigationState = Engine::Scenes::FindComponent<IGalaxyMapNavigationState>();
    if (m_camera) m_farClip = m_camera->FarClipPlane;
    m_galaxyMapLayer = Engine::RenderLayers::NameToLayer(Constants::GALAXY_MAP_LAYER);
    m_defaultLocalPosition = m_cachedTransform->LocalPosition();
    // The depth set in the scene is the first target, so the map opens without moving.
    m_distance = m_defaultLocalPosition.z;
    CurrentZoomLevel = ZoomLevel::Far;
    Zoom = 1;
    m_distanceBeforeSelection = m_distance;
}

void GalaxyMapCamera::OnEnable() {
    // The camera enabled last becomes the active one; OnDisable lets go of the slot only if it
    // still holds this camera.
    Current() = this;
    CameraBlackout::Hide();
    const auto& services = IServiceContext::Instance();
    if (const auto selection = services ? services->TryGetServiceProvider<IEntitySelectionService>() : nullptr) {
        m_subscriptions.Add(selection->EntitySelectionChanged, Bind(this, &GalaxyMapCamera::OnSelectionChanged));
    }
}

void GalaxyMapCamera::OnDisable() {
    // Comes before the early return, so a camera that another has replaced also stops listening.
    m_subscriptions.Clear();
    if (Current().Lock().Get() != this) return;
    // Only when this was the live camera: one switched off beside another leaves the screen covered.
    Current() = nullptr;
    CameraBlackout::Show();
}

void GalaxyMapCamera::OnFrame() {
    if (!m_mapTime) return;
    // The clock goes first: a release in this frame must have restarted it before the movements
    // below read its time.
    m_mapTime->Update();
    const auto input = Input();
    if (input && !input->IsOverUI && IsPostFtue()) {
        if (input->NumTouches == 1 && input->Pointers[0]) {
            UpdateSinglePointer(*input->Pointers[0]);
        } else if (input->NumTouches == 2 && CurrentZoomLevel != ZoomLevel::Selected && input->Pointers[1]) {
            // At the start of a pinch the stored finger distance belongs to an earlier one;
            // without this the zoom would jump by the difference.
            ResetPrevious(*input->Pointers[0], *input->Pointers[1]);
            ApplyZoom(*input->Pointers[0], *input->Pointers[1]);
            // Two fingers seldom lift in the same frame, and the release of the last one would
            // otherwise count as a tap. The rotator clears the flag when the next touch begins.
            FreezeFocus = true;
            SetZoomLevelBasedOnDistance();
        } else if (input->NumTouches == 0 && input->WheelNotches != 0 && CurrentZoomLevel != ZoomLevel::Selected) {
            // The desktop's wheel zooms as a pinch does.
            ZoomBy(input->WheelNotches * InputManager::WheelPinchPerNotch * Settings->ZoomMultiplier);
            SetZoomLevelBasedOnDistance();
        }
    }
    // Both calls run each frame, with or without input, but at most one acts: the first leaves the
    // Selected level alone, and the second handles nothing else.
    ApplyCameraMovement();
    UpdateFocusVector();
}

void GalaxyMapCamera::UpdateSinglePointer(const PointerData& pointer) {
    // A release is a tap unless FreezeFocus marks the end of a drag or pinch. A tap on a sector
    // selects it from Near, Middle or Far. A tap that hits none goes from Near to Middle, and from
    // Middle or Far to Far. While a sector is selected, a tap anywhere goes to Middle.
    if (pointer.State != PointerState::Released || FreezeFocus) return;
    switch (CurrentZoomLevel) {
        case ZoomLevel::Selected:
            // Set before Reset deselects: OnSelectionChanged would otherwise still find Selected
            // and bring back the earlier framing in place of the middle distance.
            CurrentZoomLevel = ZoomLevel::Middle;
            Reset();
            break;
        case ZoomLevel::Near:
            // Has to run before UpdateFocusObject, which may overwrite m_distance on a miss, and
            // before the level becomes Selected.
            KeepFramingBeforeSelection();
            if (UpdateFocusObject()) {
                CurrentZoomLevel = ZoomLevel::Selected;
            } else {
                CurrentZoomLevel = ZoomLevel::Middle;
                m_distance = Settings->ZoomMidBounds;
            }
            break;
        case ZoomLevel::Middle:
        case ZoomLevel::Far:
            KeepFramingBeforeSelection();
            if (UpdateFocusObject()) {
                CurrentZoomLevel = ZoomLevel::Selected;
            } else {
                CurrentZoomLevel = ZoomLevel::Far;
                // Replaces the middle distance that Reset has set when the ray hit nothing.
                m_distance = Settings->ZoomMinBounds;
            }
            break;
    }
}

bool GalaxyMapCamera::UpdateFocusObject() {
    const auto input = Input();
    if (!m_camera || !input || !input->Pointers[0]) return false;
    const Engine::Ray ray = m_camera->ScreenPointToRay(input->Pointers[0]->Position());
    // The mask has a single bit, so only colliders on the map's layer can be hit: layer 9 would
    // give 512. The ray ends at the far clip plane's distance.
    const auto hit = Engine::Physics::Raycast(ray, m_farClip, 1 << m_galaxyMapLayer);
    if (!hit || !hit->Collider) {
        Reset();
        return false;
    }
    LastColliderSelected = hit->Collider;
    // The callers set Selected only after this returns, so a deselection raised while the sector
    // changes is not mistaken for one from elsewhere.
    SelectOrDeselectSector(hit->Collider->GetSceneObject());
    return true;
}

void GalaxyMapCamera::Reset() {
    // Sets the target and drops the sector but leaves CurrentZoomLevel to the caller. The cleared
    // collider is also what makes the rotator start its way back.
    m_distance = Settings->ZoomMidBounds;
    LastColliderSelected = nullptr;
    SelectOrDeselectSector(nullptr);
}

void GalaxyMapCamera::SelectOrDeselectSector(const Ref<Engine::SceneObject>& sector) {
    const auto selection = m_navigationState ? m_navigationState->GetTouchSelection() : nullptr;
    // Without a selection to tell, the camera still moves to or from the sector; only the game's
    // selection stays as it is.
    if (!selection) return;
    if (sector) {
        selection->TapSelectableEntryIfPossible(*sector);
    } else {
        selection->Deselect();
    }
}

void GalaxyMapCamera::KeepFramingBeforeSelection() {
    // Once a sector is selected, m_distance is the sector's own and the level is Selected; storing
    // them would leave nothing to go back to.
    if (CurrentZoomLevel == ZoomLevel::Selected) return;
    m_levelBeforeSelection = CurrentZoomLevel;
    m_distanceBeforeSelection = m_distance;
}

void GalaxyMapCamera::OnSelectionChanged(const Ref<RuntimeEntity>& /*previous*/, const Ref<RuntimeEntity>& current) {
    // The camera's own deselections leave the level `Selected` before they let go; this one came from elsewhere, and
    // the map would otherwise stay on a sector that nothing holds any more.
    if (current || CurrentZoomLevel != ZoomLevel::Selected || !m_mapTime) return;
    // The deselection may come without any touch, when the clock has run out, and
    // ApplyCameraMovement would then not move the camera back.
    m_mapTime->ResetTime();
    LastColliderSelected = nullptr;
    CurrentZoomLevel = m_levelBeforeSelection;
    m_distance = m_distanceBeforeSelection;
}

void GalaxyMapCamera::ResetPrevious(const PointerData& first, const PointerData& second) {
    if (first.State == PointerState::Began || second.State == PointerState::Began) {
        m_previousDistance = glm::distance(first.Position(), second.Position());
    }
}

void GalaxyMapCamera::UpdateDoublePointer(const PointerData& first, const PointerData& second) {
    ApplyZoom(first, second);
}

void GalaxyMapCamera::ApplyZoom(const PointerData& first, const PointerData& second) {
    const float distance = glm::distance(first.Position(), second.Position());
    const float difference = distance - m_previousDistance;
    // Changes of less than a pixel do not zoom. The stored distance is still updated below, so
    // they are dropped and not summed.
    if (std::abs(difference) >= 1) {
        // Fingers that part by 108 pixels on a screen 1080 wide, with a multiplier of 50, move the
        // camera by 5.
        ZoomBy(TouchDistanceToScreenPercentHorizontal(difference) * Settings->ZoomMultiplier);
    }
    m_previousDistance = distance;
}

void GalaxyMapCamera::ZoomBy(float localZ) {
    m_mapTime->ResetTime();
    m_distance = Engine::Clamp(m_distance + localZ, Settings->ZoomMinBounds, Settings->ZoomMaxBounds);
    // Placed at once, not eased, so that the view keeps up with the fingers or the wheel.
    m_cachedTransform->SetLocalPosition({0, m_defaultLocalPosition.y, m_distance});
}

void GalaxyMapCamera::SetZoomLevelBasedOnDistance() {
    // Greater values are nearer. With bounds of -100, -60 and -20 and both boundaries at 10, -30
    // and above is Near, below -70 is Far, and the rest is Middle.
    if (m_distance >= Settings->ZoomMaxBounds - Settings->ZoomBoundaryFromNear) {
        CurrentZoomLevel = ZoomLevel::Near;
    } else if (m_distance < Settings->ZoomMidBounds - Settings->ZoomBoundaryFromMiddle) {
        CurrentZoomLevel = ZoomLevel::Far;
    } else {
        CurrentZoomLevel = ZoomLevel::Middle;
    }
}

void GalaxyMapCamera::UpdateZoomPercent() {
    // Zoom is 1 at the minimum bound, and with a bound of -100 it is 2 at -50. The rotator slows
    // drags and widens its turning limits by it. The distance must not be 0.
    Zoom = Settings->ZoomMinBounds / m_distance;
}

void GalaxyMapCamera::ApplyCameraMovement() {
    if (CurrentZoomLevel == ZoomLevel::Selected) return;
    m_distance = Engine::Clamp(m_distance, Settings->ZoomMinBounds, Settings->ZoomMaxBounds);
    const float t = m_mapTime->TotalTime();
    // Once the clock has run out the position is left alone, so a new target needs a restarted
    // clock to take effect.
    if (t >= 1) return;
    // Eases from where the camera is now, not from a stored start, so each frame covers the share
    // t of what is left: at 0.25, with 40 to go, it moves 10.
    m_cachedTransform->SetLocalPosition(
        Engine::Lerp(m_cachedTransform->LocalPosition(), Vector3(0, m_defaultLocalPosition.y, m_distance), t));
    UpdateZoomPercent();
}

void GalaxyMapCamera::UpdateFocusVector() {
    if (CurrentZoomLevel != ZoomLevel::Selected || !LastColliderSelected) return;
    const Engine::Bounds bounds = LastColliderSelected->WorldBounds();
    // The camera moves in the space of the turned and tilted rig, so the sector's centre is taken into that space
    // first: the camera then stands in front of the sector along its own view, whatever the rig's pose.
    const auto parent = m_cachedTransform->Parent();
    const Vector3 centre = parent ? parent->InverseTransformPoint(bounds.Center) : bounds.Center;
    // The camera backs off by the box's diagonal plus 10, so that larger sectors are seen from
    // further away: a size of (6, 0, 8) has a diagonal of 10 and puts it 20 before the centre.
    // Half the length of the extents shifts it sideways.
    const Vector3 target(centre.x + glm::length(bounds.Extents) * 0.5f, centre.y - Constants::FOCUS_Y_OFFSET,
                         centre.z - glm::length(bounds.Size()) - 10);
    // Overwrites the distance of the free view, which is why KeepFramingBeforeSelection must have
    // stored it by now.
    m_distance = target.z;
    // There is no stop when the clock runs out: the target is worked out anew each frame, and the
    // camera has to stay on it while the rig still turns.
    m_cachedTransform->SetLocalPosition(
        Engine::Lerp(m_cachedTransform->LocalPosition(), target, m_mapTime->TotalTime()));
}

void GalaxyMapCamera::SelectSectorByObject(const Ref<Engine::SceneObject>& object) {
    if (!object || !m_mapTime) return;
    KeepFramingBeforeSelection();
    // No finger was released here to restart the clock, so without this the camera could jump to
    // the sector instead of easing.
    m_mapTime->ResetTime();
    const auto collider = object->FindChild("Collider");
    // Without such a child the sector is still selected, but UpdateFocusVector has nothing to aim
    // at and the camera stays where it is.
    LastColliderSelected = collider ? collider->GetComponent<Engine::Collider>() : nullptr;
    SelectOrDeselectSector(object);
    CurrentZoomLevel = ZoomLevel::Selected;
    UpdateZoomPercent();
}

void GalaxyMapCamera::TAFDeselect() {
    if (!m_mapTime) return;
    m_mapTime->ResetTime();
    // Steps out one level a call, from Selected to Middle and from Middle to Far. Near and Far
    // keep their level and distance.
    if (CurrentZoomLevel == ZoomLevel::Selected) {
        CurrentZoomLevel = ZoomLevel::Middle;
        Reset();
    } else if (CurrentZoomLevel == ZoomLevel::Middle) {
        CurrentZoomLevel = ZoomLevel::Far;
        m_distance = Settings->ZoomMinBounds;
    }
    UpdateZoomPercent();
}

void GalaxyMapRotator::Describe(Fields<GalaxyMapRotator>& fields) {
    fields.Base<Component>().Add("GalaxyCamera", &GalaxyMapRotator::GalaxyCamera);
}

float GalaxyMapRotator::TouchDistanceToScreenPercentVertical(float distance) {
    return distance / static_cast<float>(Engine::Screen::Height());
}

Ref<Engine::Transform> GalaxyMapRotator::TiltPivot() const {
    // The turn is kept on this object and the tilt and shift on its parent, so neither overwrites
    // the other. Without a parent one transform takes all of them.
    const auto parent = GetSceneObject()->Parent();
    return parent ? parent->GetTransform() : GetTransform();
}

void GalaxyMapRotator::SetForwardComp(float offset) {
    // Stored as well as applied, because LerpVelocity writes the stored offset back while the map
    // coasts.
    m_forwardOffset = offset;
    TiltPivot()->SetLocalPosition({0, 0, offset});
}

void GalaxyMapRotator::OnStart() {
    // Shares the camera's settings object if it is there by now, and otherwise works from defaults
    // of its own.
    m_settings = GalaxyCamera && GalaxyCamera->Settings ? GalaxyCamera->Settings : Make<GalaxyMapSettings>();
    m_rotation = m_settings->MapRotationStart;
    // The map opens at the tilt that its scene gives the pivot, and comes back to it when a sector is let go; a tilt of
    // 0 would turn the map edge-on, its sectors in a row across the screen and some of them under the HUD.
    if (const auto pivot = TiltPivot()) {
        const float tilt = Engine::ToEuler(pivot->LocalRotation()).x;
        // Brings the angle into the range around 0, so that 330 becomes -30 and can be compared
        // with TiltMin and TiltMax.
        m_tilt = tilt > 180 ? tilt - 360 : tilt;
    }
    if (const auto starBurst = Engine::SceneObject::Find("StarBurst")) {
        // Put under this object, at its origin, so that it turns together with the map.
        starBurst->SetParent(GetSceneObject());
        starBurst->GetTransform()->SetLocalPosition(Vector3(0));
    }
}

float GalaxyMapRotator::ClampRotation(float rotation) const {
    const float zoom = GalaxyCamera ? GalaxyCamera->Zoom : 1;
    // The limits grow with the zoom: -20 to 20 becomes -40 to 40 at a zoom of 2.
    return Engine::Clamp(rotation, m_settings->MapRotationStartMin * zoom, zoom * m_settings->MapRotationStartMax);
}

float GalaxyMapRotator::ClampOffset(float offset) const {
    return Engine::Clamp(offset, m_settings->MapTranslationYMin, m_settings->MapTranslationYMax);
}

void GalaxyMapRotator::OnFrame() {
    if (!m_settings || !GalaxyCamera) return;
    const auto input = Input();
    if (input && !input->IsOverUI && GalaxyCamera->CurrentZoomLevel != GalaxyMapCamera::ZoomLevel::Selected) {
        if (input->NumTouches == 1 && input->Pointers[0]) {
            UpdateSinglePointer(*input->Pointers[0]);
        } else if (input->NumTouches == 2 && input->Pointers[0] && input->Pointers[1]) {
            ApplyTilt(*input->Pointers[0], *input->Pointers[1]);
        }
    }
    // One of three movements runs each frame: towards the selected sector, back from it, or
    // coasting after a drag. Only a drag clears m_wasAtLocation, so after a selection the map does
    // not coast until it has been dragged again.
    if (GalaxyCamera->LastColliderSelected) {
        GoToPointLocation();
    } else if (m_wasAtLocation) {
        ResetFromLocation();
    } else {
        LerpVelocity();
    }
}

void GalaxyMapRotator::UpdateSinglePointer(const PointerData& pointer) {
    switch (pointer.State) {
        // Starts the coasting: LerpVelocity runs while this time is below 1, and dragging holds it
        // at 1 because the drag sets the pose itself.
        case PointerState::Released: m_inertiaTime = 0; break;
        case PointerState::Dragging: {
            m_inertiaTime = 1;
            const Vector2 delta = pointer.DeltaPosition;
            const float zoom = GalaxyCamera->Zoom;
            // Only the larger part of the movement counts, so a drag of (10, 4) turns the map and
            // does not shift it.
            if (std::abs(delta.x) > std::abs(delta.y)) {
                // Divided by the zoom, so the same drag turns half as far at a zoom of 2. The step
                // is also kept as the speed to coast with.
                const float v = delta.x * -Constants::DRAG_MODIFIER / zoom;
                m_velocity.x = v;
                m_rotation = ClampRotation(m_rotation + v);
                GetTransform()->SetLocalRotation(Engine::AngleAxis(m_rotation, Engine::Axis::Up));
            } else {
                const float v = delta.y * -Constants::DRAG_MODIFIER / zoom;
                m_velocity.y = v;
                m_forwardOffset = ClampOffset(m_forwardOffset + v);
                // Remembered as the place the pivot returns to after a sector has been visited.
                m_returnPosition = {0, 0, m_forwardOffset};
                TiltPivot()->SetLocalPosition(m_returnPosition);
            }
            // Smaller movements leave FreezeFocus alone, so a finger that trembles slightly can
            // still tap.
            if (std::abs(delta.x) > Constants::DRAG_MIN_MOVE || std::abs(delta.y) > Constants::DRAG_MIN_MOVE) {
                GalaxyCamera->FreezeFocus = true;
            }
            m_wasAtLocation = false;
            break;
        }
        case PointerState::Began: GalaxyCamera->FreezeFocus = false; break;
        default: break;
    }
}

void GalaxyMapRotator::ApplyTilt(const PointerData& first, const PointerData& second) {
    const float dy0 = first.DeltaPosition.y;
    const float dy1 = second.DeltaPosition.y;
    const float average = TouchDistanceToScreenPercentVertical((dy0 + dy1) * 0.5f);
    // Both fingers must move the same way, by more than 5 pixels on average: 6 and 8 tilt the map,
    // while 6 and -8 have a negative product and are left to the pinch.
    if (dy0 * dy1 <= 0 || std::abs(average) <= TouchDistanceToScreenPercentVertical(5)) return;
    m_tilt = Engine::Clamp(m_tilt + average * -Constants::TILT_MODIFIER, m_settings->TiltMin, m_settings->TiltMax);
    TiltPivot()->SetLocalRotation(Engine::AngleAxis(m_tilt, Engine::Axis::Right));
}

void GalaxyMapRotator::LerpVelocity() {
    if (m_inertiaTime >= 1) return;
    m_inertiaTime += Engine::Time::DeltaTime() * m_settings->VelocityRate;
    // The speed fades from its current value by a share that grows each frame, so the map slows
    // gently at first and then stops.
    m_velocity = Engine::Lerp(m_velocity, Vector2(0), m_inertiaTime);
    m_rotation = ClampRotation(m_rotation);
    m_forwardOffset = ClampOffset(m_forwardOffset);
    GetTransform()->SetLocalRotation(Engine::AngleAxis(m_rotation, Engine::Axis::Up));
    TiltPivot()->SetLocalPosition({0, 0, m_forwardOffset});
    // Added after the pose has been written, so the step shows in the next coasting frame, once
    // the clamps above have limited it.
    m_rotation += m_velocity.x;
    m_forwardOffset += m_velocity.y;
}

void GalaxyMapRotator::GoToPointLocation() {
    const auto& collider = GalaxyCamera->LastColliderSelected;
    const float t = GalaxyCamera->MapTime() ? GalaxyCamera->MapTime()->TotalTime() : 1;
    const auto& transform = GetTransform();
    const Vector3 d = collider->GetTransform()->Position() - transform->Position();
    const Quaternion wanted = Engine::LookRotation({-d.x, d.y, d.z}, transform->Up());
    // Eased from the current rotation with the camera's clock, so that the turn and the camera's
    // approach end together.
    transform->SetRotation(Engine::Lerp(transform->Rotation(), wanted, t));
    const auto pivot = TiltPivot();
    pivot->SetLocalRotation(Engine::Lerp(pivot->LocalRotation(),
                                         Engine::AngleAxis(Constants::MAP_RIGHT_ANGLE, Engine::Axis::Right),
                                         t * Constants::MAP_RIGHT_ANGLE_SPEED));
    // The stored rotation and tilt are not touched on the way to a sector, which lets
    // ResetFromLocation lead back to them.
    m_wasAtLocation = true;
}

void GalaxyMapRotator::ResetFromLocation() {
    const float t = GalaxyCamera->MapTime() ? GalaxyCamera->MapTime()->TotalTime() : 1;
    // The way back is over when the clock has run out; later frames also end here until a drag
    // takes over.
    if (t >= 1) return;
    m_velocity.x = Engine::Lerp(m_velocity.x, 0.0f, t * Constants::VEL_MODIFIER);
    // What is left of the drag's speed still turns the map a little on the way back, within the
    // same limits.
    m_rotation = ClampRotation(m_rotation + m_velocity.x);
    const auto& transform = GetTransform();
    transform->SetLocalRotation(
        Engine::Lerp(transform->LocalRotation(), Engine::AngleAxis(m_rotation, Engine::Axis::Up), t));
    const auto pivot = TiltPivot();
    pivot->SetLocalRotation(Engine::Lerp(pivot->LocalRotation(), Engine::AngleAxis(m_tilt, Engine::Axis::Right), t));
    pivot->SetLocalPosition(Engine::Lerp(pivot->LocalPosition(), m_returnPosition, t));
}

void GalaxyMapController::Describe(Fields<GalaxyMapController>& fields) {
    fields.Base<Component>().Add("MapContainer", &GalaxyMapController::MapContainer);
}

}  // namespace Brask
