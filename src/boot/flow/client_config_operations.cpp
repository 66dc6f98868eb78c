/*
 * Runs three fetches as a chain in which each success handler stores its result and starts the
 * next fetch. The last one reports success for the whole operation, and a failure anywhere ends it
 * with that fetch's error. Results already stored in `BraskClientConfig` are not taken back.
 */
#include "boot/flow/client_config_operations.h"

#include "boot/content/packages/fetch_data_package_manifest_operation.h"

namespace Brask {

Ref<ClientConfigOperation> ClientConfigOperation::Create(IServiceContext& services) {
    return Make<ClientConfigOperation>(services);
}

ClientConfigOperation::ClientConfigOperation(IServiceContext& services)
    : m_fetchClientConfigOperation(Make<FetchClientConfigOperation>(services)),
      m_fetchCodeVersionOperation(Make<FetchCodeVersionOperation>(services)),
      m_fetchDataPackageManifestOperation(Make<FetchDataPackageManifestOperation>(services)) {}

// The handlers are attached before the start, so a fetch that ends at once is not missed. They
// hold strong references, which keep this operation alive for as long as the fetch keeps its
// handlers.
template <class T>
void ClientConfigOperation::Run(const Ref<T>& fetch, void (ClientConfigOperation::*onSuccess)(const Ref<T>&)) {
    fetch->OnSuccess(BindStrong(this, onSuccess));
    fetch->OnFailure([self = Ref(this)](const auto&, const Ref<OperationException>& error) { self->Failure(error); });
    fetch->Start();
}

void ClientConfigOperation::Start() {
    Run(m_fetchClientConfigOperation, &ClientConfigOperation::OnConfig);
}

void ClientConfigOperation::CancelOperations() {
    m_fetchClientConfigOperation->Cancel();
    m_fetchCodeVersionOperation->Cancel();
    m_fetchDataPackageManifestOperation->Cancel();
}

bool ClientConfigOperation::HasClientDataConfig() const {
    return m_fetchDataPackageManifestOperation->Succeeded();
}

void ClientConfigOperation::OnConfig(const Ref<FetchClientConfigOperation>& fetch) {
    BraskClientConfig::Instance().SetConfigFromServer(fetch->ClientConfigData);
    Run(m_fetchCodeVersionOperation, &ClientConfigOperation::OnVersion);
}

// If this fetch fails instead, the configuration is already stored: `HasConfig` is true, while
// `HasVersion` and `IsDone` are false.
void ClientConfigOperation::OnVersion(const Ref<FetchCodeVersionOperation>& fetch) {
    BraskClientConfig::Instance().ServerGeneratedCodeVersion = fetch->CodeVersion;
    Run(m_fetchDataPackageManifestOperation, &ClientConfigOperation::OnManifest);
}

void ClientConfigOperation::OnManifest(const Ref<FetchDataPackageManifestOperation>& fetch) {
    BraskClientConfig::Instance().DataPackagesInfo = fetch->DataPackagesInfo;
    Success();
}

}  // namespace Brask
