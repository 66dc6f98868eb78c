/*
 * Joins a space node's definition with its template and caches the result by definition. The
 * lookup by name only finds the definition and then takes the same path.
 */
#include "services/game/world/space_node_data_service.h"

#include "components/definitions/space_nodes.h"
#include "components/runtime/space_node_data.h"

namespace Brask {

Ref<SpaceNodeData> SpaceNodeDataService::GetSpaceNodeData(const Ref<SpaceNodeDefinitionData>& definition) {
    if (!definition || definition->SpaceNodeTemplate.IsNull()) return nullptr;
    if (auto cached = m_cache.GetOrDefault(definition)) return cached;
    const auto nodeTemplate = m_definitions->TryGetDefinition(definition->SpaceNodeTemplate);
    // A failed lookup is not cached, so the next request for this definition tries again.
    if (!nodeTemplate) return nullptr;
    return m_cache.Add(definition, Make<SpaceNodeData>(definition, nodeTemplate->Current<SpaceNodeTemplateData>()));
}

Ref<SpaceNodeData> SpaceNodeDataService::GetSpaceNodeData(const String& spaceNodeDefinitionName) {
    return GetSpaceNodeData(m_definitions->FindData<SpaceNodeDefinitionData>(spaceNodeDefinitionName));
}

}  // namespace Brask
