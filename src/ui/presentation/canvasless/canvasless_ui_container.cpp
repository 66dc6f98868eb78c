/*
 * Turns the distance between a container and its camera into a base sorting order, and raises an
 * event when that distance changes. In the game's variant the application's update leads through
 * OnRelativePositionToCameraChanged to CalculateNewSortingOrder, which finds the camera, compares
 * squared distances and stores the order that the event then carries. The subscription to that
 * update lasts from enable to disable and goes through the manager fetched on waking.
 */
#include "ui/presentation/canvasless/canvasless_ui_container.h"

#include <cmath>

#include "contracts/world/i_game_camera.h"
#include "core/fields.h"
#include "core/numbers.h"
#include "engine/math/vector.h"
#include "engine/scene/scene_object.h"
#include "foundation/frame/i_application_manager.h"
#include "ui/binding/binders/brask_binder_utils.h"

namespace Brask {

void CanvaslessUIContainer::Describe(Fields<CanvaslessUIContainer>& fields) {
    fields.Base<Component>().Add("Camera", &CanvaslessUIContainer::Camera);
}

void CanvaslessUIContainer::OnRelativePositionToCameraChanged() {
    // Without listeners nothing is calculated, so the remembered distance stays old and the first
    // call after one joins can still report a change.
    if (BaseSortingOrderChanged.HasListeners() && CalculateNewSortingOrder()) {
        BaseSortingOrderChanged.Raise(m_currentBaseSortingOrder);
    }
}

bool CanvaslessUIContainer::CalculateNewSortingOrderFast() {
    const Vector3 offset = OffsetToCamera();
    const int order = FloorToInt(offset.x + offset.y + offset.z);
    return std::exchange(m_currentBaseSortingOrder, order) != order;
}

bool CanvaslessUIContainer::CalculateNewSortingOrder() {
    // The search is repeated on later calls while no camera is found, or once the weak reference
    // has lost its camera.
    if (!Camera) Camera = GetRelevantCamera();
    if (!Camera) return false;
    const float distanceSquared = Engine::SquaredLength(OffsetToCamera());
    if (Approximately(distanceSquared, m_previousDistanceSquared)) return false;
    m_previousDistanceSquared = distanceSquared;
    // Rounds down before negating: a squared distance of 12.25 gives 3.5, then 3, then an order of
    // -3. Moving on to 3.9 still returns true, though the order stays -3.
    m_currentBaseSortingOrder = -FloorToInt(std::sqrt(distanceSquared));
    return true;
}

Vector3 CanvaslessUIContainer::OffsetToCamera() const {
    return Camera->GetTransform()->Position() - GetTransform()->Position();
}

void BraskCanvaslessUIContainer::OnWake() {
    m_applicationManager = BraskBinderUtils::FetchService<IApplicationManager>(GetSceneObject());
}

void BraskCanvaslessUIContainer::OnEnable() {
    if (const auto application = m_applicationManager.Lock()) {
        application->OnUpdate.Add(Bind(this, &BraskCanvaslessUIContainer::OnApplicationUpdate));
    }
}

void BraskCanvaslessUIContainer::OnDisable() {
    if (const auto application = m_applicationManager.Lock()) {
        application->OnUpdate.Remove(Bind(this, &BraskCanvaslessUIContainer::OnApplicationUpdate));
    }
}

Ref<Engine::Camera> BraskCanvaslessUIContainer::GetRelevantCamera() const {
    const auto game = IGameCamera::Active();
    return game ? game->Camera() : nullptr;
}

}  // namespace Brask
