/*
 * Turns a list of points into a ribbon of triangles, rebuilt on each draw because its sideways
 * direction depends on the camera. The points are first brought to world space, then each gives
 * two vertices and each gap between neighbours gives two triangles. Changes to the points are
 * reported through `ShownChanges`, while the public width, colour and flag fields are plain values
 * that report nothing here.
 */
#include "engine/render/line_renderer.h"

#include "core/fields.h"
#include "engine/render/camera.h"
#include "engine/render/i_renderer.h"
#include "engine/scene/shown_changes.h"
#include "engine/scene/transform.h"

namespace Brask::Engine {

void LineRenderer::Describe(Fields<LineRenderer>& fields) {
    fields.Base<Drawable>()
        .Add("Positions", &LineRenderer::m_positions)
        .Add("UseWorldSpace", &LineRenderer::UseWorldSpace)
        .Add("Loop", &LineRenderer::Loop)
        .Add("StartWidth", &LineRenderer::StartWidth)
        .Add("EndWidth", &LineRenderer::EndWidth)
        .Add("StartColor", &LineRenderer::StartColor)
        .Add("EndColor", &LineRenderer::EndColor);
}

void LineRenderer::SetPositionCount(int count) {
    // A negative count empties the list; without the clamp the cast would turn it into a huge
    // size.
    m_positions.resize(static_cast<size_t>(std::max(count, 0)), Vector3(0));
    ShownChanges::Mark();
}

Vector3 LineRenderer::GetPosition(int index) const {
    return At(m_positions, index);
}

void LineRenderer::SetPosition(int index, const Vector3& position) {
    if (std::exchange(At(m_positions, index), position) != position) ShownChanges::Mark();
}

Matrix4 LineRenderer::PointsToWorld() const {
    return UseWorldSpace ? Matrix4(1) : GetTransform()->LocalToWorld();
}

Bounds LineRenderer::WorldBounds() const {
    if (m_positions.empty()) return Bounds(GetTransform()->Position(), Vector3(0));
    const Matrix4 toWorld = PointsToWorld();
    // Seeded with the first point, since an empty box at the origin would stretch the bounds to
    // reach there.
    Bounds bounds(MultiplyPoint(toWorld, m_positions.front()), Vector3(0));
    for (const Vector3& point : m_positions) bounds.Encapsulate(MultiplyPoint(toWorld, point));
    bounds.Expand(std::max(StartWidth, EndWidth));
    return bounds;
}

void LineRenderer::Draw(IRenderer& renderer, const Camera& camera) {
    const size_t count = m_positions.size();
    if (count < 2) return;
    const Matrix4 toWorld = PointsToWorld();
    std::vector<Vector3> points;
    points.reserve(count + 1);
    for (const Vector3& point : m_positions) points.push_back(MultiplyPoint(toWorld, point));
    // The closing point is a real extra entry, so a loop of 3 points has 4 and draws 3 segments.
    if (Loop) points.push_back(points.front());

    const Vector3 eye = camera.GetTransform()->Position();
    const Vector3 cameraForward = camera.GetTransform()->Forward();
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    vertices.reserve(points.size() * 2);
    const size_t last = points.size() - 1;
    for (size_t i = 0; i <= last; ++i) {
        // The direction at a point runs from its previous to its next neighbour, which shares a
        // bend between both segments; the two ends use their single segment.
        const Vector3 along = points[std::min(i + 1, last)] - points[i == 0 ? 0 : i - 1];
        // An orthographic camera looks the same way everywhere; a perspective one looks from its position.
        const Vector3 toEye = camera.Orthographic ? -cameraForward : eye - points[i];
        Vector3 side = glm::cross(along, toEye);
        // The cross product vanishes where neighbours coincide or the line points straight at the
        // eye. Normalising it would give NaN, so a fixed side is used there.
        side = glm::dot(side, side) > 1e-12f ? glm::normalize(side) : Axis::Right;
        // Counts points, not distance: of 3 points the middle one gets 0.5 however they are
        // spaced. `last` is at least 1 here, so this never divides by zero.
        const float t = static_cast<float>(i) / static_cast<float>(last);
        const float halfWidth = Lerp(StartWidth, EndWidth, t) * 0.5f;
        const Color32 tint = Lerp(StartColor, EndColor, t);
        vertices.push_back({points[i] - side * halfWidth, {t, 0}, tint});
        vertices.push_back({points[i] + side * halfWidth, {t, 1}, tint});
        if (i == last) continue;
        // Point i owns vertices 2i and 2i + 1, so segment 1 adds 2, 3, 5 and 2, 5, 4.
        const auto corner = static_cast<uint32_t>(i * 2);
        indices.insert(indices.end(), {corner, corner + 1, corner + 3, corner, corner + 3, corner + 2});
    }
    renderer.DrawTriangles(vertices, indices, {.Surface = SharedMaterial()});
}

}  // namespace Brask::Engine
