/*
 * Checks how a fleet's travel keys become a ribbon drawn in a sector. The tests work at three
 * levels: a FleetPathController that builds one mesh between two points, a FleetPathsManager that
 * picks the stretch to draw and lets fleets on the same stretch share a path, and a
 * FleetPathProcessor that chooses the template by the fleet's owner. Data runs from the position
 * keys on a stored entity, through the manager's start index, to the controller's start and end.
 * The tests call the first two by hand, while the processor follows the store once it has been
 * added to it.
 */
#include "world/fleets/fleet_path.h"

#include <gmock/gmock.h>

#include "automation/game_side_handlers.h"
#include "automation/helpers/brask_test_helper.h"
#include "automation/register_types.h"
#include "automation/taf_brask.h"
#include "components/instances/sector_position_data.h"
#include "components/messages/fleets.h"
#include "components/messages/players.h"
#include "components/runtime/player_data.h"
#include "components/runtime/scene_data.h"
#include "core/clock.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "foundation/entity/framework_data.h"
#include "processors/fleets/fleet_path_processor.h"
#include "processors/processor_fixture.h"
#include "support/game/taf_test_thread.h"
#include "support/vector_matchers.h"
#include "world/fleets/world_bundles.h"

namespace Brask {
namespace {

using Engine::SceneObject;

// Makes a key in sector S unless told otherwise, which is the sector that the fixture's manager
// draws. The y given here comes out as z in the world: a path whose last key is Key(0, 40) ends at
// (0, 0, 40). The time is left for Travel to fill in.
Ref<PositionKeyData> Key(float x, float y, bool hyperspace = false, std::string_view sector = "S") {
    return With<PositionKeyData>([&](auto& key) {
        key.Hyperspace = hyperspace;
        key.Position = Make<SectorPositionData>();
        key.Position->Sector = RefTo(sector);
        key.Position->Position = {x, y};
    });
}

// Stamps the keys 0, 1000, 2000 and so on in list order, then wraps them as travel data. The times
// are written through the references, so key objects passed to two calls would be shared and
// stamped again.
DataList Travel(std::vector<Ref<PositionKeyData>> keys) {
    for (size_t i = 0; i < keys.size(); ++i) keys[i]->Time = static_cast<int64_t>(i) * 1000;
    return {With<FleetTravelData>([&](auto& d) { d.PositionKeys = keys; })};
}

// Holds one template and one manager for sector S. gtest builds a new fixture for each test, so a
// flag such as DisplayLineInHyperspace that one test turns on does not reach the next.
class FleetPathTest : public ProcessorFixture {
protected:
    FleetPathTest() {
        Template = SceneObject::Create("FleetPath_plr_pfb");
        Controller = Template->AddComponent<FleetPathController>();
        // The markers are children of the template, so instantiating it brings them along.
        Controller->StartGameObject = SceneObject::Create("Start", Template);
        Controller->EndGameObject = SceneObject::Create("End", Template);
        // Unequal widths tell the two ends apart in the vertices: half of 2 puts the start's sides
        // at z = -1 and 1, half of 4 puts the end's at -2 and 2.
        Controller->StartWidth = 2;
        Controller->EndWidth = 4;
        Container = SceneObject::Create("Paths");
        Manager = Make<FleetPathsManager>(*Services, Container, Template, EntityId("S"));
    }

    /// A controller with its ends at (0, 0, 0) and (length, 0, 0).
    Ref<FleetPathController> Ribbon(float length, float dashLength = 6) {
        const auto object = Engine::Instantiate(Template);
        auto controller = object->GetComponent<FleetPathController>();
        // The dash length has to be in place before SetPosition, which draws the ribbon that the
        // tests read.
        controller->DashLength = dashLength;
        controller->SetPosition({0, 0, 0}, {length, 0, 0});
        return controller;
    }

    // The tests index into this list, relying on a new path coming after those already there.
    std::vector<Ref<FleetPathRenderer>> Paths() const { return Manager->Renderers(); }

    Ref<SceneObject> Template;
    Ref<FleetPathController> Controller;
    Ref<SceneObject> Container;
    Ref<FleetPathsManager> Manager;
};

// A ribbon of n pieces has n + 1 cross-sections of two vertices and two triangles per piece. 25000
// is cut into 10000, 10000 and 5000: 3 pieces, so 4 * 2 = 8 vertices and 3 * 6 = 18 indices.
TEST_F(FleetPathTest, RibbonIsCutIntoPiecesOfAtMostTenThousandAndTwentyAtMost) {
    const auto mesh = Ribbon(25000)->GetMesh();
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->VertexCount(), 8);
    EXPECT_EQ(mesh->Triangles().size(), 18u);
    // Vertex 2 opens the second cross-section, at the first cut. It already has the full end
    // width, half of 4, so the ribbon widens over its first piece and not evenly along its length,
    // which would give 1.4 here.
    EXPECT_THAT(mesh->Vertices()[2], IsAt(10000, 0, -2));
    EXPECT_THAT(mesh->Vertices()[7], IsAt(25000, 0, 2));
    // The side is up x direction; the start is as wide as the start width.
    EXPECT_THAT(mesh->Vertices()[0], IsAt(0, 0, -1));
    EXPECT_THAT(mesh->Vertices()[1], IsAt(0, 0, 1));
    EXPECT_TRUE(mesh->IsDynamic());

    // 250000 would need 25 pieces, but the count stops at 20: 21 * 2 = 42 vertices and 20 * 6 =
    // 120 indices. The pieces keep their length of 10000, so the ribbon ends at 200000, short of
    // the end it was given.
    const auto longMesh = Ribbon(250000)->GetMesh();
    EXPECT_EQ(longMesh->VertexCount(), 42);
    EXPECT_EQ(longMesh->Triangles().size(), 120u);
    EXPECT_THAT(longMesh->Vertices().back(), IsAt(200000, 0, 2));

    // New widths, as a selected path's binder sets them, rebuild the ribbon at once.
    const auto ribbon = Ribbon(25000);
    ribbon->SetLineWidths(6, 10);
    // Half of 6 at the start and half of 10 at the end, with no second call to SetPosition.
    EXPECT_THAT(ribbon->GetMesh()->Vertices()[0], IsAt(0, 0, -3));
    EXPECT_THAT(ribbon->GetMesh()->Vertices()[7], IsAt(25000, 0, 5));
}

TEST_F(FleetPathTest, DashRepeatsAWholeNumberOfTimesRoundingHalvesToEven) {
    // The repeats are the length over the dash length of 6, rounded: 15 / 6 = 2.5 goes down to 2
    // and 21 / 6 = 3.5 goes up to 4, both to the even neighbour. 2 / 6 would round to 0 but is
    // raised to 1, and 60 / 6 is exactly 10.
    const struct {
        float length;
        float repeats;
    } cases[] = {{15, 2}, {21, 4}, {2, 1}, {60, 10}};
    for (const auto& c : cases) {
        const auto mesh = Ribbon(c.length)->GetMesh();
        // The last vertex lies at the far end, so its u is the number of repeats along the whole
        // ribbon. The second vertex is the other side of the start, where v is 1 whatever the
        // length.
        EXPECT_FLOAT_EQ(mesh->Uvs().back().x, c.repeats) << c.length;
        EXPECT_FLOAT_EQ(mesh->Uvs()[1].y, 1) << c.length;
    }
    // A dash length of 0 from content draws one repetition rather than dividing by zero.
    EXPECT_FLOAT_EQ(Ribbon(30, 0)->GetMesh()->Uvs().back().x, 1);
}

// Two equal points give no direction to follow. The mesh still exists but has no vertices, and the
// markers fall back to facing along z: the start forwards and the end back towards it.
TEST_F(FleetPathTest, CoincidingEndsDrawNothingAndTurnTheMarkersAlongForward) {
    const auto object = Engine::Instantiate(Template);
    const auto controller = object->GetComponent<FleetPathController>();
    controller->SetPosition({5, 0, 5}, {5, 0, 5});
    EXPECT_EQ(controller->GetMesh()->VertexCount(), 0);
    const auto start = controller->StartGameObject->GetTransform();
    const auto end = controller->EndGameObject->GetTransform();
    EXPECT_THAT(start->LocalPosition(), IsAt(5, 0, 5));
    EXPECT_THAT(start->Forward(), IsAt(0, 0, 1));
    EXPECT_THAT(end->Forward(), IsAt(0, 0, -1));

    // Redrawing reuses the ribbon's mesh.
    const auto mesh = controller->GetMesh();
    controller->SetPosition({0, 0, 0}, {0, 0, 12});
    EXPECT_EQ(controller->GetMesh(), mesh);
    // A length of 12 is a single piece, so two cross-sections of two vertices. The same mesh
    // object went from empty to filled, so a reference taken earlier stays valid.
    EXPECT_EQ(mesh->VertexCount(), 4);
    EXPECT_THAT(end->LocalPosition(), IsAt(0, 0, 12));
}

// Follows one manager through sharing, splitting, moving and removal. No processor drives it here,
// so each change to the store is followed by a direct call to the manager.
TEST_F(FleetPathTest, FleetsOnOneStretchShareAPathUntilOneTurnsAway) {
    const auto a = Push("a", Travel({Key(0, 0), Key(10, 0), Key(20, 0)}));
    // Fleet b lacks the middle key and starts 0.0005 off. Since a runs straight through (10, 0),
    // both come down to the stretch from 0 to 20, and the small offset still counts as the same
    // start.
    const auto b = Push("b", Travel({Key(0, 0.0005f), Key(20, 0)}));
    Manager->AddPath(a);
    Manager->AddPath(b);
    ASSERT_EQ(Paths().size(), 1u);
    EXPECT_EQ(Paths()[0]->FleetIds.Count(), 2);
    EXPECT_THAT(Paths()[0]->StartPosition->ToVector3(), IsAt(0, 0, 0));
    EXPECT_EQ(Manager->FleetsObject()->Parent(), Container);
    EXPECT_EQ(Manager->FleetsObject()->ChildCount(), 1);

    // Fleet a gets its own path; b keeps the old one, which stays drawn.
    Store()->UpdateEntityData(EntityId("a"), {}, Travel({Key(0, 0), Key(0, 30)}));
    Store()->Update();
    Manager->UpdatePath(a);
    // The old path keeps its place at index 0 with only b on it, and the new one for a is added
    // behind it.
    ASSERT_EQ(Paths().size(), 2u);
    EXPECT_TRUE(Paths()[0]->HoldsFleet(EntityId("b")));
    EXPECT_TRUE(Paths()[1]->HoldsFleet(EntityId("a")));
    EXPECT_EQ(Manager->FleetsObject()->ChildCount(), 2);

    // A lone fleet's path moves in place.
    Store()->UpdateEntityData(EntityId("a"), {}, Travel({Key(0, 0), Key(0, 40)}));
    Store()->Update();
    Manager->UpdatePath(a);
    // Still two paths: since a is alone on its path, the path gets a new end rather than being
    // replaced.
    ASSERT_EQ(Paths().size(), 2u);
    EXPECT_THAT(Paths()[1]->EndPosition->ToVector3(), IsAt(0, 0, 40));

    // Removing a fleet that a path does not hold leaves it; removing the last one destroys the path object.
    const auto firstObject = Paths()[0]->PathObject();
    Manager->RemovePath(a);
    ASSERT_EQ(Paths().size(), 1u);
    Manager->RemovePath(b);
    EXPECT_TRUE(Paths().empty());
    EXPECT_FALSE(firstObject);

    Manager->OnCleanUp();
    // Cleaning up also destroys the parent object that the manager had placed under the container.
    EXPECT_FALSE(Manager->FleetsObject());
}

// The start index is the key from which the drawn line begins. The search goes back from the end
// for as long as the keys stay in line, and stops at a bend, a hyperspace key or a key of another
// sector.
TEST_F(FleetPathTest, PathStartsAtTheLastBendOrHyperspaceKey) {
    const auto radians = [](float degrees) { return degrees * 3.14159265358979f / 180; };
    // Two legs of 1000 that meet at key 1 with the given turn. The tolerance lies between the two
    // angles tried: 0.04 degrees counts as straight and starts at key 0, while 0.06 is a bend and
    // starts at key 1.
    const auto bent = [&](float degrees) {
        return std::vector{Key(0, 0), Key(1000, 0),
                           Key(1000 + 1000 * std::cos(radians(degrees)), 1000 * std::sin(radians(degrees)))};
    };
    EXPECT_EQ(Manager->DetermineStartIndex(bent(0.04f)), 0);
    EXPECT_EQ(Manager->DetermineStartIndex(bent(0.06f)), 1);
    // One key leaves nothing to compare, so it is its own start.
    EXPECT_EQ(Manager->DetermineStartIndex({Key(0, 0)}), 0);
    // Repeated positions count as straight.
    EXPECT_EQ(Manager->DetermineStartIndex({Key(0, 0), Key(0, 0), Key(5, 0)}), 0);

    // Straight through a hyperspace key: an ordinary path stops there; a player's path reaches back while the keys
    // are in this sector.
    const std::vector straight{Key(0, 0, true), Key(10, 0), Key(20, 0), Key(30, 0)};
    EXPECT_EQ(Manager->DetermineStartIndex(straight), 1);
    Manager->DisplayLineInHyperspace = true;
    EXPECT_EQ(Manager->DetermineStartIndex(straight), 0);
    // The flag is still on here, so it is the sector T of key 0 that stops the search at key 1,
    // not a hyperspace key.
    const std::vector elsewhere{Key(0, 0, false, "T"), Key(10, 0), Key(20, 0)};
    EXPECT_EQ(Manager->DetermineStartIndex(elsewhere), 1);
}

// Both keys lie in sector T while the manager draws S. The fleet still gets an entry and a path
// object, but the mesh has no vertices.
TEST_F(FleetPathTest, FleetWithNothingInViewGetsAnEmptyPlaceholder) {
    const auto away = Push("away", Travel({Key(0, 0, false, "T"), Key(5, 0, false, "T")}));
    Manager->AddPath(away);
    ASSERT_EQ(Paths().size(), 1u);
    const auto controller = Paths()[0]->PathObject()->GetComponent<FleetPathController>();
    EXPECT_EQ(controller->GetMesh()->VertexCount(), 0);
    // An update with still nothing in view changes nothing.
    Manager->UpdatePath(away);
    EXPECT_EQ(Paths().size(), 1u);
}

// The manager accepts the bare template when it is made and throws only when the first path is
// added. The list stays empty after the throw, so no half-made path is left behind.
TEST_F(FleetPathTest, TemplateWithoutControllerIsRefused) {
    const auto bare = SceneObject::Create("bare");
    const auto manager = Make<FleetPathsManager>(*Services, nullptr, bare, EntityId("S"));
    const auto fleet = Push("f", Travel({Key(0, 0), Key(5, 0)}));
    EXPECT_THROW(manager->AddPath(fleet), InvalidOperationError);
    EXPECT_TRUE(manager->Renderers().empty());
}

// The test automation's wait for a fake fleet ends once the count of travelling fleets differs from the one it gave,
// or when its time is up.
TEST_F(FleetPathTest, TheAutomationsWaitForAFakeFleetEndsAtAnotherCountOfTravellingFleetsOrWhenItsTimeIsUp) {
    // The processor gets its managers through this factory, so it is registered before the
    // processor is made.
    FleetPathsManagerFactories::Add<FleetPathsManager>();
    const auto bundles = Services->Register<IAssetBundleManager>(Make<WorldBundles>());
    // One template serves all five kinds, as this test counts fleets and does not look at which
    // path they get.
    for (const char* name : {"plr", "ally", "cmw", "dom", "neu"}) bundles->Templates.Set(name, Template);
    const auto paths = Make<FleetPathProcessor>(*Services, EntityId("S"), "plr", "ally", "cmw", "dom", "neu");
    paths->InitializeWithRootSceneObject(SceneObject::Create("Paths"));
    Store()->AddProcessor(paths);
    // The automation reads the game through these services, so they are set and connected before
    // the test thread runs.
    Automation::BraskTestHelper::SetServices(Services);
    ConnectAutomationToFramework();
    Automation::GameSideHandlers::BeforeTestStarted();
    int frames = 0;
    const auto arrived = Taf::RunOnTestThread([] { Automation::TAFBrask::WaitUntilFakeFleetArrives(0); },
                                              [&] {
                                                  // Runs once per frame beside the waiting test
                                                  // thread. Four frames pass with no fleet, so the
                                                  // wait has to last, and the fifth adds one, which
                                                  // turns the count from 0 to 1.
                                                  if (++frames != 5) return;
                                                  DataList fleet = Travel({Key(0, 0), Key(5, 1)});
                                                  fleet.push_back(Make<VisibilityData>());
                                                  fleet.push_back(Make<PlayerOwnershipData>());
                                                  Push("fake", fleet);
                                              });
    // The result tests true for a failure, so false means that the wait returned normally.
    ASSERT_FALSE(arrived) << Taf::TAFCore::FormatTestResultDescription(arrived);
    EXPECT_GE(frames, 5) << "it waited for the fleet";

    // The fleet is still in the store, so the count stays at the 1 given here and only the time
    // limit can end the wait. Each callback moves the clock by 0.1, and running out of time is not
    // reported as a failure.
    const auto timedOut =
        Taf::RunOnTestThread([] { Automation::TAFBrask::WaitUntilFakeFleetArrives(1); }, [] { Clock::Step(0.1); });
    EXPECT_FALSE(timedOut) << Taf::TAFCore::FormatTestResultDescription(timedOut);
}

// Each shown fleet's path is drawn from the template of its owner's kind: the player's, the alliance's, each side's,
// and the neutral one for an owner whose summary has not come; an owner of no known side, or whose summary names none,
// gets none. A path goes with its fleet, and one template that fails to load leaves the processor waiting.
TEST_F(FleetPathTest, EachFleetsPathTakesTheTemplateOfItsOwnersKind) {
    FleetPathsManagerFactories::Add<FleetPathsManager>();
    const auto bundles = Services->Register<IAssetBundleManager>(Make<WorldBundles>());
    // Each kind gets its own renamed copy of the template, so that a drawn path's name, such as
    // "dom(Clone)", tells which template it was made from.
    for (const char* name : {"plr", "ally", "cmw", "dom", "neu"}) {
        const auto path = Engine::Instantiate(Template);
        path->SetName(name);
        bundles->Templates.Set(name, path);
    }
    const auto processor = [&](const char* dominion) {
        auto made = Make<FleetPathProcessor>(*Services, EntityId("S"), "plr", "ally", "cmw", dominion, "neu");
        made->InitializeWithRootSceneObject(SceneObject::Create("Paths"));
        return made;
    };
    // No template is stored under "missing", so one of the five loads fails and the processor
    // stays uninitialized.
    const auto waiting = processor("missing");
    EXPECT_FALSE(waiting->IsInitialized());
    EXPECT_EQ(bundles->OpenRequests(), 0) << "every handle let go, the failed one too";
    const auto container = SceneObject::Create("Paths");
    const auto paths = Make<FleetPathProcessor>(*Services, EntityId("S"), "plr", "ally", "cmw", "dom", "neu");
    paths->InitializeWithRootSceneObject(container);
    ASSERT_TRUE(paths->IsInitialized());
    Store()->AddProcessor(paths);

    // Stores an owner's summary with the given faction. The owners "me", "friend" and "nobody"
    // never get one.
    const auto player = [&](const char* id, const char* faction) {
        Push(id, {With<PlayerSummaryData>([&](auto& d) {
                 d.Contents = With<PlayerSummaryContentsData>([&](auto& c) { c.Faction = faction; });
             })});
    };
    player("insurgent", "Insurgency");
    player("loyalist", "Dominion");
    player("drifter", "None");
    player("stranger", "Pirates");
    Push("blank", {Make<PlayerSummaryData>()});
    // Each along its own line, since fleets on one stretch share a path.
    float heading = 0;
    const auto fleet = [&](const char* id, const char* owner, bool mine = false, bool ally = false) {
        // Gives the fleets z = 1, 2, 3 and so on. On equal lines they would be merged into shared
        // paths and the count by name would be wrong.
        ++heading;
        // Straight on from a jump.
        DataList datas = Travel({Key(0, heading, true), Key(5, heading), Key(10, heading)});
        datas.push_back(Make<VisibilityData>());
        datas.push_back(With<FleetSummaryData>([&](auto& d) { d.Owner = RefTo(owner); }));
        datas.push_back(With<PlayerOwnershipData>([&](auto& d) {
            d.BelongsToLocalPlayer = mine;
            d.BelongsToLocalPlayerAlliance = ally;
        }));
        return Push(id, datas);
    };
    // "me" and "friend" have no summary and would be neutral by owner alone; the ownership flags
    // decide for them.
    const auto mine = fleet("mine", "me", true);
    fleet("allied", "friend", false, true);
    fleet("theirs", "insurgent");
    fleet("ours", "loyalist");
    fleet("loose", "drifter");
    fleet("unknown", "nobody");
    const auto odd = fleet("odd", "stranger");
    fleet("unnamed", "blank");
    // The container holds an object for each kind, and the paths are the children of those.
    const auto drawn = [&] {
        std::vector<String> names;
        for (const auto& kind : container->Children()) {
            for (const auto& path : kind->Children()) names.push_back(path->Name());
        }
        return names;
    };
    // Eight fleets give six paths. The two neutral ones are "loose", whose faction is "None", and
    // "unknown", whose owner has no summary; "odd" and "unnamed" get none.
    EXPECT_THAT(drawn(), testing::UnorderedElementsAre("plr(Clone)", "ally(Clone)", "cmw(Clone)", "dom(Clone)",
                                                       "neu(Clone)", "neu(Clone)"));
    EXPECT_TRUE(odd->Current<SelectableInstanceData>()->Selectable) << "selectable, though it has no path";
    // The player's and the alliance's paths reach back to the jump; the others begin after it.
    std::vector<std::pair<String, float>> starts;
    for (const auto& kind : container->Children()) {
        for (const auto& path : kind->Children())
            starts.emplace_back(path->Name(), path->GetComponent<FleetPathController>()->StartPosition.x);
    }
    EXPECT_THAT(starts, testing::UnorderedElementsAre(
                            std::pair<String, float>("plr(Clone)", 0), std::pair<String, float>("ally(Clone)", 0),
                            std::pair<String, float>("cmw(Clone)", 5), std::pair<String, float>("dom(Clone)", 5),
                            std::pair<String, float>("neu(Clone)", 5), std::pair<String, float>("neu(Clone)", 5)));
    // A fleet that changes course takes its path along.
    Push("ours", Travel({Key(0, 50), Key(20, 50)}));
    const auto ends = [&](const char* name) {
        std::vector<Vector3> found;
        for (const auto& kind : container->Children()) {
            for (const auto& path : kind->Children()) {
                if (path->Name() == name) found.push_back(path->GetComponent<FleetPathController>()->EndPosition);
            }
        }
        return found;
    };
    EXPECT_EQ(ends("dom(Clone)"), std::vector{Vector3(20, 0, 50)});

    // Losing its visibility takes away the fleet's path and its selectable data, while the other
    // five paths stay.
    Remove<VisibilityData>(mine);
    EXPECT_THAT(drawn(),
                testing::UnorderedElementsAre("ally(Clone)", "cmw(Clone)", "dom(Clone)", "neu(Clone)", "neu(Clone)"));
    EXPECT_FALSE(mine->ContainsData<SelectableInstanceData>());

    // Cleaned up, the processor takes every path away with it.
    Store()->RemoveProcessor(paths);
    // A reference to a destroyed object tests false, so this holds whether the list is empty or
    // still has such references.
    EXPECT_TRUE(std::ranges::none_of(container->Children(), [](const auto& kind) { return static_cast<bool>(kind); }));
}

}  // namespace
}  // namespace Brask
