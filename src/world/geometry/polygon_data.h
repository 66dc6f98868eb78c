#pragma once

#include <vector>

#include "core/fields.h"
#include "engine/math/geometry.h"

namespace Brask {

BRASK_ENUM(PolygonWinding, CW, CCW);

/// A segment between two points, remembering which Bezier curve each end was sampled from (-1 for none).
class LineSegment : public Object {
public:
    LineSegment() = default;
    LineSegment(const Vector3& point1, const Vector3& point2, int point1SplineIndex = -1, int point2SplineIndex = -1)
        : Point1(point1), Point2(point2), Point1SplineIndex(point1SplineIndex), Point2SplineIndex(point2SplineIndex) {}

    Vector3 Direction() const { return Engine::Normalized(Point2 - Point1); }
    Vector3 Midpoint() const { return Point1 + (Point2 - Point1) * 0.5f; }
    /// Copies both points; the copy comes from no curve in particular (indices 0).
    virtual Ref<LineSegment> Clone() const { return Make<LineSegment>(Point1, Point2, 0, 0); }

    Vector3 Point1{0};
    Vector3 Point2{0};
    int Point1SplineIndex = -1;
    int Point2SplineIndex = -1;
};

/// An outline in the ground plane: a 3-vector (x, y, z) is the point (x, z), and y is ignored by every test. The
/// outline is closed only when its last point repeats its first: N points make N - 1 segments.
class PolygonData : public Object {
public:
    static void Describe(Fields<PolygonData>& fields);

    PolygonData() = default;
    explicit PolygonData(const std::vector<Vector3>& points);

    // These read the points as they are; the segments, winding and bounds are refreshed when read.
    int PointCount() const { return static_cast<int>(m_points.size()); }
    std::vector<Vector3>& Points() { return m_points; }
    const std::vector<int>& SplineIndices() const { return m_splineIndex; }
    int SegmentCount();
    const std::vector<Ref<LineSegment>>& Segments();
    PolygonWinding Winding();
    const Engine::Bounds& Bounds();

    void AddPoint(const Vector3& point, int splineIndex = -1);
    void Clear();
    /// Puts every point at y = 0.
    void Flatten();
    /// Reverses the points; the spline indices keep their order.
    void Reverse();
    /// Marks the derived data for rebuilding after the points were changed in place.
    void SetDirty() { m_isDirty = true; }
    void UpdateData();

    static Vector2 PointTo2D(const Vector3& point) { return {point.x, point.z}; }
    static Vector2 Get2DPoint(const Vector3& point) { return PointTo2D(point); }
    /// Wraps: -1 is the last segment and the count the first.
    Ref<LineSegment> GetSegment(int index);
    /// Points outward for a clockwise outline.
    static Vector2 Normal2D(const LineSegment& segment);
    static int GetWrapedIndex(int index, int pointCount) { return index < pointCount ? index : index % pointCount; }
    static bool PointIsApprox(const Vector2& p1, const Vector3& p2);

    /// The even-odd rule over the segments (no closing segment is added).
    bool ContainsPoint(const Vector3& point);
    /// Whether this contains any of the other's points.
    bool Overlaps(const Ref<PolygonData>& polygon);
    /// Whether any edge of this, the closing one included, crosses the other's edges.
    bool Intersects(PolygonData& polygon);
    /// Whether the segment crosses an edge, the closing one included.
    bool LineIntersects(const Vector2& point1, const Vector2& point2);

    /// The crossing nearest to point1 among the segments but `segmentIndex`, or -1.
    static int SectionIntersectionIndex(PolygonData& polyData, const Vector2& point1, const Vector2& point2,
                                        int segmentIndex, Vector2& interSection);
    /// The crossing nearest to point1 among the edges, the closing one included, or -1.
    static int IntersectionIndex(PolygonData& polyData, const Vector2& point1, const Vector2& point2,
                                 Vector2& interSection);
    /// Walks the other outline from `otherCurIndex`, adding its points, until one of its edges crosses this; adds the
    /// crossing and returns the index of this outline's edge that was crossed, or -1.
    int AddPointsUntilIntersection(const std::vector<Vector3>& otherPoints, int otherCurIndex,
                                   std::vector<Vector3>& newPoints);
    int GetStartIndexForSimplify();
    /// Traces the outer outline of a polyline that crosses itself, and closes it.
    void Simplify();
    /// The union of the two outlines.
    Ref<PolygonData> Merge(PolygonData& other);
    /// A copy moved outward by `distance`; this is flattened and turned clockwise first.
    Ref<PolygonData> ExpandAlong2DNormals(float distance);
    /// Drops the points where the outline turns by 5 degrees or less.
    void Optimize();

    virtual Ref<PolygonData> Clone() const;

private:
    void CalculateWinding();
    void CalculateBoundingBox();

    std::vector<Vector3> m_points;
    std::vector<int> m_splineIndex;
    std::vector<Ref<LineSegment>> m_segments;
    PolygonWinding m_winding = PolygonWinding::CW;
    Engine::Bounds m_bounds;
    bool m_isDirty = true;
};

}  // namespace Brask
