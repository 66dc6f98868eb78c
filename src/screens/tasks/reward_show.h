#pragma once

#include "core/delegate.h"
#include "core/object.h"
#include "core/string.h"
#include "foundation/entity/entity_id.h"

namespace Brask {

class IServiceContext;
class NamedModelCollection;
class OperationEventCardModel;
class OperationsProcessor;
class RewardListModel;
class TaskCardModel;
class TasksProcessor;

/// The show of what a collected task or a completed operation gave. A screen that sends a task's collect or an
/// operation's complete hands the card here; once the server has taken it (the task no longer waits for collection,
/// the operation is gone), the rewards box opens with the rewards, their icons in their halo and its fanfare. An order
/// that the server turns away leaves the task waiting or the operation complete, and shows nothing. The first session,
/// whose script decides what opens over the screen, shows nothing either.
class RewardShow final : public Disposable {
public:
    static constexpr const char* TASK_TITLE = "txt_task_rewards_collected";
    static constexpr const char* OPERATION_TITLE = "txt_operation_rewards_collected";

    /// Adds its list, "CollectedRewards", to `root`, which the screen publishes as `rootName`.
    RewardShow(IServiceContext& services, NamedModelCollection& root, String rootName);

    void Collecting(const TaskCardModel& card);
    void Completing(const OperationEventCardModel& card);
    /// The task whose rewards wait for the server to take the collect; empty when none do.
    const String& Pending() const { return m_task; }

protected:
    void OnDispose() override;

private:
    void OnTasksChanged();
    void OnOperationsChanged();
    void Show(const char* title);

    WeakRef<IServiceContext> m_services;
    Ref<TasksProcessor> m_tasks;
    Ref<OperationsProcessor> m_operations;
    Ref<RewardListModel> m_rewards;
    String m_rootName;
    String m_task;
    EntityId m_operation;
    Subscriptions m_subscriptions;
};

}  // namespace Brask
