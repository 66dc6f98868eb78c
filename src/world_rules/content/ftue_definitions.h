#pragma once

#include "components/definitions/items.h"
#include "core/error.h"
#include "core/format.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/entity_template.h"
#include "foundation/service_context.h"

namespace Brask {

/// The `T` of a definition that the local world cannot do without: a missing template or component throws
/// `KeyNotFoundError`, which stops the operation that asked.
/// The entity templates that the entity store was given.
inline const IEntityTemplateProvider& TemplatesOf(IServiceContext& services) {
    const auto& templates = services.EntityManager()->EntityTemplateProvider();
    if (!templates) throw InvalidOperationError("The local world needs the entity templates");
    return *templates;
}

template <class T>
Ref<T> RequireDefinition(IServiceContext& services, const String& templateName) {
    auto data = TemplatesOf(services).FindData<T>(templateName);
    if (!data) throw KeyNotFoundError(Format("The definitions lack the template \"{0}\"", templateName).Str());
    return data;
}

/// The ship data of a unit template; throws like `RequireDefinition` when it has none.
inline Ref<UnitData> RequireUnit(IServiceContext& services, const String& unitTemplate) {
    auto unit = RequireDefinition<UnitDefinitionData>(services, unitTemplate)->Unit;
    if (!unit) throw KeyNotFoundError(Format("The unit \"{0}\" has no ship data", unitTemplate).Str());
    return unit;
}

}  // namespace Brask
