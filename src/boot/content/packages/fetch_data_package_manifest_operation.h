#pragma once

#include "components/forward.h"
#include "foundation/operation.h"

namespace Brask {

class DataPackagesInfo;
class IServiceContext;

/// Asks the game server which definition packages are current.
class FetchDataPackageManifestOperation final : public Operation<FetchDataPackageManifestOperation> {
public:
    /// Sorts the answer's packages into load order.
    static Ref<Brask::DataPackagesInfo> CreateDataPackagesInfo(ClientDataLocationResponseData& answer);

    explicit FetchDataPackageManifestOperation(IServiceContext& services);
    void Start();

    /// The result.
    Ref<Brask::DataPackagesInfo> DataPackagesInfo;

private:
    void OnAnswer(const Ref<ClientDataLocationResponseData>& answer);
    void Fail();

    WeakRef<IServiceContext> m_services;
};

}  // namespace Brask
