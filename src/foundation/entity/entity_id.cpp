#include "foundation/entity/entity_id.h"

#include <cstring>
#include <ostream>

#include "core/containers.h"
#include "core/crypto.h"
#include "core/fields.h"
#include "core/small_block_allocator.h"

namespace Brask {
namespace {

template <class Units>
int32_t HashUnits(const Units& units) {
    uint32_t hash = 0;
    for (auto unit : units) hash = hash * 31 + static_cast<uint32_t>(unit);
    return static_cast<int32_t>(hash);
}

/// The hash is defined over UTF-16 units, which for ASCII are the bytes themselves. Ids are hashed as often as they
/// arrive, so the ASCII case takes one pass, eight bytes a step.
int32_t HashText(std::string_view text) {
    constexpr uint32_t P1 = 31, P2 = P1 * P1, P3 = P2 * P1, P4 = P3 * P1, P5 = P4 * P1, P6 = P5 * P1, P7 = P6 * P1,
                       P8 = P7 * P1;
    constexpr uint64_t HighBits = 0x8080808080808080u;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    uint32_t hash = 0;
    uint64_t high = 0;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        high |= word;
        const unsigned char* b = bytes + i;
        hash = hash * P8 + b[0] * P7 + b[1] * P6 + b[2] * P5 + b[3] * P4 + b[4] * P3 + b[5] * P2 + b[6] * P1 + b[7];
    }
    for (; i < size; ++i) {
        high |= bytes[i];
        hash = hash * P1 + bytes[i];
    }
    return (high & HighBits) == 0 ? static_cast<int32_t>(hash) : HashUnits(ToUtf16(text));
}

}  // namespace

const String EntityId::NoText;
const EntityId EntityId::Empty;

EntityId::EntityId(String id)
    : m_id(id.IsNull() ? nullptr : std::allocate_shared<const String>(SmallBlockAllocator<String>(), std::move(id))),
      m_hash(HashText(Id())) {}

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
