/*
 * Declares the service that holds the local definition packages and derives their readiness from
 * them.
 */
#pragma once

#include "boot/content/packages/i_data_packages_service.h"

namespace Brask {

class IDefinitionDatabase;
class IDownloader;
class IServiceContext;

/// See `IDataPackagesService`.
class DataPackagesService final : public IDataPackagesService {
public:
    explicit DataPackagesService(IServiceContext& services);

    bool IsReadyForLoad() const override;
    bool HasPendingLoad() const override;
    bool HasError() const override;
    const std::vector<Ref<DataPackage>>& Packages() const override { return m_packages; }
    /// The manifest that was given last.
    const Ref<Brask::DataPackagesInfo>& DataPackagesInfo() const { return m_info; }

    // Changes nothing, so it can be asked before an update is applied.
    bool CanUpdateWithPackages(const Brask::DataPackagesInfo& info) const;
    void UpdatePackages(const Ref<Brask::DataPackagesInfo>& info) override;
    void TryToUpdatePackages(const Ref<Brask::DataPackagesInfo>& info) override;
    void Reset() override;
    Ref<TemplatesLoadOperation> CreateLoadOperation() override;

private:
    Ref<DataPackage> Find(std::string_view name) const;
    void RemoveUnlistedPackages();
    void DeleteStrayFiles() const;

    WeakRef<IServiceContext> m_services;
    Ref<IDefinitionDatabase> m_definitionDatabase;
    Ref<IDownloader> m_downloader;
    // Replaced before a manifest is checked, so after a refusal it can differ from what m_packages
    // holds.
    Ref<Brask::DataPackagesInfo> m_info;
    // Each one has a manifest and a file tracker by the time it is added.
    std::vector<Ref<DataPackage>> m_packages;
    // Judged anew by each UpdatePackages and cleared by Reset.
    bool m_isManifestRefused = false;
};

}  // namespace Brask
