#pragma once

#include "core/delegate.h"
#include "core/object.h"
#include "core/string.h"

namespace Brask {

class IServiceContext;
class NamedModelCollection;
class RewardListModel;
class TaskCardModel;
class TasksProcessor;

/// The show of what a collected task gave. A screen that sends a task's collect hands the card here; once the server
/// has taken it (the task no longer waits for collection), the rewards box opens with the task's rewards, its icons
/// in their halo and its fanfare. A collect that the server turns away leaves the task waiting, and shows nothing.
/// The first session, whose script decides what opens over the screen, shows nothing either.
class TaskRewardShow final : public Disposable {
public:
    static constexpr const char* TITLE = "txt_task_rewards_collected";

    /// Adds its list, "CollectedRewards", to `root`, which the screen publishes as `rootName`.
    TaskRewardShow(IServiceContext& services, NamedModelCollection& root, String rootName);

    void Collecting(const TaskCardModel& card);
    /// The task whose rewards wait for the server to take the collect; empty when none do.
    const String& Pending() const { return m_task; }

protected:
    void OnDispose() override;

private:
    void OnTasksChanged();

    WeakRef<IServiceContext> m_services;
    Ref<TasksProcessor> m_tasks;
    Ref<RewardListModel> m_rewards;
    String m_rootName;
    String m_task;
    Subscriptions m_subscriptions;
};

}  // namespace Brask
