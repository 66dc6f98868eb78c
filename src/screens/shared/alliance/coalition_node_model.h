#pragma once

#include "components/forward.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/proxy_model.h"

namespace Brask {

class IServiceContext;
class ISharedModelService;

/// One alliance of a coalition tree and, through "VassalAlliances", the whole subtree below it. Rows are reused by
/// position when the tree changes, so a row may show another alliance than the one it is named after.
class CoalitionNodeModel final : public NamedModelCollection {
public:
    CoalitionNodeModel(IServiceContext& services, const Ref<CoalitionTreeNodeData>& data, String collectionName);

    const Ref<CoalitionTreeNodeData>& NodeData() const { return m_nodeData; }
    /// Null shows no alliance and no vassals.
    void SetNodeData(const Ref<CoalitionTreeNodeData>& data);
    void SetData(const Ref<CoalitionTreeNodeData>& data) { SetNodeData(data); }
    int GetCoalitionSize() const { return m_coalitionSize->Get(); }

private:
    Ref<ISharedModelService> m_sharedModelService;
    WeakRef<IServiceContext> m_services;
    Ref<StringModel> m_allianceNameModel = StringModel::Create("AllianceName");
    Ref<IntModel> m_coalitionSize = IntModel::Create("CoalitionSize", 1);
    Ref<ListModelCollection> m_vassalsModel = Make<ListModelCollection>("VassalAlliances", true);
    Ref<ProxyModel> m_allianceModel;
    Ref<CoalitionTreeNodeData> m_nodeData;
};

}  // namespace Brask
