#include "foundation/entity/entity_id.h"

#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <ostream>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
/// Sixteen bytes as the hash takes them, b0 * 31^15 + ... + b15, with the bytes or'ed into `high`: bytes are combined
/// in pairs and pairs of pairs by multiply-adds of 16-bit lanes, none of which can overflow, and the four sums of four
/// by their powers of 31 in 64-bit lanes, of which the low halves are kept.
uint32_t HashBlock(__m128i block, __m128i& high) {
    constexpr uint32_t P4 = 31u * 31 * 31 * 31, P8 = P4 * P4, P12 = P8 * P4;
    high = _mm_or_si128(high, block);
    const __m128i zero = _mm_setzero_si128(), by31 = _mm_set1_epi32((1 << 16) | 31);
    const __m128i pairs = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(block, zero), by31),
                                          _mm_madd_epi16(_mm_unpackhi_epi8(block, zero), by31));
    const __m128i quads = _mm_madd_epi16(pairs, _mm_set1_epi32((1 << 16) | (31 * 31)));
    const __m128i even = _mm_mul_epu32(quads, _mm_set_epi32(0, static_cast<int>(P4), 0, static_cast<int>(P12)));
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(quads, 32), _mm_set_epi32(0, 1, 0, static_cast<int>(P8)));
    const __m128i halves = _mm_add_epi32(even, odd);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_add_epi32(halves, _mm_unpackhi_epi64(halves, halves))));
}
#endif

/// The hash is defined over UTF-16 units, which for ASCII are the bytes themselves. Ids are hashed as often as they
/// arrive, so the ASCII case takes one pass, sixteen or eight bytes a step. Where `copy` is set, the text is copied
/// there in the same pass.
int32_t HashText(std::string_view text, unsigned char* copy = nullptr) {
    constexpr uint32_t P8 = 31u * 31 * 31 * 31 * 31 * 31 * 31 * 31;
    constexpr uint64_t HighBits = 0x8080808080808080u;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    uint32_t hash = 0;
    uint64_t high = 0;
    size_t i = 0;
#if defined(__SSE2__)
    if (size >= 16) {
        const auto load = [&](size_t at) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
            if (copy) _mm_storeu_si128(reinterpret_cast<__m128i*>(copy + at), block);
            return block;
        };
        __m128i highs = _mm_setzero_si128();
        for (; i + 16 <= size; i += 16) hash = hash * (P8 * P8) + HashBlock(load(i), highs);
        if (const size_t rest = size - i; rest > 0) {
            // The last sixteen bytes, of which those hashed already count as zeros, give the rest at their powers.
            static constexpr auto Powers = [] {
                std::array<uint32_t, 16> powers{1};
                for (size_t n = 1; n < powers.size(); ++n) powers[n] = powers[n - 1] * 31;
                return powers;
            }();
            static constexpr auto Window = [] {
                std::array<unsigned char, 32> window{};
                for (size_t n = 16; n < window.size(); ++n) window[n] = 0xFF;
                return window;
            }();
            const __m128i kept = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Window.data() + rest));
            hash = hash * Powers[rest] + HashBlock(_mm_and_si128(load(size - 16), kept), highs);
        }
        if (_mm_movemask_epi8(highs) != 0) return HashUnits(ToUtf16(text));
        return static_cast<int32_t>(hash);
    }
#endif
    if (copy && size > 0) std::memcpy(copy, bytes, size);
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

EntityId::EntityId(const String& id) : EntityId(id.IsNull() ? EntityId() : FromText(id.View())) {}

EntityId::EntityId(std::string_view text, int32_t hash) : m_text(NewText(text.size())), m_hash(hash) {
    if (!text.empty()) std::memcpy(m_text + 1, text.data(), text.size());
}

EntityId EntityId::FromText(std::string_view text) {
    EntityId id;
    id.m_text = NewText(text.size());
    id.m_hash = HashText(text, reinterpret_cast<unsigned char*>(id.m_text + 1));
    return id;
}

EntityId::SharedText* EntityId::NewText(size_t size) {
    if (size > UINT32_MAX - sizeof(SharedText)) throw ArgumentError("An entity id is too long");
    void* block = Detail::AllocateSmall(sizeof(SharedText) + size);
    return new (block) SharedText{{1}, static_cast<uint32_t>(size)};
}

void EntityId::Release(SharedText* text) noexcept {
    if (!text || text->Count.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    const size_t size = sizeof(SharedText) + text->Size;
    text->~SharedText();
    Detail::FreeSmall(text, size);
}

EntityId EntityId::FromString(std::string_view id) {
    return id.empty() ? EntityId() : FromText(id);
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
