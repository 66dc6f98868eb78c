#pragma once

#include "core/files.h"
#include "definitions/templates_loader.h"

namespace Brask {

class ZipArchive;

/// Reads a definition package into the database, entry by entry in the order of the load table.
///
/// The whole package is read into memory first, so one that cannot be opened, or that holds an entry twice, loads
/// nothing. Any other damage gives false and a line in the log, and what was loaded before it stays. Every template
/// that is touched is appended to `modifiedTemplates`, unless that is null.
namespace DefinitionDataLoader {

bool LoadDefinitions(const Path& filePath, IDefinitionDatabase& database, TemplateList* modifiedTemplates);
bool LoadDefinitions(const ZipArchive& files, IDefinitionDatabase& database, TemplateList* modifiedTemplates);

/// Loads one resource type. A package without an entry for it is no failure.
bool LoadTemplates(IDefinitionDatabase& database, const TemplateLoadData& templateLoadData,
                   const Map<String, Bytes>& files, TemplateList* modifiedTemplates);

/// Loads the bytes of one entry; throws when they are unsound.
void ReadDefinitionsFromBytes(IDefinitionDatabase& database, ByteSpan bytes, const TemplateLoadData& templateLoadData,
                              TemplateList* modifiedTemplates);

}  // namespace DefinitionDataLoader
}  // namespace Brask
