#pragma once

#include "engine/scene/component.h"

namespace Brask {

namespace Engine {
class Transform;
}

/// Turns a skybox camera with the camera of the cinematic that shows, once a late frame.
class CinematicSkyboxConstraint final : public Engine::Component {
public:
    static void Describe(Fields<CinematicSkyboxConstraint>& fields);

    Ref<Engine::Transform> SourceTransform;
    Ref<Engine::Transform> DestinationTransform;

private:
    void OnLateFrame() override;
};

}  // namespace Brask
