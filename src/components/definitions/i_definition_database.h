#pragma once

#include <typeinfo>
#include <vector>

#include "core/object.h"
#include "foundation/entity/entity_template.h"

namespace Brask {

using TemplateList = std::vector<Ref<IEntityTemplate>>;

/// The static game content: every entity template built from the definition packages, under its name.
///
/// Names are compared exactly, and templates are listed in the order in which their names were first stored. The
/// template loaders fill it; everything else only reads it. A template may lack any component, so test what
/// `Current<T>()` gives. Main thread only.
class IDefinitionDatabase : public virtual Object {
public:
    /// Replaces a template of the same name, which keeps its place. A null name throws `ArgumentError`.
    virtual void AddDefinition(const String& name, Ref<EntityTemplate> definition) = 0;
    /// The template of that name, or null. A null name throws `ArgumentError`.
    virtual Ref<EntityTemplate> TryGetDefinition(const String& name) const = 0;
    /// Appends every template.
    virtual void GetAllDefinitions(std::vector<Ref<EntityTemplate>>& returnList) const = 0;
    /// Appends every template that has a component of exactly this class.
    virtual void GetTemplatesWithData(const std::type_info& component, TemplateList& returnList) const = 0;
    virtual void Clear() = 0;
    virtual bool IsEmpty() const = 0;

    template <class T>
    void GetTemplatesWithData(TemplateList& returnList) const {
        GetTemplatesWithData(typeid(T), returnList);
    }

    /// The `T` of the named template. Null when the name is unset or unknown, or the template has no `T`.
    template <class T>
    Ref<T> FindData(const String& name) const {
        auto definition = name.IsNull() ? nullptr : TryGetDefinition(name);
        return definition ? definition->Current<T>() : nullptr;
    }
};

/// How the boot flow reaches the database.
class IDefinitionDatabaseService : public virtual Object {
public:
    virtual Ref<IDefinitionDatabase> DefinitionDatabase() const = 0;
};

}  // namespace Brask
