/*
 * Requests the current package list and keeps it as the operation's result, with a failed request
 * and an empty answer ending in the same network failure.
 */
#include "boot/content/packages/fetch_data_package_manifest_operation.h"

#include "components/messages/content.h"
#include "engine/net/http.h"
#include "foundation/service_context.h"
#include "network/settings/brask_client_config.h"
#include "server_api/endpoints/client_data_location_endpoint.h"

namespace Brask {

Ref<DataPackagesInfo> FetchDataPackageManifestOperation::CreateDataPackagesInfo(
    ClientDataLocationResponseData& answer) {
    // Nulls go first because the comparison reads both entries. Load orders 3, null, 1 become 1,
    // 3. The caller's answer is changed as well.
    std::erase(answer.Packages, nullptr);
    StableSort(answer.Packages, [](const auto& a, const auto& b) { return Compare(a->LoadOrder, b->LoadOrder); });
    auto info = Make<Brask::DataPackagesInfo>();
    info->Hash = answer.Hash;
    info->DataLocation = answer.DataLocation;
    info->Packages = answer.Packages;
    return info;
}

FetchDataPackageManifestOperation::FetchDataPackageManifestOperation(IServiceContext& services)
    : m_services(&services) {}

void FetchDataPackageManifestOperation::Start() {
    // Both callbacks hold a strong reference, so the operation lives until the request is
    // answered.
    ClientDataLocationEndpoint::GetClientDataLocation(
        *m_services.Lock(), BindStrong(this, &FetchDataPackageManifestOperation::OnAnswer),
        [self = Ref(this)](const Ref<Engine::HttpRequest>&) { self->Fail(); });
}

void FetchDataPackageManifestOperation::OnAnswer(const Ref<ClientDataLocationResponseData>& answer) {
    if (!answer) return Fail();
    // Set before Success, so that whoever is told of the success finds the result.
    DataPackagesInfo = CreateDataPackagesInfo(*answer);
    Success();
}

void FetchDataPackageManifestOperation::Fail() {
    Failure(OperationErrorCode::Network, "Failed to fetch Client Data Location");
}

}  // namespace Brask
