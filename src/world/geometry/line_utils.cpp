/*
 * Finds where lines and segments cross in a plane. LineSegmentIntersection first rejects equal
 * slopes, then lets LineIntersectionPoint compute the crossing of the infinite lines, and accepts
 * it only if PointOnSegment agrees for both segments. RayUpCrossesSegment stands apart: it checks
 * the x range first, then the height of the segment there.
 */
#include "world/geometry/line_utils.h"

#include <algorithm>

#include "core/numbers.h"

namespace Brask {

float LineUtils::LineSlope(const Vector2& point1, const Vector2& point2) {
    return (point2.y - point1.y) / (point2.x - point1.x);
}

bool LineUtils::AreParallel(const Vector2& line1Point1, const Vector2& line1Point2, const Vector2& line2Point1,
                            const Vector2& line2Point2) {
    return Approximately(LineSlope(line1Point1, line1Point2), LineSlope(line2Point1, line2Point2));
}

bool LineUtils::LineIntersectionPoint(const Vector2& line1Point1, const Vector2& line1Point2,
                                      const Vector2& line2Point1, const Vector2& line2Point2, Vector2& intersect) {
    const float x1 = line1Point1.x, y1 = line1Point1.y, x2 = line1Point2.x, y2 = line1Point2.y;
    const float x3 = line2Point1.x, y3 = line2Point1.y, x4 = line2Point2.x, y4 = line2Point2.y;
    const float a = x1 * y2 - y1 * x2;
    const float b = x3 * y4 - y3 * x4;
    // The cross product of the two directions, zero for parallel lines. The division below runs
    // even then, so the written point has meaning only when the result is true.
    const float c = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
    intersect = Vector2((a * (x3 - x4) - (x1 - x2) * b) / c, (a * (y3 - y4) - (y1 - y2) * b) / c);
    return !Approximately(c, 0);
}

bool LineUtils::PointOnSegment(const Vector2& segment1Point1, const Vector2& segment1Point2, const Vector2& point) {
    const float minX = std::min(segment1Point1.x, segment1Point2.x);
    const float maxX = std::max(segment1Point1.x, segment1Point2.x);
    // Only spans are compared, so the point must already be on the segment's line. The y test
    // serves vertical segments, whose x span is empty: on (2,0) to (2,4), the point (2,1) passes
    // by y alone.
    if (point.x > minX && point.x < maxX) return true;
    const float minY = std::min(segment1Point1.y, segment1Point2.y);
    const float maxY = std::max(segment1Point1.y, segment1Point2.y);
    return point.y > minY && point.y < maxY;
}

bool LineUtils::LineSegmentIntersection(const Vector2& line1Point1, const Vector2& line1Point2,
                                        const Vector2& segment1Point1, const Vector2& segment1Point2,
                                        Vector2& intersection) {
    if (AreParallel(line1Point1, line1Point2, segment1Point1, segment1Point2)) return false;
    // Two vertical lines get past the slope test and are turned away here.
    if (!LineIntersectionPoint(line1Point1, line1Point2, segment1Point1, segment1Point2, intersection)) return false;
    if (!PointOnSegment(segment1Point1, segment1Point2, intersection)) return false;
    return PointOnSegment(line1Point1, line1Point2, intersection);
}

bool LineUtils::RayUpCrossesSegment(const Vector2& point, const Vector2& segmentPoint1, const Vector2& segmentPoint2) {
    // An end at the point's own x counts as left of it: for x 2, an edge from 1 to 2 is passed
    // over and one from 2 to 3 goes on to the height test. Ends that get past differ in x, so the
    // divisor below is not zero.
    if ((segmentPoint1.x > point.x) == (segmentPoint2.x > point.x)) return false;
    const float along = (point.x - segmentPoint1.x) / (segmentPoint2.x - segmentPoint1.x);
    return segmentPoint1.y + along * (segmentPoint2.y - segmentPoint1.y) > point.y;
}

}  // namespace Brask
