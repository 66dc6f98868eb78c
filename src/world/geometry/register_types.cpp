/*
 * Adds the geometry classes to the type registry in four groups, with no state of its own.
 */
#include "world/geometry/register_types.h"

#include "core/type_registry.h"
#include "world/geometry/bezier_spline.h"
#include "world/geometry/curve_deformers.h"
#include "world/geometry/dynamic_selectables.h"
#include "world/geometry/mesh_deformers.h"
#include "world/geometry/polygon_data.h"
#include "world/geometry/procedural_grid.h"
#include "world/geometry/splat_mask_builder.h"
#include "world/geometry/spline_mesh.h"

namespace Brask {

// A class has to be listed here to be registered by this function; including its header is not
// enough. LineSegment and ProceduralGridData, for example, are declared in included headers but
// are not added.
void RegisterGeometryTypes(TypeRegistry& types) {
    types.Add<BezierKnotData, BezierSplineData, BezierSpline, BezierSplineMerger, RotationOffset,
              BezierSplineRotationOffset, PolygonData>();
    types.Add<DeformerStack, DeformableStaticMesh, DistanceWeldDefromer, MagnetDeformer, RandomDeformer, SmoothDeformer,
              TransformVertsDeformer>();
    types.Add<SplineTransform, Spline, SplineMesh, ProceduralGrid, ProjectToProceduralGridDeformer, CurveDeformer,
              SoftEditDeformer>();
    types.Add<Splat, SplatMaskBuilder, DynamicSelectableMesh, DynamicSelectableObject>();
}

}  // namespace Brask
