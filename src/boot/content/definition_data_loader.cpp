/*
 * Unpacks a definitions package into memory and feeds its entries to the database, one resource
 * type after another. Both LoadDefinitions overloads differ just in where the zip comes from and
 * meet in LoadEntries, which walks the load table through LoadTemplates. Exceptions from unpacking
 * or reading are caught and logged on the way, and callers get a bool.
 */
#include "boot/content/definition_data_loader.h"

#include "components/definitions/i_definition_database.h"
#include "core/engine_log.h"
#include "core/zip.h"
#include "foundation/persistence/unzipper.h"

namespace Brask::DefinitionDataLoader {

namespace {

bool LoadEntries(const Map<String, Bytes>& files, IDefinitionDatabase& database, TemplateList* modifiedTemplates) {
    static const std::vector<TemplateLoadData> loadTable = TemplatesLoader::CreateTemplateLoadData();
    // A package that holds none of the definition lists is damaged, not empty: loading it would leave the game
    // without what it was meant to bring.
    if (std::ranges::none_of(loadTable,
                             [&](const TemplateLoadData& row) { return files.Contains(row.ResourceType + ".bin"); })) {
        EngineLog::Error("A definitions package holds no definition list");
        return false;
    }
    // all_of stops at the first false. If the second of three types is damaged, the first stays in
    // the database and the third is never read, so the order of the table matters.
    return std::ranges::all_of(
        loadTable, [&](const TemplateLoadData& row) { return LoadTemplates(database, row, files, modifiedTemplates); });
}

}  // namespace

bool LoadDefinitions(const Path& filePath, IDefinitionDatabase& database, TemplateList* modifiedTemplates) {
    Map<String, Bytes> files;
    // The && keeps LoadEntries from running on an empty map after a failed unpacking, which would
    // log a second, misleading error.
    return CatchAndLog(filePath.string(), [&] { files = Unzipper::UnzipToMemory(filePath); }) &&
           LoadEntries(files, database, modifiedTemplates);
}

bool LoadDefinitions(const ZipArchive& archive, IDefinitionDatabase& database, TemplateList* modifiedTemplates) {
    Map<String, Bytes> files;
    return CatchAndLog("definitions package", [&] { files = Unzipper::UnzipToMemory(archive); }) &&
           LoadEntries(files, database, modifiedTemplates);
}

bool LoadTemplates(IDefinitionDatabase& database, const TemplateLoadData& templateLoadData,
                   const Map<String, Bytes>& files, TemplateList* modifiedTemplates) {
    const String entry = templateLoadData.ResourceType + ".bin";
    const Bytes* bytes = files.Find(entry);
    // A missing entry counts as success here; LoadEntries has already refused a package in which
    // no type has one.
    if (!bytes) return true;
    return CatchAndLog(entry, [&] { ReadDefinitionsFromBytes(database, *bytes, templateLoadData, modifiedTemplates); });
}

// Has no error handling of its own: a direct caller must catch what LoadTemplates catches through
// CatchAndLog.
void ReadDefinitionsFromBytes(IDefinitionDatabase& database, ByteSpan bytes, const TemplateLoadData& templateLoadData,
                              TemplateList* modifiedTemplates) {
    templateLoadData.CreateTemplate(templateLoadData.GetRoot(bytes), database, modifiedTemplates);
}

}  // namespace Brask::DefinitionDataLoader
