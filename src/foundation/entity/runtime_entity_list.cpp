#include "foundation/entity/runtime_entity_list.h"

#include <algorithm>
#include <iterator>
#include <ranges>

namespace Brask {
namespace {

// An index entry holds a slot's position + 1 under the top bits of its code, so that a probe passes over most other
// entries without reading their slots: a look-up that misses, as each new entity's does, mostly stays in the index.
constexpr uint32_t PositionBits = 24;
constexpr uint32_t PositionMask = (1u << PositionBits) - 1;
constexpr uint32_t TagMask = ~PositionMask;

}  // namespace

// The probe that finds no entity of the id ends at the entry that takes the new one: the room is made first.
void RuntimeEntityList::Add(const Ref<RuntimeEntity>& entity) {
    const EntityId& id = entity->UniqueId();
    if (m_slots.size() >= m_index.size() / 2) Rebuild(2 * m_count);
    const uint32_t code = CodeOf(id);
    const uint32_t tag = code & TagMask;
    const size_t mask = m_index.size() - 1;
    size_t i = code & mask;
    for (; m_index[i] != 0; i = (i + 1) & mask) {
        if ((m_index[i] & TagMask) != tag) continue;
        const Slot& slot = m_slots[(m_index[i] & PositionMask) - 1];
        if (slot.Code == code && slot.Entity.Get() && slot.Names(id))
            throw Error("Entity with Existing Id being added");
    }
    m_slots.push_back({code, id.GetHashCode(), entity, id.Text()});
    m_index[i] = tag | static_cast<uint32_t>(m_slots.size());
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
    if (m_slots.size() + count > m_index.size() / 2) Rebuild(m_count + count);
    if (!m_isSortingAll) m_added.reserve(m_added.size() + count);
}

void RuntimeEntityList::Remove(const Ref<RuntimeEntity>& entity) {
    const size_t position = PositionOf(entity->UniqueId());
    if (position == None || m_slots[position].Entity != entity) return;
    // The argument may be this list's own reference, so it is released last.
    const Ref<RuntimeEntity> removed = std::move(m_slots[position].Entity);
    --m_count;
    m_isSorted = false;
}

void RuntimeEntityList::Clear() {
    m_slots.clear();
    m_index.clear();
    m_count = 0;
    m_sorted.clear();
    m_added.clear();
    m_isSorted = true;
    m_isSortingAll = false;
}

const Ref<RuntimeEntity>& RuntimeEntityList::Find(const EntityId& id) const {
    static const Ref<RuntimeEntity> none;
    const size_t position = PositionOf(id);
    return position == None ? none : m_slots[position].Entity;
}

// As `EntityId::operator==` compares.
bool RuntimeEntityList::Slot::Names(const EntityId& id) const {
    const std::string_view text = id.Text();
    return Hash == id.GetHashCode() && (Text.data() == text.data() || (Text.data() && text.data() && Text == text));
}

uint32_t RuntimeEntityList::CodeOf(const EntityId& id) {
    return static_cast<uint32_t>((static_cast<uint64_t>(std::hash<EntityId>()(id)) * 0x9E3779B97F4A7C15u) >> 32);
}

size_t RuntimeEntityList::PositionOf(const EntityId& id) const {
    if (m_count == 0) return None;
    const uint32_t code = CodeOf(id);
    const uint32_t tag = code & TagMask;
    const size_t mask = m_index.size() - 1;
    for (size_t i = code & mask; m_index[i] != 0; i = (i + 1) & mask) {
        if ((m_index[i] & TagMask) != tag) continue;
        const size_t position = (m_index[i] & PositionMask) - 1;
        const Slot& slot = m_slots[position];
        if (slot.Code == code && slot.Entity.Get() && slot.Names(id)) return position;
    }
    return None;
}

void RuntimeEntityList::Link(size_t position) {
    const size_t mask = m_index.size() - 1;
    const uint32_t code = m_slots[position].Code;
    size_t i = code & mask;
    while (m_index[i] != 0) i = (i + 1) & mask;
    m_index[i] = (code & TagMask) | static_cast<uint32_t>(position + 1);
}

void RuntimeEntityList::Rebuild(size_t wanted) {
    size_t capacity = 8;
    while (capacity < wanted) capacity *= 2;
    if (capacity > PositionMask) throw Error("Too many entities in one list");
    std::erase_if(m_slots, [](const Slot& slot) { return !slot.Entity.Get(); });
    m_slots.reserve(capacity);
    m_index.assign(2 * capacity, 0);
    for (size_t position = 0; position < m_slots.size(); ++position) Link(position);
}

const EntityList& RuntimeEntityList::Sorted() const {
    if (m_isSorted) return m_sorted;
    const auto byId = [](const Ref<RuntimeEntity>& left, const Ref<RuntimeEntity>& right) {
        return left->CompareTo(*right) < 0;
    };
    // Only what is still listed, as that very entity: an id may have been removed, or taken by another since.
    const auto isListed = [&](const Ref<RuntimeEntity>& entity) { return Find(entity->UniqueId()) == entity; };
    if (m_isSortingAll) {
        EntityList all;
        all.reserve(m_count);
        for (const Slot& slot : m_slots) {
            if (slot.Entity.Get()) all.push_back(slot.Entity);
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
