#pragma once

#include "engine/scene/transform.h"

namespace Brask {

/// Takes its target's world rotation every frame.
class CopyRotation final : public Engine::Component {
public:
    static void Describe(Fields<CopyRotation>& fields);

    Ref<Engine::Transform> Target;

private:
    void OnFrame() override;
};

/// Follows its target in the world on chosen axes. The other axes get the local values that it woke with.
class MatchTransforms final : public Engine::Component {
public:
    static void Describe(Fields<MatchTransforms>& fields);

    Ref<Engine::Transform> Target;
    bool MatchPosX = false;
    bool MatchPosY = false;
    bool MatchPosZ = false;
    bool MatchRotX = false;
    bool MatchRotY = false;
    bool MatchRotZ = false;

private:
    void OnWake() override;
    void OnFrame() override;

    Vector3 m_startCachedPos{0};
    Vector3 m_startCachedRot{0};
};

}  // namespace Brask
