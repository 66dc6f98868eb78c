#include "foundation/entity/runtime_entity_list.h"

#include <algorithm>
#include <iterator>
#include <ranges>

namespace Brask {
namespace {

// The table holds its entries, tombstones too, to at most five eighths of its size. A probe that goes on rarely leaves
// the entry's cache line, and the table of a frame of thousands of new entities, which is cleared whole when it is
// made, takes half the room that a half-full one would: 128 KB for 5,000 rather than 256.
size_t HeldLimit(size_t indexSize) {
    return indexSize / 8 * 5;
}

}  // namespace

// The probe that finds no entity of the id ends at the entry that takes the new one: the room is made first.
void RuntimeEntityList::Add(const Ref<RuntimeEntity>& entity) {
    const EntityId& id = entity->UniqueId();
    if (m_held.size() >= HeldLimit(m_index.size())) Rebuild(2 * m_count);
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
}

void RuntimeEntityList::Reserve(size_t count) {
    if (m_held.size() + count > HeldLimit(m_index.size())) Rebuild(m_count + count);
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
    m_unsortedFrom = 0;
    m_recentFrom = 0;
    m_isSorted = true;
}

EntityList RuntimeEntityList::Recent() const {
    EntityList recent;
    recent.reserve(m_held.size() - m_recentFrom);
    ForEachRecent([&](const Ref<RuntimeEntity>& entity) { recent.push_back(entity); });
    return recent;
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

// The held entities close their holes in the order of adding, so that those that came since the order was made, and
// the recent ones, stay at the end. Then the old table is walked rather than the entities, whose codes it holds: the
// entities need not be read again.
void RuntimeEntityList::Rebuild(size_t wanted) {
    size_t size = 16;
    while (HeldLimit(size) < wanted) size *= 2;
    if (size > UINT32_MAX / 2) throw Error("Too many entities in one list");
    std::vector<Ref<RuntimeEntity>> held;
    held.reserve(HeldLimit(size));
    std::vector<uint32_t> moved(m_held.size());  // Each one's new position + 1.
    size_t unsortedFrom = 0;
    size_t recentFrom = 0;
    for (size_t position = 0; position < m_held.size(); ++position) {
        if (position == m_unsortedFrom) unsortedFrom = held.size();
        if (position == m_recentFrom) recentFrom = held.size();
        if (!m_held[position].Get()) continue;
        held.push_back(std::move(m_held[position]));
        moved[position] = static_cast<uint32_t>(held.size());
    }
    if (m_unsortedFrom >= m_held.size()) unsortedFrom = held.size();
    if (m_recentFrom >= m_held.size()) recentFrom = held.size();
    std::vector<Entry> index(size, Entry{nullptr, 0, 0});
    const size_t mask = index.size() - 1;
    for (const Entry& entry : m_index) {
        if (!entry.Entity) continue;
        size_t i = entry.Code & mask;
        while (index[i].Position != 0) i = (i + 1) & mask;
        index[i] = {entry.Entity, entry.Code, moved[entry.Position - 1]};
    }
    m_held.swap(held);
    m_index.swap(index);
    m_unsortedFrom = unsortedFrom;
    m_recentFrom = recentFrom;
}

const EntityList& RuntimeEntityList::Sorted() const {
    if (m_isSorted) return m_sorted;
    const auto byId = [](const Ref<RuntimeEntity>& left, const Ref<RuntimeEntity>& right) {
        return left->CompareTo(*right) < 0;
    };
    // Of the order made before, only what is still listed, as that very entity: an id may have been removed, or taken
    // by another since. What came since is listed where it is held.
    const auto isListed = [&](const Ref<RuntimeEntity>& entity) { return Find(entity->UniqueId()) == entity.Get(); };
    EntityList added;
    added.reserve(m_held.size() - m_unsortedFrom);
    for (size_t position = m_unsortedFrom; position < m_held.size(); ++position) {
        if (m_held[position].Get()) added.push_back(m_held[position]);
    }
    std::ranges::sort(added, byId);
    EntityList order;
    order.reserve(m_count);
    auto kept = m_sorted | std::views::filter(isListed);
    std::ranges::merge(kept, added, std::back_inserter(order), byId);
    // One that was removed and added again is in both, and next to itself.
    order.erase(std::unique(order.begin(), order.end()), order.end());
    m_sorted.swap(order);
    m_unsortedFrom = m_held.size();
    m_isSorted = true;
    return m_sorted;
}

}  // namespace Brask
