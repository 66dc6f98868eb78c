/*
 * Keeps a polygon as a list of points and derives segments, winding and bounds from it, to test,
 * clean up, merge and grow outlines in the x-z plane. Methods that edit the points set m_isDirty,
 * and readers of derived data call UpdateData, which rebuilds it only then. A segment joins two
 * successive points, so an outline closed in its segments has to repeat its first point at the
 * end. Simplify and Merge walk along outlines and change to another edge at the nearest crossing.
 */
#include "world/geometry/polygon_data.h"

#include <algorithm>
#include <limits>

#include "core/containers.h"
#include "core/numbers.h"
#include "engine/math/rotation.h"
#include "world/geometry/line_utils.h"

namespace Brask {

namespace {

// The 2D y becomes z and the height becomes 0, so crossings computed in 2D lose the height of
// their segments.
Vector3 OnGround(const Vector2& point) {
    return {point.x, 0, point.y};
}

}  // namespace

void PolygonData::Describe(Fields<PolygonData>& fields) {
    fields.Add("Points", &PolygonData::m_points).Add("SplineIndices", &PolygonData::m_splineIndex);
}

PolygonData::PolygonData(const std::vector<Vector3>& points) : m_points(points), m_splineIndex(points.size(), -1) {}

int PolygonData::SegmentCount() {
    UpdateData();
    return static_cast<int>(m_segments.size());
}

// The reference is to the cache itself, which the first refresh after an edit empties and fills
// with new segments.
const std::vector<Ref<LineSegment>>& PolygonData::Segments() {
    UpdateData();
    return m_segments;
}

PolygonWinding PolygonData::Winding() {
    UpdateData();
    return m_winding;
}

const Engine::Bounds& PolygonData::Bounds() {
    UpdateData();
    return m_bounds;
}

void PolygonData::AddPoint(const Vector3& point, int splineIndex) {
    m_points.push_back(point);
    m_splineIndex.push_back(splineIndex);
    m_isDirty = true;
}

void PolygonData::Clear() {
    m_points.clear();
    m_segments.clear();
    m_splineIndex.clear();
    m_isDirty = true;
}

void PolygonData::Flatten() {
    for (auto& point : m_points) point.y = 0;
    m_isDirty = true;
}

void PolygonData::Reverse() {
    std::ranges::reverse(m_points);
    m_isDirty = true;
}

void PolygonData::UpdateData() {
    if (!m_isDirty) return;
    m_segments.clear();
    for (size_t i = 1; i < m_points.size(); ++i) {
        const auto index = [&](size_t at) { return at < m_splineIndex.size() ? m_splineIndex[at] : -1; };
        m_segments.push_back(Make<LineSegment>(m_points[i - 1], m_points[i], index(i - 1), index(i)));
    }
    CalculateWinding();
    CalculateBoundingBox();
    m_isDirty = false;
}

void PolygonData::CalculateWinding() {
    float sum = 0;
    for (const auto& segment : m_segments) {
        // The sum is twice the signed area of a closed outline. In x and z, the square (0,0),
        // (0,1), (1,1), (1,0), (0,0) adds 0, 2, 0 and 0, and the positive sum means clockwise.
        // Without segments the sum is 0, which gives CCW.
        sum += (segment->Point2.x - segment->Point1.x) * (segment->Point2.z + segment->Point1.z);
    }
    m_winding = sum > 0 ? PolygonWinding::CW : PolygonWinding::CCW;
}

void PolygonData::CalculateBoundingBox() {
    m_bounds = Engine::Bounds(Vector3(0), Vector3(0));
    if (m_points.empty()) return;
    // Starts at the first point, as growing the empty box at the origin would take the origin in
    // too.
    m_bounds = Engine::Bounds(m_points.front(), Vector3(0));
    for (const auto& point : m_points) m_bounds.Encapsulate(point);
}

Ref<LineSegment> PolygonData::GetSegment(int index) {
    UpdateData();
    const int count = static_cast<int>(m_segments.size());
    if (count == 0) return nullptr;
    if (index < 0) index += count;
    // The % operator keeps the sign of its left side, hence the added count. With 4 segments, -1
    // became 3 above, 5 becomes 1 here, and -6 became -2 and now becomes 2.
    if (index < 0 || index >= count) index = (index % count + count) % count;
    return m_segments[index];
}

Vector2 PolygonData::Normal2D(const LineSegment& segment) {
    const Vector3 d = segment.Point2 - segment.Point1;
    // The direction turned a quarter to the left, seen with x right and z up. On a clockwise
    // outline this points outwards, which ExpandAlong2DNormals relies on.
    return Engine::Normalized(Vector2(-d.z, d.x));
}

bool PolygonData::PointIsApprox(const Vector2& p1, const Vector3& p2) {
    return Approximately(p1.x, p2.x) && Approximately(p1.y, p2.z);
}

bool PolygonData::ContainsPoint(const Vector3& point) {
    UpdateData();
    const Vector2 p = PointTo2D(point);
    int hits = 0;
    for (const auto& segment : m_segments) {
        if (LineUtils::RayUpCrossesSegment(p, PointTo2D(segment->Point1), PointTo2D(segment->Point2))) ++hits;
    }
    // Even-odd rule: an odd number of crossings means inside. Only segments are counted, so the
    // closing edge takes part only if the points repeat the first one.
    return hits % 2 == 1;
}

bool PolygonData::Overlaps(const Ref<PolygonData>& polygon) {
    if (!polygon) return false;
    return std::ranges::any_of(polygon->m_points, [&](const Vector3& point) { return ContainsPoint(point); });
}

bool PolygonData::LineIntersects(const Vector2& point1, const Vector2& point2) {
    UpdateData();
    const int n = PointCount();
    Vector2 crossing;
    for (int i = 0; i < n; ++i) {
        const Vector2 a = PointTo2D(m_points[i]);
        // The modulo adds the edge from the last point to the first. If the outline already
        // repeats its first point, that edge has no length and is not reported as crossed.
        const Vector2 b = PointTo2D(m_points[(i + 1) % n]);
        if (LineUtils::LineSegmentIntersection(point1, point2, a, b, crossing)) return true;
    }
    return false;
}

bool PolygonData::Intersects(PolygonData& polygon) {
    UpdateData();
    const int n = PointCount();
    for (int i = 0; i < n; ++i) {
        if (polygon.LineIntersects(PointTo2D(m_points[i]), PointTo2D(m_points[(i + 1) % n]))) return true;
    }
    return false;
}

int PolygonData::SectionIntersectionIndex(PolygonData& polyData, const Vector2& point1, const Vector2& point2,
                                          int segmentIndex, Vector2& interSection) {
    polyData.UpdateData();
    int found = -1;
    float nearest = std::numeric_limits<float>::max();
    for (int i = 0; i < static_cast<int>(polyData.m_segments.size()); ++i) {
        // point1 and point2 may be a part of this very segment, as in Simplify, and it must not be
        // tested against itself.
        if (i == segmentIndex) continue;
        const auto& segment = polyData.m_segments[i];
        Vector2 crossing;
        if (!LineUtils::LineSegmentIntersection(point1, point2, PointTo2D(segment->Point1), PointTo2D(segment->Point2),
                                                crossing)) {
            continue;
        }
        const float distance = glm::distance(point1, crossing);
        // Keeps the crossing nearest to point1, the first one met on the way to point2.
        // interSection stays untouched when -1 is returned.
        if (found == -1 || distance < nearest) {
            found = i;
            nearest = distance;
            interSection = crossing;
        }
    }
    return found;
}

// Works like SectionIntersectionIndex, but over the edges between points, including the closing
// one, and with no edge to skip. The returned i names the edge from point i to the next, wrapped.
int PolygonData::IntersectionIndex(PolygonData& polyData, const Vector2& point1, const Vector2& point2,
                                   Vector2& interSection) {
    polyData.UpdateData();
    const int n = polyData.PointCount();
    int found = -1;
    float nearest = std::numeric_limits<float>::max();
    for (int i = 0; i < n; ++i) {
        Vector2 crossing;
        if (!LineUtils::LineSegmentIntersection(point1, point2, PointTo2D(polyData.m_points[i]),
                                                PointTo2D(polyData.m_points[(i + 1) % n]), crossing)) {
            continue;
        }
        const float distance = glm::distance(point1, crossing);
        if (found == -1 || distance < nearest) {
            found = i;
            nearest = distance;
            interSection = crossing;
        }
    }
    return found;
}

// Walks otherPoints from otherCurIndex and collects them until an edge crosses this polygon, then
// returns the index of the edge crossed here, from which Merge resumes. One full lap without a
// crossing gives -1, and the collected points stay in newPoints.
int PolygonData::AddPointsUntilIntersection(const std::vector<Vector3>& otherPoints, int otherCurIndex,
                                            std::vector<Vector3>& newPoints) {
    const int n = static_cast<int>(otherPoints.size());
    if (n == 0) return -1;
    otherCurIndex = GetWrapedIndex(std::max(otherCurIndex, 0), n);
    for (int step = 0; step < n; ++step) {
        newPoints.push_back(otherPoints[otherCurIndex]);
        const int next = GetWrapedIndex(otherCurIndex + 1, n);
        Vector2 crossing;
        const int crossed =
            IntersectionIndex(*this, PointTo2D(otherPoints[otherCurIndex]), PointTo2D(otherPoints[next]), crossing);
        if (crossed != -1) {
            newPoints.push_back(OnGround(crossing));
            return crossed;
        }
        otherCurIndex = next;
    }
    return -1;
}

// Looks for a segment whose ends both test as outside and which no other segment crosses, and
// falls back to 0. The choice decides which path Simplify traces.
int PolygonData::GetStartIndexForSimplify() {
    UpdateData();
    for (int i = 0; i < static_cast<int>(m_segments.size()); ++i) {
        const auto& segment = m_segments[i];
        if (ContainsPoint(segment->Point1) || ContainsPoint(segment->Point2)) continue;
        Vector2 crossing;
        if (SectionIntersectionIndex(*this, PointTo2D(segment->Point1), PointTo2D(segment->Point2), i, crossing) ==
            -1) {
            return i;
        }
    }
    return 0;
}

void PolygonData::Simplify() {
    UpdateData();
    const int n = static_cast<int>(m_segments.size());
    if (n == 0) return;
    int a = GetStartIndexForSimplify();
    Ref<LineSegment> piece = Make<LineSegment>(m_segments[a]->Point1, m_segments[a]->Point2);
    std::vector<bool> visited(n, false);
    std::vector<Ref<LineSegment>> result;
    for (;;) {
        // Each round marks one segment and the loop ends on reaching a marked one, so there are at
        // most n rounds.
        visited[a] = true;
        Vector2 crossing;
        const int k = SectionIntersectionIndex(*this, PointTo2D(piece->Point1), PointTo2D(piece->Point2), a, crossing);
        int next = 0;
        // A piece cut at a crossing starts there, and the search may find that point again.
        // Turning there would lead back to the segment just left, so the piece is kept whole.
        if (k == -1 || PointIsApprox(crossing, piece->Point1)) {
            result.push_back(piece);
            next = GetWrapedIndex(a + 1, n);
            piece = m_segments[next]->Clone();
        } else {
            auto cut = piece->Clone();
            cut->Point2 = OnGround(crossing);
            result.push_back(cut);
            next = k;
            // The walk goes on along the crossed segment, from the crossing to that segment's end.
            piece = m_segments[k]->Clone();
            piece->Point1 = OnGround(crossing);
        }
        a = next;
        if (visited[a]) break;
    }
    m_points.clear();
    for (const auto& segment : result) m_points.push_back(segment->Point1);
    m_points.push_back(result.front()->Point1);
    m_isDirty = true;
}

Ref<PolygonData> PolygonData::Merge(PolygonData& other) {
    UpdateData();
    other.UpdateData();
    const int n = PointCount();
    const int m = other.PointCount();
    std::vector<Vector3> collected;
    if (n == 0) return Make<PolygonData>();
    std::vector<bool> visited(n, false);
    int i = 0;
    while (!visited[i]) {
        visited[i] = true;
        const int j = GetWrapedIndex(i + 1, n);
        if (!other.ContainsPoint(m_points[i])) {
            collected.push_back(m_points[i]);
            Vector2 crossing;
            const int k = IntersectionIndex(other, PointTo2D(m_points[i]), PointTo2D(m_points[j]), crossing);
            if (k != -1) {
                collected.push_back(OnGround(crossing));
                // Changes over to the other outline at the end of its crossed edge k, and follows
                // it until it crosses this one again.
                const int crossed = AddPointsUntilIntersection(other.m_points, (k + 1) % m, collected);
                if (crossed == -1) return Make<PolygonData>();
                // The step below moves on to the end of the crossed edge: with crossed 4, the walk
                // resumes at point 5, or at 0 if there are only 5 points.
                i = crossed;
            }
        }
        i = GetWrapedIndex(i + 1, n);
    }
    return Make<PolygonData>(collected);
}

// Changes this polygon as well: heights are set to 0 and a CCW outline is reversed, so that
// Normal2D points outwards and a positive distance grows the outline. The refresh after the
// reversal matters, because the loop holds a reference into m_segments and GetSegment would
// rebuild a dirty list under it.
Ref<PolygonData> PolygonData::ExpandAlong2DNormals(float distance) {
    UpdateData();
    Flatten();
    UpdateData();
    if (m_winding == PolygonWinding::CCW) {
        Reverse();
        UpdateData();
    }
    auto expanded = Make<PolygonData>();
    const int count = static_cast<int>(m_segments.size());
    Vector2 lastEnd;
    for (int i = 0; i < count; ++i) {
        const LineSegment& segment = *m_segments[i];
        const Vector2 n = Normal2D(segment);
        // Each corner moves along the bisector of its two edge normals until it meets the shifted
        // edge. For a clockwise square with a corner at (0,0) and distance 1, the normals (-1,0)
        // and (0,-1) give a diagonal that meets the line x = -1 at (-1,-1).
        const Vector2 b1 = Engine::Normalized(n + Normal2D(*GetSegment(i - 1)));
        const Vector2 b2 = Engine::Normalized(n + Normal2D(*GetSegment(i + 1)));
        const Vector2 d = PointTo2D(segment.Direction());
        const Vector2 o = PointTo2D(segment.Midpoint()) + n * distance;
        const Vector2 first = PointTo2D(segment.Point1);
        const Vector2 second = PointTo2D(segment.Point2);
        Vector2 start;
        Vector2 end;
        LineUtils::LineIntersectionPoint(first, first + b1, o, o + d, start);
        LineUtils::LineIntersectionPoint(second, second + b2, o, o + d, end);
        expanded->AddPoint(OnGround(start));
        lastEnd = end;
    }
    // Each segment added only its start, so the last end completes the outline.
    if (count > 0) expanded->AddPoint(OnGround(lastEnd));
    return expanded;
}

void PolygonData::Optimize() {
    const int count = PointCount();
    if (count == 0) return;
    std::vector<Vector3> kept{m_points.front()};
    Vector3 previous = m_points.front();
    for (int i = 1; i < count - 1; ++i) {
        // Measured from the last kept point, not from the point just before, so a run of slight
        // bends can add up until a point passes the limit and is kept.
        const Vector3 incoming = m_points[i] - previous;
        const Vector3 outgoing = m_points[i + 1] - m_points[i];
        const float inLength = glm::length(incoming);
        const float outLength = glm::length(outgoing);
        // Without a length there is no direction, and the divisions below would be by zero.
        // Skipping the point also drops it.
        if (Approximately(inLength, 0) || Approximately(outLength, 0)) continue;
        const float turn =
            Engine::Angle(Engine::LookRotation(incoming / inLength), Engine::LookRotation(outgoing / outLength));
        if (turn > 5) {
            kept.push_back(m_points[i]);
            previous = m_points[i];
        }
    }
    kept.push_back(m_points.back());
    m_points = std::move(kept);
    m_isDirty = true;
    UpdateData();
}

Ref<PolygonData> PolygonData::Clone() const {
    auto copy = Make<PolygonData>();
    copy->m_points = m_points;
    copy->m_bounds = m_bounds;
    copy->m_segments = m_segments;
    copy->m_splineIndex = m_splineIndex;
    copy->m_winding = m_winding;
    // The copied list refers to the same segment objects, so the copy is marked to build its own
    // on first use.
    copy->m_isDirty = true;
    return copy;
}

}  // namespace Brask
