#include "world/geometry/register_types.h"

#include "core/type_registry.h"
#include "world/geometry/bezier_spline.h"
#include "world/geometry/polygon_data.h"

namespace Brask {

void RegisterGeometryTypes(TypeRegistry& types) {
    types.Add<BezierKnotData, BezierSplineData, BezierSpline, BezierSplineMerger, RotationOffset,
              BezierSplineRotationOffset, PolygonData>();
}

}  // namespace Brask
