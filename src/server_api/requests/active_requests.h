#pragma once

#include "contracts/processors/i_task_processors.h"
#include "foundation/entity/data.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "foundation/time/time_stamp.h"

namespace Brask {

/// A request whose outcome the client waits to see in the pushed data of an entity.
class IActiveRequestHandler : public virtual Object {
public:
    virtual const String& Id() const = 0;
    /// When the request is given up.
    virtual const Ref<TimerInstance>& TimeOut() const = 0;
    virtual bool IsRequestDone(const Ref<RuntimeEntity>& entity) = 0;
    /// Called once, if the time-out comes before the outcome.
    virtual void TimedOut() = 0;
};

/// An entity's open requests, oldest first. Screens treat the entity as busy while it has this.
class ActiveRequestsData final : public RuntimeOnlyData<ActiveRequestsData> {
public:
    static constexpr int DefaultTimeoutInSeconds = 10;

    bool HasActiveRequest(std::string_view identifier) const;

    std::vector<Ref<IActiveRequestHandler>> ActiveRequestHandlers;
};

/// A request that is dropped silently at its time-out.
class ActiveRequestHandler : public IActiveRequestHandler {
public:
    ActiveRequestHandler(const ITimeProvider& timeProvider, String identifier,
                         int timeOutInSeconds = ActiveRequestsData::DefaultTimeoutInSeconds);

    const String& Id() const override { return m_id; }
    const Ref<TimerInstance>& TimeOut() const override { return m_timeOut; }
    void TimedOut() override {}

private:
    String m_id;
    Ref<TimerInstance> m_timeOut;
};

/// Done once the fleet moves.
class SendFleetActiveRequestHandler final : public ActiveRequestHandler {
public:
    using ActiveRequestHandler::ActiveRequestHandler;

    bool IsRequestDone(const Ref<RuntimeEntity>& entity) override;
};

/// Done once the operation shows as started or rushed. Completing ends with the entity, or at the time-out.
class OperationActiveRequestHandler final : public ActiveRequestHandler {
public:
    static constexpr const char* START_OPERATION = "Start";
    static constexpr const char* RUSH_OPERATION = "Rush";
    static constexpr const char* COMPLETE_OPERATION = "Complete";

    using ActiveRequestHandler::ActiveRequestHandler;

    bool IsRequestDone(const Ref<RuntimeEntity>& entity) override;
};

/// Drops each active request when it is done or has timed out.
class ActiveRequestsProcessor final : public DataProcessor, public IDataModifiedProcessor, public IUpdatedProcessor {
public:
    explicit ActiveRequestsProcessor(IServiceContext& services);

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;
    void OnUpdate(const Ref<RuntimeEntity>& entity) override;

    Ref<ITimeProvider> m_timeProvider;
};

/// Done once the task that it is named after no longer awaits collection. Without a processor it can only time out.
class TaskCompleteActiveRequestHandler final : public ActiveRequestHandler {
public:
    TaskCompleteActiveRequestHandler(const ITimeProvider& timeProvider, const Ref<ITasksProcessor>& tasksProcessor,
                                     String identifier,
                                     int timeOutInSeconds = ActiveRequestsData::DefaultTimeoutInSeconds);

    bool IsRequestDone(const Ref<RuntimeEntity>& entity) override;

private:
    WeakRef<ITasksProcessor> m_tasksProcessor;
};

}  // namespace Brask
