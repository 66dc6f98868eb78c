/*
 * Turns a map of texts into encrypted Base64 for the support page. `EncryptJSON` checks the build
 * settings and serialises the map, then `Zazor::Encrypt` derives the key and IV and encrypts the
 * bytes. The derivation runs wholly in the generator's constructor, so a generator that exists has
 * both.
 */
#include "foundation/util/zazor.h"

#include "core/crypto.h"
#include "core/json.h"
#include "foundation/settings/brask_build_settings.h"

namespace Brask {
namespace {

constexpr size_t DesBlockSize = 8;

bool IsWeakDesKey(ByteSpan key) {
    constexpr uint64_t ParityBits = 0x0101010101010101;
    constexpr uint64_t WeakKeys[] = {
        0x0101010101010101, 0xFEFEFEFEFEFEFEFE, 0xE0E0E0E0F1F1F1F1, 0x1F1F1F1F0E0E0E0E,
        0x011F011F010E010E, 0x1F011F010E010E01, 0x01E001E001F101F1, 0xE001E001F101F101,
        0x01FE01FE01FE01FE, 0xFE01FE01FE01FE01, 0x1FE01FE00EF10EF1, 0xE01FE01FF10EF10E,
        0x1FFE1FFE0EFE0EFE, 0xFE1FFE1FFE0EFE0E, 0xE0FEE0FEF1FEF1FE, 0xFEE0FEE0FEF1FEF1,
    };
    uint64_t value = 0;
    for (uint8_t byte : key) value = value << 8 | byte;
    // DES ignores the lowest bit of each key byte, so it is set on both sides: 0x1E and 0x1F count
    // as the same.
    return std::ranges::any_of(WeakKeys, [&](uint64_t weak) { return (weak | ParityBits) == (value | ParityBits); });
}

}  // namespace

// Key and IV both come from the first segment, so later ones are never worked out.
PKCSKeyGenerator::PKCSKeyGenerator(std::string_view keystring, ByteSpan salt, int md5iterations, int segments) {
    // Without an iteration the material would stay the raw phrase and salt, which may be shorter
    // than the 8 bytes copied below.
    if (md5iterations < 1 || segments < 1) throw ArgumentError("A key needs at least one iteration and one segment.");
    Bytes material(keystring.begin(), keystring.end());
    material.insert(material.end(), salt.begin(), salt.end());
    // The first round hashes the phrase followed by the salt, and each later one hashes the digest
    // before it.
    for (int i = 0; i < md5iterations; ++i) material = Md5(material);

    // An MD5 digest has 16 bytes: the first 8 become the key and the last 8 the IV.
    m_key.assign(material.begin(), material.begin() + DesBlockSize);
    m_iv.assign(material.begin() + DesBlockSize, material.end());
    if (IsWeakDesKey(m_key)) throw ArgumentError("The pass phrase and salt give a weak DES key.");
}

Bytes PKCSKeyGenerator::Encrypt(ByteSpan plain) const {
    return EncryptDesCbc(m_key, m_iv, plain);
}

String Zazor::Encrypt(std::string_view json, std::string_view tokenSecret, ByteSpan salt, int md5iterations,
                      int segments) {
    return ToBase64(PKCSKeyGenerator(tokenSecret, salt, md5iterations, segments).Encrypt(AsBytes(json)));
}

String ZazorUtil::EncryptJSON(const Map<String, String>& payload) {
    const auto& settings = BraskBuildSettings::Instance();
    const auto salt = FromHex(settings.SupportTicketSalt);
    if (settings.SupportTicketSecret.IsNullOrEmpty() || !salt || salt->size() != DesBlockSize) {
        throw InvalidOperationError("The build settings lack the support page's pass phrase or its 8-byte salt.");
    }
    // Invalid UTF-8 is replaced by U+FFFD, where the default handler would throw.
    const std::string json = ToJson(payload).dump(-1, ' ', /*ensure_ascii=*/true, Json::error_handler_t::replace);
    return Zazor::Encrypt(json, settings.SupportTicketSecret, *salt, ITERATIONS, SEGMENTS);
}

}  // namespace Brask
