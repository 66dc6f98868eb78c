#pragma once

#include "core/containers.h"
#include "foundation/entity/runtime_entity.h"

namespace Brask {

/// Entities in id order, with a table by id.
///
/// The table is filed by each entity's own id, so adding copies nothing. The id order is brought up to date when the
/// list is next walked after a change: the entities added meanwhile, which the list keeps at the end of those it holds,
/// are sorted among themselves and merged in, so a frame that brings thousands of entities sorts them once, and a walk
/// after a few changes costs no more than a walk.
/// Adding and removing leave a walk that has begun as it was, but a walk that begins meanwhile makes the order anew:
/// a loop that may change the list walks `Entities()`. The order holds the entities it lists until it is made again.
///
/// Those added since a mark (`ForgetRecent`) that are still listed are the recent ones, in the order of adding: the
/// list keeps them at the end of those it holds too, so they cost no second table.
class RuntimeEntityList {
public:
    using Iterator = EntityList::const_iterator;

    /// Throws when the id is taken.
    void Add(const Ref<RuntimeEntity>& entity);
    /// Makes room for this many more entities at once, so that the table does not grow by doubling as they come.
    void Reserve(size_t count);
    /// Removes this very entity; another one under its id stays.
    void Remove(const Ref<RuntimeEntity>& entity);
    void Clear();

    /// Whether its id is taken.
    bool Contains(const RuntimeEntity& entity) const { return Find(entity.UniqueId()) != nullptr; }
    /// The entity, or null. The list holds it until it is removed.
    RuntimeEntity* Find(const EntityId& id) const;
    int Count() const { return static_cast<int>(m_count); }

    /// A copy, for walks that may add or remove entities.
    EntityList Entities() const { return {begin(), end()}; }

    /// The recent entities, as a copy, for walks that may add or remove entities.
    EntityList Recent() const;
    /// Calls `visit(const Ref<RuntimeEntity>&)` for each recent entity. `visit` must leave the list as it is.
    template <class Visit>
    void ForEachRecent(Visit&& visit) const {
        for (size_t position = m_recentFrom; position < m_held.size(); ++position) {
            if (m_held[position].Get()) visit(m_held[position]);
        }
    }
    /// Those listed now are no longer recent.
    void ForgetRecent() { m_recentFrom = m_held.size(); }

    Iterator begin() const { return Sorted().begin(); }
    Iterator end() const { return Sorted().end(); }

private:
    // A look-up reads its entry and then the entity, whose own id it compares: the entity is what the caller reads
    // next, and two copies of one id are told apart by their shared text without reading it. So the entry names the
    // entity directly, and the reference that holds it lies apart, where only adding and removing reach it.
    struct Entry {
        RuntimeEntity* Entity;  // Null when free, or once removed.
        uint32_t Code;
        uint32_t Position;  // In `m_held`, + 1; 0 for a free entry.
    };
    static_assert(sizeof(Entry) == 16, "Four entries to a cache line");

    static uint32_t CodeOf(const EntityId& id);
    static bool Names(const Entry& entry, uint32_t code, const EntityId& id) {
        return entry.Code == code && entry.Entity && entry.Entity->UniqueId() == id;
    }
    const Entry* EntryOf(const EntityId& id) const;
    void Rebuild(size_t wanted);
    const EntityList& Sorted() const;

    std::vector<Ref<RuntimeEntity>> m_held;  // In the order of adding, with holes where entities left.
    std::vector<Entry> m_index;              // Open addressing, linear probing; a removed entry stays, as a tombstone.
    size_t m_count = 0;
    mutable EntityList m_sorted;
    mutable size_t m_unsortedFrom = 0;  // Those of `m_held` from here on came since the order was last made.
    size_t m_recentFrom = 0;            // And these since the last `ForgetRecent`.
    mutable bool m_isSorted = true;
};

}  // namespace Brask
