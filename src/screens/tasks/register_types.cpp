#include "screens/tasks/register_types.h"

#include "core/type_registry.h"
#include "screens/tasks/dialogue_data_provider.h"
#include "screens/tasks/guide_element.h"
#include "screens/tasks/operation_card_model.h"
#include "screens/tasks/pinned_task_data_provider.h"
#include "screens/tasks/task_fetchers.h"
#include "screens/tasks/tasks_and_operations_data_provider.h"
#include "screens/tasks/triggerable_message_data_provider.h"
#include "screens/tasks/tutorial_data_provider.h"
#include "screens/tasks/tutorial_repositioner.h"

namespace Brask {

void RegisterTasksScreenTypes() {
    // The paged tutorial's page counter shares the pages provider's class name and is made by its state, not by name.
    DataProviderFactories::Add<TutorialDataProvider, TriggerableMessageDataProvider, DialogueDataProvider,
                               PinnedTaskDataProvider, TasksAndOperationsUIDataProvider, TasksSummaryDataProvider,
                               OperationsSummaryDataProvider>();
}

void RegisterTasksScreenComponents(TypeRegistry& types) {
    types.Add<GuideElement, TutorialRepositioner>();
}

}  // namespace Brask
