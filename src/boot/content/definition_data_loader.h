#pragma once

#include "core/files.h"
#include "definitions/templates_loader.h"

namespace Brask {

class ZipArchive;

/// Reads a definition package into the database, entry by entry in the order of the load table.
///
/// A package that cannot be read gives false and a line in the log; what was loaded before the damage stays. Every
/// template that is touched is appended to `modifiedTemplates`, unless that is null.
namespace DefinitionDataLoader {

bool LoadDefinitions(const Path& filePath, IDefinitionDatabase& database, TemplateList* modifiedTemplates);
bool LoadDefinitions(const ZipArchive& files, IDefinitionDatabase& database, TemplateList* modifiedTemplates);

/// Loads one resource type. A package without an entry for it is no failure.
bool LoadTemplates(IDefinitionDatabase& database, const TemplateLoadData& templateLoadData, const ZipArchive& files,
                   TemplateList* modifiedTemplates);

/// Loads the bytes of one entry; throws when they are unsound.
void ReadDefinitionsFromBytes(IDefinitionDatabase& database, ByteSpan bytes, const TemplateLoadData& templateLoadData,
                              TemplateList* modifiedTemplates);

}  // namespace DefinitionDataLoader
}  // namespace Brask
