/*
 * Passes template queries on to the definition database, but answers a null or empty name with
 * null itself, because `DefinitionDatabase` throws on a null name.
 */
#include "definitions/entity_template_provider.h"

namespace Brask {

Ref<IEntityTemplate> EntityTemplateProvider::GetTemplate(const String& name) const {
    if (name.IsNullOrEmpty()) return nullptr;
    return m_definitionDatabase->TryGetDefinition(name);
}

TemplateList EntityTemplateProvider::GetTemplatesWithData(const std::type_info& component) const {
    TemplateList templates;
    m_definitionDatabase->GetTemplatesWithData(component, templates);
    return templates;
}

void EntityTemplateProvider::CleanUp() {
    // Empties the shared database itself, so its other holders lose the templates too.
    m_definitionDatabase->Clear();
}

}  // namespace Brask
