/*
 * Publishes, for each entity that some part of the UI has asked for, a collection of models named
 * after the entity's id. Registered providers decide which entities they serve and create one
 * model each, and Offer is the single place where a provider meets an entity. The two sides may
 * come in either order: a new entity is offered to the known providers, and a new provider is
 * offered the known entities. Entities are reference counted, so each AddEntityId needs its own
 * RemoveEntityId.
 */
#include "screens/world/entity_specific_ui_service.h"

#include "components/definitions/space_nodes.h"
#include "components/messages/fleets.h"
#include "components/messages/sectors.h"
#include "components/runtime/fleet_data.h"
#include "contracts/services/i_shared_model_service.h"
#include "foundation/binding/models/model_base.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/runtime_entity_ref.h"
#include "screens/shared/world/space_node_model.h"

namespace Brask {
namespace {

/// Publishes the shared model of entities that carry all of the components.
template <class... Components>
class SharedEntityModelProvider : public IEntitySpecificDataProvider {
public:
    explicit SharedEntityModelProvider(String modelName) : m_modelName(std::move(modelName)) {}

    String ModelName() const override { return m_modelName; }
    // The fold asks for every listed component, so "FleetGroup" needs both of its summaries. An id
    // that resolves to no entity is of no interest.
    bool IsInterestedIn(IServiceContext& services, const RuntimeEntityRef& entityRef) override {
        const auto entity = entityRef.Value(*services.EntityManager());
        return entity && (entity->ContainsData<Components>() && ...);
    }
    // The shared model is looked up under the name plus "Model", while the proxy bears the plain
    // name: "Fleet" asks for "FleetModel" and publishes "Fleet". The plain name has to match
    // ModelName, by which RemoveDataProvider finds the model again.
    Ref<ModelBase> CreateModel(IServiceContext& services, const EntityId& entityId) override {
        return services.GetProvider<ISharedModelService>()->GetEntityModelProxy(m_modelName + "Model", entityId,
                                                                                ProxyModel::Create(m_modelName));
    }

private:
    String m_modelName;
};

using FleetWorldUiDataProvider = SharedEntityModelProvider<FleetSummaryData>;
using FleetGroupWorldUiDataProvider = SharedEntityModelProvider<FleetGroupDisplayedSummaryData, FleetGroupSummaryData>;
using SectorUIDataProvider = SharedEntityModelProvider<SectorSummaryData>;

/// Publishes the shared model of a space node, of the class for its kind of node.
class SpaceNodeDataProvider final : public IEntitySpecificDataProvider {
public:
    String ModelName() const override { return "SpaceNode"; }
    bool IsInterestedIn(IServiceContext& services, const RuntimeEntityRef& entityRef) override {
        const auto entity = entityRef.Value(*services.EntityManager());
        return entity && entity->ContainsData<SpaceNodeSummaryData>();
    }
    Ref<ModelBase> CreateModel(IServiceContext& services, const EntityId& entityId) override {
        return CreateEntityModellBasedOnNodeType(services, ModelName(), entityId,
                                                 services.EntityManager()->GetEntity(entityId));
    }
};

}  // namespace

EntitySpecificUiDataProviderService::EntitySpecificUiDataProviderService(IServiceContext& services)
    : m_services(&services) {
    // The root collection is registered while still empty; entities' collections join it later.
    // The four providers below only enter the list, as there are no entities to offer them yet.
    services.GetProvider<IUIDataProvidingService>()->AddDataProvider(m_dataProvider);
    AddDataProvider(Make<FleetWorldUiDataProvider>("Fleet"));
    AddDataProvider(Make<FleetGroupWorldUiDataProvider>("FleetGroup"));
    AddDataProvider(Make<SpaceNodeDataProvider>());
    AddDataProvider(Make<SectorUIDataProvider>("Sector"));
}

// Interest is asked first, so CreateModel runs only for entities that carry the data the provider
// needs.
void EntitySpecificUiDataProviderService::Offer(IEntitySpecificDataProvider& provider, const EntityId& entityId,
                                                NamedModelCollection& models) {
    IServiceContext& services = *m_services.Lock();
    if (provider.IsInterestedIn(services, RuntimeEntityRef(entityId)))
        models.AddModel(provider.CreateModel(services, entityId));
}

void EntitySpecificUiDataProviderService::AddEntityId(const EntityId& entityId) {
    if (EntityInfo* known = m_entityInfoMap.Find(entityId)) {
        // A repeated add only counts; the providers are not asked again and the existing
        // collection stays.
        ++known->ReferenceCount;
        return;
    }
    const auto models = NamedModelCollection::Create(entityId.Id());
    for (const auto& provider : m_entitySpecificDataProviders) Offer(*provider, entityId, *models);
    // The entry starts with a count of 1, which stands for this call.
    m_entityInfoMap.Add(entityId, {models});
    // Published last, so the collection already holds its models when it appears under the root.
    m_dataProvider->AddModel(models);
}

// After two adds, the first remove lowers the count from 2 to 1 and changes nothing else; the
// second reaches 0 and takes the collection away. An id that was never added, or is already gone,
// throws.
void EntitySpecificUiDataProviderService::RemoveEntityId(const EntityId& entityId) {
    EntityInfo* info = m_entityInfoMap.Find(entityId);
    if (!info) throw InvalidOperationError("Trying to remove entity id, but it could not be found");
    if (--info->ReferenceCount > 0) return;
    // Copied out first, because info points into the map and must not be used once the entry is
    // removed.
    const auto models = info->ModelCollection;
    m_entityInfoMap.Remove(entityId);
    m_dataProvider->RemoveModel(models);
}

void EntitySpecificUiDataProviderService::AddDataProvider(const Ref<IEntitySpecificDataProvider>& provider) {
    m_entitySpecificDataProviders.push_back(provider);
    for (const auto& [entityId, info] : m_entityInfoMap) Offer(*provider, entityId, *info.ModelCollection);
}

// Models are taken out by name and not by provider, so each provider needs a ModelName of its own.
void EntitySpecificUiDataProviderService::RemoveDataProvider(const Ref<IEntitySpecificDataProvider>& provider) {
    RemoveFirst(m_entitySpecificDataProviders, provider);
    const String name = provider->ModelName();
    for (const EntityInfo& info : m_entityInfoMap.Values()) {
        // Entities that the provider had no interest in hold no such model.
        if (info.ModelCollection->ContainsModel(name)) info.ModelCollection->RemoveModel(name);
    }
}

}  // namespace Brask
