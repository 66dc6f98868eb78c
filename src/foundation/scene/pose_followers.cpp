/*
 * Makes an object follow a target's pose, either its whole rotation or chosen axes. Both
 * components read the target each frame and write their own transform, and without a target they
 * leave it alone. The per-axis one relies on the values stored at wake.
 */
#include "foundation/scene/pose_followers.h"

#include "core/fields.h"

namespace Brask {

void CopyRotation::Describe(Fields<CopyRotation>& fields) {
    fields.Base<Component>().Add("Target", &CopyRotation::Target);
}

void CopyRotation::OnFrame() {
    if (Target) GetTransform()->SetRotation(Target->Rotation());
}

void MatchTransforms::Describe(Fields<MatchTransforms>& fields) {
    fields.Base<Component>()
        .Add("Target", &MatchTransforms::Target)
        .Add("MatchPosX", &MatchTransforms::MatchPosX)
        .Add("MatchPosY", &MatchTransforms::MatchPosY)
        .Add("MatchPosZ", &MatchTransforms::MatchPosZ)
        .Add("MatchRotX", &MatchTransforms::MatchRotX)
        .Add("MatchRotY", &MatchTransforms::MatchRotY)
        .Add("MatchRotZ", &MatchTransforms::MatchRotZ);
}

void MatchTransforms::OnWake() {
    m_startCachedPos = GetTransform()->LocalPosition();
    m_startCachedRot = GetTransform()->LocalEulerAngles();
}

void MatchTransforms::OnFrame() {
    if (!Target) return;
    const glm::bvec3 position(MatchPosX, MatchPosY, MatchPosZ), rotation(MatchRotX, MatchRotY, MatchRotZ);
    // With a bool vector `glm::mix` picks instead of blending: cached (1, 2, 3), target (7, 8, 9)
    // and only `MatchPosY` set give (1, 8, 3).
    if (glm::any(position)) GetTransform()->SetPosition(glm::mix(m_startCachedPos, Target->Position(), position));
    if (glm::any(rotation)) GetTransform()->SetEulerAngles(glm::mix(m_startCachedRot, Target->EulerAngles(), rotation));
}

}  // namespace Brask
