#pragma once

#include "core/fields.h"
#include "engine/math/geometry.h"
#include "engine/scene/component.h"

namespace Brask {

namespace Engine {
class RectTransform;
class SceneObject;
}  // namespace Engine

class ITutorialService;

/// Keeps a tutorial marker on the screen over the world object that the tutorial service points at, and in the
/// canvas's centre while that object is off screen.
class TutorialRepositioner final : public Engine::Component {
public:
    static void Describe(Fields<TutorialRepositioner>& fields);

    /// The marker.
    Ref<Engine::SceneObject> MovingObject;

private:
    void OnWake() override;
    void OnDisable() override { m_targetObject = nullptr; }
    void OnFrame() override;
    bool SetupTarget();

    Ref<ITutorialService> m_tutorialService;
    Ref<Engine::SceneObject> m_targetObject;
    Ref<Engine::RectTransform> m_movingRect;
    Vector2 m_canvasSizeVector;
    Vector2 m_halfCanvasSizeVector;
};

}  // namespace Brask
