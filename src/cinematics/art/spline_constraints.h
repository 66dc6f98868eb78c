#pragma once

#include "engine/timeline/timeline_director.h"

namespace Brask {

class BezierSpline;

namespace Engine {
class Transform;
}

/// Keeps its object at a position along a spline, in percent, facing along it.
class SplineConstraint final : public Engine::Component {
public:
    static constexpr float FORWARD_PERCENT = 0.01F;

    static void Describe(Fields<SplineConstraint>& fields);

    /// `Spline`, or the selected one of `Splines` when several are used; null for none.
    Ref<BezierSpline> CurrentSpline() const;
    /// Places the object now.
    void Apply();

    Ref<BezierSpline> Spline;
    float PositionPercent = 0;
    bool UseMultipleSplines = false;
    int32_t SelectedSpline = 0;
    std::vector<Ref<BezierSpline>> Splines;
    Vector3 RotationOffset{0};

private:
    void OnStart() override;
    void OnFrame() override { Apply(); }

    WeakRef<Engine::Transform> m_myTransform;
};

/// A spline clip: the object moves from one fraction of the spline to another over the clip.
class SplineConstraintPlayable final : public Object {
public:
    static void Describe(Fields<SplineConstraintPlayable>& fields);

    Ref<BezierSpline> Spline;
    float StartPercent = 0;
    float EndPercent = 1;
};

/// Moves its bound object along the splines of its clips, blending by their weights from the pose before.
class SplineConstraintMixer final : public Engine::ITrackMixer {
public:
    void ProcessFrame(const Ref<Object>& binding, std::span<const Engine::MixerInput> inputs, float deltaTime) override;
};

/// Rolls the skybox slowly as the game camera pans.
class SkyboxRoll final : public Engine::Component {
public:
    static void Describe(Fields<SkyboxRoll>& fields);

    Ref<Engine::Transform> SkyboxCamera;
    Ref<Engine::Transform> CameraUp;
    /// Scene units of camera movement per degree of roll.
    float RollSpeed = 10000;

private:
    void OnStart() override;
    void OnFrame() override;

    WeakRef<Engine::Transform> m_rollTransform;
    WeakRef<Engine::Transform> m_transform;
    float m_rollSpeed = 0;
    float m_moveX = 0;
    float m_moveY = 0;
};

}  // namespace Brask
