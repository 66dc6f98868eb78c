#pragma once

#include "components/forward.h"
#include "core/containers.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/entity_template.h"

namespace Brask {

/// Entity ids that one screen parks under a name for the next.
class IEntityStoreService : public virtual Object {
public:
    virtual void StoreEntity(const String& name, const EntityId& entityId) = 0;
    /// The empty id for a name that holds none.
    virtual EntityId RetrieveEntity(std::string_view name) const = 0;
    virtual void RemoveEntity(std::string_view name) = 0;
};

/// Keeps them in memory.
class EntityStoreService final : public IEntityStoreService {
public:
    void StoreEntity(const String& name, const EntityId& entityId) override { m_namedIds.Set(name, entityId); }
    EntityId RetrieveEntity(std::string_view name) const override {
        return m_namedIds.GetOrDefault(name, EntityId::Empty);
    }
    void RemoveEntity(std::string_view name) override { m_namedIds.Remove(name); }

private:
    Map<String, EntityId> m_namedIds;
};

/// What the governance menus have selected.
class IGovernanceMenuInfoService : public virtual Object {
public:
    EntityId SelectedSector;
    EntityId SelectedPlanet;
    Ref<IEntityTemplate> SelectedPlanetTemplate;
    Ref<GovernorshipPendingOfferData> SelectedPendingGovernorship;
};

class GovernanceMenuInfoService final : public IGovernanceMenuInfoService {};

}  // namespace Brask
