#pragma once

#include <vector>

#include "core/vectors.h"
#include "engine/scene/component.h"

namespace Brask {

/// A control point of a `Spline`: a position and a scale that the curve carries along.
class SplineTransform : public Object {
public:
    static void Describe(Fields<SplineTransform>& fields);

    SplineTransform() = default;
    SplineTransform(const Vector3& position, float scale) : Position(position), Scale(scale) {}

    Vector3 Position{0};
    float Scale = 1;
};

class ISplineListener : public virtual Object {
public:
    virtual void OnSplineChanged() = 0;
};

/// A Catmull-Rom curve through control points, each with a scale. Positions come back as stored: readers decide
/// whether they are offsets from the spline's object. One listener hears of every change; a later one replaces it.
class Spline final : public Engine::Component {
public:
    static void Describe(Fields<Spline>& fields);

    using Points = std::vector<Ref<SplineTransform>>;

    void AddControlPoint(Ref<SplineTransform> controlPoint);
    void AddControlPointAtIdx(int i, Ref<SplineTransform> controlPoint);
    void RemoveControlPoint(int i);
    void SetControlPointPosition(int i, const Vector3& position);
    void SetControlPointScale(int i, float scale);
    void FlattenYAxis();
    void NotifySplineChanged();

    /// The curve with `SplineResolution` samples an interval. A closed spline ends on its first point again.
    Points GetPoints() const;
    Points GetPointsForSegments(int controlPointStartIdx, int controlPointEndIdx, int tesellation) const {
        return GetPointsForSegments(controlPointStartIdx, controlPointEndIdx, tesellation, ControlPoints);
    }
    /// Samples between two control points of the list; empty for a range that is not inside it.
    static Points GetPointsForSegments(int controlPointStartIdx, int controlPointEndIdx, int tesellation,
                                       const Points& points);
    /// Points spaced evenly by length along the curve, about `segmentLength` apart, from the first to the last sample.
    Points GetUniformDistanceSegments(int controlPointStartIdx, int controlPointEndIdx, float segmentLength) const;
    static float CalculateLength(const Points& coords);
    Vector3 CalculateCenterVector() const;
    /// Whether the point lies inside the outline of the samples, placed at this object's position (x and z only).
    bool IsPointInSpline(const Vector3& point, const Points& points) const;

    // The line tests of the flat geometry, without the test for parallel slopes.
    static bool LineSegmentIntersection(const Vector2& line1Point1, const Vector2& line1Point2,
                                        const Vector2& segment1Point1, const Vector2& segment1Point2,
                                        Vector2& intersection);
    static bool LineIntersectionPoint(const Vector2& line1Point1, const Vector2& line1Point2,
                                      const Vector2& line2Point1, const Vector2& line2Point2, Vector2& intersect);
    static bool PointOnSegment(const Vector2& segment1Point1, const Vector2& segment1Point2, const Vector2& point);

    int SplineResolution = 5;
    Points ControlPoints;
    WeakRef<ISplineListener> Listener;
    bool IsClosed = false;
};

}  // namespace Brask
