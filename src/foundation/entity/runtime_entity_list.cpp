#include "foundation/entity/runtime_entity_list.h"

#include <algorithm>
#include <iterator>
#include <ranges>

namespace Brask {

// The probe that finds no entity of the id ends at the entry that takes the new one: the room is made first.
void RuntimeEntityList::Add(const Ref<RuntimeEntity>& entity) {
    const EntityId& id = entity->UniqueId();
    if (m_held.size() >= m_index.size() / 2) Rebuild(2 * m_count);
    const uint32_t code = CodeOf(id);
    const size_t mask = m_index.size() - 1;
    size_t i = code & mask;
    for (; m_index[i].Position != 0; i = (i + 1) & mask) {
        if (Names(m_index[i], code, id)) throw Error("Entity with Existing Id being added");
    }
    m_held.push_back(entity);
    m_index[i] = {entity.Get(), code, static_cast<uint32_t>(m_held.size())};
    ++m_count;
    m_isSorted = false;
    if (m_isSortingAll) return;
    m_added.push_back(entity);
    if (m_added.size() > 2 * m_count + 16) {  // A list that is seldom walked, under churn.
        m_added.clear();
        m_isSortingAll = true;
    }
}

void RuntimeEntityList::Reserve(size_t count) {
    if (m_held.size() + count > m_index.size() / 2) Rebuild(m_count + count);
    if (!m_isSortingAll) m_added.reserve(m_added.size() + count);
}

void RuntimeEntityList::Remove(const Ref<RuntimeEntity>& entity) {
    auto* entry = const_cast<Entry*>(EntryOf(entity->UniqueId()));
    if (!entry || entry->Entity != entity.Get()) return;
    entry->Entity = nullptr;
    // The argument may be this list's own reference, so it is released last.
    const Ref<RuntimeEntity> removed = std::move(m_held[entry->Position - 1]);
    --m_count;
    m_isSorted = false;
}

void RuntimeEntityList::Clear() {
    m_held.clear();
    m_index.clear();
    m_count = 0;
    m_sorted.clear();
    m_added.clear();
    m_isSorted = true;
    m_isSortingAll = false;
}

RuntimeEntity* RuntimeEntityList::Find(const EntityId& id) const {
    const Entry* entry = EntryOf(id);
    return entry ? entry->Entity : nullptr;
}

uint32_t RuntimeEntityList::CodeOf(const EntityId& id) {
    return static_cast<uint32_t>((static_cast<uint64_t>(std::hash<EntityId>()(id)) * 0x9E3779B97F4A7C15u) >> 32);
}

const RuntimeEntityList::Entry* RuntimeEntityList::EntryOf(const EntityId& id) const {
    if (m_count == 0) return nullptr;
    const uint32_t code = CodeOf(id);
    const size_t mask = m_index.size() - 1;
    for (size_t i = code & mask; m_index[i].Position != 0; i = (i + 1) & mask) {
        if (Names(m_index[i], code, id)) return &m_index[i];
    }
    return nullptr;
}

// Walks the old table rather than the entities, whose codes it holds: the entities need not be read again.
void RuntimeEntityList::Rebuild(size_t wanted) {
    size_t capacity = 8;
    while (capacity < wanted) capacity *= 2;
    if (capacity > UINT32_MAX / 4) throw Error("Too many entities in one list");
    std::vector<Ref<RuntimeEntity>> held;
    held.reserve(capacity);
    std::vector<Entry> index(2 * capacity, Entry{nullptr, 0, 0});
    const size_t mask = index.size() - 1;
    for (const Entry& entry : m_index) {
        if (!entry.Entity) continue;
        held.push_back(std::move(m_held[entry.Position - 1]));
        size_t i = entry.Code & mask;
        while (index[i].Position != 0) i = (i + 1) & mask;
        index[i] = {entry.Entity, entry.Code, static_cast<uint32_t>(held.size())};
    }
    m_held.swap(held);
    m_index.swap(index);
}

const EntityList& RuntimeEntityList::Sorted() const {
    if (m_isSorted) return m_sorted;
    const auto byId = [](const Ref<RuntimeEntity>& left, const Ref<RuntimeEntity>& right) {
        return left->CompareTo(*right) < 0;
    };
    // Only what is still listed, as that very entity: an id may have been removed, or taken by another since.
    const auto isListed = [&](const Ref<RuntimeEntity>& entity) { return Find(entity->UniqueId()) == entity.Get(); };
    if (m_isSortingAll) {
        EntityList all;
        all.reserve(m_count);
        for (const auto& entity : m_held) {
            if (entity.Get()) all.push_back(entity);
        }
        std::ranges::sort(all, byId);
        m_sorted.swap(all);
        m_isSorted = true;
        m_isSortingAll = false;
        return m_sorted;
    }
    std::erase_if(m_added, [&](const Ref<RuntimeEntity>& entity) { return !isListed(entity); });
    std::ranges::sort(m_added, byId);
    EntityList order;
    order.reserve(m_count);
    auto kept = m_sorted | std::views::filter(isListed);
    std::ranges::merge(kept, m_added, std::back_inserter(order), byId);
    // One that was removed and added again is in both, and next to itself.
    order.erase(std::unique(order.begin(), order.end()), order.end());
    m_sorted.swap(order);
    m_added.clear();
    m_isSorted = true;
    return m_sorted;
}

}  // namespace Brask
