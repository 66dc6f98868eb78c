/*
 * Resolves a space node's definition to its data through ISpaceNodeDataService, which is not asked
 * at all when the entity has no SpaceNodeDefinitionData, so callers must expect null.
 */
#include "processors/sectors/space_node_queries.h"

#include "components/definitions/space_nodes.h"
#include "components/messages/sectors.h"
#include "components/runtime/space_node_data.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "services/game/world/space_node_data_service.h"

namespace Brask {

Ref<SpaceNodeData> FindSpaceNodeData(IServiceContext& services, const Ref<RuntimeEntity>& entity) {
    const auto definition = entity->Current<SpaceNodeDefinitionData>();
    return definition ? services.GetProvider<ISpaceNodeDataService>()->GetSpaceNodeData(definition) : nullptr;
}

}  // namespace Brask
