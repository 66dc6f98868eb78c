#include "processors/tasks/operations_processor.h"
#include "components/messages/jobs.h"
#include "processors/processor_fixture.h"
#include "server_api/requests/active_requests.h"

namespace Brask {
namespace {

Ref<OperationUpdateData> Operation(OperationType type, bool inProgress, bool isComplete = false) {
    return With<OperationUpdateData>([&](auto& d) {
        d.UpdateData = With<OperationSummaryData>([&](auto& summary) {
            summary.OperationType = type;
            summary.InProgress = inProgress;
            summary.IsComplete = isComplete;
        });
    });
}

class OperationsProcessorTest : public ProcessorFixture {};

// The operations in progress are counted by type as they start and end, and the player's summary gives the totals
// until it goes, when they read as none, refreshed at the end of time.
TEST_F(OperationsProcessorTest, OperationsInProgressAreCountedByTypeAndTheSummaryGivesTheTotals) {
    const auto operations = Start<OperationsProcessor>();
    int changes = 0;
    operations->TypesInProgressUpdated.Add([&] { ++changes; });
    Push("a1", {Operation(OperationType::Alliance, true)});
    const auto a2 = Push("a2", {Operation(OperationType::Alliance, true)});
    Push("s1", {Operation(OperationType::Standard, true)});
    Push("v1", {Operation(OperationType::Vip, false)});
    EXPECT_EQ(operations->GetInProgressByType(OperationType::Alliance), 2);
    EXPECT_EQ(operations->GetInProgressByType(OperationType::Standard), 1);
    EXPECT_EQ(operations->GetInProgressByType(OperationType::Vip), 0);
    const int before = changes;
    Push("a1", {Operation(OperationType::Alliance, false, true)});
    EXPECT_EQ(operations->GetInProgressByType(OperationType::Alliance), 1) << "it ended";
    EXPECT_EQ(changes, before + 1);
    Destroy(a2);
    EXPECT_EQ(operations->GetInProgressByType(OperationType::Alliance), 0);

    // An update without its summary counts as neither done nor under way, until its summary comes.
    EXPECT_NO_THROW(Push("bare", {Make<OperationUpdateData>()}));
    EXPECT_EQ(operations->GetInProgressByType(OperationType::Alliance), 0);
    Push("bare", {Operation(OperationType::Alliance, true)});
    EXPECT_EQ(operations->GetInProgressByType(OperationType::Alliance), 1);
    Destroy(Store()->GetEntity(EntityId("bare")));

    const auto summary = Push("summary", {With<OperationsSummaryData>([](auto& d) {
                                  d.Complete = 4;
                                  d.Inprogress = 2;
                                  d.RefreshTime = 5000;
                              })});
    EXPECT_EQ(std::tuple(operations->Count(), operations->InProgress(), operations->LastOperationUpdateTime()),
              std::tuple(4, 2, int64_t(5000)));
    Destroy(summary);
    EXPECT_EQ(std::tuple(operations->Count(), operations->InProgress(), operations->LastOperationUpdateTime()),
              std::tuple(0, 0, std::numeric_limits<int64_t>::max()));
}

// A start is seen done once the operation is in progress, a rush once it is complete; a completion only ends with
// its time-out or its entity.
TEST_F(OperationsProcessorTest, AnOperationsRequestIsDoneWhenItsUpdateShowsItsOutcome) {
    Start<ActiveRequestsProcessor>();
    const auto busyWith = [&](const char* id, const Ref<OperationUpdateData>& update, const char* request) {
        const auto operation = Push(id, {Operation(OperationType::Standard, false)});
        operation->AddOrModify<ActiveRequestsData>()->ActiveRequestHandlers.push_back(
            Make<OperationActiveRequestHandler>(*Time, request));
        Store()->Update();
        Push(id, {update});
        return operation->ContainsData<ActiveRequestsData>() &&
               operation->Current<ActiveRequestsData>()->HasActiveRequest(request);
    };
    using Handler = OperationActiveRequestHandler;
    EXPECT_TRUE(busyWith("o1", Operation(OperationType::Standard, false), Handler::START_OPERATION));
    EXPECT_FALSE(busyWith("o2", Operation(OperationType::Standard, true), Handler::START_OPERATION));
    EXPECT_TRUE(busyWith("o3", Operation(OperationType::Standard, true), Handler::RUSH_OPERATION));
    EXPECT_FALSE(busyWith("o4", Operation(OperationType::Standard, false, true), Handler::RUSH_OPERATION));
    EXPECT_TRUE(busyWith("o5", Operation(OperationType::Standard, false, true), Handler::COMPLETE_OPERATION));
    AdvanceTo(10'001);
    EXPECT_FALSE(Store()->GetEntity(EntityId("o5"))->ContainsData<ActiveRequestsData>()) << "after ten seconds";
}

}  // namespace
}  // namespace Brask
