#pragma once

namespace Brask {

class TypeRegistry;

/// Lets content name the splines, polygons, meshes and deformers of the world's geometry.
void RegisterGeometryTypes(TypeRegistry& types);

}  // namespace Brask
