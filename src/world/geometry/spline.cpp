/*
 * Keeps an editable list of control points and turns it into samples on a smooth curve. The
 * editing methods change the list and then call the one listener directly, so whatever it rebuilds
 * is done before the edit returns. Reading goes through the static GetPointsForSegments, and
 * GetUniformDistanceSegments walks its dense output again to space points by length.
 */
#include "world/geometry/spline.h"

#include "core/fields.h"
#include "engine/math/scalar.h"
#include "engine/scene/transform.h"
#include "world/geometry/line_utils.h"

namespace Brask {

void SplineTransform::Describe(Fields<SplineTransform>& fields) {
    fields.Add("Position", &SplineTransform::Position).Add("Scale", &SplineTransform::Scale);
}

void Spline::Describe(Fields<Spline>& fields) {
    fields.Base<Component>()
        .Add("SplineResolution", &Spline::SplineResolution)
        .Add("ControlPoints", &Spline::ControlPoints)
        .Add("IsClosed", &Spline::IsClosed);
}

void Spline::AddControlPoint(Ref<SplineTransform> controlPoint) {
    ControlPoints.push_back(std::move(controlPoint));
    NotifySplineChanged();
}

void Spline::AddControlPointAtIdx(int i, Ref<SplineTransform> controlPoint) {
    // The index is clamped rather than refused: with three points, -2 inserts at the front and 9
    // appends.
    ControlPoints.insert(ControlPoints.begin() + Engine::Clamp(i, 0, static_cast<int>(ControlPoints.size())),
                         std::move(controlPoint));
    NotifySplineChanged();
}

void Spline::RemoveControlPoint(int i) {
    // An index out of range removes nothing, yet the listener is still told; the two setters below
    // do the same.
    if (i >= 0 && i < static_cast<int>(ControlPoints.size())) ControlPoints.erase(ControlPoints.begin() + i);
    NotifySplineChanged();
}

void Spline::SetControlPointPosition(int i, const Vector3& position) {
    if (i >= 0 && i < static_cast<int>(ControlPoints.size()) && ControlPoints[i]) ControlPoints[i]->Position = position;
    NotifySplineChanged();
}

void Spline::SetControlPointScale(int i, float scale) {
    if (i >= 0 && i < static_cast<int>(ControlPoints.size()) && ControlPoints[i]) ControlPoints[i]->Scale = scale;
    NotifySplineChanged();
}

void Spline::FlattenYAxis() {
    for (const auto& point : ControlPoints) {
        if (point) point->Position.y = 0;
    }
    NotifySplineChanged();
}

// Runs the listener synchronously, or does nothing once it is gone. Code that writes to the public
// ControlPoints directly must call this itself, or the listener keeps the old curve.
void Spline::NotifySplineChanged() {
    if (const auto listener = Listener.Lock()) listener->OnSplineChanged();
}

Spline::Points Spline::GetPoints() const {
    if (!IsClosed || ControlPoints.empty()) {
        return GetPointsForSegments(0, static_cast<int>(ControlPoints.size()) - 1, SplineResolution, ControlPoints);
    }
    // The loop is closed on a copy, so the stored list stays as edited. Four points at resolution
    // 5 give 21 samples closed and 16 open.
    Points loop = ControlPoints;
    loop.push_back(ControlPoints.front());
    return GetPointsForSegments(0, static_cast<int>(loop.size()) - 1, SplineResolution, loop);
}

Spline::Points Spline::GetPointsForSegments(int controlPointStartIdx, int controlPointEndIdx, int tesellation,
                                            const Points& points) {
    Points samples;
    const int n = static_cast<int>(points.size());
    // These bounds keep the index a inside the list below. An empty list fails them too, so back()
    // is reached only when there is an element.
    if (controlPointStartIdx < 0 || controlPointStartIdx >= controlPointEndIdx || controlPointEndIdx >= n) {
        return samples;
    }
    if (tesellation < 1) return samples;
    const auto& last = points.back();
    // x counts samples over the whole range, both ends included. With tesellation 5, x = 7 gives
    // interval a = 1 and u = 0.4; the last x falls on the end control point with u = 0.
    for (int x = controlPointStartIdx * tesellation; x <= controlPointEndIdx * tesellation; ++x) {
        const int a = x / tesellation;
        // At either end of the list the missing neighbour is replaced by the end point itself, so
        // the tangent there is half of the first or last interval.
        const auto& p0 = a >= 1 ? points[a - 1] : points[a];
        const auto& p1 = a < n ? points[a] : last;
        const auto& p2 = a < n - 1 ? points[a + 1] : last;
        const auto& p3 = a < n - 2 ? points[a + 2] : last;
        // A null among the four neighbours ends the sampling, and the samples made so far are
        // returned.
        if (!p0 || !p1 || !p2 || !p3) break;
        const float u = static_cast<float>(x % tesellation) / static_cast<float>(tesellation);
        const float u2 = u * u;
        const float u3 = u2 * u;
        // Cubic Hermite weights. At u = 0 h00 is 1 and the others are 0, so the curve passes
        // through its control points; at u = 0.4 they are 0.648, 0.352, 0.144 and -0.096.
        const float h00 = 2 * u3 - 3 * u2 + 1;
        const float h01 = 3 * u2 - 2 * u3;
        const float h10 = u3 - 2 * u2 + u;
        const float h11 = u3 - u2;
        const Vector3 m1 = (p2->Position - p0->Position) * 0.5f;
        const Vector3 m2 = (p3->Position - p1->Position) * 0.5f;
        const Vector3 position = h00 * p1->Position + h01 * p2->Position + h10 * m1 + h11 * m2;
        const float scale = h00 * p1->Scale + h01 * p2->Scale + h10 * (p2->Scale - p0->Scale) * 0.5f +
                            h11 * (p3->Scale - p1->Scale) * 0.5f;
        samples.push_back(Make<SplineTransform>(position, scale));
    }
    return samples;
}

Spline::Points Spline::GetUniformDistanceSegments(int controlPointStartIdx, int controlPointEndIdx,
                                                  float segmentLength) const {
    const Points coords = GetPointsForSegments(controlPointStartIdx, controlPointEndIdx, 30, ControlPoints);
    Points result;
    if (coords.empty()) return result;
    const float length = CalculateLength(coords);
    // Rounding down keeps the gaps from being shorter than asked: length 100 with segments of 30
    // gives k = 3, gaps of 33.3 and four points. If k is 0 or 1, just the two ends remain.
    const int k = segmentLength > 0 ? static_cast<int>(length / segmentLength) : 0;
    result.push_back(coords.front());
    if (k > 1) {
        // Both carry over from one target to the next, so the samples are walked once; d is the
        // length up to coords[pair - 1].
        size_t pair = 1;
        float d = 0;
        for (int c = 1; c < k && pair < coords.size(); ++c) {
            const float target = length * (static_cast<float>(c) / static_cast<float>(k));
            for (; pair < coords.size(); ++pair) {
                const SplineTransform& a = *coords[pair - 1];
                const SplineTransform& b = *coords[pair];
                const float e = d + glm::distance(b.Position, a.Position);
                if (e > target) {
                    const float f = Engine::Clamp01((target - d) / (e - d));
                    result.push_back(Make<SplineTransform>(Engine::Lerp(a.Position, b.Position, f),
                                                           Engine::Lerp(a.Scale, b.Scale, f)));
                    d = e;
                    ++pair;
                    break;
                }
                d = e;
            }
        }
    }
    result.push_back(coords.back());
    return result;
}

float Spline::CalculateLength(const Points& coords) {
    float length = 0;
    for (size_t i = 1; i < coords.size(); ++i) length += glm::distance(coords[i]->Position, coords[i - 1]->Position);
    return length;
}

// The mean of the control points, not of the curve. Null entries count for nothing, and without a
// usable point the result is zero.
Vector3 Spline::CalculateCenterVector() const {
    Vector3 sum(0);
    int count = 0;
    for (const auto& point : ControlPoints) {
        if (!point) continue;
        sum += point->Position;
        ++count;
    }
    return count == 0 ? Vector3(0) : sum / static_cast<float>(count);
}

// Even-odd test: an odd number of crossings means inside. The loop does not join the last sample
// to the first, so the outline must end where it begins, as GetPoints gives for a closed spline.
bool Spline::IsPointInSpline(const Vector3& point, const Points& points) const {
    const Vector3 offset = GetTransform()->Position();
    const Vector2 p(point.x, point.z);
    int crossings = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        const Vector3 a = points[i - 1]->Position + offset;
        const Vector3 b = points[i]->Position + offset;
        // Half-open, so that a point straight below a sample counts the outline there once.
        if (LineUtils::RayUpCrossesSegment(p, {a.x, a.z}, {b.x, b.z})) ++crossings;
    }
    return crossings % 2 == 1;
}

bool Spline::LineSegmentIntersection(const Vector2& line1Point1, const Vector2& line1Point2,
                                     const Vector2& segment1Point1, const Vector2& segment1Point2,
                                     Vector2& intersection) {
    // The crossing of the unbounded lines is written first and then tested against both segments,
    // so intersection can change even when the result is false.
    if (!LineIntersectionPoint(line1Point1, line1Point2, segment1Point1, segment1Point2, intersection)) return false;
    if (!PointOnSegment(segment1Point1, segment1Point2, intersection)) return false;
    return PointOnSegment(line1Point1, line1Point2, intersection);
}

bool Spline::LineIntersectionPoint(const Vector2& line1Point1, const Vector2& line1Point2, const Vector2& line2Point1,
                                   const Vector2& line2Point2, Vector2& intersect) {
    return LineUtils::LineIntersectionPoint(line1Point1, line1Point2, line2Point1, line2Point2, intersect);
}

bool Spline::PointOnSegment(const Vector2& segment1Point1, const Vector2& segment1Point2, const Vector2& point) {
    return LineUtils::PointOnSegment(segment1Point1, segment1Point2, point);
}

}  // namespace Brask
