#pragma once

#include <atomic>
#include <compare>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string_view>
#include <utility>

#include "core/string.h"

namespace Brask {

/// The name of an entity: the server's id text, or a GUID that the client made. It carries its hash, and orders by
/// that hash first. The default id has no text, which is not the same id as the empty text.
///
/// Copies share the text, which never changes: an id is copied into every table that files its entity, and a pushed
/// frame brings thousands, so the text lives in one small block with its count of copies.
class EntityId {
public:
    static const EntityId Empty;

    EntityId() = default;
    explicit EntityId(const String& id);
    /// An id of this text, even the empty one, whose `HashOf` the caller has already.
    EntityId(std::string_view text, int32_t hash);
    EntityId(const EntityId& other) noexcept : m_text(other.m_text), m_hash(other.m_hash) {
        if (m_text) m_text->Count.fetch_add(1, std::memory_order_relaxed);
    }
    EntityId(EntityId&& other) noexcept : m_text(std::exchange(other.m_text, nullptr)), m_hash(other.m_hash) {}
    EntityId& operator=(EntityId other) noexcept {
        std::swap(m_text, other.m_text);
        std::swap(m_hash, other.m_hash);
        return *this;
    }
    ~EntityId() {
        if (m_text) Release(m_text);
    }

    /// `Empty` for a null or empty text.
    static EntityId FromString(std::string_view id);
    /// An id of this text, even the empty one, hashed as it is copied.
    static EntityId FromText(std::string_view text);
    static EntityId NewEntityId();
    /// The hash that an id of this text carries: that of its UTF-16 units, each step times 31.
    static int32_t HashOf(std::string_view text);

    /// A copy of the text; null for the default id.
    String Id() const { return m_text ? String(m_text->View()) : String(); }
    /// The text itself, as long as this id lives; empty for the default id.
    std::string_view Text() const { return m_text ? m_text->View() : std::string_view(); }
    /// True for the default id alone.
    bool IsNull() const { return !m_text; }
    bool IsEmpty() const { return !m_text || m_text->Size == 0; }
    bool EqualsString(const String& text) const { return text.IsNull() == !m_text && text.View() == Text(); }
    int32_t GetHashCode() const { return m_hash; }
    int CompareTo(const EntityId& other) const;
    /// The text, or "empty-id" when there is none.
    String ToString() const;

    bool operator==(const EntityId& other) const {
        return m_hash == other.m_hash &&
               (m_text == other.m_text || (m_text && other.m_text && m_text->View() == other.m_text->View()));
    }
    std::strong_ordering operator<=>(const EntityId& other) const { return CompareTo(other) <=> 0; }

private:
    /// The count of the ids that share it, then the text.
    struct SharedText {
        std::atomic<uint32_t> Count;
        uint32_t Size;

        std::string_view View() const { return {reinterpret_cast<const char*>(this + 1), Size}; }
    };

    /// The block of a text of this size, with one count and the text still to be written.
    static SharedText* NewText(size_t size);
    static void Release(SharedText* text) noexcept;

    SharedText* m_text = nullptr;  // Null for the default id.
    int32_t m_hash = 0;
};

/// The id text, or null for none.
void ReadJson(const nlohmann::ordered_json& json, EntityId& id);
void WriteJson(nlohmann::ordered_json& json, const EntityId& id);
std::ostream& operator<<(std::ostream& stream, const EntityId& id);

/// Hashes an id's text as the id does, for tables keyed by the text alone.
struct EntityIdTextHash {
    /// What it gives for a text whose id hash is known.
    static size_t OfIdHash(int32_t hash) { return static_cast<uint32_t>(hash); }
    size_t operator()(std::string_view text) const noexcept { return OfIdHash(EntityId::HashOf(text)); }
};

}  // namespace Brask

template <>
struct std::hash<Brask::EntityId> {
    size_t operator()(const Brask::EntityId& id) const noexcept {
        return Brask::EntityIdTextHash::OfIdHash(id.GetHashCode());
    }
};
