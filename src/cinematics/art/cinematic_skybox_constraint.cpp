/*
 * Copies the rotation of one transform to another on each late frame and leaves its position
 * alone; while either of the two is unset, nothing happens.
 */
#include "cinematics/art/cinematic_skybox_constraint.h"

#include "engine/scene/transform.h"

namespace Brask {

void CinematicSkyboxConstraint::Describe(Fields<CinematicSkyboxConstraint>& fields) {
    fields.Base<Engine::Component>()
        .Add("SourceTransform", &CinematicSkyboxConstraint::SourceTransform)
        .Add("DestinationTransform", &CinematicSkyboxConstraint::DestinationTransform);
}

void CinematicSkyboxConstraint::OnLateFrame() {
    if (SourceTransform && DestinationTransform) DestinationTransform->SetRotation(SourceTransform->Rotation());
}

}  // namespace Brask
