#pragma once

#include <deque>
#include <vector>

#include "core/object.h"
#include "core/vectors.h"
#include "engine/math/geometry.h"

namespace Brask {

namespace Engine {
class BoxCollider;
}
class CameraBounds;

/// The pan velocity of the last drag step.
class CameraVelocity final : public Object {
public:
    void UpdatePointerDragParams(const Vector3& distance, float time);
    /// Forgets the velocity; the last displacement and its time stay.
    void Clear();
    const Vector3& GetVelocityDir() const { return m_velocityDir; }
    float GetVelocityLength() const { return m_velocityLength; }
    const Vector3& Distance() const { return m_distance; }
    float Time() const { return m_time; }

private:
    Vector3 m_distance{0};
    float m_time = 0;
    Vector3 m_velocityDir{0};
    float m_velocityLength = 0;
};

/// The mean of the last few per-frame changes of a gesture value; a frame without change forgets them.
class FloatVelocity final : public Object {
public:
    static constexpr int NUM_FRAMES_USED_FOR_CALCULATING_VELOCITY = 2;

    void Add(float value);
    void Clear() { m_values.clear(); }
    float GetVelocity() const;
    int Count() const { return static_cast<int>(m_values.size()); }

private:
    std::deque<float> m_values;
};

/// How far the camera must stand to see an area, and where a point must go to stay inside it.
namespace CameraUtils {

float GetDistanceCombinedBounds(const std::vector<Ref<Engine::BoxCollider>>& boxColliders, float fov);
float GetDistanceCombinedBounds(const CameraBounds& cameraBounds, float fov);
float CalculateCameraHeightToViewBounds(const Engine::Bounds& bounds, float fov);
/// The point itself when a collider's box holds it, else the nearest point of the boxes on the ground plane.
Vector3 ClosestPointInBounds(const std::vector<Ref<Engine::BoxCollider>>& boxColliders, const Vector3& position);

}  // namespace CameraUtils

}  // namespace Brask
