#pragma once

#include "core/object.h"
#include "foundation/entity/entity_id.h"

namespace Brask {

class IEntityManager;
class RuntimeEntity;

/// How data points to another entity. It holds only the id, so it keeps nothing alive and survives the entity's
/// destruction and re-creation.
class RuntimeEntityRef {
public:
    static const RuntimeEntityRef Empty;

    RuntimeEntityRef() = default;
    explicit RuntimeEntityRef(Brask::EntityId id) : m_entityId(std::move(id)) {}
    /// Empty for a null entity.
    explicit RuntimeEntityRef(const Ref<RuntimeEntity>& entity);

    const Brask::EntityId& EntityId() const { return m_entityId; }
    /// True only without any text: a reference to "" is not empty, although its id is.
    bool IsEmpty() const { return m_entityId.IsNull(); }
    /// The live entity, or null.
    Ref<RuntimeEntity> Value(const IEntityManager& manager) const;

    int32_t GetHashCode() const { return m_entityId.GetHashCode(); }
    int CompareTo(const RuntimeEntityRef& other) const { return m_entityId.CompareTo(other.m_entityId); }
    String ToString() const { return m_entityId.ToString(); }
    auto operator<=>(const RuntimeEntityRef&) const = default;

private:
    Brask::EntityId m_entityId;
};

/// A bare string. The empty reference is written as null and read back from it; anything else throws `JsonError`.
void ReadJson(const nlohmann::ordered_json& json, RuntimeEntityRef& reference);
void WriteJson(nlohmann::ordered_json& json, const RuntimeEntityRef& reference);
std::ostream& operator<<(std::ostream& stream, const RuntimeEntityRef& reference);

}  // namespace Brask

template <>
struct std::hash<Brask::RuntimeEntityRef> {
    size_t operator()(const Brask::RuntimeEntityRef& reference) const noexcept {
        return std::hash<Brask::EntityId>()(reference.EntityId());
    }
};
