/*
 * Declares the store of entity templates and a small holder that hands it out as a service. Both
 * work through interfaces, so readers depend on `IDefinitionDatabase` and not on the map behind
 * it. The holder's reference can be exchanged: later callers then get the new database, while
 * earlier ones keep the one they took.
 */
#pragma once

#include "components/definitions/i_definition_database.h"
#include "core/containers.h"

namespace Brask {

/// The one store of entity templates.
class DefinitionDatabase final : public virtual IDefinitionDatabase {
public:
    void AddDefinition(const String& name, Ref<EntityTemplate> definition) override;
    Ref<EntityTemplate> TryGetDefinition(const String& name) const override;
    void GetAllDefinitions(std::vector<Ref<EntityTemplate>>& returnList) const override;
    using IDefinitionDatabase::GetTemplatesWithData;
    // The using-declaration above keeps the base's other overloads of this name visible, which
    // this override would otherwise hide.
    void GetTemplatesWithData(const std::type_info& component, TemplateList& returnList) const override;
    void Clear() override { m_loadedDefinitions.Clear(); }
    bool IsEmpty() const override { return m_loadedDefinitions.IsEmpty(); }

private:
    Map<String, Ref<EntityTemplate>> m_loadedDefinitions;
};

/// Holds the database for those who ask the service context for `IDefinitionDatabaseService`.
class DefinitionDatabaseService final : public virtual IDefinitionDatabaseService {
public:
    explicit DefinitionDatabaseService(Ref<IDefinitionDatabase> database) : m_database(std::move(database)) {}

    Ref<IDefinitionDatabase> DefinitionDatabase() const override { return m_database; }
    void SetDefinitionDatabase(Ref<IDefinitionDatabase> database) { m_database = std::move(database); }

private:
    Ref<IDefinitionDatabase> m_database;
};

}  // namespace Brask
