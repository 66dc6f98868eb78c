#include <gmock/gmock.h>

#include "contracts/navigation/i_navigation_flow_service.h"
#include "engine/animation/animator.h"
#include "engine/scene/scene_object.h"
#include "flow/flow.h"
#include "flow/navigation_steps.h"
#include "flow/scene_steps.h"
#include "services/game/game_services_fixture.h"
#include "services/game/world/entity_selection_service.h"
#include "support/game/service_stand_ins.h"

namespace Brask {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using End = StepFinishType;

/// Ends when the test says so, and counts its starts.
class ProbeStep final : public BaseStep {
public:
    using BaseStep::BaseStep;
    void EndWith(End end) { Finish(end); }
    int Starts = 0;

private:
    void OnStart() override { ++Starts; }
};

/// Builds each link's flow as the test says.
class BuiltLinks final : public INavigationFlowService {
public:
    void Goto(const String&) override {}
    void CancelFlows(bool) override {}
    bool IsInFlow() const override { return false; }
    Ref<IFlow> BuildGotoFlow(std::string_view) override { return Build(); }
    std::optional<NavigationLinkData> GetLinkData(std::string_view) const override { return std::nullopt; }

    std::function<Ref<IFlow>()> Build;
};

class FlowTest : public GameServicesFixture {
protected:
    Ref<Flow> NewFlow() const { return Make<Flow>(*Services); }
    Ref<ProbeStep> Probe() const { return Make<ProbeStep>(*Services); }
    /// Starts the flow, noting how it ends.
    void Run(const Ref<IFlow>& flow) {
        ends.clear();
        flow->Start([this](End end) { ends.push_back(end); });
    }
    /// Updates the flows until one ends, by frames of 40 ms; the number of updates that took.
    int UpdatesUntilTheEnd(int most = 10) {
        for (int update = 1; update <= most; ++update) {
            flows->Update(0.04f);
            if (!ends.empty()) return update;
        }
        return 0;
    }

    Ref<FlowService> flows = Services->Register<IFlowService>(Make<FlowService>());
    std::vector<End> ends;
};

// An empty flow ends inside its start; delays end by the updates and the milliseconds they count; a skipped step
// goes on as a success does, while a failure or a cancellation ends the flow before the next step starts.
TEST_F(FlowTest, AFlowRunsItsStepsInTurnAndEndsWithTheFirstThatFailsOrIsCancelled) {
    Run(NewFlow());
    EXPECT_THAT(ends, ElementsAre(End::Success)) << "an empty flow";

    const struct {
        std::function<void(Flow&)> Add;
        int Updates;
    } delays[] = {{[](Flow& flow) { flow.AddFrameDelay(0); }, 1},
                  {[](Flow& flow) { flow.AddFrameDelay(2); }, 3},
                  {[](Flow& flow) { flow.AddDelay(100); }, 3},  // 120 ms >= 100
                  {[](Flow& flow) { flow.AddDelay(120); }, 3}};
    for (const auto& delay : delays) {
        const auto flow = NewFlow();
        delay.Add(*flow);
        Run(flow);
        EXPECT_EQ(UpdatesUntilTheEnd(), delay.Updates) << &delay - delays;
    }

    const struct {
        End First;
        bool NextStarts;
        End FlowEnd;
    } cases[] = {{End::Success, true, End::Success},
                 {End::Skipped, true, End::Success},
                 {End::Failed, false, End::Failed},
                 {End::Canceled, false, End::Canceled}};
    for (const auto& each : cases) {
        SCOPED_TRACE(EnumName(each.First));
        const auto flow = NewFlow();
        const auto first = Probe(), next = Probe();
        flow->AddStep(first);
        flow->AddStep(next);
        Run(flow);
        first->EndWith(each.First);
        EXPECT_EQ(next->Starts, each.NextStarts ? 1 : 0);
        next->EndWith(End::Success);
        EXPECT_THAT(ends, ElementsAre(each.FlowEnd));
    }
}

// A cancelled flow tells its owner once and starts nothing more; a reset one ends as cancelled when its step next
// ends; a running flow ignores a second start; and one that its owner starts again as it ends runs again.
TEST_F(FlowTest, ACancelledOrResetFlowEndsAsCancelledAndAFlowStartedAgainAsItEndsRunsAgain) {
    auto flow = NewFlow();
    flow->AddDelay(1e9f);
    const auto later = Probe();
    flow->AddStep(later);
    Run(flow);
    flows->Update(0.04f);
    flow->CancelFlow();
    EXPECT_THAT(ends, ElementsAre(End::Canceled));
    EXPECT_EQ(later->Starts, 0);
    flows->Update(0.04f);
    EXPECT_FALSE(flows->ContainsFlow(flow)) << "dropped at the service's next update";

    flow = NewFlow();
    const auto first = Probe(), second = Probe();
    flow->AddStep(first);
    flow->AddStep(second);
    Run(flow);
    flow->Start([](End) { ADD_FAILURE() << "a second start of a running flow"; });
    EXPECT_EQ(first->Starts, 1);
    flow->Reset();
    first->EndWith(End::Success);
    EXPECT_THAT(ends, ElementsAre(End::Canceled));
    EXPECT_EQ(second->Starts, 0);

    flow = NewFlow();
    flow->AddDelay(100);
    ends.clear();
    std::function<void(End)> again = [&](End end) {
        ends.push_back(end);
        if (ends.size() == 1) flow->Start(again);
    };
    flow->Start(again);
    EXPECT_EQ(UpdatesUntilTheEnd(), 3);
    for (int update = 0; update < 3; ++update) flows->Update(0.04f);
    EXPECT_THAT(ends, ElementsAre(End::Success, End::Success)) << "the service still updates it";
}

// A chained link's step lets the flow go on one update after the link's own flow ends, whatever its end, and a
// cancelled one cancels the link's flow.
TEST_F(FlowTest, AChainedLinkGoesOnOneUpdateAfterItsFlowEndsHoweverItEnds) {
    const auto links = Services->Register<INavigationFlowService>(Make<BuiltLinks>());
    for (const End linkEnd : {End::Success, End::Failed, End::Canceled}) {
        SCOPED_TRACE(EnumName(linkEnd));
        const auto inLink = Probe();
        links->Build = [&] {
            const auto flow = NewFlow();
            flow->AddStep(inLink);
            return flow;
        };
        const auto flow = NewFlow();
        const auto after = Probe();
        flow->Add<ChainedGotoStep>("goto://base");
        flow->AddStep(after);
        Run(flow);
        EXPECT_EQ(inLink->Starts, 1) << "the link is followed as the step starts";
        flows->Update(0.04f);
        inLink->EndWith(linkEnd);
        EXPECT_EQ(after->Starts, 0);
        flows->Update(0.04f);
        EXPECT_EQ(after->Starts, 1);
        after->EndWith(End::Success);
        EXPECT_THAT(ends, ElementsAre(End::Success));
    }

    // Cancelling the flow cancels the link's flow with it.
    Ref<IFlow> linkFlow;
    links->Build = [&] {
        linkFlow = NewFlow();
        linkFlow->AddStep(Probe());
        return linkFlow;
    };
    const auto flow = NewFlow();
    flow->Add<ChainedGotoStep>("goto://base");
    Run(flow);
    ASSERT_TRUE(linkFlow->IsRunning());
    flow->CancelFlow();
    EXPECT_THAT(ends, ElementsAre(End::Canceled));
    EXPECT_FALSE(linkFlow->IsRunning());
}

// The steps that set an animator, select or unselect an entity, or only wait, each end as they start, or fail when
// what they work on is missing.
TEST_F(FlowTest, SceneStepsEndAsTheyStartAndFailWithoutWhatTheyWorkOn) {
    const auto selection = Services->Register<IEntitySelectionService>(Make<EntitySelectionService>(*Services));
    const auto fleet = Entities()->CreateEntity(EntityId("fleet-1"));
    const auto ship = Engine::SceneObject::Create("Ship");
    ship->SetActive(false);
    const auto animator = ship->AddComponent<Engine::Animator>();
    auto graph = Make<Engine::AnimationGraph>();
    graph->Parameters = {{"Open"}};
    graph->States = {{"Idle"}};
    animator->SetGraph(graph);
    ship->SetActive(true);
    const auto other = Make<Engine::AnimationGraph>();

    const struct {
        const char* Name;
        Ref<IStep> Step;
        End Result;
        std::function<bool()> Holds;
    } cases[] = {
        {"bool parameter", Make<SetAnimatorBoolParameterStep>(*Services, animator, "Open", true), End::Success,
         [&] { return animator->GetBool("Open"); }},
        {"no animator", Make<SetAnimatorIntParameterStep>(*Services, nullptr, "Open", 2), End::Failed, nullptr},
        {"controller", Make<SetAnimatorControllerStep>(*Services, animator, other), End::Success,
         [&] { return animator->Graph() == other; }},
        {"no controller", Make<SetAnimatorControllerStep>(*Services, animator, nullptr), End::Failed,
         [&] { return animator->Graph() == other; }},
        {"fleet", Make<SelectFleetByIdStep>(*Services, EntityId("fleet-1")), End::Success,
         [&] { return selection->SelectedEntity() == fleet; }},
        {"no fleet", Make<SelectPoiByIdStep>(*Services, EntityId("nowhere")), End::Failed,
         [&] { return selection->SelectedEntity() == fleet; }},
        {"unselect", Make<UnselectAllEntitiesStep>(*Services), End::Success,
         [&] { return !selection->SelectedEntity(); }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Name);
        const auto flow = NewFlow();
        flow->AddStep(each.Step);
        Run(flow);
        EXPECT_THAT(ends, ElementsAre(each.Result));
        if (each.Holds) EXPECT_TRUE(each.Holds());
    }

    ends.clear();
    const auto wait = Flow::DelayCall(100, [this](End end) { ends.push_back(end); }, *Services);
    EXPECT_EQ(UpdatesUntilTheEnd(), 3);
    EXPECT_THAT(ends, ElementsAre(End::Success));
}

// A step refused what it asks for fails the flow: a transition the navigation turns down, an action that may not be
// raised now (and is not raised), a scene object that has not come when its wait of 100 ms runs out.
TEST_F(FlowTest, AStepRefusedWhatItAsksForFailsTheFlow) {
    const auto navigation = Services->Register<INavigationService>(Make<RecordingNavigation>());
    navigation->Accept = false;
    Actions->SetActionContext("OpenStore", ActionContextValue::Blocked);
    int raised = 0;
    const Action unsubscribe = Actions->Subscribe("OpenStore", Action([&] { ++raised; }));
    const struct {
        const char* Name;
        Ref<IStep> Step;
        int Updates;
    } cases[] = {
        {"transition turned down", Make<NavigationStep>(*Services, "enter_store", "Store", "base", nullptr), 0},
        {"action not valid", Make<ActionNavigationStep>(*Services, "OpenStore", "Store", "base", Values{}), 0},
        {"no scene object in time", Make<WaitForSceneObjectStep>(*Services, EntityId("fleet-9"), 100.0f), 3},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Name);
        const auto flow = NewFlow();
        flow->AddStep(each.Step);
        Run(flow);
        EXPECT_EQ(each.Updates > 0 ? UpdatesUntilTheEnd() : 0, each.Updates);
        EXPECT_THAT(ends, ElementsAre(End::Failed));
    }
    EXPECT_THAT(navigation->Requests, ElementsAre("enter_store"));
    EXPECT_EQ(raised, 0);
    unsubscribe();
}

}  // namespace
}  // namespace Brask
