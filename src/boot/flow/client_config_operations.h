/*
 * Declares the operation that brings in the server's settings at boot. It owns its three fetches
 * from construction on, and its progress queries ask them directly instead of keeping flags of its
 * own.
 */
#pragma once

#include "network/settings/client_config_fetch_operations.h"

namespace Brask {

// Only declared here, which is why `HasClientDataConfig` is defined in the source file while its
// two neighbours are inline.
class FetchDataPackageManifestOperation;
class IServiceContext;

/// Fetches the configuration, the code version and the package manifest, one after another, and stores each in
/// `BraskClientConfig` as it arrives.
class ClientConfigOperation final : public Operation<ClientConfigOperation> {
public:
    static Ref<ClientConfigOperation> Create(IServiceContext& services);
    explicit ClientConfigOperation(IServiceContext& services);

    void Start();
    void CancelOperations();

    bool HasConfig() const { return m_fetchClientConfigOperation->Succeeded(); }
    bool HasVersion() const { return m_fetchCodeVersionOperation->Succeeded(); }
    bool HasClientDataConfig() const;
    // Can be polled each frame. It stays false after a failure, so a caller must learn of that
    // through `OnFailure`.
    bool IsDone() const { return HasConfig() && HasVersion() && HasClientDataConfig(); }

private:
    template <class T>
    void Run(const Ref<T>& fetch, void (ClientConfigOperation::*onSuccess)(const Ref<T>&));
    void OnConfig(const Ref<FetchClientConfigOperation>& fetch);
    void OnVersion(const Ref<FetchCodeVersionOperation>& fetch);
    void OnManifest(const Ref<FetchDataPackageManifestOperation>& fetch);
    // Cleaning up cancels all three fetches, whichever of them was running.
    void OnCleanUp() override { CancelOperations(); }

    Ref<FetchClientConfigOperation> m_fetchClientConfigOperation;
    Ref<FetchCodeVersionOperation> m_fetchCodeVersionOperation;
    Ref<FetchDataPackageManifestOperation> m_fetchDataPackageManifestOperation;
};

}  // namespace Brask
