#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "core/string.h"

namespace Brask {

/// The name of an entity: the server's id text, or a GUID that the client made. It carries its hash, and orders by
/// that hash first. The default id has no text, which is not the same id as the empty text.
///
/// Copies share the text, which never changes: an id is copied into every table that files its entity.
class EntityId {
public:
    static const EntityId Empty;

    EntityId() = default;
    explicit EntityId(String id);
    /// `Empty` for a null or empty text.
    static EntityId FromString(std::string_view id);
    static EntityId NewEntityId();

    const String& Id() const { return m_id ? *m_id : NoText; }
    bool IsEmpty() const { return Id().IsNullOrEmpty(); }
    bool EqualsString(const String& text) const { return Id().IsIdentical(text); }
    int32_t GetHashCode() const { return m_hash; }
    int CompareTo(const EntityId& other) const;
    /// The text, or "empty-id" when there is none.
    String ToString() const;

    bool operator==(const EntityId& other) const {
        return m_hash == other.m_hash && (m_id == other.m_id || Id().IsIdentical(other.Id()));
    }
    std::strong_ordering operator<=>(const EntityId& other) const { return CompareTo(other) <=> 0; }

private:
    static const String NoText;

    std::shared_ptr<const String> m_id;  // Null for the default id.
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
