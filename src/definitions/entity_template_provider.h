#pragma once

#include "components/definitions/i_definition_database.h"

namespace Brask {

/// The entity manager's view of the definition database.
class EntityTemplateProvider final : public virtual IEntityTemplateProvider {
public:
    explicit EntityTemplateProvider(Ref<IDefinitionDatabase> database) : m_definitionDatabase(std::move(database)) {}

    Ref<IEntityTemplate> GetTemplate(const String& name) const override;
    using IEntityTemplateProvider::GetTemplatesWithData;
    TemplateList GetTemplatesWithData(const std::type_info& component) const override;
    /// Clears the database.
    void CleanUp() override;

private:
    Ref<IDefinitionDatabase> m_definitionDatabase;
};

}  // namespace Brask
