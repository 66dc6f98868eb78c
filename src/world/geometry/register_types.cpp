#include "world/geometry/register_types.h"

#include "core/type_registry.h"
#include "world/geometry/bezier_spline.h"
#include "world/geometry/mesh_deformers.h"
#include "world/geometry/polygon_data.h"

namespace Brask {

void RegisterGeometryTypes(TypeRegistry& types) {
    types.Add<BezierKnotData, BezierSplineData, BezierSpline, BezierSplineMerger, RotationOffset,
              BezierSplineRotationOffset, PolygonData>();
    types.Add<DeformerStack, DeformableStaticMesh, DistanceWeldDefromer, MagnetDeformer, RandomDeformer, SmoothDeformer,
              TransformVertsDeformer>();
}

}  // namespace Brask
