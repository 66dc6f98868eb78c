#pragma once

#include <optional>

#include "core/containers.h"

namespace Brask {

Bytes Md5(ByteSpan data);
Bytes Sha256(ByteSpan data);
uint32_t Crc32(ByteSpan data);
/// From the system's secure generator.
Bytes RandomBytes(size_t count);
/// Takes the same time wherever the two differ.
bool SecretsEqual(std::string_view left, std::string_view right);

/// AES-256-GCM under a 32-byte key. The sealed form is nonce, cipher text, tag.
Bytes SealAesGcm(ByteSpan key, ByteSpan plain);
/// Nothing for a wrong key or altered bytes.
std::optional<Bytes> OpenAesGcm(ByteSpan key, ByteSpan sealed);

/// DES-CBC with PKCS #7 padding and an 8-byte key and IV. Only for peers that read nothing else.
Bytes EncryptDesCbc(ByteSpan key, ByteSpan iv, ByteSpan plain);

/// Lower case.
String ToHex(ByteSpan data);
std::optional<Bytes> FromHex(std::string_view text);
String ToBase64(ByteSpan data);
std::optional<Bytes> FromBase64(std::string_view text);

/// A random GUID, as "xxxxxxxx-xxxx-4xxx-xxxx-xxxxxxxxxxxx".
String NewGuid();

}  // namespace Brask
