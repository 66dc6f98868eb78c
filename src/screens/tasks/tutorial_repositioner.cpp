/*
 * Projects the target's world position through the main camera each frame and turns the result
 * into an offset from the canvas centre for the marker. OnWake fetches the service and the
 * marker's rect, SetupTarget finds the target and measures the canvas, and OnFrame looks for a
 * target again whenever it has none.
 */
#include "screens/tasks/tutorial_repositioner.h"

#include "engine/canvas/canvas.h"
#include "engine/canvas/rect_transform.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "foundation/service_context.h"
#include "services/game/guidance/i_tutorial_service.h"
#include "ui/binding/binders/brask_binder_utils.h"

namespace Brask {

void TutorialRepositioner::Describe(Fields<TutorialRepositioner>& fields) {
    fields.Base<Component>().Add("MovingObject", &TutorialRepositioner::MovingObject);
}

void TutorialRepositioner::OnWake() {
    if (const auto services = BraskBinderUtils::FetchServices(GetSceneObject())) {
        m_tutorialService = services->TryGetServiceProvider<ITutorialService>();
    }
    // Leaves m_movingRect null, which makes OnFrame return at once for good.
    if (!m_tutorialService || !MovingObject) return;
    m_movingRect = Engine::RectTransform::Ensure(MovingObject);
    m_movingRect->SetAnchoredPosition({0, 0});
    SetupTarget();
}

// Returns false while the service has no target. The canvas is measured here and not per frame;
// without a canvas both sizes are zero and the marker stays at the centre.
bool TutorialRepositioner::SetupTarget() {
    if (!m_tutorialService) return false;
    m_targetObject = m_tutorialService->GetTutorialGameObject();
    if (!m_targetObject) return false;
    const auto canvas = GetSceneObject()->GetComponentInParent<Engine::Canvas>();
    const auto canvasRect = canvas ? Engine::RectTransform::Ensure(canvas->GetSceneObject()) : nullptr;
    m_canvasSizeVector = canvasRect ? canvasRect->GetRect().Size() : Vector2();
    m_halfCanvasSizeVector = m_canvasSizeVector * 0.5f;
    return true;
}

void TutorialRepositioner::OnFrame() {
    if (!m_movingRect) return;
    // A destroyed object can still be referenced, so a null test alone would not notice that it is
    // gone.
    if ((!m_targetObject || m_targetObject->IsDestroyed()) && !SetupTarget()) return;
    const auto camera = Engine::Camera::Main();
    if (!camera) return;
    const Vector3 viewport = camera->WorldToViewportPoint(m_targetObject->GetTransform()->Position());
    if (viewport.x < 0 || viewport.x > 1 || viewport.y < 0 || viewport.y > 1) {
        m_movingRect->SetAnchoredPosition({0, 0});
        return;
    }
    // Viewport coordinates run from 0 to 1 from a corner, the marker's from the centre: on a 1000
    // by 600 canvas, (0.75, 0.5) gives (750 - 500, 300 - 300) = (250, 0).
    m_movingRect->SetAnchoredPosition({viewport.x * m_canvasSizeVector.x - m_halfCanvasSizeVector.x,
                                       viewport.y * m_canvasSizeVector.y - m_halfCanvasSizeVector.y});
}

}  // namespace Brask
