#include "world/geometry/bezier_spline_utils.h"

#include <cmath>

#include "world/geometry/seeded_random.h"

namespace Brask {

Ref<PolygonData> BezierSplineUtils::ConvertSplineToPolygons(BezierSpline& spline, float edgeLength) {
    auto polygon = Make<PolygonData>();
    UpdatePolygonData(*polygon, spline, edgeLength);
    polygon->Optimize();
    return polygon;
}

void BezierSplineUtils::UpdatePolygonData(PolygonData& polygonData, BezierSpline& spline, float maxLength) {
    polygonData.Clear();
    const float length = spline.Length();
    const int n = maxLength > 0 && length > 0 ? static_cast<int>(std::ceil(length / maxLength)) : 0;
    if (n == 0) {
        // Nothing to step along: the spline is a point.
        if (spline.KnotCount() > 0) polygonData.AddPoint(spline.GetPoint(0), spline.GetKnotCountAtVal(0));
    } else {
        for (int i = 0; i <= n; ++i) {
            const float t = (length / static_cast<float>(n) * static_cast<float>(i)) / length;
            polygonData.AddPoint(spline.GetPoint(t), spline.GetKnotCountAtVal(t));
        }
    }
    polygonData.UpdateData();
}

std::vector<Vector3> PointPopulator::PopulatePoints(const Ref<PolygonData>& polygonData, int maxNumber,
                                                    float pointRadius, int seed) {
    return PopulatePoints(std::vector{polygonData}, maxNumber, pointRadius, seed);
}

std::vector<Vector3> PointPopulator::PopulatePoints(const std::vector<Ref<PolygonData>>& polygonData, int maxNumber,
                                                    float pointRadius, int seed) {
    std::vector<Vector3> points;
    std::vector<Ref<PolygonData>> polygons;
    for (const auto& polygon : polygonData) {
        if (polygon) polygons.push_back(polygon);
    }
    if (polygons.empty()) return points;
    Engine::Bounds box = polygons.front()->Bounds();
    for (const auto& polygon : polygons) box.Encapsulate(polygon->Bounds());
    const Vector3 center = box.Center;
    const Vector3 size = box.Size();

    // A generator of our own: the same seed gives the same points, and the shared one keeps its sequence.
    SeededRandom random(seed);
    constexpr int MaximumFailures = 1000;
    for (;;) {
        if (maxNumber != 0 && static_cast<int>(points.size()) >= maxNumber) break;
        bool accepted = false;
        for (int failures = 0; failures < MaximumFailures; ++failures) {
            const Vector3 r = random.InsideUnitSphere();
            const Vector3 candidate(center.x + size.x * r.x, size.y * r.y, center.z + size.z * r.z);
            if (PolygonsContainPoint(polygons, candidate) && !PointsOverlap(points, candidate, pointRadius)) {
                points.push_back(candidate);
                accepted = true;
                break;
            }
        }
        if (!accepted) break;
    }
    return points;
}

bool PointPopulator::PolygonsContainPoint(const std::vector<Ref<PolygonData>>& polygons, const Vector3& point) {
    for (const auto& polygon : polygons) {
        if (polygon && polygon->ContainsPoint(point)) return true;
    }
    return false;
}

bool PointPopulator::PointsOverlap(const std::vector<Vector3>& points, const Vector3& point, float pointRadius) {
    for (const auto& other : points) {
        if (glm::distance(other, point) < pointRadius) return true;
    }
    return false;
}

}  // namespace Brask
