/*
 * Runs the load as one synchronous pass: the packages write their definitions into the shared
 * database, and the outcome is reported as the operation's success or failure.
 */
#include "definitions/templates_load_operation.h"

#include "foundation/entity/entity_manager.h"

namespace Brask {

TemplatesLoadOperation::TemplatesLoadOperation(std::vector<Ref<IDataPackage>> packages,
                                               Ref<IDefinitionDatabase> database, Ref<EntityManager> entityManager)
    : m_packages(std::move(packages)), m_database(std::move(database)), m_entityManager(std::move(entityManager)) {}

void TemplatesLoadOperation::Start() {
    // Holds a reference through the callbacks below, since a handler may drop the last other one.
    const Ref self(this);
    // Read before loading, which can fill the database and make a first load look like a reload.
    const bool isReload = !m_database->IsEmpty();
    TemplateList modified;
    const OperationErrorCode result = LoadPackages(isReload ? &modified : nullptr);
    // Sent after a failure too, because earlier packages may already have changed templates.
    if (isReload) m_entityManager->TemplatesModified(modified);
    OnOperationFinished(result);
}

OperationErrorCode TemplatesLoadOperation::LoadPackages(TemplateList* modifiedTemplates) {
    for (const auto& package : m_packages) {
        if (package->HasContentToLoad() && !package->LoadDefinitions(*m_database, modifiedTemplates)) {
            return OperationErrorCode::Fatal;
        }
    }
    return OperationErrorCode::Success;
}

void TemplatesLoadOperation::OnOperationFinished(OperationErrorCode operationErrorCode) {
    if (operationErrorCode == OperationErrorCode::Success) {
        Success();
    } else {
        Failure(operationErrorCode, "A Template Failed To Load");
    }
}

}  // namespace Brask
