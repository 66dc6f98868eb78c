#include "foundation/entity/runtime_entity_list.h"

namespace Brask {

bool RuntimeEntityList::ById::operator()(const Ref<RuntimeEntity>& left, const Ref<RuntimeEntity>& right) const {
    return left->CompareTo(*right) < 0;
}

void RuntimeEntityList::Add(const Ref<RuntimeEntity>& entity) {
    if (!m_entityTable.TryAdd(entity->UniqueId(), entity)) throw Error("Entity with Existing Id being added");
    m_sorted.insert(entity);
}

void RuntimeEntityList::Remove(const Ref<RuntimeEntity>& entity) {
    const auto held = entity;  // The argument may be this list's own reference.
    if (Find(held->UniqueId()) != held) return;
    m_sorted.erase(held);
    m_entityTable.Remove(held->UniqueId());
}

void RuntimeEntityList::Clear() {
    m_sorted.clear();
    m_entityTable.Clear();
}

const Ref<RuntimeEntity>& RuntimeEntityList::Find(const EntityId& id) const {
    static const Ref<RuntimeEntity> none;
    const auto* entity = m_entityTable.Find(id);
    return entity ? *entity : none;
}

}  // namespace Brask
