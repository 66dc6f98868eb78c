/*
 * Drives fleet and fleet group views through travels, hyperspace jumps, selection and model
 * loading, and reads the outcome from their transforms, animator parameters and manipulators.
 * Entities carry the data, a view is attached to an entity through Show, and the bundle manager
 * held by the fixture answers the requests for ship models. For movement, the clock is set first
 * and frames are stepped after it, so that the frame computes the place for the new time. The
 * expected places are worked out by interpolating between the keys of a travel, or, for a group,
 * from its destination and arrival time.
 */
#include "world/fleets/fleet_game_objects.h"

#include <gmock/gmock.h>

#include "components/definitions/items.h"
#include "components/instances/sector_position_data.h"
#include "components/messages/fleets.h"
#include "components/runtime/fleet_data.h"
#include "components/runtime/scene_data.h"
#include "engine/animation/animation_graph.h"
#include "foundation/entity/entity_component.h"
#include "foundation/entity/framework_data.h"
#include "processors/processor_fixture.h"
#include "support/vector_matchers.h"
#include "world/fleets/fleet_flights.h"
#include "world/fleets/world_bundles.h"

namespace Brask {
namespace {

using Engine::SceneObject;

// Builds a key in sector S; a test that needs another sector replaces the reference afterwards.
// The sector's y comes out as the world's z, so a key at (100, 50) is expected at (100, 0, 50).
Ref<PositionKeyData> Key(int64_t time, float x, float y) {
    return With<PositionKeyData>([&](auto& key) {
        key.Time = time;
        key.Position = Make<SectorPositionData>();
        key.Position->Sector = RefTo("S");
        key.Position->Position = {x, y};
    });
}

class FleetGameObjectsTest : public ProcessorFixture {
protected:
    // Two units with prefabs of their own let a test tell a change of unit from a repeat of the
    // same one. The crate is defined without any component, so it exists as a template but is no
    // unit.
    FleetGameObjectsTest() {
        Services->Register<IAssetBundleManager>(Bundles);
        Bundles->Add("ship_a");
        Bundles->Add("ship_b");
        DefineUnit("unit_a", "ship_a");
        DefineUnit("unit_b", "ship_b");
        Define("crate", {});
    }

    void DefineUnit(const String& name, const String& prefab) {
        Define(name, {With<UnitDefinitionData>([&](auto& d) {
                   d.Unit = Make<UnitData>();
                   d.Unit->PrefabName = prefab;
               })});
    }

    /// A fleet view as the template-streaming processor makes it: the view first, the entity attached after.
    template <class View>
    Ref<View> Show(const Ref<RuntimeEntity>& entity, float arrivalDistance = 0) {
        const auto object = SceneObject::Create("sec_Fleet_Visualizer");
        auto graph = Make<Engine::AnimationGraph>();
        // Tests read these parameters back by name, so each one that is checked has to be declared
        // in the graph before the animator gets it.
        for (const char* name : {"selected", "rushed", "inHolo", "isAnimating"}) {
            graph->Parameters.push_back({name, Engine::AnimatorParameterType::Bool});
        }
        for (const char* name : {"EnterHyperspace", "ExitHyperspace", "Arrive"}) {
            graph->Parameters.push_back({name, Engine::AnimatorParameterType::Int});
        }
        graph->States.push_back({"Idle"});
        object->AddComponent<Engine::Animator>()->SetGraph(graph);
        auto view = object->AddComponent<View>();
        // The node and the distance are set before frames are stepped below, so the view has them
        // when it first runs; the ship's model ends up as a child of this node.
        view->ShipNode = SceneObject::Create("ShipNode", object);
        view->ArrivalAnimationDistance = arrivalDistance;
        EntityComponent::Setup(*object, entity, *Services);
        // These frames let the view start, bind to the entity and ask for its model, so a test can
        // check the loaded ship as soon as Show returns.
        StepFrames();
        return view;
    }

    // Reads bool parameters as integers too, so a set flag such as "selected" compares equal to 1.
    static int Parameter(const Ref<Engine::Component>& view, const char* name) {
        return view->GetComponent<Engine::Animator>()->GetInteger(name);
    }

    // Initialised before the constructor's body runs, which registers it as a service. Tests keep
    // using it to count requests and to hold answers back.
    Ref<WorldBundles> Bundles = Make<WorldBundles>();
};

TEST_F(FleetGameObjectsTest, FleetFliesAlongItsTravelAndArrivesOnce) {
    const auto fleet =
        Push("f", {With<FleetSummaryData>([](auto& d) { d.UnitToShow = "unit_a"; }), With<FleetTravelData>([](auto& d) {
                       // The first leg runs along x until 10000, the second along the sector's y
                       // until 20000, so the turn shows in the heading.
                       d.PositionKeys = {Key(0, 0, 0), Key(10000, 100, 0), Key(20000, 100, 100)};
                   })});
    const auto view = Show<FleetGameObjectController>(fleet, 20);
    const auto transform = view->GetTransform();
    ASSERT_TRUE(view->Manipulator()->IsAssetLoaded());
    EXPECT_EQ(view->ShipNode->ChildCount(), 1);
    EXPECT_TRUE(view->Manipulator()->ShipModel()->ActiveSelf());
    EXPECT_EQ(Parameter(view, "isAnimating"), 1);
    // The request is closed once the model is there; none may stay open.
    EXPECT_EQ(Bundles->OpenRequests(), 0);

    AdvanceTo(5000);
    StepFrames();
    EXPECT_THAT(transform->LocalPosition(), IsAt(50, 0, 0));
    EXPECT_THAT(transform->Forward(), IsAt(1, 0, 0));
    EXPECT_EQ(Parameter(view, "Arrive"), 0);

    // A move below the threshold is not written.
    AdvanceTo(5020);
    // The place due at 5020 is x = 50.2, just 0.2 past the 50 written before.
    StepFrames();
    EXPECT_THAT(transform->LocalPosition(), IsAt(50, 0, 0));

    // The arrival plays on the final leg only, and once.
    AdvanceTo(15000);
    // Half of the second leg is left here, 50, which is more than the arrival distance of 20.
    StepFrames();
    EXPECT_THAT(transform->LocalPosition(), IsAt(100, 0, 50));
    EXPECT_EQ(Parameter(view, "Arrive"), 0);
    // At 18500 the fleet has covered 85 of the final 100, so 15 are left and the arrival distance
    // of 20 is reached.
    AdvanceTo(18500);
    StepFrames();
    EXPECT_EQ(Parameter(view, "Arrive"), 1);

    // Standing on the last key: no rotation is written.
    AdvanceTo(30000);
    // The time is past the last key at 20000, so the place stays on that key and the heading stays
    // the one of the second leg.
    StepFrames();
    EXPECT_THAT(transform->LocalPosition(), IsAt(100, 0, 100));
    EXPECT_THAT(transform->Forward(), IsAt(0, 0, 1));
}

// A fleet whose next key lies in another sector is entering hyperspace: shown in the sector, it stays where it is
// while its leave animation plays. Without the sector's visual data the same travel flies on towards that sector.
TEST_F(FleetGameObjectsTest, AFleetEnteringHyperspaceHoldsStillWhileItLeaves) {
    Push("S", {With<TransformData>([](auto& d) { d.Position = {0, 0, 0}; })});
    Push("T", {With<TransformData>([](auto& d) { d.Position = {100, 0, 0}; })});
    const auto keys = [] {
        // Key puts everything in S, so the second key is moved to T here. T lies 100 along x from
        // S, which makes (0, 0) in T the world's x = 100. The lambda builds new keys on each call,
        // so the two fleets share none.
        auto away = Key(10000, 0, 0);
        away->Position->Sector = RefTo("T");
        return std::vector{Key(0, 0, 0), away};
    };
    const auto summary = [] { return With<FleetSummaryData>([](auto& d) { d.UnitToShow = "unit_a"; }); };
    const auto leaving = Push("leaving", {summary(), With<FleetTravelData>([&](auto& d) { d.PositionKeys = keys(); }),
                                          Make<FleetSectorVisualData>()});
    const auto passing = Push("passing", {summary(), With<FleetTravelData>([&](auto& d) { d.PositionKeys = keys(); })});
    const auto held = Show<FleetGameObjectController>(leaving)->GetTransform();
    const auto flown = Show<FleetGameObjectController>(passing)->GetTransform();
    // Taken after both views have had their first frames, so the later comparison shows whether
    // the advance to 5000 alone moves the ship.
    const Vector3 heldAt = held->LocalPosition();
    AdvanceTo(5000);
    StepFrames();
    EXPECT_EQ(held->LocalPosition(), heldAt);
    EXPECT_THAT(flown->LocalPosition(), IsAt(50, 0, 0));
}

// The manipulator's own step along a travel puts the ship where the sector's packed flight does, and keeps the
// heading when the fleet stands on its last key.
TEST_F(FleetGameObjectsTest, TheManipulatorsStepAlongATravelMatchesTheSectorsFlight) {
    const auto fleet =
        Push("f", {With<FleetSummaryData>([](auto& d) { d.UnitToShow = "unit_a"; }), With<FleetTravelData>([](auto& d) {
                       // All keys lie on one straight line, so the expected heading is the same in
                       // every case below.
                       d.PositionKeys = {Key(0, 0, 0), Key(10000, 100, 0), Key(20000, 200, 0)};
                   })});
    const auto flown = Show<FleetGameObjectController>(fleet);
    const auto object = SceneObject::Create("stepped");
    // The manipulator gets an object of its own, apart from the flown view, so that the two places
    // can be compared at each time.
    const auto manipulator = Make<FleetGameObjectManipulator>(object, nullptr, object->GetTransform(), *Services);
    const auto travel = fleet->Current<FleetTravelData>();

    struct Case {
        // Distance is what is left to the next key, not to the end of the travel: at 5000 it is
        // 50, although 150 remain in all.
        int64_t Time;
        float X;
        float Distance;
        bool IsFinalLeg;
    };
    // The order of the cases matters: the one at 5020 expects the x = 50 that the case at 5000
    // wrote.
    for (const auto& [time, x, distance, isFinalLeg] : std::vector<Case>{
             {5000, 50, 50, false},
             // A move below the threshold is not written; the distance is still the one from where the ship is due.
             {5020, 50, 49.8f, false},
             {15000, 150, 50, true},
             // Standing on the last key: no distance left, and the heading stays along the travel.
             {30000, 200, 0, true},
         }) {
        AdvanceTo(time);
        StepFrames();
        // Starts as the opposite of what is expected, so the check passes only if UpdateTransform
        // really writes the flag.
        bool finalLeg = !isFinalLeg;
        EXPECT_NEAR(manipulator->UpdateTransform(travel, finalLeg), distance, 1e-3) << time;
        EXPECT_EQ(finalLeg, isFinalLeg) << time;
        EXPECT_THAT(object->GetTransform()->LocalPosition(), IsAt(x, 0, 0)) << time;
        EXPECT_THAT(object->GetTransform()->Forward(), IsAt(1, 0, 0)) << time;
        const Vector3 flownTo = flown->GetTransform()->LocalPosition();
        EXPECT_THAT(object->GetTransform()->LocalPosition(), IsAt(flownTo.x, flownTo.y, flownTo.z)) << time;
    }
}

TEST_F(FleetGameObjectsTest, ANewTravelOrKeysMovedWhereTheyLieTakeOverMidFlight) {
    const auto fleet =
        Push("f", {With<FleetSummaryData>([](auto& d) { d.UnitToShow = "unit_a"; }),
                   With<FleetTravelData>([](auto& d) { d.PositionKeys = {Key(0, 0, 0), Key(10000, 100, 0)}; })});
    const auto view = Show<FleetGameObjectController>(fleet);
    const auto transform = view->GetTransform();
    AdvanceTo(5000);
    StepFrames();
    EXPECT_THAT(transform->LocalPosition(), IsAt(50, 0, 0));

    // The server sends another travel: the fleet turns towards the new destination.
    Push("f", {With<FleetTravelData>([](auto& d) { d.PositionKeys = {Key(5000, 50, 0), Key(15000, 50, 100)}; })});
    // The new travel starts where the fleet stands at 5000, and 10000 is halfway through it, so z
    // is 50.
    AdvanceTo(10000);
    StepFrames();
    EXPECT_THAT(transform->LocalPosition(), IsAt(50, 0, 50));
    EXPECT_THAT(transform->Forward(), IsAt(0, 0, 1));

    // The arrival is put off in the keys themselves, without a message: it takes over within a few frames.
    fleet->Current<FleetTravelData>()->PositionKeys.back()->Time = 25000;
    // The flight has KeyCheckTurns frames to notice the moved key. The leg now runs from 5000 to
    // 25000, so at 10000 a quarter of it is done and the ship goes back from z = 50 to 25.
    StepFrames(FleetFlights::KeyCheckTurns, 0);
    EXPECT_THAT(transform->LocalPosition(), IsAt(50, 0, 25));
}

TEST_F(FleetGameObjectsTest, ViewsThatStopShowingAFleetLeaveTheOthersFlying) {
    std::vector<Ref<FleetGameObjectController>> views;
    for (int i = 0; i < 4; ++i) {
        // Each fleet flies in a lane of its own, so a view that took over another fleet's travel
        // would show a wrong z.
        const auto y = static_cast<float>(i * 10);
        const auto fleet =
            Push(fmt::format("f{}", i),
                 {With<FleetSummaryData>([](auto& d) { d.UnitToShow = "unit_a"; }),
                  With<FleetTravelData>([&](auto& d) { d.PositionKeys = {Key(0, 0, y), Key(10000, 100, y)}; })});
        views.push_back(Show<FleetGameObjectController>(fleet));
    }
    // The flights are shared through one instance, so the counts below are compared with this
    // number and not with a fixed four.
    const auto flying = FleetFlights::Instance().Count();

    // The first leaves: the last one takes its place in the list and still flies its own travel.
    views[0]->GetSceneObject()->SetActive(false);
    // One view is switched off and the other destroyed, so both ways of leaving are covered; the
    // destroyed one does not come back.
    Engine::Destroy(views[2]->GetSceneObject());
    AdvanceTo(5000);
    StepFrames();
    EXPECT_EQ(FleetFlights::Instance().Count(), flying - 2);
    // Switched off before the clock moved, it keeps the place it was last given.
    EXPECT_THAT(views[0]->GetTransform()->LocalPosition(), IsAt(0, 0, 0));
    EXPECT_THAT(views[1]->GetTransform()->LocalPosition(), IsAt(50, 0, 10));
    EXPECT_THAT(views[3]->GetTransform()->LocalPosition(), IsAt(50, 0, 30));
    // The moved one still hears of its own fleet's changes.
    Push("f3", {With<FleetTravelData>([](auto& d) { d.PositionKeys = {Key(5000, 50, 30), Key(15000, 50, 130)}; })});

    // Shown again, it flies on from where its travel has it now.
    views[0]->GetSceneObject()->SetActive(true);
    // The first view rejoins at x = 75, three quarters of its travel, and not at the 0 where it
    // was switched off. The last one is a quarter into its new travel, so its z is 30 + 25 = 55.
    AdvanceTo(7500);
    StepFrames();
    EXPECT_EQ(FleetFlights::Instance().Count(), flying - 1);
    EXPECT_THAT(views[0]->GetTransform()->LocalPosition(), IsAt(75, 0, 0));
    EXPECT_THAT(views[3]->GetTransform()->LocalPosition(), IsAt(50, 0, 55));
}

// A rushed leg, and a jump that lies ahead or under way, reach the animator.
TEST_F(FleetGameObjectsTest, ARushedLegAndAJumpAheadOrUnderWayReachTheAnimator) {
    // Rush is set on the key a leg starts from, so it holds until 10000 and is gone on the second
    // leg. A jump counts from either side: inHolo is set while the jumping key is the next one,
    // and also while it is the one just passed.
    auto rushed = Key(0, 0, 0);
    rushed->Rush = true;
    auto jump = Key(10000, 100, 0);
    jump->Hyperspace = true;
    const auto fleet =
        Push("f", {With<FleetSummaryData>([](auto& d) { d.UnitToShow = "unit_a"; }),
                   With<FleetTravelData>([&](auto& d) { d.PositionKeys = {rushed, jump, Key(20000, 200, 0)}; })});
    const auto view = Show<FleetGameObjectController>(fleet);
    AdvanceTo(5000);
    StepFrames();
    EXPECT_EQ(Parameter(view, "rushed"), 1);
    EXPECT_EQ(Parameter(view, "inHolo"), 1) << "the next key jumps";
    EXPECT_THAT(view->GetTransform()->LocalPosition(), IsAt(50, 0, 0));

    AdvanceTo(15000);
    StepFrames();
    EXPECT_EQ(Parameter(view, "rushed"), 0);
    EXPECT_EQ(Parameter(view, "inHolo"), 1) << "on the jump's own key";
}

TEST_F(FleetGameObjectsTest, SelectionTravelAndHyperspaceReachTheModelAndAnimator) {
    const auto fleet = Push("f", {With<FleetSummaryData>([](auto& d) { d.UnitToShow = "unit_a"; }),
                                  With<FleetTravelData>([](auto& d) { d.PositionKeys = {Key(0, 0, 0)}; })});
    const auto view = Show<FleetGameObjectController>(fleet);
    Push("f", {Make<SelectedInstanceData>()});
    // No frame is stepped in between: the pushed selection has to reach the animator at once.
    EXPECT_EQ(Parameter(view, "selected"), 1);

    fleet->AddOrModify<FleetSectorVisualData>()->Stage = VisualStage::ExitingHyperspace;
    // The stage was changed directly on the entity, and the store's update brings that change to
    // the view.
    Store()->Update();
    EXPECT_EQ(Parameter(view, "ExitHyperspace"), 1);

    Remove<FleetTravelData>(fleet);
    // Losing the travel hides the model but keeps it: the manipulator still returns it, merely
    // inactive.
    EXPECT_FALSE(view->Manipulator()->ShipModel()->ActiveSelf());
}

TEST_F(FleetGameObjectsTest, SameUnitAgainMakesNoRequestAnotherSwapsTheModel) {
    const auto fleet = Push("f", {With<FleetSummaryData>([](auto& d) { d.UnitToShow = "unit_a"; })});
    const auto view = Show<FleetGameObjectController>(fleet);
    const auto manipulator = view->Manipulator();
    const auto model = manipulator->ShipModel();
    int loaded = 0;
    const auto counter = [&] { ++loaded; };
    // Added after Show has loaded the first model, so that load is not counted.
    manipulator->AssetLoaded.Add(counter);

    manipulator->BeginLoadingAssets("unit_a", true);
    // The one request is still the one made by Show. The repeated unit raises AssetLoaded all the
    // same, so a listener hears an answer even though nothing was fetched and the model object is
    // unchanged.
    EXPECT_EQ(Bundles->Requests.size(), 1u);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(manipulator->ShipModel(), model);

    // A request still pending when the view is disabled is given back, and its answer shows nothing.
    Bundles->HoldBack = true;
    // Asking for another unit makes the manipulator count as not loaded right away, while the
    // answer is still held back.
    manipulator->BeginLoadingAssets("unit_b", true);
    EXPECT_FALSE(manipulator->IsAssetLoaded());
    view->GetSceneObject()->SetActive(false);
    EXPECT_EQ(Bundles->OpenRequests(), 0);
    // The answer is delivered by hand after the request was given back. The count stays at the 1
    // from the repeated unit.
    Bundles->Requests.back()->Load();
    EXPECT_FALSE(manipulator->IsAssetLoaded());
    EXPECT_EQ(loaded, 1);
}

TEST_F(FleetGameObjectsTest, UnknownOrNonUnitTemplatesAndMissingSummariesAreRefused) {
    const auto services = Services;
    const auto object = SceneObject::Create("fleet");
    const auto manipulator = Make<FleetGameObjectManipulator>(object, nullptr, object->GetTransform(), *services);
    // The two refusals differ: a name without a definition throws KeyNotFoundError, while the
    // crate is found but has no unit data and throws InvalidOperationError.
    EXPECT_THROW(manipulator->BeginLoadingAssets("nothing", false), KeyNotFoundError);
    EXPECT_THROW(manipulator->BeginLoadingAssets("crate", false), InvalidOperationError);

    // The view of an entity without a summary logs the refusal and shows nothing.
    const auto bare = Push("bare", {With<FleetTravelData>([](auto& d) { d.PositionKeys = {Key(0, 0, 0)}; })});
    const auto view = Show<FleetGameObjectController>(bare);
    // No manipulator is made in this case, so code that uses a view's manipulator has to expect
    // null.
    EXPECT_FALSE(view->Manipulator());
}

// A group has no position keys. It is due at (100, 0) at 10000, so halfway there, at 5000, 50 are
// left, which is still outside the arrival distance of 30.
TEST_F(FleetGameObjectsTest, GroupClosesOnItsDestinationAndArrivesWithinItsDistance) {
    const auto group = Push("g", {With<FleetGroupSummaryData>([](auto& d) {
                                d.UnitToShow = "unit_b";
                                d.Destination = Make<SectorPositionData>();
                                d.Destination->Position = {100, 0};
                                d.Direction = {0, 0};
                                d.Speed = 10;
                                d.ArrivalTime = 10000;
                            })});
    const auto view = Show<FleetGroupGameObjectController>(group, 30);
    // Set as soon as the group is shown, although its entity carries no FleetSectorVisualData.
    EXPECT_EQ(Parameter(view, "ExitHyperspace"), 1);
    EXPECT_THAT(view->GetTransform()->LocalPosition(), IsAt(0, 0, 0));
    AdvanceTo(5000);
    StepFrames();
    EXPECT_THAT(view->GetTransform()->LocalPosition(), IsAt(50, 0, 0));
    EXPECT_EQ(Parameter(view, "Arrive"), 0);
    // At 7500 there are 25 left, which is within the 30.
    AdvanceTo(7500);
    StepFrames();
    EXPECT_EQ(Parameter(view, "Arrive"), 1);
}

}  // namespace
}  // namespace Brask
