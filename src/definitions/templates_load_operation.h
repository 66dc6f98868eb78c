#pragma once

#include "definitions/i_data_package.h"
#include "foundation/operation.h"

namespace Brask {

class EntityManager;

/// Loads every package that still has content, in list order, and stops at the first that fails. When the database
/// already held templates, the entity manager is told which ones were touched.
class TemplatesLoadOperation final : public Operation<TemplatesLoadOperation> {
public:
    TemplatesLoadOperation(std::vector<Ref<IDataPackage>> packages, Ref<IDefinitionDatabase> database,
                           Ref<EntityManager> entityManager);

    /// Does the whole load before it returns, so attach the failure handler first.
    void Start();

private:
    OperationErrorCode LoadPackages(TemplateList* modifiedTemplates);
    void OnOperationFinished(OperationErrorCode operationErrorCode);

    std::vector<Ref<IDataPackage>> m_packages;
    Ref<IDefinitionDatabase> m_database;
    Ref<EntityManager> m_entityManager;
};

}  // namespace Brask
