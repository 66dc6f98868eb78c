#include "foundation/entity/entity_id.h"

#include <bit>
#include <cstring>
#include <new>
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

/// Eight bytes b0..b7 as the hash takes them, b0 * 31^7 + b1 * 31^6 + ... + b7, from a little-endian word: pairs of
/// bytes are combined in 16-bit lanes, then pairs of pairs in 32-bit lanes, none of which can overflow into the next.
uint32_t HashWord(uint64_t word) {
    constexpr uint64_t Bytes = 0x00FF00FF00FF00FFu, Pairs = 0x0000FFFF0000FFFFu;
    const uint64_t pairs = (word & Bytes) * 31 + ((word >> 8) & Bytes);
    const uint64_t quads = (pairs & Pairs) * (31 * 31) + ((pairs >> 16) & Pairs);
    return static_cast<uint32_t>(quads) * (31 * 31 * 31 * 31) + static_cast<uint32_t>(quads >> 32);
}

/// The hash is defined over UTF-16 units, which for ASCII are the bytes themselves. Ids are hashed as often as they
/// arrive, so the ASCII case takes one pass, eight bytes a step.
int32_t HashText(std::string_view text) {
    constexpr uint32_t P8 = 31u * 31 * 31 * 31 * 31 * 31 * 31 * 31;
    constexpr uint64_t HighBits = 0x8080808080808080u;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    uint32_t hash = 0;
    uint64_t high = 0;
    size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= size; i += 8) {
            uint64_t word;
            std::memcpy(&word, bytes + i, sizeof word);
            high |= word;
            hash = hash * P8 + HashWord(word);
        }
    }
    for (; i < size; ++i) {
        high |= bytes[i];
        hash = hash * 31 + bytes[i];
    }
    return (high & HighBits) == 0 ? static_cast<int32_t>(hash) : HashUnits(ToUtf16(text));
}

}  // namespace

const EntityId EntityId::Empty;

EntityId::EntityId(const String& id) : EntityId(id.IsNull() ? EntityId() : EntityId(id.View(), HashOf(id.View()))) {}

EntityId::EntityId(std::string_view text, int32_t hash) : m_hash(hash) {
    if (text.size() > UINT32_MAX - sizeof(SharedText)) throw ArgumentError("An entity id is too long");
    void* block = Detail::AllocateSmall(sizeof(SharedText) + text.size());
    m_text = new (block) SharedText{{1}, static_cast<uint32_t>(text.size())};
    if (!text.empty()) std::memcpy(m_text + 1, text.data(), text.size());
}

void EntityId::Release(SharedText* text) noexcept {
    if (!text || text->Count.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    const size_t size = sizeof(SharedText) + text->Size;
    text->~SharedText();
    Detail::FreeSmall(text, size);
}

EntityId EntityId::FromString(std::string_view id) {
    return id.empty() ? EntityId() : EntityId(id, HashOf(id));
}

EntityId EntityId::NewEntityId() {
    return EntityId(NewGuid());
}

int32_t EntityId::HashOf(std::string_view text) {
    return HashText(text);
}

int EntityId::CompareTo(const EntityId& other) const {
    if (m_hash != other.m_hash) return Compare(m_hash, other.m_hash);
    if (m_text == other.m_text) return 0;
    if (!m_text || !other.m_text) return m_text ? 1 : -1;
    return CompareOrdinal(Text(), other.Text());
}

String EntityId::ToString() const {
    return m_text ? Id() : String("empty-id");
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
