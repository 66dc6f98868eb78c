/*
 * Tests rays, spheres and boxes against planes and boxes. The signed distance to a plane is the
 * shared measure: a ray divides it by how fast it nears the plane, and a frustum keeps a shape
 * unless it lies wholly behind one of its six planes. A box is stored as centre and half size, so
 * growing it to take something in goes through its corners.
 */
#include "engine/math/geometry.h"

#include <algorithm>

#include "core/fields.h"

namespace Brask::Engine {

// Distance uses the normalized member, which relies on Normal being declared before it.
Plane::Plane(const Vector3& normal, const Vector3& point)
    : Normal(Normalized(normal)), Distance(-glm::dot(Normal, point)) {}

std::optional<float> Plane::Raycast(const Ray& ray) const {
    const auto distance = Intersect(ray);
    // A ray that starts on the plane gets 0 from Intersect and so counts as a miss here.
    return distance && *distance > 0 ? distance : std::nullopt;
}

std::optional<float> Plane::Intersect(const Ray& ray) const {
    const float approach = glm::dot(ray.Direction, Normal);
    if (approach == 0) return std::nullopt;
    // From 6 above a plane that faces up, a ray straight down has an approach of -1, and -6 / -1
    // gives 6.
    return -DistanceTo(ray.Origin) / approach;
}

void Bounds::Describe(Fields<Bounds>& fields) {
    fields.Add("Center", &Bounds::Center).Add("Extents", &Bounds::Extents);
}

void Bounds::Encapsulate(const Vector3& point) {
    *this = FromMinMax(glm::min(Min(), point), glm::max(Max(), point));
}

void Bounds::Encapsulate(const Bounds& other) {
    *this = FromMinMax(glm::min(Min(), other.Min()), glm::max(Max(), other.Max()));
}

bool Bounds::Contains(const Vector3& point) const {
    // A box of no size stands for the point, so points on the faces count as inside.
    return Intersects(Bounds(point, Vector3(0)));
}

bool Bounds::Intersects(const Bounds& other) const {
    return glm::all(glm::lessThanEqual(Min(), other.Max())) && glm::all(glm::greaterThanEqual(Max(), other.Min()));
}

Vector3 Bounds::ClosestPoint(const Vector3& point) const {
    return glm::min(glm::max(point, Min()), Max());
}

std::optional<float> Bounds::Raycast(const Ray& ray) const {
    // The stretch of the ray inside the box is narrowed axis by axis, and an empty stretch is a
    // miss. Starting at 0 gives 0 from inside and rules out boxes behind the origin.
    float enter = 0;
    float leave = Infinity;
    for (int axis = 0; axis < 3; ++axis) {
        const float toMin = Min()[axis] - ray.Origin[axis];
        const float toMax = Max()[axis] - ray.Origin[axis];
        const float step = ray.Direction[axis];
        if (step == 0) {
            // Parallel to these two faces, the ray either starts between them or never gets there.
            // Dividing by the zero step could give 0 / 0.
            if (toMin > 0 || toMax < 0) return std::nullopt;
            continue;
        }
        enter = std::max(enter, std::min(toMin / step, toMax / step));
        leave = std::min(leave, std::max(toMin / step, toMax / step));
    }
    return enter <= leave ? std::optional(enter) : std::nullopt;
}

Bounds Bounds::Transformed(const Matrix4& matrix) const {
    Vector3 extents(0);
    // Absolute values add up how far each half edge reaches along each world axis: half sizes of 1
    // turned by 45 degrees about z reach about 1.41 in x and y.
    for (int axis = 0; axis < 3; ++axis) extents += glm::abs(Vector3(matrix[axis]) * Extents[axis]);
    return {MultiplyPoint(matrix, Center), extents * 2.0f};
}

Frustum Frustum::FromMatrix(const Matrix4& worldToClip) {
    const Matrix4 rows = glm::transpose(worldToClip);
    Frustum frustum;
    for (int side = 0; side < 6; ++side) {
        // In clip space, even sides ask for w + axis >= 0 and odd ones for w - axis >= 0, so sides
        // 0 and 1 both use the x row.
        const Vector4 equation = side % 2 == 0 ? rows[3] + rows[side / 2] : rows[3] - rows[side / 2];
        const float length = glm::length(Vector3(equation));
        // A far plane beyond what floats resolve has no normal; it then keeps everything.
        frustum.Planes[side] =
            length == 0 ? Plane(Vector3(0), Infinity) : Plane(Vector3(equation) / length, equation.w / length);
    }
    return frustum;
}

bool Frustum::Intersects(const BoundingSphere& sphere) const {
    return std::ranges::all_of(Planes,
                               [&](const Plane& plane) { return plane.DistanceTo(sphere.Center) >= -sphere.Radius; });
}

bool Frustum::Intersects(const Bounds& bounds) const {
    return std::ranges::all_of(Planes, [&](const Plane& plane) {
        // The right side is the box's reach along the normal: half sizes of 1 and a normal of
        // (0.6, 0.8, 0) give 1.4.
        return plane.DistanceTo(bounds.Center) >= -glm::dot(glm::abs(plane.Normal), bounds.Extents);
    });
}

}  // namespace Brask::Engine
