/*
 * Hashes, encrypts and encodes byte spans through OpenSSL and zlib, returning buffers the caller
 * owns. Encryption and decryption go through a Cipher used for one message: the constructor sets
 * the key, Run takes the whole input and finishes, and ExchangeTag fetches the GCM tag after Run
 * when sealing but supplies it before Run when opening. Failed set-up throws, while input that
 * does not decrypt or decode gives an empty optional.
 */
#include "core/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rand.h>
#include <zlib.h>

#include <charconv>
#include <memory>

namespace Brask {
namespace {

constexpr size_t GcmNonceSize = 12;
constexpr size_t GcmTagSize = 16;

void Check(bool succeeded, std::string_view what) {
    if (!succeeded) throw Error(fmt::format("OpenSSL could not {}.", what));
}

Bytes Digest(const EVP_MD* algorithm, ByteSpan data) {
    Bytes digest(EVP_MD_get_size(algorithm));
    Check(EVP_Digest(data.data(), data.size(), digest.data(), nullptr, algorithm, nullptr), "make a digest");
    return digest;
}

// EVP_CipherInit takes 0 to decrypt and 1 to encrypt, so the order matters.
enum Direction { Decrypt, Encrypt };

class Cipher {
public:
    Cipher(const EVP_CIPHER* algorithm, Direction direction, ByteSpan key, ByteSpan iv) {
        // OpenSSL gets bare pointers and reads as many bytes as the algorithm asks for, so a
        // shorter span would be read past its end.
        if (key.size() != EVP_CIPHER_get_key_length(algorithm) || iv.size() != EVP_CIPHER_get_iv_length(algorithm)) {
            throw ArgumentError("The key or the IV has the wrong size.");
        }
        Check(EVP_CipherInit(m_context.get(), algorithm, key.data(), iv.data(), direction), "start a cipher");
    }

    /// Nothing when the padding or the tag is wrong.
    std::optional<Bytes> Run(ByteSpan input) {
        // Padding can add a whole block: 8 bytes under DES-CBC become 16.
        Bytes output(input.size() + EVP_MAX_BLOCK_LENGTH);
        int size = 0, rest = 0;
        if (!input.empty() && !EVP_CipherUpdate(m_context.get(), output.data(), &size, input.data(), CountOf(input))) {
            return std::nullopt;
        }
        // Writes the last padded block or, when decrypting, checks the padding or the tag, so it
        // runs for empty input too.
        if (!EVP_CipherFinal_ex(m_context.get(), output.data() + size, &rest)) return std::nullopt;
        output.resize(size + rest);
        return output;
    }

    void ExchangeTag(int request, Bytes& tag) {
        Check(EVP_CIPHER_CTX_ctrl(m_context.get(), request, CountOf(tag), tag.data()), "pass a tag");
    }

private:
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> m_context{EVP_CIPHER_CTX_new(),
                                                                              EVP_CIPHER_CTX_free};
};

/// From the legacy provider, loaded into a context of its own so that TLS never sees it.
const EVP_CIPHER* DesCbc() {
    // The statics are set once, in this order, as each needs the one before. A failed load stays
    // null, so later calls throw as well.
    static OSSL_LIB_CTX* const library = OSSL_LIB_CTX_new();
    static OSSL_PROVIDER* const provider = OSSL_PROVIDER_load(library, "legacy");
    static const EVP_CIPHER* const cipher = provider ? EVP_CIPHER_fetch(library, "DES-CBC", nullptr) : nullptr;
    Check(cipher, "load DES");
    return cipher;
}

}  // namespace

Bytes Md5(ByteSpan data) {
    return Digest(EVP_md5(), data);
}
Bytes Sha256(ByteSpan data) {
    return Digest(EVP_sha256(), data);
}
uint32_t Crc32(ByteSpan data) {
    return crc32_z(0, data.data(), data.size());
}

Bytes RandomBytes(size_t count) {
    Bytes bytes(count);
    // RAND_bytes can return -1, which would count as true without the comparison.
    Check(RAND_bytes(bytes.data(), CountOf(bytes)) == 1, "make random bytes");
    return bytes;
}

bool SecretsEqual(std::string_view left, std::string_view right) {
    return left.size() == right.size() && CRYPTO_memcmp(left.data(), right.data(), left.size()) == 0;
}

Bytes SealAesGcm(ByteSpan key, ByteSpan plain) {
    // GCM must not use a nonce twice under one key, so each call draws a new one. 100 plain bytes
    // give 12 + 100 + 16 = 128 sealed ones.
    Bytes sealed = RandomBytes(GcmNonceSize), tag(GcmTagSize);
    Cipher cipher(EVP_aes_256_gcm(), Encrypt, key, sealed);
    const Bytes body = cipher.Run(plain).value();
    cipher.ExchangeTag(EVP_CTRL_GCM_GET_TAG, tag);
    sealed.insert(sealed.end(), body.begin(), body.end());
    sealed.insert(sealed.end(), tag.begin(), tag.end());
    return sealed;
}

std::optional<Bytes> OpenAesGcm(ByteSpan key, ByteSpan sealed) {
    if (sealed.size() < GcmNonceSize + GcmTagSize) return std::nullopt;
    Cipher cipher(EVP_aes_256_gcm(), Decrypt, key, sealed.first(GcmNonceSize));
    Bytes tag(sealed.end() - GcmTagSize, sealed.end());
    cipher.ExchangeTag(EVP_CTRL_GCM_SET_TAG, tag);
    return cipher.Run(sealed.subspan(GcmNonceSize, sealed.size() - GcmNonceSize - GcmTagSize));
}

Bytes EncryptDesCbc(ByteSpan key, ByteSpan iv, ByteSpan plain) {
    return Cipher(DesCbc(), Encrypt, key, iv).Run(plain).value();
}

String ToHex(ByteSpan data) {
    return fmt::format("{:02x}", fmt::join(data, ""));
}

std::optional<Bytes> FromHex(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    Bytes bytes(text.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char* digits = &text[2 * i];
        // Both characters must be used up: "4g" stops after the 4 and is refused.
        if (std::from_chars(digits, digits + 2, bytes[i], 16).ptr != digits + 2) return std::nullopt;
    }
    return bytes;
}

String ToBase64(ByteSpan data) {
    // EVP_EncodeBlock also writes a closing zero, which the resize drops. 4 bytes need 8
    // characters and that zero, and 4 * 6 / 3 + 1 = 9.
    Bytes text(4 * (data.size() + 2) / 3 + 1);
    text.resize(EVP_EncodeBlock(text.data(), data.data(), CountOf(data)));
    return std::string(text.begin(), text.end());
}

std::optional<Bytes> FromBase64(std::string_view text) {
    const String trimmed = Trim(text);
    const size_t padding = trimmed.Size() - std::min(trimmed.Find("="), trimmed.Size());
    Bytes bytes(trimmed.Size());
    const int size = EVP_DecodeBlock(bytes.data(), AsBytes(trimmed).data(), CountOf(bytes));
    // EVP_DecodeBlock counts padding as zero bytes: "TQ==" gives 3, of which 3 - 2 = 1 is kept.
    // The sign is tested first because comparing with the unsigned padding would turn a negative
    // size into a huge one.
    if (size < 0 || padding > 2 || padding > size) return std::nullopt;
    bytes.resize(size - padding);
    return bytes;
}

String NewGuid() {
    Bytes bytes = RandomBytes(16);
    bytes[6] = (bytes[6] & 0x0F) | 0x40;
    bytes[8] = (bytes[8] & 0x3F) | 0x80;
    std::string text = ToHex(bytes).Str();
    // The positions allow for the dashes already inserted, so they must ascend.
    for (size_t dash : {8, 13, 18, 23}) text.insert(dash, "-");
    return text;
}

}  // namespace Brask
