/*
 * Tracks requests whose outcome shows in an entity's data instead of in a direct reply. Each
 * handler judges for itself whether it is done. The processor asks it when the data changes, and
 * on updates it drops the handlers whose timer has elapsed.
 */
#include "server_api/requests/active_requests.h"

#include <ranges>

#include "components/messages/fleets.h"
#include "components/messages/jobs.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"

namespace Brask {

bool ActiveRequestsData::HasActiveRequest(std::string_view identifier) const {
    return std::ranges::any_of(ActiveRequestHandlers, [&](const auto& handler) { return handler->Id() == identifier; });
}

ActiveRequestHandler::ActiveRequestHandler(const ITimeProvider& timeProvider, String identifier, int timeOutInSeconds)
    : m_id(std::move(identifier)), m_timeOut(timeProvider.CreateTimerInstance(timeOutInSeconds)) {}

bool SendFleetActiveRequestHandler::IsRequestDone(const Ref<RuntimeEntity>& entity) {
    // Missing activity data counts as not done, so the request stays open.
    const auto activity = entity->Current<FleetActivitySummaryData>();
    return activity && activity->CurrentActivity == FleetActivity::Moving;
}

bool OperationActiveRequestHandler::IsRequestDone(const Ref<RuntimeEntity>& entity) {
    const auto update = entity->Current<OperationUpdateData>();
    // No update yet means that the request is still waiting, not that it failed.
    if (!update || !update->UpdateData) return false;
    if (Id() == START_OPERATION) return update->UpdateData->InProgress;
    return Id() == RUSH_OPERATION && update->UpdateData->IsComplete;
}

ActiveRequestsProcessor::ActiveRequestsProcessor(IServiceContext& services)
    : DataProcessor(services), m_timeProvider(services.GetProvider<ITimeProvider>()) {}

bool ActiveRequestsProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<ActiveRequestsData>();
}

void ActiveRequestsProcessor::OnDataModified(const Ref<RuntimeEntity>& entity) {
    if (const auto requests = entity->Current<ActiveRequestsData>()) {
        // Finished handlers leave without a call to TimedOut. An emptied list stays on the entity
        // until the next OnUpdate removes it.
        std::erase_if(requests->ActiveRequestHandlers,
                      [&](const auto& handler) { return handler->IsRequestDone(entity); });
    }
}

void ActiveRequestsProcessor::OnUpdate(const Ref<RuntimeEntity>& entity) {
    const auto requests = entity->Current<ActiveRequestsData>();
    if (!requests) return;
    const auto handlers = requests->ActiveRequestHandlers;  // A handler may retry, which adds another.
    // Walks the copy from newest to oldest, so a handler added by a retry is first looked at in
    // the next update.
    for (const auto& handler : handlers | std::views::reverse) {
        if (!m_timeProvider->HasTimerElapsed(*handler->TimeOut())) continue;
        // Removed before TimedOut runs, so a retry under the same identifier does not find the old
        // request still listed.
        RemoveFirst(requests->ActiveRequestHandlers, handler);
        handler->TimedOut();
    }
    // Tested after the loop, so that a retry keeps the data in place.
    if (requests->ActiveRequestHandlers.empty()) entity->RemoveData<ActiveRequestsData>();
}

TaskCompleteActiveRequestHandler::TaskCompleteActiveRequestHandler(const ITimeProvider& timeProvider,
                                                                   const Ref<ITasksProcessor>& tasksProcessor,
                                                                   String identifier, int timeOutInSeconds)
    : ActiveRequestHandler(timeProvider, std::move(identifier), timeOutInSeconds), m_tasksProcessor(tasksProcessor) {}

bool TaskCompleteActiveRequestHandler::IsRequestDone(const Ref<RuntimeEntity>&) {
    // The tasks processor is asked by identifier and the entity is ignored, yet the question is
    // only put when that entity's data changes.
    return m_tasksProcessor && !m_tasksProcessor->IsTaskAwaitingCollection(Id());
}

}  // namespace Brask
