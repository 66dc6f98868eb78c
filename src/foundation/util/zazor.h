#pragma once

#include "core/containers.h"

// The cipher of the support-ticket page: DES-CBC under a key from PBKDF1 with MD5. It is weak, and only here because
// that page reads nothing else.

namespace Brask {

/// Derives a DES key and IV from a pass phrase and a salt.
class PKCSKeyGenerator {
public:
    /// Throws `ArgumentError` without a segment, and when the key comes out as one of DES's weak ones.
    PKCSKeyGenerator(std::string_view keystring, ByteSpan salt, int md5iterations, int segments);

    const Bytes& Key() const { return m_key; }
    const Bytes& IV() const { return m_iv; }
    Bytes Encrypt(ByteSpan plain) const;

private:
    Bytes m_key;
    Bytes m_iv;
};

namespace Zazor {
/// In Base64.
String Encrypt(std::string_view json, std::string_view tokenSecret, ByteSpan salt, int md5iterations, int segments);
}  // namespace Zazor

namespace ZazorUtil {
inline constexpr int ITERATIONS = 20;
inline constexpr int SEGMENTS = 1;

/// The payload as a compact JSON object in plain ASCII, encrypted with the pass phrase and salt of the build settings.
String EncryptJSON(const Map<String, String>& payload);
}  // namespace ZazorUtil

}  // namespace Brask
