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
    unsigned char highBits = 0;
    for (const char unit : text) highBits |= static_cast<unsigned char>(unit);
    return highBits < 0x80 ? HashUnits(text) : HashUnits(ToUtf16(text));
}

}  // namespace

const String EntityId::NoText;
const EntityId EntityId::Empty;

EntityId::EntityId(String id)
    : m_id(id.IsNull() ? nullptr : std::make_shared<const String>(std::move(id))), m_hash(HashText(Id())) {}

EntityId EntityId::FromString(std::string_view id) {
    return id.empty() ? EntityId() : EntityId(id);
}

EntityId EntityId::NewEntityId() {
    return EntityId(NewGuid());
}

int EntityId::CompareTo(const EntityId& other) const {
    if (m_hash != other.m_hash) return Compare(m_hash, other.m_hash);
    if (m_id == other.m_id) return 0;
    const String& text = Id();
    const String& otherText = other.Id();
    if (text.IsNull() != otherText.IsNull()) return text.IsNull() ? -1 : 1;
    return text == otherText ? 0 : CompareOrdinal(text, otherText);
}

String EntityId::ToString() const {
    return Id().IsNull() ? "empty-id" : Id();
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
