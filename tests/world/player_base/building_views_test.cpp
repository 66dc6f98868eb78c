/*
 * Runs building views against the real base rules and checks what they show: alert, count, level
 * badge, countdown, construction look and animation parameters. A test defines a kind of building,
 * creates an entity of it and passes that to Show, which assembles the scene object, binds it to
 * the entity and steps two frames. From then on the test changes the entity, the stores, the clock
 * or the selection and reads the view again, often without a further frame, because the view
 * reacts to events. The last test stands apart: it drives the component that puts a unit's
 * training model into a shipyard.
 */
#include "world/player_base/building_views.h"

#include <gmock/gmock.h>

#include "core/format.h"
#include "engine/animation/animation_graph.h"
#include "engine/animation/animator.h"
#include "engine/canvas/world_text.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_object.h"
#include "foundation/entity/entity_component.h"
#include "foundation/service_context_source.h"
#include "screens/base/buildings/building_screens_fixture.h"
#include "services/game/player/commander_service.h"
#include "world/shelf_unit_loader.h"
#include "world/visuals/material_switchers.h"

namespace Brask {
namespace {

using Engine::Color;
using Engine::SceneObject;

/// The player's base with the real rules over definitions of each kind of building, and the view of one building
/// as its template builds it: a level badge, an alert and, under its upgrade indicator, a countdown.
class BuildingViewsTest : public BuildingScreensFixture {
protected:
    BuildingViewsTest() {
        for (const char* item : {"polymerite", "xenthar_gas", "chromium"}) DefineItem(item);
        // Owning this item is what raises the alert of the tech shop row in the table below.
        Define("blueprint", {With<ItemDefinitionData>([](auto& d) {
                   d.ItemType = ItemType::ModBlueprint;
                   d.ModificationBlueprint = Make<ModificationBlueprintData>();
               })});
        // All six colours differ, and text and background use different channels. A badge that
        // takes the wrong case, or gives the text's colour to the background, therefore fails the
        // comparison.
        Settings->LevelTextDefaultColor = Color(0.1f, 0, 0);
        Settings->LevelTextUpgradeColor = Color(0.2f, 0, 0);
        Settings->LevelTextMaxColor = Color(0.3f, 0, 0);
        Settings->LevelBackgroundDefaultColor = Color(0, 0.1f, 0);
        Settings->LevelBackgroundUpgradeColor = Color(0, 0.2f, 0);
        Settings->LevelBackgroundMaxColor = Color(0, 0.3f, 0);
    }

    // Assembles by hand what a template would bring along. The fields are filled and the children
    // in place before the view meets its building, and the frames at the end let it initialise, so
    // callers can check the result straight away.
    Ref<BuildingController> Show(const Ref<RuntimeEntity>& building) {
        const auto object = SceneObject::Create("building");
        const auto view = object->AddComponent<BuildingController>();
        view->UpgradeIndicator = SceneObject::Create("UpgradeIndicator", object);
        // Both indicators start hidden, so one that is found active was switched on by the view.
        view->UpgradeIndicator->SetActive(false);
        view->UpgradeIndicator->AddComponent<BuildingUpgradeIndicatorController>()->CountdownText =
            SceneObject::Create("Countdown", view->UpgradeIndicator)->AddComponent<Engine::WorldText>();
        view->FirstActionStateIndicator = SceneObject::Create("ActionIndicator", object);
        view->FirstActionStateIndicator->SetActive(false);
        view->ActionIndicatorText = SceneObject::Create("Count", object)->AddComponent<Engine::WorldText>();
        view->LevelText = SceneObject::Create("Level", object)->AddComponent<Engine::WorldText>();
        view->LevelBackground = SceneObject::Create("Badge", object)->AddComponent<Engine::SpriteRenderer>();
        view->LevelIconSettings = Settings;
        // The state graph's parameters and the construction look, as the building's template carries them.
        auto graph = Make<Engine::AnimationGraph>();
        // The tests read these parameters back by name, so the spelling here and there has to
        // agree.
        for (const char* trigger : {"Construction", "Upgrading", "Inactive", "Active", "Moving"})
            graph->Parameters.push_back({trigger});
        graph->Parameters.push_back({"b_isActive", Engine::AnimatorParameterType::Bool, 1});
        graph->States.push_back({"Idle"});
        view->Animators = {object->AddComponent<Engine::Animator>()};
        view->Animators.front()->SetGraph(graph);
        const auto hull = SceneObject::Create("Hull", object)->AddComponent<Engine::MeshRenderer>();
        // The hull's material and the switcher's fields are in place before Initialize runs. The
        // switcher can then put the scaffold on the hull and give this material back when the
        // upgrade ends.
        hull->SetSharedMaterial(HullMaterial);
        const auto look = SceneObject::Create("Look", object)->AddComponent<AnimatableMaterialSwitcher>();
        look->ReplaceMaterial = ScaffoldMaterial;
        look->Target = hull->GetSceneObject();
        look->Initialize();
        // Binding comes last: it hands the building and the services to an object whose parts are
        // already there.
        EntityComponent::Setup(*object, building, *Services);
        StepFrames(2);
        return view;
    }
    static bool Alert(const Ref<BuildingController>& view) { return view->FirstActionStateIndicator->ActiveSelf(); }
    static Color LevelColor(const Ref<BuildingController>& view) {
        return view->LevelText.As<Engine::WorldText>()->TextColor();
    }

    // Reads triggers as well as the bool. The graph has a single state and gets no transition here
    // that could use a trigger up, so one that was set can still be read.
    static bool Parameter(const Ref<BuildingController>& view, const char* name) {
        return view->Animators.front()->GetBool(name);
    }
    static Ref<Engine::Material> Look(const Ref<BuildingController>& view) {
        return view->GetSceneObject()->FindChild("Hull")->GetComponent<Engine::MeshRenderer>()->SharedMaterial();
    }

    Ref<BuildingLevelIconSettings> Settings = Make<BuildingLevelIconSettings>();
    // Two separate copies of the default material, so that Look can tell hull from scaffold by
    // comparing references, although they start out alike.
    Ref<Engine::Material> HullMaterial = Engine::Material::Default()->Copy();
    Ref<Engine::Material> ScaffoldMaterial = Engine::Material::Default()->Copy();
};

// Each kind of building calls for the player's attention by its own rule, the first row that fits its type deciding.
TEST_F(BuildingViewsTest, EachKindOfBuildingCallsForAttentionByItsOwnRule) {
    const EntityId inventory("inv");
    // The inner lambdas here and in the helpers below capture their values by reference. They rely
    // on With running them before it returns.
    const auto training = [](int64_t count) {
        return With<BuildingUnitTrainingStateData>([&](auto& d) {
            d.Stack = With<UnitWithCountData>([&](auto& s) {
                s.Unit = "wasp";
                s.Count = count;
            });
        });
    };
    const auto repairing = [](int64_t units) {
        return With<BuildingUnitRepairStateData>([&](auto& d) {
            d.Stacks = {With<RepairableItemStackListEntryData>(
                [&](auto& e) { e.Stack = With<RepairableItemStackData>([&](auto& s) { s.NumUnits = units; }); })};
        });
    };
    // A lab counts as at work once one of its items has an entry in its progress timeline; an
    // empty entry is enough.
    const auto researching = With<BuildingResearchUpdateData>([](auto& d) {
        d.ResearchItemsStatus = {With<ResearchItemStatusData>([](auto& i) {
            i.ResearchedPointsState =
                With<ProgressPointsStateData>([](auto& p) { p.ProgressTimeline = {Make<ProgressTimelineData>()}; });
        })};
    });
    const auto generating = [](bool on) {
        return With<BuildingResourceGeneratorStateData>([&](auto& d) { d.IsGeneratingResources = on; });
    };
    // The cap is 10, so 10 used units fill the hangar and 9 leave room for one.
    const auto units = [&](int64_t used) {
        Capacity->AddCapacity(inventory, "units", 10);
        Capacity->ConsumeCapacity(inventory, "units", used);
    };
    // Each resource gets a cap of 100 under its own name with "_capacity" added. Credits stay at
    // 50, so ferralloy alone decides: 100 reaches the cap and 99 stays below it. Own sets an
    // amount and does not add to it, or the row with 99 would begin with the 100 of the row
    // before.
    const auto stores = [&](int64_t ferralloy) {
        for (const char* resource : BuildingController::ResourceTemplateNames)
            Capacity->AddCapacity(inventory, String(resource) + "_capacity", 100);
        Own("credits", 50);
        Own("ferralloy", ferralloy);
    };
    // The order of the rows matters, because the loop clears capacities between them but not the
    // items owned. The tech shop with nothing new must therefore come before the one that owns the
    // blueprint. Where a rule has a limit, the rows stand in pairs on either side of it.
    const struct {
        const char* name;
        BuildingType type;
        DataList data;
        std::function<void()> before;
        bool alert;
    } cases[] = {
        {"a shipyard training ships", BuildingType::Shipyard, {training(2)}, nullptr, true},
        {"a shipyard with an empty batch", BuildingType::Shipyard, {training(0)}, nullptr, false},
        {"a full hangar", BuildingType::Hangar, {}, [&] { units(10); }, true},
        {"a hangar with room", BuildingType::Hangar, {}, [&] { units(9); }, false},
        {"a vault with one resource at its cap", BuildingType::Vault, {}, [&] { stores(100); }, true},
        {"a vault under every cap", BuildingType::Vault, {}, [&] { stores(99); }, false},
        {"a repair bay with ships to repair", BuildingType::ShipRepair, {repairing(3)}, nullptr, true},
        {"an empty repair bay", BuildingType::ShipRepair, {repairing(0)}, nullptr, false},
        // The repair row comes before the type's own: a research lab that repairs asks for nothing else.
        {"a research lab with repair entries", BuildingType::ResearchLab, {repairing(0)}, nullptr, false},
        {"an idle research lab", BuildingType::ResearchLab, {}, nullptr, true},
        {"a research lab at work", BuildingType::ResearchLab, {researching}, nullptr, false},
        {"a producer standing still", BuildingType::Credits, {generating(false)}, nullptr, true},
        {"a producer at work", BuildingType::Credits, {generating(true)}, nullptr, false},
        {"a tech shop with nothing new", BuildingType::Materials, {}, nullptr, false},
        {"a tech shop with a blueprint not looked at", BuildingType::Materials, {}, [&] { Own("blueprint", 1); }, true},
        {"a headquarters", BuildingType::Headquarters, {}, nullptr, false},
    };
    int i = 0;
    for (const auto& c : cases) {
        // Each row starts without the capacities of the one before; the hangar and vault rows set
        // up their own.
        Capacity->RemoveCapacityForInventory(inventory);
        if (c.before) c.before();
        // Names of their own, bld_0, bld_1 and so on, keep a row's definition and entity apart
        // from those of earlier rows.
        const String name = Format("bld_{0}", i++);
        DefineBuilding(name, c.type, {Levels(3)});
        const auto building = Building(name + "_1", name, 1);
        // The state goes onto the entity before the view exists, so the first alert checked is the
        // one the view works out as it starts.
        if (!c.data.empty()) Push(name + "_1", c.data);
        const auto view = Show(building);
        ASSERT_TRUE(view->IsInitialized()) << c.name;
        EXPECT_EQ(Alert(view), c.alert) << c.name;
        EXPECT_EQ(view->ActionState() == BuildingActionState::ActionState1, c.alert) << c.name;
        // While a building is selected every alert hides, also as the building changes; once none is, it comes back.
        Selection->SetSelectedEntity(building);
        EXPECT_FALSE(Alert(view)) << c.name;
        // Creating the building again under the same id and level is enough of a change to make
        // the view work out its alert afresh.
        Building(name + "_1", name, 1);
        EXPECT_FALSE(Alert(view)) << c.name;
        Selection->SetSelectedEntity(nullptr);
        EXPECT_EQ(Alert(view), c.alert) << c.name;
        // Destroyed at once, so that this view does not go on listening to the selection, which
        // the next row sets again.
        Engine::DestroyNow(view->GetSceneObject());
    }
}

// The cantina calls for attention while it has room for commanders to recruit, and shows how many beside its alert;
// with none it hides the count with the alert, and so does every building while one is selected.
TEST_F(BuildingViewsTest, ACantinaCountsTheCommandersItHasRoomForAndHidesTheCountAtNone) {
    // Registered before the view is made, since the view's count depends on the commanders held
    // here.
    const auto commanders = Services->Register<ICommanderService>(Make<CommanderService>());
    DefineBuilding("cantina", BuildingType::Cantina, {Levels(2), With<BuildingItemCapacityTableData>([](auto& d) {
                                                          // The table is read at the building's own level:
                                                          // entry 0 is empty and entry 1 gives a level 1
                                                          // cantina room for two commanders.
                                                          d.Levels = {
                                                              Make<BuildingItemCapacityEntryData>(),
                                                              With<BuildingItemCapacityEntryData>([](auto& e) {
                                                                  e.Capacities = {With<CapacityData>([](auto& c) {
                                                                      c.ItemCategory = "commanders";
                                                                      c.Amount = 2;
                                                                  })};
                                                              })};
                                                      })});
    const auto first = Push("commander-1", {});
    const auto second = Push("commander-2", {});
    commanders->Add(EntityId("me"), first);
    // With the second commander both places are taken: 2 - 2 = 0.
    commanders->Add(EntityId("me"), second);
    const auto cantina = Building("cantina_1", "cantina", 1);
    const auto view = Show(cantina);
    const auto count = [&] { return view->ActionIndicatorText.As<Engine::WorldText>(); };
    EXPECT_FALSE(count()->GetSceneObject()->ActiveSelf()) << "room for none: no count";
    EXPECT_FALSE(Alert(view));

    commanders->Remove(EntityId("me"), second);
    // One place is free now, 2 - 1 = 1. The building is pushed again so that the view counts
    // afresh.
    Building("cantina_1", "cantina", 1);
    EXPECT_TRUE(count()->GetSceneObject()->ActiveSelf());
    EXPECT_EQ(count()->Text(), "1");
    EXPECT_TRUE(Alert(view));
    Selection->SetSelectedEntity(cantina);
    EXPECT_FALSE(count()->GetSceneObject()->ActiveSelf()) << "a building is selected";
    Selection->SetSelectedEntity(nullptr);
    EXPECT_TRUE(count()->GetSceneObject()->ActiveSelf());
}

// A view listens to the building's requirements and to the selection only while it is enabled and its building is
// there: disabled it lets go of both, enabled again it takes them up again, and the building's end lets go of them.
TEST_F(BuildingViewsTest, AViewListensOnlyWhileItIsEnabledAndItsBuildingIsThere) {
    // Entry n holds what the step from level n to n + 1 asks for. The requirement in entry 1 is
    // therefore the one a building at level 1 waits on, and the one its view must watch.
    DefineBuilding("mine", BuildingType::Credits, {With<BuildingLevelTableData>([](auto& d) {
                       d.Levels = {Make<BuildingLevelEntryData>(), With<BuildingLevelEntryData>([](auto& e) {
                                       e.Requirements = {"req_headquarters_2"};
                                   }),
                                   Make<BuildingLevelEntryData>()};
                   })});
    // Taken before the view exists, because others may listen to the selection too. The checks
    // look for one listener more than this, not for a fixed number.
    const size_t before = Selection->EntitySelectionChanged.Count();
    const auto building = Building("mine_1", "mine", 1);
    const auto view = Show(building);
    ASSERT_TRUE(view->IsInitialized());
    EXPECT_EQ(Requirements->Counts.GetOrDefault("req_headquarters_2", 0), 1);
    EXPECT_EQ(Selection->EntitySelectionChanged.Count(), before + 1);

    // Letting go is checked straight away, with no frame in between; taking up again below is
    // checked after two frames.
    view->SetEnabled(false);
    EXPECT_EQ(Requirements->Watchers(), 0);
    EXPECT_EQ(Selection->EntitySelectionChanged.Count(), before);
    view->SetEnabled(true);
    StepFrames(2);
    EXPECT_EQ(Requirements->Watchers(), 1);
    EXPECT_EQ(Selection->EntitySelectionChanged.Count(), before + 1);

    // This ends the entity, not the scene object. The view is still there and enabled, yet it has
    // to let go of both.
    Destroy(building);
    EXPECT_EQ(Requirements->Watchers(), 0);
    EXPECT_EQ(Selection->EntitySelectionChanged.Count(), before);
}

// The badge shows the level in the colours of its case: the last level, a next level the player may take now, or one
// still out of reach. A producer that stands still shows it, and one at work again goes back.
TEST_F(BuildingViewsTest, TheBadgeTakesTheColoursOfTheLastLevelAnUpgradeInReachOrNeither) {
    DefineBuilding("mine", BuildingType::Credits, {Levels(3)});
    DefineBuilding(
        "dear", BuildingType::Credits, {With<BuildingLevelTableData>([&](auto& d) {
            // Entries 0 to 2 are the steps to levels 1 to 3, each at 1000 credits. The building at
            // level 2 thus has one step left and cannot pay for it yet.
            for (int i = 0; i < 3; ++i) {
                d.Levels.push_back(With<BuildingLevelEntryData>([&](auto& e) { e.Cost = {Cost("credits", 1000)}; }));
            }
        })});
    // Level 3 is the last of the three, so this badge takes the colours of the last level whatever
    // the stores hold. The other two still have a step ahead and differ in whether it can be
    // taken.
    const auto top = Show(Building("top", "mine", 3, 1));
    const auto cheap = Show(Building("cheap", "mine", 1, 2));
    const auto dear = Show(Building("dear_1", "dear", 2, 3));
    EXPECT_EQ(top->LevelText.As<Engine::WorldText>()->Text(), "3");
    EXPECT_EQ(LevelColor(top), Settings->LevelTextMaxColor);
    EXPECT_EQ(top->LevelBackground->GetColor(), Settings->LevelBackgroundMaxColor);
    EXPECT_EQ(LevelColor(cheap), Settings->LevelTextUpgradeColor);
    EXPECT_EQ(cheap->LevelBackground->GetColor(), Settings->LevelBackgroundUpgradeColor);
    EXPECT_EQ(LevelColor(dear), Settings->LevelTextDefaultColor);
    EXPECT_EQ(dear->LevelBackground->GetColor(), Settings->LevelBackgroundDefaultColor);

    // The stores fill: the next level comes within reach.
    Own("credits", 1000);
    EXPECT_EQ(LevelColor(dear), Settings->LevelTextUpgradeColor);

    // The running state follows the generator's flag as soon as it is pushed: off gives Inactive,
    // on gives Active.
    Push("cheap", {With<BuildingResourceGeneratorStateData>([](auto& d) { d.IsGeneratingResources = false; })});
    EXPECT_EQ(cheap->State(), BuildingState::Inactive);
    Push("cheap", {With<BuildingResourceGeneratorStateData>([](auto& d) { d.IsGeneratingResources = true; })});
    EXPECT_EQ(cheap->State(), BuildingState::Active);
}

// The badge follows the cost of the building's next step: after an upgrade, the new level's cost.
TEST_F(BuildingViewsTest, TheBadgeFollowsTheCostOfTheNextLevelAfterAnUpgrade) {
    DefineBuilding(
        "steps", BuildingType::Credits, {With<BuildingLevelTableData>([&](auto& d) {
            // The building starts at level 1, so this entry, the step from 0 to 1, is never asked
            // for; it only keeps the others at their places.
            d.Levels.push_back(Make<BuildingLevelEntryData>());
            d.Levels.push_back(With<BuildingLevelEntryData>([&](auto& e) { e.Cost = {Cost("credits", 10)}; }));
            // The second step costs another resource than the first, so that the stores can tell
            // which of the two costs the badge is following.
            d.Levels.push_back(With<BuildingLevelEntryData>([&](auto& e) { e.Cost = {Cost("chromium", 50)}; }));
            d.Levels.push_back(Make<BuildingLevelEntryData>());
        })});
    const auto view = Show(Building("steps_1", "steps", 1));
    EXPECT_EQ(LevelColor(view), Settings->LevelTextDefaultColor) << "no credits for the step to level 2";
    Building("steps_1", "steps", 2);
    StepFrames();
    EXPECT_EQ(LevelColor(view), Settings->LevelTextDefaultColor) << "no chromium for the step to level 3";
    // Credits are still missing, so a badge that went on following the 10 credits of the first
    // step would keep its default colour here.
    Own("chromium", 50);
    EXPECT_EQ(LevelColor(view), Settings->LevelTextUpgradeColor) << "the new level's cost came within reach";
}

// While a building is upgraded its countdown runs in whole seconds rounded up, and the view plays the construction at
// level 0 or the upgrade above it. Selected, it keeps only its own countdown; the others hide theirs.
TEST_F(BuildingViewsTest, AnUpgradesCountdownRoundsUpAndOnlyTheSelectedBuildingKeepsItsOwn) {
    DefineBuilding("mine", BuildingType::Credits, {Levels(3)});
    // The clock is set within the upgrades before they are pushed: both run from 0 to 10,000 ms.
    AdvanceTo(1000);
    const auto upgraded = Building("upgraded", "mine", 1, 1);
    Push("upgraded", {Upgrading(0, 10000)});
    // The same upgrade as above, but at level 0, and that alone makes it a construction.
    const auto built = Building("built", "mine", 0, 2);
    Push("built", {Upgrading(0, 10000)});
    const auto view = Show(upgraded);
    const auto other = Show(built);
    EXPECT_EQ(view->State(), BuildingState::Upgrading);
    EXPECT_TRUE(Parameter(view, "Upgrading"));
    EXPECT_TRUE(Parameter(view, "b_isActive"));
    EXPECT_EQ(other->State(), BuildingState::Construction);
    EXPECT_TRUE(Parameter(other, "Construction"));
    EXPECT_FALSE(Parameter(other, "b_isActive")) << "a building under construction does not work";
    EXPECT_EQ(Look(view), ScaffoldMaterial);
    EXPECT_EQ(Look(other), ScaffoldMaterial);
    ASSERT_TRUE(view->UpgradeIndicator->ActiveSelf());
    const auto countdown = [&] {
        return view->UpgradeIndicator->FindChild("Countdown")->GetComponent<Engine::WorldText>()->Text();
    };
    // The expected text comes from the time provider itself, so the checks are about the number of
    // seconds and not about how a time is written.
    const auto seconds = [&](int value) { return Services->GetProvider<ITimeProvider>()->TimeString(value); };
    AdvanceTo(7001);
    EXPECT_EQ(countdown(), seconds(3)) << "2,999 ms left";
    // A mark in place of the text would reveal any rewrite. At 7999 the remaining 2,001 ms still
    // round up to 3, so the mark stays; at 8000 exactly 2,000 ms are left, which gives 2, and the
    // text is written again.
    view->UpgradeIndicator->FindChild("Countdown")->GetComponent<Engine::WorldText>()->SetText("unchanged");
    AdvanceTo(7999);
    EXPECT_EQ(countdown(), "unchanged") << "2,001 ms is still 3 s: the text is not written again";
    AdvanceTo(8000);
    EXPECT_EQ(countdown(), seconds(2));

    Selection->SetSelectedEntity(upgraded);
    EXPECT_TRUE(view->UpgradeIndicator->ActiveSelf()) << "the selected building keeps its countdown";
    EXPECT_FALSE(other->UpgradeIndicator->ActiveSelf());

    // The upgrade ends: the building is at work again and its countdown goes.
    Selection->SetSelectedEntity(nullptr);
    // The data is built from nothing, so owner and slot are given again along with the new level.
    Push("upgraded", {With<BuildingInstanceData>([](auto& d) {
             d.Owner = RefTo("me");
             d.SlotId = 1;
             d.Level = 2;
         })});
    // The upgrade is a piece of data of its own, which the new level does not take away. Removing
    // it is what brings the view back to Active, with the hull's material on and the countdown
    // hidden.
    Remove<BuildingUpgradeInProgressData>(upgraded);
    EXPECT_EQ(view->State(), BuildingState::Active);
    EXPECT_TRUE(Parameter(view, "Active"));
    EXPECT_EQ(Look(view), HullMaterial) << "the construction look goes with the upgrade";
    EXPECT_FALSE(view->UpgradeIndicator->ActiveSelf());
    EXPECT_EQ(view->LevelText.As<Engine::WorldText>()->Text(), "2");
}

// The ship node of a shipyard in training shows the training model of the unit it trains, found through the registry
// above it; another unit's model replaces it, a unit without one takes it away, and an empty name leaves it.
TEST_F(BuildingViewsTest, TheShipNodeShowsTheTrainingModelOfTheUnitInTraining) {
    const auto loader = Services->Register<IUnitLoader>(Make<ShelfUnitLoader>());
    // The template is an inactive object, and its name is what the test recognises the model by:
    // the instance carries the same name.
    const auto model = [](const char* name) {
        auto settings = Make<UnitVisualSettings>();
        settings->TrainingPrefab = Engine::SceneObject::Create(name);
        settings->TrainingPrefab->SetActive(false);
        return settings;
    };
    loader->Settings = {{"frigate", model("frigate_model")},
                        {"cruiser", model("cruiser_model")},
                        {"drone", Make<UnitVisualSettings>()}};
    const auto yard = Engine::SceneObject::Create("Shipyard");
    // The services hang on the yard, one level above the node, so the component has to look
    // upwards to find the loader.
    yard->AddComponent<SceneObjectServiceContextComponent>()->SetServices(*Services);
    const auto node = Engine::SceneObject::Create("ShipNode", yard);
    const auto ship = node->AddComponent<UnitTrainingPrefabInstantiator>();
    const auto shown = [&] {
        return ship->InstantiatedGameObject ? ship->InstantiatedGameObject->Name() : String("none");
    };
    ship->SetUnitTemplateName("frigate");
    EXPECT_EQ(shown(), "frigate_model");
    EXPECT_EQ(ship->InstantiatedGameObject->Parent(), node);
    // A weak reference, so that the test itself does not keep the first model alive and can see it
    // go.
    const WeakRef first = ship->InstantiatedGameObject;
    // The name has not changed, so the reload must keep the very instance and not put an equal one
    // in its place.
    ship->ReloadPrefabIfPossible();
    EXPECT_EQ(ship->InstantiatedGameObject, first.Lock()) << "the same model stays";
    ship->SetUnitTemplateName("cruiser");
    EXPECT_EQ(shown(), "cruiser_model");
    // The replaced model is given a frame to disappear before the weak reference is checked.
    StepFrames(1);
    EXPECT_FALSE(first) << "the first model went";
    ship->SetUnitTemplateName("");
    EXPECT_EQ(shown(), "cruiser_model") << "an empty name changes nothing";
    ship->SetUnitTemplateName("drone");
    EXPECT_EQ(shown(), "none");
}

}  // namespace
}  // namespace Brask
