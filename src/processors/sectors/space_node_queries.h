#pragma once

#include "components/runtime/space_node_data.h"
#include "foundation/entity/runtime_entity.h"

namespace Brask {

class IServiceContext;

/// The merged definition of a space node entity; null for any other entity and for an unknown template.
Ref<SpaceNodeData> FindSpaceNodeData(IServiceContext& services, const Ref<RuntimeEntity>& entity);

}  // namespace Brask
