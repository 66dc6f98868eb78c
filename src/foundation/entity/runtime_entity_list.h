#pragma once

#include "core/containers.h"
#include "foundation/entity/runtime_entity.h"

namespace Brask {

/// Entities in id order, with a table by id.
///
/// The table is filed by each entity's own id, so adding copies nothing. The id order is brought up to date when the
/// list is next walked after a change: the entities added meanwhile are sorted among themselves and merged in, so a
/// frame that brings thousands of entities sorts them once, and a walk after a few changes costs no more than a walk.
/// Adding and removing leave a walk that has begun as it was, but a walk that begins meanwhile makes the order anew:
/// a loop that may change the list walks `Entities()`. The order holds the entities it lists until it is made again.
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
    /// The entity, or null. The result is good until the list changes.
    const Ref<RuntimeEntity>& Find(const EntityId& id) const;
    int Count() const { return static_cast<int>(m_count); }

    /// A copy, for walks that may add or remove entities.
    EntityList Entities() const { return {begin(), end()}; }

    Iterator begin() const { return Sorted().begin(); }
    Iterator end() const { return Sorted().end(); }

private:
    // The id is kept beside the entity, so that a look-up compares it without reaching into the entity. It is the
    // entity's own id, seen rather than copied: the entity holds it for as long as the slot holds the entity.
    struct Slot {
        uint32_t Code;
        int32_t Hash;
        Ref<RuntimeEntity> Entity;  // Null once removed.
        std::string_view Text;      // Null for the default id, as `EntityId::Text` gives it.

        bool Names(const EntityId& id) const;
    };
    static constexpr size_t None = SIZE_MAX;

    static uint32_t CodeOf(const EntityId& id);
    size_t PositionOf(const EntityId& id) const;
    void Link(size_t position);
    void Rebuild(size_t wanted);
    const EntityList& Sorted() const;

    std::vector<Slot> m_slots;      // In order of adding, with holes.
    std::vector<uint32_t> m_index;  // Position + 1 under the top bits of the code, or 0 for free.
    size_t m_count = 0;
    mutable EntityList m_sorted;
    mutable EntityList m_added;  // Since the order was last made, unless it grew past the list: then all is sorted.
    mutable bool m_isSorted = true;
    mutable bool m_isSortingAll = false;
};

}  // namespace Brask
