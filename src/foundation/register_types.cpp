/*
 * Passes the classes to the caller's registry as template arguments, grouped as properties and
 * entity parts, then instantiators, then scene behaviours; a new class needs its header and a
 * place in a list.
 */
#include "foundation/register_types.h"

#include "core/type_registry.h"
#include "foundation/entity/entity_component.h"
#include "foundation/pooling/instantiator_components.h"
#include "foundation/property_block.h"
#include "foundation/scene/pose_followers.h"
#include "foundation/scene/rotator.h"

namespace Brask {

void RegisterFoundationTypes(TypeRegistry& types) {
    types.Add<Property, PropertyBlock, EntityComponent, SceneObjectServiceContextComponent>();
    types.Add<ArchetypeInstantiator, LazyArchetypeInstantiator, PooledArchetypeInstantiator, WorldSpaceInstantiator>();
    types.Add<CopyRotation, MatchTransforms, Rotator>();
}

}  // namespace Brask
