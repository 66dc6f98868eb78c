#pragma once

#include "foundation/entity/data_processor.h"

namespace Brask {

class IDataPackagesService;

/// Applies the package manifests that the server pushes while the game runs.
class DataPackageManifestProcessor final : public DataProcessor, public IDataModifiedProcessor {
public:
    explicit DataPackageManifestProcessor(IServiceContext& services);

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;

    Ref<IDataPackagesService> m_dataPackagesService;
};

}  // namespace Brask
