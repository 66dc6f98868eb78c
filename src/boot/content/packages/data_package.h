#pragma once

#include "boot/content/download/file_tracker.h"
#include "components/forward.h"
#include "definitions/i_data_package.h"

namespace Brask {

/// One definition package: its manifest entry, its file, and whether the database has seen that file.
class DataPackage final : public IDataPackage {
public:
    static constexpr const char* DYNAMIC_RELOAD_TAG = "dynamic_reload";

    static int CompareLoadOrder(const Ref<DataPackage>& a, const Ref<DataPackage>& b);

    const String& Name() const;
    /// Null until it has a manifest.
    const Ref<Brask::FileTracker>& FileTracker() const { return m_fileTracker; }
    bool HasContentToLoad() const override { return m_hasContentToLoad; }
    bool IsReadyForLoad() const { return m_hasContentToLoad && m_fileTracker->Status() == FileStatus::Downloaded; }

    /// Whether the entry may replace the held one while definitions are in use.
    bool CanReloadWith(const DataPackageManifestData& manifest) const;
    /// An entry with the held checksum changes nothing. Throws for a file name that would leave the data folder.
    void UpdateManifest(const Ref<DataPackageManifestData>& manifest);
    /// Keeps a stored file that has the right checksum.
    void Download(IDownloader& downloader, const String& dataLocation);
    void Delete();
    bool LoadDefinitions(IDefinitionDatabase& database, TemplateList* modifiedTemplates) override;

private:
    Ref<DataPackageManifestData> m_manifest;
    Ref<Brask::FileTracker> m_fileTracker;
    bool m_hasContentToLoad = false;
};

}  // namespace Brask
