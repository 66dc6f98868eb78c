/*
 * Declares the service that ties entity ids to their UI models, with one counted entry per id and
 * a list of providers that fill the entries.
 */
#pragma once

#include "foundation/service_context.h"
#include "screens/shared/world/entity_model.h"
#include "services/game/ui/i_entity_specific_ui_data_provider_service.h"

namespace Brask {

/// Starts with providers of "Fleet", "FleetGroup", "SpaceNode" and "Sector".
class EntitySpecificUiDataProviderService final : public IEntitySpecificUiDataProviderService {
public:
    explicit EntitySpecificUiDataProviderService(IServiceContext& services);

    void AddEntityId(const EntityId& entityId) override;
    void RemoveEntityId(const EntityId& entityId) override;
    bool EntityIdExists(const EntityId& entityId) const override { return m_entityInfoMap.Contains(entityId); }
    void AddDataProvider(const Ref<IEntitySpecificDataProvider>& provider) override;
    void RemoveDataProvider(const Ref<IEntitySpecificDataProvider>& provider) override;

private:
    // What is kept for one entity: its published collection and how many adds are still to be
    // undone.
    struct EntityInfo {
        Ref<NamedModelCollection> ModelCollection;
        int ReferenceCount = 1;
    };

    // Adds the provider's model to the collection if the provider wants the entity.
    void Offer(IEntitySpecificDataProvider& provider, const EntityId& entityId, NamedModelCollection& models);

    Map<EntityId, EntityInfo> m_entityInfoMap;
    std::vector<Ref<IEntitySpecificDataProvider>> m_entitySpecificDataProviders;
    // Built before the constructor's body runs, which registers it.
    Ref<NamedModelCollection> m_dataProvider = NamedModelCollection::Create("EntitySpecificDataProvider");
    // Weak, so the service does not keep its context alive.
    WeakRef<IServiceContext> m_services;
};

}  // namespace Brask
