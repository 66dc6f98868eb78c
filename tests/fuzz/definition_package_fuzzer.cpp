// Feeds arbitrary bytes to the definition loader, which may refuse them but must never misbehave.
//
// An input that starts like a zip is read as a whole package. Any other is one entry, which its last byte assigns to a
// resource type: mutations would seldom get past the archive's checksums.

#include "boot/content/definition_data_loader.h"
#include "core/engine_log.h"
#include "core/zip.h"
#include "definitions/definition_database.h"

using namespace Brask;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto loadTable = TemplatesLoader::CreateTemplateLoadData();
    if (size == 0) return 0;
    EngineLog::SetPrinting(false);

    Bytes bytes(data, data + size);
    auto database = Make<DefinitionDatabase>();
    TemplateList modified;
    try {
        if (AsText(bytes).starts_with("PK")) {
            DefinitionDataLoader::LoadDefinitions(ZipArchive(std::move(bytes)), *database, &modified);
        } else {
            const TemplateLoadData& row = loadTable[bytes.back() % loadTable.size()];
            DefinitionDataLoader::ReadDefinitionsFromBytes(*database, bytes, row, &modified);
        }
    } catch (const Error&) {
        // Refused, as it should be.
    }
    return 0;
}
