/*
 * Checks how the list of general timers merges entries from its sources, sorts them and counts the
 * free ones, and how the construction and operation sources turn game state into such entries. The
 * first two tests feed the list from a hand-filled source; the next ones read the real sources
 * directly while component data is pushed into the entity store. A source tells of entries gained
 * or lost through TimersChanged, an entry of its own state through TimerStateChanged. The list
 * catches up when a frame passes, so the tests step frames before they read it. Entries left in a
 * real source are disposed by the test, after the source.
 */
#include <gmock/gmock.h>

#include "components/definitions/shared.h"
#include "components/messages/jobs.h"
#include "processors/shared_processor_service.h"
#include "processors/tasks/operations_processor.h"
#include "screens/base/buildings/building_screens_fixture.h"
#include "screens/base/timers/building_construction_timers.h"
#include "screens/base/timers/general_timers_data_provider.h"
#include "screens/base/timers/research_operation_timers.h"
#include "support/raise_action.h"

namespace Brask {
namespace {

using testing::ElementsAre;

/// An entry whose state the test sets.
class FixedTimer final : public NamedModelCollection, public IGeneralTimerModel {
public:
    // The defaults describe a timer that ends at 0 and has no free finish, so a free slot needs no
    // more than a name, the idle flag and a category.
    FixedTimer(String name, bool idle, GeneralTimerCategory category, int64_t expiry = 0, bool freeRush = false)
        : NamedModelCollection(std::move(name)), Idle(idle), FreeRush(freeRush), Expiry(expiry), Category(category) {}

    bool IsIdle() const override { return Idle; }
    bool IsFreeRushAvailable() const override { return FreeRush; }
    int64_t ExpiryTimestamp() const override { return Expiry; }
    GeneralTimerCategory TimerCategory() const override { return Category; }

    bool Idle, FreeRush;
    int64_t Expiry;
    GeneralTimerCategory Category;
};

/// A source that offers what the test gives it.
class FixedSource final : public IGeneralTimerSource {
public:
    // Hands out the list itself, not a copy. A test that edits Models after the source was added
    // must also raise TimersChanged, as nothing here notices the edit.
    const ModelList& CurrentModels() const override { return Models; }
    // Notes the call and leaves Models alone, which is enough to show that the closing list
    // disposes the sources it still holds.
    void Dispose() override { Disposed = true; }

    ModelList Models;
    bool Disposed = false;
};

// Gives the tests a "vault" building type with three levels to put under construction. The shared
// processor service is registered here, before a test makes a source or opens the list.
class GeneralTimers : public BuildingScreensFixture {
protected:
    GeneralTimers() {
        Services->Register<ISharedProcessorService>(Make<SharedProcessorService>(*Services));
        auto levels = Levels(3);
        levels->Levels[0]->UpgradePoints = 60;
        DefineBuilding("vault", BuildingType::Vault, {levels});
    }

    // Reads the names in the order of the list's indexes, so that one ElementsAre on the result
    // checks the sorting as well as the contents.
    static std::vector<std::string> Names(const ListModelCollection& list) {
        std::vector<std::string> names;
        for (const auto& item : list.GetIndexedModels()) names.push_back(item->Name().Str());
        return names;
    }
};

// The source hands its entries over in a different order than the list must show. "late" comes
// first and ends last; "research slot" comes last and leads, as free queues go before running ones
// and Research before StandardOperations. "free finish" beats "early" although it ends at 5,000
// and the other at 1,000; the two left are ordered by their ends, 1,000 before 9,000.
TEST_F(GeneralTimers, FreeQueuesComeFirstByCategoryThenAFreeFinishThenTheEarliestEnd) {
    using C = GeneralTimerCategory;
    const auto provider = Open<GeneralTimersDataProvider>();
    const auto source = Make<FixedSource>();
    source->Models = {Make<FixedTimer>("late", false, C::Research, 9'000),
                      Make<FixedTimer>("operation slot", true, C::StandardOperations),
                      Make<FixedTimer>("early", false, C::UnitRepair, 1'000),
                      Make<FixedTimer>("free finish", false, C::BuildingConstruction, 5'000, true),
                      Make<FixedTimer>("research slot", true, C::Research)};
    provider->AddTimersSource(source);
    // Without a check for a source already known, the count below would be 10 instead of 5.
    provider->AddTimersSource(source);
    EXPECT_EQ(provider->Items()->Count(), 5) << "a source added twice is merged once";
    // Taken before any frame has passed, so work still pending from the adding falls into the same
    // frame as the five events and still makes one sort.
    const int sorts = provider->SortCount();
    for (const auto& model : source->Models) model.CastTo<FixedTimer>()->DispatchTimerStateChangedEvent();
    // The second frame matters too: a list that stayed marked as changed would sort again there
    // and raise the count by 2.
    StepFrames(2);
    EXPECT_EQ(provider->SortCount(), sorts + 1) << "one sort for a frame of changes";
    EXPECT_THAT(Names(*provider->Items()),
                ElementsAre("research slot", "operation slot", "free finish", "early", "late"));
    EXPECT_EQ(provider->IdleCount(), 2);
    StepFrames(2);
    EXPECT_EQ(provider->SortCount(), sorts + 1) << "no change, no sort";
    provider->Dispose();
    EXPECT_TRUE(source->Disposed);
}

// An entry that its source drops leaves the list and is no longer heard; one that it adds joins; the count of free
// queues follows by the end of the frame.
TEST_F(GeneralTimers, AnEntryThatItsSourceDropsLeavesTheListAndIsNoLongerHeard) {
    using C = GeneralTimerCategory;
    const auto provider = Open<GeneralTimersDataProvider>();
    // The list opens with sources of its own, which may offer free queues already, so the counts
    // below are compared with this starting value.
    const int idle = provider->IdleCount();
    const auto source = Make<FixedSource>();
    const auto dropped = Make<FixedTimer>("dropped", true, C::Research);
    source->Models = {dropped, Make<FixedTimer>("kept", true, C::UnitRepair)};
    provider->AddTimersSource(source);
    StepFrames(2);
    EXPECT_EQ(provider->IdleCount(), idle + 2);

    // The entry leaves the source's list before the event tells of it, so the two agree when the
    // provider hears the news.
    RemoveFirst(source->Models, Ref<ModelBase>(dropped));
    source->TimersChanged.Raise({}, {dropped});
    // "added" is announced but not put into Models. That it still shows up below proves that the
    // list takes entries from the event's arguments and does not read the source again.
    source->TimersChanged.Raise({Make<FixedTimer>("added", false, C::Other, 5'000)}, {});
    StepFrames(2);
    // Of the two free entries "kept" is left; "added" is running and does not count.
    EXPECT_EQ(provider->IdleCount(), idle + 1);
    const auto names = Names(*provider->Items());
    EXPECT_FALSE(Contains(names, std::string("dropped")));
    EXPECT_TRUE(Contains(names, std::string("kept")));
    EXPECT_TRUE(Contains(names, std::string("added")));
    // Read after the frames have settled the changes above, so any further sort could come only
    // from the dropped entry's event.
    const int sorts = provider->SortCount();
    dropped->DispatchTimerStateChangedEvent();
    StepFrames(2);
    EXPECT_EQ(provider->SortCount(), sorts) << "a dropped entry is no longer heard";

    // A source that leaves takes its entries along, and neither it nor they are heard again.
    provider->RemoveTimersSource(source);
    // The second removal meets a source that is no longer known and must pass without effect.
    provider->RemoveTimersSource(source);
    StepFrames(2);
    const auto left = Names(*provider->Items());
    EXPECT_FALSE(Contains(left, std::string("kept")));
    EXPECT_EQ(provider->IdleCount(), idle);
    const int after = provider->SortCount();
    // Models still holds "kept", so this raises an event on an entry whose source has left.
    // Together with the source's own event below it would cause a sort if either were still
    // listened to.
    for (const auto& model : source->Models) model.CastTo<FixedTimer>()->DispatchTimerStateChangedEvent();
    source->TimersChanged.Raise({Make<FixedTimer>("late", false, C::Other, 1'000)}, {});
    StepFrames(2);
    EXPECT_EQ(provider->SortCount(), after);
    EXPECT_FALSE(Contains(Names(*provider->Items()), std::string("late")));
    provider->Dispose();
    // No list holds this entry any more, so the test that made it disposes it.
    dropped->Dispose();
}

TEST_F(GeneralTimers, TheConstructionQueueIsFreeUntilABuildingStartsAndKeepsItsEntriesWhileTheyRun) {
    // With the clock at 0, the end times given to Upgrading are also the time left, in
    // milliseconds.
    Time->Millis = 0;
    const auto vault = Building("v", "vault", 1);
    const auto source = Make<BuildingConstructionGeneralTimerSource>(*Services);
    ASSERT_EQ(source->CurrentModels().size(), 1u);
    const auto free = source->CurrentModels()[0]->Cast<IGeneralTimerModel>();
    EXPECT_TRUE(free->IsIdle());
    EXPECT_TRUE(RaiseAction(source->CurrentModels()[0], "Goto"));
    EXPECT_EQ(free->TimerCategory(), GeneralTimerCategory::BuildingConstruction);
    EXPECT_EQ(source->CurrentModels()[0]->TryGetModel<PrimitiveModel>("Description")->AsString(), "");

    std::vector<std::pair<size_t, size_t>> changes;
    // Added after the first filling, so it records later changes alone, as pairs of entries added
    // and removed.
    source->TimersChanged.Add(
        [&](const ModelList& added, const ModelList& removed) { changes.emplace_back(added.size(), removed.size()); });
    // New data on an entity reaches the source with the store's update. The free queue's entry is
    // then exchanged for a running one, not altered, which gives the single change (1, 1).
    vault->AddData(Upgrading(0, 60'000));
    Store()->Update();
    EXPECT_THAT(changes, ElementsAre(std::pair<size_t, size_t>(1, 1)));
    const auto busy = source->CurrentModels().at(0);
    EXPECT_FALSE(busy->Cast<IGeneralTimerModel>()->IsIdle());
    EXPECT_EQ(busy->Cast<IGeneralTimerModel>()->ExpiryTimestamp(), 60'000);
    EXPECT_EQ(busy->TryGetModel<PrimitiveModel>("Description")->AsString(), "Vault");

    // The second construction must add an entry beside the first. The first is compared by
    // identity, so a rebuilt entry with equal contents would fail.
    const auto other = Building("o", "vault", 1, 2);
    other->AddData(Upgrading(0, 90'000));
    Store()->Update();
    ASSERT_EQ(source->CurrentModels().size(), 2u);
    EXPECT_EQ(source->CurrentModels()[0], busy) << "a building still under construction keeps its entry";

    // The action is handled, hence true, but no free rush is set up yet and so no request may
    // leave.
    EXPECT_TRUE(RaiseAction(busy, "Rush"));
    EXPECT_TRUE(Requests->Sent.empty()) << "a rush that is not free is not sent";
    EXPECT_TRUE(RaiseAction(busy, "Goto"));
    EXPECT_THAT(Flows->Links, ElementsAre("goto://base", "goto://base")) << "free builders and a running entry alike";

    // A construction that ends within the free threshold says that its rush is free; the others do not.
    Define(VipService::VIP_SETTINGS_DEFINITION, {With<VIPSettingsDefinitionData>([](auto& d) {
               // The clock is still at 0, so "q" has 20 seconds to go against a threshold of 30,
               // while the first two buildings have 60 and 90. That gives false, false, true in
               // the order in which the entries joined.
               d.RushTypesEligibleForFreeRush = {RushType::BuildingUpgrade};
               d.FreeRushThreshold.Add(0, 30);
           })});
    Building("q", "vault", 1, 3)->AddData(Upgrading(0, 20'000));
    Store()->Update();
    std::vector<bool> freeRushes;
    for (const auto& entry : source->CurrentModels())
        freeRushes.push_back(entry->TryGetModel<BoolModel>("FreeRush")->AsBool());
    EXPECT_THAT(freeRushes, ElementsAre(false, false, true));
    source->Dispose();
    for (const auto& model : source->CurrentModels()) model->Dispose();
}

// A free slot leads to the list of operations.
TEST_F(GeneralTimers, AFreeOperationSlotIsOfferedWhileItsKindHasRoom) {
    Define("operations_config", {With<OperationsConfigDefinitionData>([](auto& d) {
               d.MaxInProgress.Set(OperationType::Standard, 1);
               d.MaxInProgress.Set(OperationType::Alliance, 1);
           })});
    const auto source = Make<OperationsGeneralTimerSource>(*Services);
    ASSERT_EQ(source->CurrentModels().size(), 1u) << "no alliance, no faction operations allowed";
    const auto slot = source->CurrentModels()[0];
    EXPECT_EQ(slot->Cast<IGeneralTimerModel>()->TimerCategory(), GeneralTimerCategory::StandardOperations);
    EXPECT_EQ(slot->TryGetModel<PrimitiveModel>("Description")->AsString(), "txt_operation_queue_idle_standard");
    EXPECT_TRUE(RaiseAction(slot, "Goto"));
    EXPECT_THAT(Flows->Links, ElementsAre("goto://global/transition=open_tasks_and_ops/fetcher=Operations"))
        << "a free slot leads to the operations to start";
    source->Dispose();
    slot->Dispose();
}

// Follows one slot through an operation's life: 1 allowed less 0 running offers a free slot, 1
// less 1 offers none beside the running entry, and the end brings the slot back. Operations of
// type Vip appear under the faction category and text.
TEST_F(GeneralTimers, AnOperationInProgressHasItsEntryUntilItEndsAndTakesTheSlotOfItsKind) {
    Start<OperationsProcessor>();
    Define("operations_config",
           {With<OperationsConfigDefinitionData>([](auto& d) { d.MaxInProgress.Set(OperationType::Vip, 1); })});
    // Both calls push the same entity id, so the second one updates the operation instead of
    // adding another.
    const auto operation = [&](bool inProgress) {
        Push("op", {With<OperationUpdateData>([&](auto& d) {
                 d.UpdateData = With<OperationSummaryData>([&](auto& summary) {
                     summary.InProgress = inProgress;
                     summary.OperationType = OperationType::Vip;
                 });
             })});
    };
    const auto source = Make<OperationsGeneralTimerSource>(*Services);
    ASSERT_EQ(source->CurrentModels().size(), 1u);
    EXPECT_EQ(source->CurrentModels()[0]->TryGetModel<PrimitiveModel>("Description")->AsString(),
              "txt_operation_queue_idle_faction");
    std::vector<std::pair<size_t, size_t>> changes;
    source->TimersChanged.Add(
        [&](const ModelList& added, const ModelList& removed) { changes.emplace_back(added.size(), removed.size()); });

    operation(true);
    ASSERT_EQ(source->CurrentModels().size(), 1u) << "the running operation takes the only faction slot";
    const auto running = source->CurrentModels()[0]->Cast<IGeneralTimerModel>();
    ASSERT_TRUE(running);
    EXPECT_FALSE(running->IsIdle());
    EXPECT_EQ(running->TimerCategory(), GeneralTimerCategory::FactionOperations);

    operation(false);
    ASSERT_EQ(source->CurrentModels().size(), 1u);
    EXPECT_TRUE(source->CurrentModels()[0]->Cast<IGeneralTimerModel>()->IsIdle()) << "the slot is free again";
    EXPECT_FALSE(changes.empty());
    source->Dispose();
    for (const auto& model : source->CurrentModels()) model->Dispose();
}

// Only an operation that runs has an entry: named after its operation, counted as its kind (one of no kind known as
// a standard one), leading to the list of operations, and telling the list of every frame until it stops.
TEST_F(GeneralTimers, OnlyARunningOperationHasAnEntryNamedAfterItThatLeadsToTheOperations) {
    // The operations pushed below name this definition as their template, and the entry's
    // description comes from its display name.
    Define("op_patrol", {With<UIDisplayData>([](auto& d) {
               d.UIDisplayFields = With<UIDisplayFieldsData>([](auto& f) { f.DisplayName = "txt_op_patrol"; });
           })});
    const auto operation = [&](const char* id, bool inProgress, bool complete) {
        Push(id, {With<OperationUpdateData>([&](auto& d) {
                 d.UpdateData = With<OperationSummaryData>([&](auto& summary) {
                     summary.InProgress = inProgress;
                     summary.IsComplete = complete;
                     summary.OperationType = static_cast<OperationType>(9);
                 });
             })},
             "op_patrol");
    };
    operation("waiting", false, false);
    operation("done", false, true);
    operation("running", true, false);
    const auto source = Make<OperationsGeneralTimerSource>(*Services);
    ASSERT_EQ(source->CurrentModels().size(), 1u) << "no free slot is allowed, and only the running one has an entry";
    const auto entry = source->CurrentModels()[0].As<OperationGeneralTimerModel>();
    ASSERT_TRUE(entry);
    EXPECT_FALSE(entry->IsIdle());
    EXPECT_EQ(entry->TimerCategory(), GeneralTimerCategory::StandardOperations);
    EXPECT_EQ(entry->TryGetModel<PrimitiveModel>("Description")->AsString(), "txt_op_patrol");
    int raised = 0;
    entry->TimerStateChanged.Add([&] { ++raised; });
    // Calling the dispatcher directly stands for three frames, without the store or the list
    // taking part.
    for (int i = 0; i < 3; ++i) UIDataProviderDispatcher::Update();
    EXPECT_EQ(raised, 3) << "once a frame while it runs";

    EXPECT_TRUE(RaiseAction(entry, "Goto"));
    EXPECT_THAT(Flows->Links, ElementsAre("goto://global/transition=open_tasks_and_ops/fetcher=Operations"));

    operation("running", false, true);
    EXPECT_TRUE(source->CurrentModels().empty());
    // The test's own reference keeps the object alive, so its state can still be read after the
    // source has let it go.
    EXPECT_TRUE(entry->IsDisposed()) << "an operation that stops running loses its entry";
    source->Dispose();
}

// Compares what the store and the construction service hold before the list opens and after it
// closes: running processors, the watch on the building and the listeners to the construction
// count. Anything left over would keep a closed list at work.
TEST_F(GeneralTimers, TheListLetsGoOfItsSourcesAndEntriesWhenItCloses) {
    const auto vault = Building("v", "vault", 1);
    const size_t processors = Store()->Processors().size();
    const auto provider = Open<GeneralTimersDataProvider>();
    EXPECT_GE(provider->Items()->Count(), 1);
    EXPECT_EQ(provider->IdleCount(), 1) << "the free construction queue";
    provider->Dispose();
    // Frames pass before the counting, so that a release put off to a later frame is included.
    StepFrames(2);
    EXPECT_EQ(Store()->Processors().size(), processors);
    EXPECT_FALSE(Store()->IsWatched(vault->UniqueId()));
    EXPECT_EQ(Construction->OnNumberOfBuildingsUnderConstructionChanged.Count(), 0u);
}

}  // namespace
}  // namespace Brask
