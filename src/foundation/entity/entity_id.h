#pragma once

#include <compare>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>

#include "core/string.h"

namespace Brask {

/// The name of an entity: the server's id text, or a GUID that the client made. It carries its hash, and orders by
/// that hash first. The default id has no text, which is not the same id as the empty text.
class EntityId {
public:
    static const EntityId Empty;

    EntityId() = default;
    explicit EntityId(String id);
    /// `Empty` for a null or empty text.
    static EntityId FromString(std::string_view id);
    static EntityId NewEntityId();

    const String& Id() const { return m_id; }
    bool IsEmpty() const { return m_id.IsNullOrEmpty(); }
    bool EqualsString(const String& text) const { return m_id.IsIdentical(text); }
    int32_t GetHashCode() const { return m_hash; }
    int CompareTo(const EntityId& other) const;
    /// The text, or "empty-id" when there is none.
    String ToString() const;

    bool operator==(const EntityId& other) const { return m_hash == other.m_hash && m_id.IsIdentical(other.m_id); }
    std::strong_ordering operator<=>(const EntityId& other) const { return CompareTo(other) <=> 0; }

private:
    String m_id;
    int32_t m_hash = 0;
};

/// The id text, or null for none.
void ReadJson(const nlohmann::ordered_json& json, EntityId& id);
void WriteJson(nlohmann::ordered_json& json, const EntityId& id);
std::ostream& operator<<(std::ostream& stream, const EntityId& id);

}  // namespace Brask

template <>
struct std::hash<Brask::EntityId> {
    size_t operator()(const Brask::EntityId& id) const noexcept { return static_cast<uint32_t>(id.GetHashCode()); }
};
