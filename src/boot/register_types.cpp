#include "boot/register_types.h"

#include "boot/content/asset_instantiator.h"
#include "core/type_registry.h"

namespace Brask {

void RegisterBootTypes(TypeRegistry& types) {
    types.Add<AssetInstantiator>();
}

}  // namespace Brask
