/*
 * Hands the manifest carried by a changed entity to the packages service, in the same form as a
 * fetched one.
 */
#include "boot/content/packages/data_package_manifest_processor.h"

#include "boot/content/packages/fetch_data_package_manifest_operation.h"
#include "boot/content/packages/i_data_packages_service.h"
#include "components/messages/content.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"

namespace Brask {

DataPackageManifestProcessor::DataPackageManifestProcessor(IServiceContext& services)
    : DataProcessor(services), m_dataPackagesService(services.GetProvider<IDataPackagesService>()) {}

bool DataPackageManifestProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<DataPackageManifestInfoData>();
}

void DataPackageManifestProcessor::OnDataModified(const Ref<RuntimeEntity>& entity) {
    // Without ClientData nothing happens. The conversion works on the pushed data itself: null
    // entries are removed and its package list is sorted in place.
    if (const auto pushed = entity->Current<DataPackageManifestInfoData>()->ClientData) {
        m_dataPackagesService->TryToUpdatePackages(FetchDataPackageManifestOperation::CreateDataPackagesInfo(*pushed));
    }
}

}  // namespace Brask
