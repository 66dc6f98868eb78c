/*
 * Keeps one definition file in step with its manifest entry and remembers whether its content
 * still has to be loaded. UpdateManifest must come first, because the name, the load order and the
 * file tracker come from the entry it stores. Download then fetches the file if needed, and a
 * successful LoadDefinitions clears the pending flag.
 */
#include "boot/content/packages/data_package.h"

#include "boot/content/definition_data_loader.h"
#include "boot/content/download/download.h"
#include "components/definitions/i_definition_database.h"
#include "components/messages/content.h"
#include "contracts/boot/i_downloader.h"
#include "core/engine_log.h"
#include "core/numbers.h"
#include "network/settings/brask_client_config.h"
#include "services/game/data_utility.h"

namespace Brask {

int DataPackage::CompareLoadOrder(const Ref<DataPackage>& a, const Ref<DataPackage>& b) {
    return Compare(a->m_manifest->LoadOrder, b->m_manifest->LoadOrder);
}

const String& DataPackage::Name() const {
    return m_manifest->Name;
}

bool DataPackage::CanReloadWith(const DataPackageManifestData& manifest) const {
    // The tag is read from the new entry, not from the held one.
    return !m_manifest || m_manifest->Checksum == manifest.Checksum || Contains(manifest.Tags, DYNAMIC_RELOAD_TAG);
}

void DataPackage::UpdateManifest(const Ref<DataPackageManifestData>& manifest) {
    if (m_manifest && m_manifest->Checksum == manifest->Checksum) return;
    // Worked out before Delete, so a file name that throws leaves the held entry and its file
    // untouched.
    const Path file = DataUtility::LocalFilePath(manifest->FileName);
    Delete();
    // The declared size is held against the free disk before the download, and the download against it.
    const int64_t size = IsSet(manifest->Size) && manifest->Size > 0 ? manifest->Size : 0;
    // An unset size, or one such as -1, is passed on as 0.
    m_fileTracker = Make<Brask::FileTracker>(file, manifest->FileName, size, manifest->Checksum);
    m_manifest = manifest;
    m_hasContentToLoad = true;
}

void DataPackage::Download(IDownloader& downloader, const String& dataLocation) {
    if (m_fileTracker->IsDownloading()) return;
    bool isSound = false;
    if (m_fileTracker->Status() == FileStatus::Downloaded) {
        // An exception during the check is logged and leaves isSound false, so the file is fetched
        // again.
        CatchAndLog(Name(), [&] { isSound = m_fileTracker->HasExpectedDigest(); });
    }
    if (isSound) return;

    m_fileTracker->Delete();
    // Set again even if an earlier file was loaded, because the database has not seen the new one.
    m_hasContentToLoad = true;
    m_fileTracker->Download(downloader, BraskClientConfig::Instance().DlcUrl() + dataLocation,
                            DownloadPriority::Normal);
}

void DataPackage::Delete() {
    if (!m_fileTracker) return;
    m_fileTracker->CancelDownload();
    m_fileTracker->Delete();
}

bool DataPackage::LoadDefinitions(IDefinitionDatabase& database, TemplateList* modifiedTemplates) {
    // On failure the flag stays set, and the package still counts as pending.
    if (!DefinitionDataLoader::LoadDefinitions(m_fileTracker->LocalPath(), database, modifiedTemplates)) return false;
    m_hasContentToLoad = false;
    return true;
}

}  // namespace Brask
