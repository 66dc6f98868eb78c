#include "foundation/entity/entity_id.h"

#include <ostream>

#include "core/containers.h"
#include "core/crypto.h"
#include "core/fields.h"

namespace Brask {
namespace {

template <class Units>
int32_t HashUnits(const Units& units) {
    uint32_t hash = 0;
    for (auto unit : units) hash = hash * 31 + static_cast<uint32_t>(unit);
    return static_cast<int32_t>(hash);
}

/// The hash is defined over UTF-16 units, which for ASCII are the bytes themselves.
int32_t HashText(std::string_view text) {
    const bool isAscii = std::ranges::all_of(text, [](unsigned char byte) { return byte < 0x80; });
    return isAscii ? HashUnits(text) : HashUnits(ToUtf16(text));
}

}  // namespace

const EntityId EntityId::Empty;

EntityId::EntityId(String id) : m_id(std::move(id)), m_hash(HashText(m_id)) {}

EntityId EntityId::FromString(std::string_view id) {
    return id.empty() ? EntityId() : EntityId(id);
}

EntityId EntityId::NewEntityId() {
    return EntityId(NewGuid());
}

int EntityId::CompareTo(const EntityId& other) const {
    if (m_hash != other.m_hash) return Compare(m_hash, other.m_hash);
    if (m_id.IsNull() != other.m_id.IsNull()) return m_id.IsNull() ? -1 : 1;
    return m_id == other.m_id ? 0 : CompareOrdinal(m_id, other.m_id);
}

String EntityId::ToString() const {
    return m_id.IsNull() ? "empty-id" : m_id;
}

void ReadJson(const Json& json, EntityId& id) {
    String text;
    ReadJson(json, text);
    id = EntityId(std::move(text));
}

void WriteJson(Json& json, const EntityId& id) {
    WriteJson(json, id.Id());
}

std::ostream& operator<<(std::ostream& stream, const EntityId& id) {
    return stream << id.ToString();
}

}  // namespace Brask
