#pragma once

#include <any>

#include "components/definitions/i_definition_database.h"
#include "core/containers.h"

namespace Brask {

/// A pointer to the root table `<ResourceType>List` of a package entry. Valid as long as the entry's bytes are.
using DefinitionListRoot = std::any;

/// Builds or changes one template for each definition of the list, and appends it to `templates` unless that is null.
using CreateTemplatesDelegate = void (*)(const DefinitionListRoot& root, IDefinitionDatabase& database,
                                         TemplateList* templates);
/// Verifies the bytes; throws `FormatError` when they are not a sound list.
using GetRootDelegate = DefinitionListRoot (*)(ByteSpan bytes);

/// One row of the load table.
struct TemplateLoadData {
    String ResourceType;  ///< The package entry is this name with ".bin" appended.
    CreateTemplatesDelegate CreateTemplate;
    GetRootDelegate GetRoot;
};

/// The load table: every resource type with its loader, in the order in which a package is read. The rows and the
/// loaders are generated from src/schema/definitions.
namespace TemplatesLoader {

std::vector<TemplateLoadData> CreateTemplateLoadData();

inline void AddTemplateLoadData(String resourceType, CreateTemplatesDelegate createTemplate, GetRootDelegate getRoot,
                                std::vector<TemplateLoadData>& list) {
    list.push_back({std::move(resourceType), createTemplate, getRoot});
}

}  // namespace TemplatesLoader
}  // namespace Brask
