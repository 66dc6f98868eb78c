#pragma once

#include "world/geometry/bezier_spline.h"
#include "world/geometry/polygon_data.h"

namespace Brask {

/// Outlines sampled from Bezier splines for the authoring tools.
class BezierSplineUtils {
public:
    /// An outline whose points lie at most `edgeLength` apart along the spline, less those on straight stretches.
    static Ref<PolygonData> ConvertSplineToPolygons(BezierSpline& spline, float edgeLength);
    /// Refills the outline with points evenly spaced by arc length, at most `maxLength` apart, each remembering its
    /// curve. A closed spline gives a closed outline. A spline of no length gives its start point alone.
    static void UpdatePolygonData(PolygonData& polygonData, BezierSpline& spline, float maxLength);
};

/// Scatters points inside outlines, apart from each other, the same for the same seed.
class PointPopulator {
public:
    static std::vector<Vector3> PopulatePoints(const Ref<PolygonData>& polygonData, int maxNumber, float pointRadius,
                                               int seed);
    /// Draws candidates in the outlines' joint box until `maxNumber` are found (0: no limit) or 1000 in a row fail.
    static std::vector<Vector3> PopulatePoints(const std::vector<Ref<PolygonData>>& polygonData, int maxNumber,
                                               float pointRadius, int seed);
    static bool PolygonsContainPoint(const std::vector<Ref<PolygonData>>& polygons, const Vector3& point);
    /// Whether a point lies closer than `pointRadius` to any of them.
    static bool PointsOverlap(const std::vector<Vector3>& points, const Vector3& point, float pointRadius);
};

}  // namespace Brask
