/*
 * Stores entity templates in a map by name and finds them by name or by a component they carry. A
 * null name throws on adding and on single look-ups, while the bulk queries append to the caller's
 * list without clearing it.
 */
#include "definitions/definition_database.h"

namespace Brask {
namespace {

void RequireName(const String& name) {
    if (name.IsNull()) throw ArgumentError("A definition's name cannot be null");
}

}  // namespace

void DefinitionDatabase::AddDefinition(const String& name, Ref<EntityTemplate> definition) {
    RequireName(name);
    m_loadedDefinitions.Set(name, std::move(definition));
}

Ref<EntityTemplate> DefinitionDatabase::TryGetDefinition(const String& name) const {
    RequireName(name);
    return m_loadedDefinitions.GetOrDefault(name);
}

void DefinitionDatabase::GetAllDefinitions(std::vector<Ref<EntityTemplate>>& returnList) const {
    for (const auto& [name, definition] : m_loadedDefinitions) returnList.push_back(definition);
}

void DefinitionDatabase::GetTemplatesWithData(const std::type_info& component, TemplateList& returnList) const {
    for (const auto& [name, definition] : m_loadedDefinitions) {
        // Dereferences the stored template, so each one added must be non-null.
        if (definition->Current(component)) returnList.push_back(definition);
    }
}

}  // namespace Brask
