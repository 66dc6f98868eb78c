#pragma once

#include <vector>

#include "engine/math/geometry.h"
#include "engine/math/matrix.h"
#include "engine/scene/component.h"
#include "foundation/math/tween_utils.h"

namespace Brask {

class TouchCameraSettings;

/// A convex polygon on the ground plane that the user camera's look-at point may not leave. Points are (x, z), in order
/// around the polygon; the last joins the first.
class CameraBounds final : public Engine::Component {
public:
    static void Describe(Fields<CameraBounds>& fields);

    /// Inside, the position itself; outside, the nearest point of the edge at the position's height.
    Vector3 ClosestPointInBounds(const Vector3& position) const;
    bool ContainsPoint(const Vector2& point) const;
    /// A box at height 0 around the polygon and the origin.
    Engine::Bounds GetContainingBounds() const;
    Vector2 GetClosestPointOnPolygon(const Vector2& point) const;
    static Vector2 GetClosestPointOnLineSegment(const Vector2& point, const Vector2& a, const Vector2& b);

    /// Stores the hull of the markers under `transforms` and of their children, pushed out by `expandModifier` and
    /// ordered around its edge. An authoring step.
    void BuildFromTransforms(const Engine::Transform& transforms, float expandModifier);

    /// The convex hull of the points, which it consumes.
    static std::vector<Vector2> QuickHull(std::vector<Vector2> points);
    static void FindHull(std::vector<Vector2>& hull, std::vector<Vector2> points, const Vector2& a, const Vector2& b);
    /// Positive when p lies left of the direction from a to b.
    static float CheckSide(const Vector2& a, const Vector2& b, const Vector2& p);
    static float LineDistance(const Vector2& a, const Vector2& b, const Vector2& p) {
        return std::abs(CheckSide(a, b, p));
    }

    std::vector<Vector2> Points;
};

/// Camera settings that change with where the camera looks.
class IDynamicCameraSettings : public virtual Object {
public:
    /// Rewrites the settings for the world point.
    virtual void UpdateSettingsAtPoint(TouchCameraSettings& cameraSettings, const Vector3& point) = 0;
    virtual Ref<TouchCameraSettings> GetDefaultCameraSettings() const = 0;
};

class DynamicCameraSettings : public Engine::Component, public IDynamicCameraSettings {
public:
    static void Describe(Fields<DynamicCameraSettings>& fields);
};

/// Blends two settings assets by where the point lies along the rectangle's local z: the first up to
/// `FirstSettingsRange` inside its -z end, the second from `SecondSettingsRange` inside its +z end.
class RectangularDynamicCameraSettings final : public DynamicCameraSettings {
public:
    static void Describe(Fields<RectangularDynamicCameraSettings>& fields);

    Ref<TouchCameraSettings> GetDefaultCameraSettings() const override { return FirstSettings; }
    void UpdateSettingsAtPoint(TouchCameraSettings& cameraSettings, const Vector3& point) override;

    static float Remap01(float value, float from1, float from2) { return (value + from1) / (from1 - from2); }
    float Transition(float t, float a, float b) const { return TweenUtils::GetValue(TransitionType, t, a, b); }
    void ApplySettings(TouchCameraSettings& cameraSettings, float t) const;

    /// Only the second value is used: the length along local z.
    Vector2 Size{100, 100};
    Ref<TouchCameraSettings> FirstSettings;
    Ref<TouchCameraSettings> SecondSettings;
    float FirstSettingsRange = 25;
    float SecondSettingsRange = 25;
    TweenUtils::TweenTypes TransitionType = TweenUtils::TweenTypes::Linear;

private:
    void OnWake() override { Init(); }
    void Init();

    Engine::Matrix4 m_inverse{1.0f};
    Vector2 m_half{50, 50};
};

}  // namespace Brask
