#pragma once

#include "foundation/entity/runtime_entity.h"

namespace Brask {

/// The commanders of each owner, as the commanders processor reports them.
class ICommanderService : public virtual Object {
public:
    /// Nothing for an owner that was never added.
    virtual std::optional<EntityList> GetCommanders(const EntityId& ownerId) const = 0;
    virtual void Add(const EntityId& ownerId, const Ref<RuntimeEntity>& commanderEntity) = 0;
    virtual void Remove(const EntityId& ownerId, const Ref<RuntimeEntity>& commanderEntity) = 0;
};

/// Lists them in order of arrival.
class CommanderService final : public ICommanderService {
public:
    std::optional<EntityList> GetCommanders(const EntityId& ownerId) const override {
        const EntityList* commanders = m_commanders.Find(ownerId);
        return commanders ? std::optional(*commanders) : std::nullopt;
    }
    void Add(const EntityId& ownerId, const Ref<RuntimeEntity>& commanderEntity) override {
        m_commanders.GetOrAdd(ownerId).push_back(commanderEntity);
    }
    void Remove(const EntityId& ownerId, const Ref<RuntimeEntity>& commanderEntity) override {
        if (EntityList* commanders = m_commanders.Find(ownerId)) RemoveFirst(*commanders, commanderEntity);
    }

private:
    Map<EntityId, EntityList> m_commanders;
};

}  // namespace Brask
