#include "screens/world/entity_specific_ui_service.h"

#include "components/definitions/space_nodes.h"
#include "components/messages/fleets.h"
#include "components/messages/sectors.h"
#include "components/runtime/fleet_data.h"
#include "components/runtime/space_node_data.h"
#include "contracts/services/i_shared_model_service.h"
#include "foundation/binding/models/model_base.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/runtime_entity_ref.h"
#include "services/game/world/space_node_data_service.h"

namespace Brask {
namespace {

/// Publishes the shared model of entities that carry all of the components.
template <class... Components>
class SharedEntityModelProvider : public IEntitySpecificDataProvider {
public:
    explicit SharedEntityModelProvider(String modelName) : m_modelName(std::move(modelName)) {}

    String ModelName() const override { return m_modelName; }
    bool IsInterestedIn(IServiceContext& services, const RuntimeEntityRef& entityRef) override {
        const auto entity = entityRef.Value(*services.EntityManager());
        return entity && (entity->ContainsData<Components>() && ...);
    }
    Ref<ModelBase> CreateModel(IServiceContext& services, const EntityId& entityId) override {
        return services.GetProvider<ISharedModelService>()->GetEntityModelProxy(
            ModelClass(services, entityId), entityId, ProxyModel::Create(m_modelName));
    }

protected:
    virtual String ModelClass(IServiceContext&, const EntityId&) const { return m_modelName + "Model"; }

private:
    String m_modelName;
};

using FleetWorldUiDataProvider = SharedEntityModelProvider<FleetSummaryData>;
using FleetGroupWorldUiDataProvider = SharedEntityModelProvider<FleetGroupDisplayedSummaryData, FleetGroupSummaryData>;
using SectorUIDataProvider = SharedEntityModelProvider<SectorSummaryData>;

/// Chooses the model's class by the kind of node.
class SpaceNodeDataProvider final : public SharedEntityModelProvider<SpaceNodeSummaryData> {
public:
    SpaceNodeDataProvider() : SharedEntityModelProvider("SpaceNode") {}

private:
    String ModelClass(IServiceContext& services, const EntityId& entityId) const override {
        using NodeType = SpaceNodeData::NodeTypeEnum;
        const auto entity = services.EntityManager()->GetEntity(entityId);
        const auto definition = entity ? entity->Current<SpaceNodeDefinitionData>() : nullptr;
        const auto node =
            definition ? services.GetProvider<ISpaceNodeDataService>()->GetSpaceNodeData(definition) : nullptr;
        switch (node ? node->NodeType() : NodeType::None) {
            case NodeType::Planet: return "PlanetSpaceNodeModel";
            case NodeType::Asteroid: return "AsteroidSpaceNodeModel";
            case NodeType::Conflict: return "ConflictSpaceNodeModel";
            default: return "SpaceNodeModel";
        }
    }
};

}  // namespace

EntitySpecificUiDataProviderService::EntitySpecificUiDataProviderService(IServiceContext& services)
    : m_services(&services) {
    services.GetProvider<IUIDataProvidingService>()->AddDataProvider(m_dataProvider);
    AddDataProvider(Make<FleetWorldUiDataProvider>("Fleet"));
    AddDataProvider(Make<FleetGroupWorldUiDataProvider>("FleetGroup"));
    AddDataProvider(Make<SpaceNodeDataProvider>());
    AddDataProvider(Make<SectorUIDataProvider>("Sector"));
}

void EntitySpecificUiDataProviderService::Offer(IEntitySpecificDataProvider& provider, const EntityId& entityId,
                                                NamedModelCollection& models) {
    IServiceContext& services = *m_services.Lock();
    if (provider.IsInterestedIn(services, RuntimeEntityRef(entityId)))
        models.AddModel(provider.CreateModel(services, entityId));
}

void EntitySpecificUiDataProviderService::AddEntityId(const EntityId& entityId) {
    if (EntityInfo* known = m_entityInfoMap.Find(entityId)) {
        ++known->ReferenceCount;
        return;
    }
    const auto models = NamedModelCollection::Create(entityId.Id());
    for (const auto& provider : m_entitySpecificDataProviders) Offer(*provider, entityId, *models);
    m_entityInfoMap.Add(entityId, {models});
    m_dataProvider->AddModel(models);
}

void EntitySpecificUiDataProviderService::RemoveEntityId(const EntityId& entityId) {
    EntityInfo* info = m_entityInfoMap.Find(entityId);
    if (!info) throw InvalidOperationError("Trying to remove entity id, but it could not be found");
    if (--info->ReferenceCount > 0) return;
    const auto models = info->ModelCollection;
    m_entityInfoMap.Remove(entityId);
    m_dataProvider->RemoveModel(models);
}

void EntitySpecificUiDataProviderService::AddDataProvider(const Ref<IEntitySpecificDataProvider>& provider) {
    m_entitySpecificDataProviders.push_back(provider);
    for (const auto& [entityId, info] : m_entityInfoMap) Offer(*provider, entityId, *info.ModelCollection);
}

void EntitySpecificUiDataProviderService::RemoveDataProvider(const Ref<IEntitySpecificDataProvider>& provider) {
    RemoveFirst(m_entitySpecificDataProviders, provider);
    const String name = provider->ModelName();
    for (const EntityInfo& info : m_entityInfoMap.Values()) {
        if (info.ModelCollection->ContainsModel(name)) info.ModelCollection->RemoveModel(name);
    }
}

}  // namespace Brask
