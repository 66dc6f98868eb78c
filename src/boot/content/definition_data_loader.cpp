#include "boot/content/definition_data_loader.h"

#include "core/engine_log.h"
#include "core/zip.h"
#include "definitions/i_definition_database.h"

namespace Brask::DefinitionDataLoader {

bool LoadDefinitions(const Path& filePath, IDefinitionDatabase& database, TemplateList* modifiedTemplates) {
    std::optional<ZipArchive> files;
    return CatchAndLog(filePath.string(), [&] { files.emplace(ReadFile(filePath)); }) &&
           LoadDefinitions(*files, database, modifiedTemplates);
}

bool LoadDefinitions(const ZipArchive& files, IDefinitionDatabase& database, TemplateList* modifiedTemplates) {
    static const std::vector<TemplateLoadData> loadTable = TemplatesLoader::CreateTemplateLoadData();
    return std::ranges::all_of(
        loadTable, [&](const TemplateLoadData& row) { return LoadTemplates(database, row, files, modifiedTemplates); });
}

bool LoadTemplates(IDefinitionDatabase& database, const TemplateLoadData& templateLoadData, const ZipArchive& files,
                   TemplateList* modifiedTemplates) {
    const String entry = templateLoadData.ResourceType + ".bin";
    if (!files.Contains(entry)) return true;
    return CatchAndLog(
        entry, [&] { ReadDefinitionsFromBytes(database, files.Read(entry), templateLoadData, modifiedTemplates); });
}

void ReadDefinitionsFromBytes(IDefinitionDatabase& database, ByteSpan bytes, const TemplateLoadData& templateLoadData,
                              TemplateList* modifiedTemplates) {
    templateLoadData.CreateTemplate(templateLoadData.GetRoot(bytes), database, modifiedTemplates);
}

}  // namespace Brask::DefinitionDataLoader
