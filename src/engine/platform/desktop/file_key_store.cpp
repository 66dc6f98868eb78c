#include "core/crypto.h"
#include "engine/platform/desktop/desktop_services.h"

namespace Brask::Engine {
namespace {

constexpr size_t KeySize = 32;

/// AES-GCM under a random key that is made when the first secret is sealed.
class FileKeyStore final : public IKeyStore {
public:
    explicit FileKeyStore(Path keyFile) : m_keyFile(std::move(keyFile)) {}

    Bytes Seal(ByteSpan secret) override {
        std::scoped_lock lock(m_mutex);
        if (!LoadKey()) {
            Bytes key = RandomBytes(KeySize);
            WriteFile(m_keyFile, key, FileAccess::OwnerOnly);
            m_key = std::move(key);
        }
        return SealAesGcm(m_key, secret);
    }

    std::optional<Bytes> Open(ByteSpan sealed) override {
        std::scoped_lock lock(m_mutex);
        return LoadKey() ? OpenAesGcm(m_key, sealed) : std::nullopt;
    }

private:
    /// False when there is no whole key. A key that cannot be read throws, so that it is never replaced.
    bool LoadKey() {
        if (m_key.size() != KeySize && FileExists(m_keyFile)) m_key = ReadFile(m_keyFile);
        return m_key.size() == KeySize;
    }

    std::mutex m_mutex;
    Path m_keyFile;
    Bytes m_key;
};

}  // namespace

Ref<IKeyStore> MakeFileKeyStore(Path keyFile) {
    return Make<FileKeyStore>(std::move(keyFile));
}

}  // namespace Brask::Engine
