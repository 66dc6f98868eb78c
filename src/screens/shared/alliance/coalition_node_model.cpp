/*
 * Builds the binding model of a coalition subtree by recursion. A node takes its tree data, points
 * its alliance proxy at the shared model of that alliance and asks it for a summary, then creates
 * or refreshes a row per vassal, which does the same one level down. The sizes then come back up
 * from the rows to the root.
 */
#include "screens/shared/alliance/coalition_node_model.h"

#include "components/instances/coalition_tree_node_data.h"
#include "contracts/services/i_shared_model_service.h"
#include "foundation/service_context.h"
#include "screens/shared/alliance/alliance_model.h"

namespace Brask {

CoalitionNodeModel::CoalitionNodeModel(IServiceContext& services, const Ref<CoalitionTreeNodeData>& data,
                                       String collectionName)
    : NamedModelCollection(std::move(collectionName)),
      m_sharedModelService(services.GetProvider<ISharedModelService>()),
      m_services(&services) {
    // The proxy must exist before `SetNodeData`, which repoints it whether or not there is data.
    m_allianceModel = m_sharedModelService->GetEmptyAllianceModelProxy("Alliance");
    SetNodeData(data);
    AddModel(m_allianceNameModel);
    AddModel(m_vassalsModel);
    AddModel(m_allianceModel);
    AddModel(m_coalitionSize);
}

void CoalitionNodeModel::SetNodeData(const Ref<CoalitionTreeNodeData>& data) {
    m_nodeData = data;
    if (!data) {
        m_sharedModelService->GetEmptyAllianceModelProxy("Alliance", m_allianceModel);
        m_allianceNameModel->SetValue("");
        m_coalitionSize->SetValue(1);
        m_vassalsModel->Clear();
        return;
    }
    m_sharedModelService->GetAllianceModelProxy(EntityId::FromString(data->AllianceId), m_allianceModel);
    if (const auto alliance = m_allianceModel->TryCastReferencedModel<AllianceModel>())
        alliance->FetchAllianceSummaryIfNeeded(false, nullptr);
    m_allianceNameModel->SetValue(data->AllianceDisplayName);
    const auto services = m_services.Lock();
    if (!services) return;
    const auto& vassals = data->Vassals;
    m_vassalsModel->SetRange<CoalitionNodeModel>(
        CountOf(vassals), [&](const Ref<CoalitionNodeModel>& row, int i) { row->SetNodeData(At(vassals, i)); },
        [&](int i) { return Make<CoalitionNodeModel>(*services, At(vassals, i), At(vassals, i)->AllianceId); });
    // The rows were updated just above, so their sizes are current. The node counts itself: a
    // vassal without vassals and a vassal with one of its own give 1 + 1 + 2 = 4.
    int size = 1;
    for (const auto& row : m_vassalsModel->GetIndexedModels()) {
        if (const auto node = row.As<CoalitionNodeModel>()) size += node->GetCoalitionSize();
    }
    m_coalitionSize->SetValue(size);
}

}  // namespace Brask
