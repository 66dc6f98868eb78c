/*
 * Keeps a ground position inside a polygon, and blends camera settings by where a point lies in a
 * rectangle. The polygon is built from marker objects: their hull is found, pushed outwards and
 * sorted into edge order, because the containment and nearest-point queries treat neighbours in
 * Points as edges. World x and z are held as the x and y of a Vector2. The rectangle part stands
 * apart: it takes a world point into local space, turns local z into a blend factor and rewrites
 * the caller's settings.
 */
#include "world/cameras/camera_bounds.h"

#include "contracts/world/camera_modes.h"
#include "core/numbers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "world/geometry/line_utils.h"

namespace Brask {

void CameraBounds::Describe(Fields<CameraBounds>& fields) {
    fields.Base<Component>().Add("Points", &CameraBounds::Points);
}

Vector3 CameraBounds::ClosestPointInBounds(const Vector3& position) const {
    const Vector2 flat(position.x, position.z);
    if (ContainsPoint(flat)) return position;
    const Vector2 closest = GetClosestPointOnPolygon(flat);
    // The y of the flat point is world z, so it goes back into the third component.
    return {closest.x, position.y, closest.y};
}

bool CameraBounds::ContainsPoint(const Vector2& point) const {
    // The half-open crossing rule: a test line through a vertex counts exactly one of its two edges, so a point inside
    // is never taken for one outside.
    bool inside = false;
    for (size_t i = 0; i < Points.size(); ++i) {
        const Vector2& a = Points[i];
        const Vector2& b = Points[(i + 1) % Points.size()];
        if (LineUtils::RayUpCrossesSegment(point, a, b)) inside = !inside;
    }
    return inside;
}

// The box starts with no size at the origin and only grows, which is how the origin gets in:
// corners from (10, 10) to (20, 20) give a box from (0, 0, 0) to (20, 0, 20).
Engine::Bounds CameraBounds::GetContainingBounds() const {
    Engine::Bounds bounds(Vector3(0), Vector3(0));
    for (const auto& point : Points) bounds.Encapsulate(Vector3(point.x, 0, point.y));
    return bounds;
}

Vector2 CameraBounds::GetClosestPointOnLineSegment(const Vector2& point, const Vector2& a, const Vector2& b) {
    const Vector2 ab = b - a;
    const float length = glm::length(ab);
    // An edge of no length, as from two equal neighbouring points, would divide by zero below.
    if (Approximately(length, 0)) return a;
    // The point's projection as a fraction of the edge. For a = (0, 0), b = (10, 0) and point (4,
    // 3) it is 40 / 100 = 0.4, which gives (4, 0). Values below 0 or above 1 fall past an end and
    // are held at that end.
    const float s = glm::dot(point - a, ab) / (length * length);
    if (s < 0) return a;
    if (s > 1) return b;
    return a + ab * s;
}

// Tries each edge, the closing one included through the modulo. On a tie the earlier edge wins.
// Without points the loop does not run and the result is (0, 0).
Vector2 CameraBounds::GetClosestPointOnPolygon(const Vector2& point) const {
    Vector2 best(0);
    float bestDistance = Engine::Infinity;
    for (size_t i = 0; i < Points.size(); ++i) {
        const Vector2 closest = GetClosestPointOnLineSegment(point, Points[i], Points[(i + 1) % Points.size()]);
        const float distance = glm::distance(closest, point);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = closest;
        }
    }
    return best;
}

// The cross product of b - a and p - a. With a = (0, 0) and b = (1, 0), the point (0, 1) gives 1,
// (0, -1) gives -1, and a point on the line gives 0.
float CameraBounds::CheckSide(const Vector2& a, const Vector2& b, const Vector2& p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// The leftmost and rightmost points are surely on the hull, and the line between them splits the
// rest into two sets that FindHull works through. The result comes in order of discovery, not
// around the edge, so BuildFromTransforms sorts it afterwards.
std::vector<Vector2> CameraBounds::QuickHull(std::vector<Vector2> points) {
    std::vector<Vector2> hull;
    if (points.empty()) return hull;
    Vector2 a = points.front();
    Vector2 b = points.front();
    for (const auto& point : points) {
        if (point.x < a.x) a = point;
        if (point.x > b.x) b = point;
    }
    hull.push_back(a);
    hull.push_back(b);
    points.erase(std::ranges::find(points, a));
    // When one point is both leftmost and rightmost it is already erased, so this search may find
    // nothing.
    if (const auto found = std::ranges::find(points, b); found != points.end()) points.erase(found);
    std::vector<Vector2> left;
    std::vector<Vector2> right;
    for (const auto& point : points) (CheckSide(a, b, point) >= 0 ? left : right).push_back(point);
    FindHull(hull, std::move(left), a, b);
    // The ends are swapped so that these points, too, lie left of the direction they are passed
    // with, as FindHull expects.
    FindHull(hull, std::move(right), b, a);
    return hull;
}

// Expects points on or left of the line from a to b. The farthest one is a hull corner, and the
// two new edges it forms are searched in the same way.
void CameraBounds::FindHull(std::vector<Vector2>& hull, std::vector<Vector2> points, const Vector2& a,
                            const Vector2& b) {
    if (points.empty()) return;
    Vector2 farthest = a;
    float farthestDistance = 0;
    for (const auto& point : points) {
        // LineDistance is the true distance times the length of a to b. That factor is the same
        // for all points here, so the comparison still holds.
        const float distance = LineDistance(a, b, point);
        if (distance > farthestDistance) {
            farthestDistance = distance;
            farthest = point;
        }
    }
    // Points on the line from a to b, or on a or b themselves, add nothing to the hull; taking one would recurse on the
    // same set for ever.
    if (farthestDistance <= 0) return;
    hull.push_back(farthest);
    points.erase(std::ranges::find(points, farthest));
    std::vector<Vector2> first;
    std::vector<Vector2> second;
    // Points inside the triangle of a, farthest and b fail both tests and are dropped. With a =
    // (0, 0), farthest = (5, 5) and b = (10, 0), the point (5, 1) gives -20 on either side.
    for (const auto& point : points) {
        if (CheckSide(a, farthest, point) >= 0) first.push_back(point);
        if (CheckSide(farthest, b, point) >= 0) second.push_back(point);
    }
    FindHull(hull, std::move(first), a, farthest);
    FindHull(hull, std::move(second), farthest, b);
}

void CameraBounds::BuildFromTransforms(const Engine::Transform& transforms, float expandModifier) {
    std::vector<Vector2> points;
    for (const auto& child : transforms.GetSceneObject()->Children()) {
        const Vector3 position = child->GetTransform()->Position();
        points.emplace_back(position.x, position.z);
        for (const auto& grandchild : child->Children()) {
            const Vector3 inner = grandchild->GetTransform()->Position();
            // A grandchild at exactly its parent's position would only add a duplicate point.
            if (inner != position) points.emplace_back(inner.x, inner.z);
        }
    }
    std::vector<Vector2> hull = QuickHull(std::move(points));
    if (hull.empty()) {
        Points.clear();
        return;
    }
    Vector2 centroid(0);
    for (const auto& point : hull) centroid += point;
    centroid /= static_cast<float>(hull.size());
    // Moves each corner a fixed distance away from the centroid instead of scaling the shape. With
    // the centroid at (0, 0) and a modifier of 10, (30, 40) moves by (6, 8) to (36, 48).
    for (auto& point : hull) point += Engine::Normalized(point - centroid) * expandModifier;

    std::vector<Vector2> ordered{hull.front()};
    std::vector<Vector2> remaining(hull.begin() + 1, hull.end());
    if (!remaining.empty()) {
        // The second point gives the walk below its first heading, which needs two points.
        auto nearest = std::ranges::min_element(remaining, [&](const Vector2& x, const Vector2& y) {
            return glm::distance(x, ordered[0]) < glm::distance(y, ordered[0]);
        });
        ordered.push_back(*nearest);
        remaining.erase(nearest);
    }
    // Walking along an edge of a convex polygon, the next corner is the one that needs the
    // smallest turn, so the highest dot product wins. Going from (0, 0) to (1, 0) on a unit
    // square, (1, 1) scores 0 and (0, 1) about -0.71, so (1, 1) comes next.
    while (!remaining.empty()) {
        const Vector2 last = ordered.back();
        const Vector2 heading = Engine::Normalized(last - ordered[ordered.size() - 2]);
        // Starting from a real element keeps the erase below valid even when no candidate scores
        // above -1.
        auto next = remaining.begin();
        float bestDot = -1;
        for (auto it = remaining.begin(); it != remaining.end(); ++it) {
            const float dot = glm::dot(Engine::Normalized(*it - last), heading);
            if (dot > bestDot) {
                bestDot = dot;
                next = it;
            }
        }
        ordered.push_back(*next);
        remaining.erase(next);
    }
    Points = std::move(ordered);
}

void DynamicCameraSettings::Describe(Fields<DynamicCameraSettings>& fields) {
    fields.Base<Component>();
}

void RectangularDynamicCameraSettings::Describe(Fields<RectangularDynamicCameraSettings>& fields) {
    fields.Base<DynamicCameraSettings>()
        .Add("Size", &RectangularDynamicCameraSettings::Size)
        .Add("FirstSettings", &RectangularDynamicCameraSettings::FirstSettings)
        .Add("SecondSettings", &RectangularDynamicCameraSettings::SecondSettings)
        .Add("FirstSettingsRange", &RectangularDynamicCameraSettings::FirstSettingsRange)
        .Add("SecondSettingsRange", &RectangularDynamicCameraSettings::SecondSettingsRange)
        .Add("TransitionType", &RectangularDynamicCameraSettings::TransitionType);
}

// Runs on waking only, so later changes to the transform or to Size are not picked up. The inverse
// includes the scale, so Size and the ranges are in local units: at a scale of 2, a length of 100
// covers 200 in the world.
void RectangularDynamicCameraSettings::Init() {
    const auto& transform = GetTransform();
    m_inverse = Engine::ComposeInverseMatrix(transform->Position(), transform->Rotation(), transform->WorldScale());
    m_half = Size * 0.5f;
}

void RectangularDynamicCameraSettings::UpdateSettingsAtPoint(TouchCameraSettings& cameraSettings,
                                                             const Vector3& point) {
    const Vector3 local = Engine::MultiplyPoint(m_inverse, point);
    const float from1 = m_half.y - SecondSettingsRange;
    const float from2 = FirstSettingsRange - m_half.y;
    ApplySettings(cameraSettings, Remap01(local.z, from1, from2));
}

// Leaves the settings untouched unless both assets are set. Remap01 does not clamp t, so values
// outside 0 to 1 reach TweenUtils::GetValue as they are.
void RectangularDynamicCameraSettings::ApplySettings(TouchCameraSettings& settings, float t) const {
    if (!FirstSettings || !SecondSettings) return;
    const TouchCameraSettings& a = *FirstSettings;
    const TouchCameraSettings& b = *SecondSettings;
    // Only the fields listed here are blended; a new setting keeps the caller's value until it is
    // added.
    for (float TouchCameraSettings::* field :
         {&TouchCameraSettings::MinimumDistanceFromTarget, &TouchCameraSettings::MaximumDistanceFromTarget,
          &TouchCameraSettings::ZoomModifier, &TouchCameraSettings::RotationModifier,
          &TouchCameraSettings::TiltModifier, &TouchCameraSettings::RotationStart, &TouchCameraSettings::RotationRange,
          &TouchCameraSettings::MinMovementForTilt, &TouchCameraSettings::TiltStart,
          &TouchCameraSettings::TiltStartMaxZoom, &TouchCameraSettings::VelocityTime, &TouchCameraSettings::TiltRange,
          &TouchCameraSettings::TransitionTime, &TouchCameraSettings::Fov}) {
        settings.*field = Transition(t, a.*field, b.*field);
    }
}

}  // namespace Brask
