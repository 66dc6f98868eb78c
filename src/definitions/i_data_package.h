#pragma once

#include "components/definitions/i_definition_database.h"

namespace Brask {

/// What loading needs of a downloaded definition package.
class IDataPackage : public virtual Object {
public:
    virtual bool HasContentToLoad() const = 0;
    /// True when the whole package loaded, after which it has no content to load. Appends each template that it
    /// touched to `modifiedTemplates`, unless that is null.
    virtual bool LoadDefinitions(IDefinitionDatabase& database, TemplateList* modifiedTemplates) = 0;
};

}  // namespace Brask
