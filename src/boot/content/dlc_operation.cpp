#include "boot/content/dlc_operation.h"

#include "foundation/frame/i_application_manager.h"

namespace Brask {

Action UpdateEachFrame(const Ref<IOperation>& operation) {
    // The callback owns the operation, so the operation must not own the callback in turn.
    const auto application = IApplicationManager::Instance();
    application->OnUpdate.Add(BindStrong(operation.Get(), &IOperation::Update));
    return [application = WeakRef(application), operation = WeakRef(operation)] {
        if (application) application->OnUpdate.Remove(BindStrong(operation.Lock().Get(), &IOperation::Update));
    };
}

}  // namespace Brask
