#pragma once

#include "components/definitions/i_definition_database.h"
#include "components/forward.h"
#include "components/runtime/space_node_data.h"
#include "core/containers.h"

namespace Brask {

/// Hands out the merged view of each space node's definition.
class ISpaceNodeDataService : public virtual Object {
public:
    /// Null for no definition, and for one whose template is unknown.
    virtual Ref<SpaceNodeData> GetSpaceNodeData(const Ref<SpaceNodeDefinitionData>& definition) = 0;
    virtual Ref<SpaceNodeData> GetSpaceNodeData(const String& spaceNodeDefinitionName) = 0;
};

/// Builds each view on first request and keeps it.
class SpaceNodeDataService final : public ISpaceNodeDataService {
public:
    explicit SpaceNodeDataService(Ref<IDefinitionDatabase> definitions) : m_definitions(std::move(definitions)) {}

    Ref<SpaceNodeData> GetSpaceNodeData(const Ref<SpaceNodeDefinitionData>& definition) override;
    Ref<SpaceNodeData> GetSpaceNodeData(const String& spaceNodeDefinitionName) override;

private:
    Ref<IDefinitionDatabase> m_definitions;
    Map<Ref<SpaceNodeDefinitionData>, Ref<SpaceNodeData>> m_cache;
};

}  // namespace Brask
