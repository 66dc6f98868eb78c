/*
 * Turns a manifest into a sorted list of local packages with their downloads started.
 * TryToUpdatePackages first checks that the change is allowed while definitions are in use,
 * whereas UpdatePackages applies a manifest directly. Readiness and errors are not stored per
 * update but worked out from the packages on each call, together with the flag for a refused
 * manifest. CreateLoadOperation then passes the packages on in load order.
 */
#include "boot/content/packages/data_packages_service.h"

#include "boot/content/content_errors.h"
#include "boot/content/download/download.h"
#include "boot/content/download/file_tracker.h"
#include "boot/content/packages/data_package.h"
#include "components/definitions/i_definition_database.h"
#include "contracts/boot/i_downloader.h"
#include "core/engine_log.h"
#include "definitions/i_data_package.h"
#include "definitions/templates_load_operation.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/operation.h"
#include "foundation/service_context.h"
#include "network/settings/brask_client_config.h"
#include "services/game/data_utility.h"

namespace Brask {

DataPackagesService::DataPackagesService(IServiceContext& services)
    : m_services(&services),
      m_definitionDatabase(services.GetProvider<IDefinitionDatabase>()),
      m_downloader(services.GetProvider<IDownloader>()) {}

bool DataPackagesService::IsReadyForLoad() const {
    // A package with nothing left to load counts as ready whatever its file's state. With one
    // package loaded, one downloaded and one still downloading, the result is false; with no
    // packages it is true.
    const auto isReady = [](const auto& package) { return !package->HasContentToLoad() || package->IsReadyForLoad(); };
    return !m_isManifestRefused && std::ranges::all_of(m_packages, isReady);
}

bool DataPackagesService::HasPendingLoad() const {
    return std::ranges::any_of(m_packages, [](const auto& package) { return package->HasContentToLoad(); });
}

bool DataPackagesService::HasError() const {
    const auto hasFailed = [](const auto& each) { return each->FileTracker()->Status() == FileStatus::DownloadFailed; };
    return m_isManifestRefused || std::ranges::any_of(m_packages, hasFailed);
}

bool DataPackagesService::CanUpdateWithPackages(const Brask::DataPackagesInfo& info) const {
    return std::ranges::all_of(info.Packages, [&](const auto& entry) {
        const auto package = Find(entry->Name);
        // A name that is not held yet is no obstacle, and held packages that the manifest leaves
        // out are not looked at.
        return !package || package->CanReloadWith(*entry);
    });
}

void DataPackagesService::UpdatePackages(const Ref<Brask::DataPackagesInfo>& info) {
    m_info = info;
    m_isManifestRefused =
        !std::ranges::all_of(info->Packages, [](const auto& entry) { return StaysInside(entry->FileName); });
    // One bad name refuses the whole manifest. The held packages and their files stay as they
    // were, but IsReadyForLoad stays false until an acceptable manifest or a Reset.
    if (m_isManifestRefused) return EngineLog::Error("The data package manifest names a file outside the data folder");

    // Reads m_info, which therefore has to be set by now.
    RemoveUnlistedPackages();
    for (const auto& entry : info->Packages) {
        const auto held = Find(entry->Name);
        const auto package = held ? held : Make<DataPackage>();
        package->UpdateManifest(entry);
        // Added after UpdateManifest, because Find reads each package's name from its manifest. If
        // the update throws, no package without a manifest is left in the list.
        if (!held) m_packages.push_back(package);
        package->Download(*m_downloader, info->DataLocation);
    }
    // Packages with equal load order keep their relative places.
    StableSort(m_packages, &DataPackage::CompareLoadOrder);
    // Runs after the updates, so that the trackers name the current files. A failed deletion is
    // logged and does not stop the update.
    CatchAndLog("DataPackagesService", [&] { DeleteStrayFiles(); });
}

void DataPackagesService::TryToUpdatePackages(const Ref<Brask::DataPackagesInfo>& info) {
    m_info = info;
    // Stored before the check, so the configuration holds the new manifest even when the packages
    // are not updated.
    BraskClientConfig::Instance().DataPackagesInfo = info;
    if (CanUpdateWithPackages(*info)) return UpdatePackages(info);
    RaiseDlcError(*m_services.Lock(), OperationErrorCode::Fatal, "txt_data_not_dynamically_reloadable");
}

void DataPackagesService::Reset() {
    // Packages made after this start without a tracker, so UpdateManifest deletes nothing and
    // Download can keep a stored file whose digest matches.
    m_packages.clear();
    m_isManifestRefused = false;
}

Ref<TemplatesLoadOperation> DataPackagesService::CreateLoadOperation() {
    return Make<TemplatesLoadOperation>(std::vector<Ref<IDataPackage>>(m_packages.begin(), m_packages.end()),
                                        m_definitionDatabase, m_services->EntityManager());
}

Ref<DataPackage> DataPackagesService::Find(std::string_view name) const {
    const auto found = std::ranges::find_if(m_packages, [&](const auto& package) { return package->Name() == name; });
    return found == m_packages.end() ? nullptr : *found;
}

void DataPackagesService::RemoveUnlistedPackages() {
    Set<String> listed;
    for (const auto& entry : m_info->Packages) listed.Add(entry->Name);
    // The list is moved out first, so the kept packages can be pushed back during the loop, in
    // their old order.
    for (const auto& package : std::exchange(m_packages, {})) {
        listed.Contains(package->Name()) ? m_packages.push_back(package) : package->Delete();
    }
}

void DataPackagesService::DeleteStrayFiles() const {
    Set<String> inUse;
    for (const auto& package : m_packages) {
        inUse.Add(package->FileTracker()->FileName());
        // The temporary name is listed too, so that the partial file of a running download is not
        // taken for a stray.
        inUse.Add(package->FileTracker()->FileName() + Download::TemporarySuffix);
    }
    // Always the data folder: the manifest's location is a path on the server, and no business of this disk.
    for (const Path& file : ListFiles(DataUtility::DataFolder())) {
        if (!inUse.Contains(file.filename().string())) DeleteFile(file);
    }
}

}  // namespace Brask
