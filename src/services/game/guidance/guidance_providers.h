#pragma once

#include "components/forward.h"
#include "foundation/binding/brask_ui_data_provider_base.h"

namespace Brask {

// What the tutorial and message services need of the screens that they drive. They make the first and the last through
// `DataProviderFactories`, as "TutorialDataProvider" and "TriggerableMessageDataProvider".

/// Shows the pages of a tutorial, and calls `ITutorialService::EndTutorial` after the last.
class TutorialDataProviderBase : public BraskUIDataProviderBase {
public:
    /// Starts at the first page.
    virtual void PlayTutorial(const Ref<TutorialDefinitionData>& tutorialData) = 0;
    /// Whether the current page asks for the pinned task.
    virtual bool ShowPinnedTask() const = 0;
};

/// The provider of the pinned-task panel, which most tutorial pages hide.
class IPinnedTaskDataProvider : public virtual Object {
public:
    /// Consults `ITutorialService::ShowPinnedTask` again.
    virtual void RefreshVisibility() = 0;
};

/// Publishes the text of a message, and calls `ITriggerableMessageService::ShowPanel`.
class TriggerableMessageDataProviderBase : public BraskUIDataProviderBase {
public:
    virtual void TriggerMessage(const Ref<TriggerableMessageData>& messageData, const Values& parameters) = 0;
};

}  // namespace Brask
