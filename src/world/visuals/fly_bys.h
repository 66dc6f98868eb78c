#pragma once

#include <vector>

#include "engine/scene/component.h"

namespace Brask {

namespace Engine {
class RoutineHandle;
}  // namespace Engine

/// Destroys its target once its renderer has stayed out of every camera's view for `Delay` seconds.
class DestroyInvisible final : public Engine::Component {
public:
    static void Describe(Fields<DestroyInvisible>& fields);

    float Delay = 5;
    Ref<Engine::SceneObject> DestroyTarget;

private:
    void OnWake() override { StartWait(); }
    void OnBecameVisible() override;
    void OnBecameInvisible() override;
    void StartWait();

    Ref<Engine::RoutineHandle> m_wait;
};

/// Moves its object every frame by a velocity in world space.
class MoveByVelocity final : public Engine::Component {
public:
    static void Describe(Fields<MoveByVelocity>& fields);

    Vector3 Velocity{0};

private:
    void OnFrame() override;
};

/// Sends a decorative object across the scene now and every `Interval` seconds.
class FlyByInstantiator final : public Engine::Component {
public:
    static void Describe(Fields<FlyByInstantiator>& fields);

    void FlyByObject();

    std::vector<Ref<MoveByVelocity>> FlyByObjects;
    float Interval = 5;

private:
    void OnStart() override;
};

}  // namespace Brask
