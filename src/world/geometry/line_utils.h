#pragma once

#include "core/vectors.h"

namespace Brask {

/// Lines and segments in a plane. Ends of a segment never count as on it, so segments that only touch at an end do not
/// intersect.
class LineUtils {
public:
    static float LineSlope(const Vector2& point1, const Vector2& point2);
    /// Two vertical lines have no finite slope and are not reported parallel.
    static bool AreParallel(const Vector2& line1Point1, const Vector2& line1Point2, const Vector2& line2Point1,
                            const Vector2& line2Point2);
    /// Writes where the two infinite lines cross, and tells whether they do (false when they are parallel).
    static bool LineIntersectionPoint(const Vector2& line1Point1, const Vector2& line1Point2,
                                      const Vector2& line2Point1, const Vector2& line2Point2, Vector2& intersect);
    /// Whether the point lies strictly inside the segment's span of x, or else strictly inside its span of y.
    static bool PointOnSegment(const Vector2& segment1Point1, const Vector2& segment1Point2, const Vector2& point);
    /// Whether two segments cross, writing the crossing of their lines whenever there is one.
    static bool LineSegmentIntersection(const Vector2& line1Point1, const Vector2& line1Point2,
                                        const Vector2& segment1Point1, const Vector2& segment1Point2,
                                        Vector2& intersection);
    /// Whether the half-line from the point towards +y crosses the segment. An end counts for the segment on whose
    /// side of the point's x it lies, so a half-line through a vertex counts exactly one of the two edges there, and a
    /// segment along the half-line counts for neither: the even-odd containment rule without blind spots.
    static bool RayUpCrossesSegment(const Vector2& point, const Vector2& segmentPoint1, const Vector2& segmentPoint2);
};

}  // namespace Brask
