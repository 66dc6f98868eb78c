#pragma once

#include <array>
#include <optional>

#include "engine/math/matrix.h"
#include "engine/math/vector.h"

namespace Brask {
template <class T>
class Fields;
}

namespace Brask::Engine {

/// A half-line with a direction of unit length.
struct Ray {
    Ray() = default;
    Ray(const Vector3& origin, const Vector3& direction) : Origin(origin), Direction(Normalized(direction)) {}

    Vector3 GetPoint(float distance) const { return Origin + Direction * distance; }

    Vector3 Origin{0};
    Vector3 Direction = Axis::Forward;
};

/// The points p with dot(Normal, p) + Distance = 0.
struct Plane {
    Plane() = default;
    Plane(const Vector3& normal, float distance) : Normal(Normalized(normal)), Distance(distance) {}
    Plane(const Vector3& normal, const Vector3& point);

    /// Positive on the side that the normal faces.
    float DistanceTo(const Vector3& point) const { return glm::dot(Normal, point) + Distance; }
    /// The distance along the ray; nothing when the ray runs parallel or points away.
    std::optional<float> Raycast(const Ray& ray) const;
    /// The same, negative where the plane lies behind the ray's origin; nothing only for a parallel ray.
    std::optional<float> Intersect(const Ray& ray) const;

    Vector3 Normal = Axis::Up;
    float Distance = 0;
};

struct BoundingSphere {
    Vector3 Center{0};
    float Radius = 0;
};

/// An axis-aligned box.
struct Bounds {
    Bounds() = default;
    Bounds(const Vector3& center, const Vector3& size) : Center(center), Extents(size * 0.5f) {}
    static Bounds FromMinMax(const Vector3& min, const Vector3& max) { return {(min + max) * 0.5f, max - min}; }
    static void Describe(Fields<Bounds>& fields);

    Vector3 Min() const { return Center - Extents; }
    Vector3 Max() const { return Center + Extents; }
    Vector3 Size() const { return Extents * 2.0f; }

    void Encapsulate(const Vector3& point);
    void Encapsulate(const Bounds& other);
    /// Grows the size by `amount` on every axis.
    void Expand(float amount) { Extents += amount * 0.5f; }

    bool Contains(const Vector3& point) const;
    bool Intersects(const Bounds& other) const;
    Vector3 ClosestPoint(const Vector3& point) const;
    /// The distance along the ray to the box: 0 from inside, nothing for a miss.
    std::optional<float> Raycast(const Ray& ray) const;
    /// The box around this one after it has been transformed.
    Bounds Transformed(const Matrix4& matrix) const;

    bool operator==(const Bounds&) const = default;

    Vector3 Center{0};
    /// Half the size.
    Vector3 Extents{0};
};

/// What a camera sees. Shapes that are not finite lie outside.
struct Frustum {
    static Frustum FromMatrix(const Matrix4& worldToClip);

    bool Contains(const Vector3& point) const { return Intersects(BoundingSphere{point, 0}); }
    bool Intersects(const BoundingSphere& sphere) const;
    bool Intersects(const Bounds& bounds) const;

    /// Left, right, bottom, top, near, far; all face inwards.
    std::array<Plane, 6> Planes;
};

}  // namespace Brask::Engine
