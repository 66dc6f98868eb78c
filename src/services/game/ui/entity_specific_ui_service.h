#pragma once

#include "foundation/service_context.h"
#include "screens/world/entity_model.h"

namespace Brask {

/// Gives UI that floats next to world entities a data root for each. Its keys are the entity's
/// id, then a model of each provider that was interested in the entity when its id was first added.
class IEntitySpecificUiDataProviderService : public virtual Object {
public:
    /// Counted: the models stay until the id has been removed as often.
    virtual void AddEntityId(const EntityId& entityId) = 0;
    /// Throws `InvalidOperationError` for an id that is not there.
    virtual void RemoveEntityId(const EntityId& entityId) = 0;
    virtual bool EntityIdExists(const EntityId& entityId) const = 0;
    virtual void AddDataProvider(const Ref<IEntitySpecificDataProvider>& provider) = 0;
    virtual void RemoveDataProvider(const Ref<IEntitySpecificDataProvider>& provider) = 0;
};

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
    struct EntityInfo {
        Ref<NamedModelCollection> ModelCollection;
        int ReferenceCount = 1;
    };

    void Offer(IEntitySpecificDataProvider& provider, const EntityId& entityId, NamedModelCollection& models);

    Map<EntityId, EntityInfo> m_entityInfoMap;
    std::vector<Ref<IEntitySpecificDataProvider>> m_entitySpecificDataProviders;
    Ref<NamedModelCollection> m_dataProvider = NamedModelCollection::Create("EntitySpecificDataProvider");
    WeakRef<IServiceContext> m_services;
};

}  // namespace Brask
