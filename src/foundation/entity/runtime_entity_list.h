#pragma once

#include <set>

#include "core/containers.h"
#include "foundation/entity/runtime_entity.h"

namespace Brask {

/// Entities in id order, with a table by id.
class RuntimeEntityList {
public:
    /// Throws when the id is taken.
    void Add(const Ref<RuntimeEntity>& entity);
    /// Removes this very entity; another one under its id stays.
    void Remove(const Ref<RuntimeEntity>& entity);
    void Clear();

    /// Whether its id is taken.
    bool Contains(const RuntimeEntity& entity) const { return m_entityTable.Contains(entity.UniqueId()); }
    /// The entity, or null. The result is good until the list changes.
    const Ref<RuntimeEntity>& Find(const EntityId& id) const;
    int Count() const { return m_entityTable.Count(); }

    /// A copy, for walks that may add or remove entities.
    EntityList Entities() const { return {begin(), end()}; }

private:
    struct ById {
        bool operator()(const Ref<RuntimeEntity>& left, const Ref<RuntimeEntity>& right) const;
    };
    using Sorted = std::set<Ref<RuntimeEntity>, ById>;

public:
    Sorted::const_iterator begin() const { return m_sorted.begin(); }
    Sorted::const_iterator end() const { return m_sorted.end(); }

private:
    Sorted m_sorted;
    Map<EntityId, Ref<RuntimeEntity>> m_entityTable;
};

}  // namespace Brask
