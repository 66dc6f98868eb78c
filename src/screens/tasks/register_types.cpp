#include "screens/tasks/register_types.h"

#include "core/type_registry.h"
#include "screens/tasks/dialogue_data_provider.h"
#include "screens/tasks/guide_element.h"
#include "screens/tasks/pinned_task_data_provider.h"
#include "screens/tasks/triggerable_message_data_provider.h"
#include "screens/tasks/tutorial_data_provider.h"
#include "screens/tasks/tutorial_repositioner.h"

namespace Brask {

void RegisterTasksScreenTypes() {
    // The paged tutorial's page counter shares the pages provider's class name and is made by its state, not by name.
    DataProviderFactories::Add<TutorialDataProvider, TriggerableMessageDataProvider, DialogueDataProvider,
                               PinnedTaskDataProvider>();
}

void RegisterTasksScreenComponents(TypeRegistry& types) { types.Add<GuideElement, TutorialRepositioner>(); }

}  // namespace Brask
