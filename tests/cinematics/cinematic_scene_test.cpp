/*
 * Checks cinematics from the stock of ships up to timeline tracks and the choice of combat scenes.
 * The fixture puts its service context in the global instance, with unit definitions and the
 * cinematic service, and clears it at the end. Ships pass from a CinematicShipSetup, which
 * remembers what it has handed out, into the slots of a side. Tracks are driven by calling
 * Evaluate on a director at chosen times, so no real time has to pass for them. Tests that count
 * random draws seed the engine first, and those that look for destroyed objects or unloaded scenes
 * step frames before they check.
 */
#include <gmock/gmock.h>

#include "app/application_state.h"
#include "cinematics/art/cinematic_camera_chooser.h"
#include "cinematics/art/cinematic_slots.h"
#include "cinematics/art/spline_constraints.h"
#include "cinematics/art/timeline_tracks.h"
#include "cinematics/art/watchable_property.h"
#include "cinematics/cinematic_loaders.h"
#include "cinematics/cinematic_params.h"
#include "cinematics/cinematic_rules.h"
#include "cinematics/cinematic_service.h"
#include "cinematics/cinematic_ship_pool.h"
#include "cinematics/cinematics_manager.h"
#include "cinematics/combat_cinematics.h"
#include "cinematics/panorama_cinematics_manager.h"
#include "components/definitions/items.h"
#include "components/messages/combat.h"
#include "components/messages/sectors.h"
#include "components/runtime/space_node_data.h"
#include "core/format.h"
#include "definitions/definition_database.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/playable_director.h"
#include "engine/audio/sound_engine.h"
#include "engine/audio/switch_trigger.h"
#include "engine/math/random.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/timeline/timeline_director.h"
#include "foundation/entity/entity_template.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "network/errors/i_error_handler_service.h"
#include "support/engine_fixture.h"
#include "support/game/quiet_audio.h"
#include "support/vector_matchers.h"
#include "world/geometry/bezier_spline.h"

namespace Brask {
namespace {

using Engine::SceneObject;
using testing::ElementsAre;

// Serves for mined resources as well as ships, since both are kept as an item with an amount.
Ref<ItemWithAmountData> Ships(const char* unit, int64_t amount) {
    auto entry = Make<ItemWithAmountData>();
    entry->Item = unit;
    entry->Amount = amount;
    return entry;
}

class CinematicSceneTest : public EngineFixture {
protected:
    CinematicSceneTest() {
        IServiceContext::Instance() = m_services;
        m_services->Register<IDefinitionDatabaseService>(Make<DefinitionDatabaseService>(m_definitions));
        m_services->Register<ICinematicService>(m_cinematics);
        // Two starfighters give a draw by class something to choose between, and the cruiser is
        // the one capital ship. No test defines "ghost", which therefore stands for an item
        // without a unit definition.
        DefineUnit("fighter_a", ShipClass::Starfighter);
        DefineUnit("fighter_b", ShipClass::Starfighter);
        DefineUnit("cruiser", ShipClass::CapitalShip);
    }
    ~CinematicSceneTest() override { IServiceContext::Instance() = nullptr; }

    // The cinematic class and the list of classes get the same value, so a test does not depend on
    // which of the two the tested code reads.
    void DefineUnit(const char* name, ShipClass cinematicClass) {
        auto definition = Make<UnitDefinitionData>();
        definition->Unit = Make<UnitData>();
        definition->Unit->CinematicClass = cinematicClass;
        definition->Unit->Classes = {cinematicClass};
        const auto entity = Make<EntityTemplate>(name);
        entity->AddData(definition);
        m_definitions->AddDefinition(name, entity);
    }

    Ref<CinematicShipSetup> ShipSetup(std::vector<Ref<ItemWithAmountData>> ships) {
        return Make<CinematicShipSetup>(ships, 10, *m_definitions);
    }

    /// A side with slots of the given classes and priorities, in child order.
    Ref<CinematicFactionController> Side(std::vector<std::pair<ShipClass, uint32_t>> slots) {
        const auto root = SceneObject::Create("Side");
        for (size_t i = 0; i < slots.size(); ++i) {
            const auto slot = SceneObject::Create(Format("Slot{0}", i), root)->AddComponent<CinematicShipController>();
            slot->ShipClass = slots[i].first;
            slot->ShipPriority = slots[i].second;
        }
        // The controller is added when its slots are already children of the root, so they are
        // there for it to find.
        return root->AddComponent<CinematicFactionController>();
    }

    // One entry for each slot in the order of Slots(), which is child order and not the order of
    // filling.
    static std::vector<String> Shown(const CinematicFactionController& side) {
        std::vector<String> shown;
        for (const auto& slot : side.Slots()) shown.push_back(slot->ShownTemplate());
        return shown;
    }

    const Ref<ServiceContext> m_services = Make<ServiceContext>();
    const Ref<DefinitionDatabase> m_definitions = Make<DefinitionDatabase>();
    const Ref<CinematicService> m_cinematics = Make<CinematicService>();
};

TEST_F(CinematicSceneTest, ASetupHandsOutEachShipOnceAndDrawsByWhatIsLeft) {
    Engine::Random::Seed(3);
    // The five ghosts have no unit definition and drop out of the setup, which leaves three
    // templates and four ships.
    const auto setup =
        ShipSetup({Ships("fighter_a", 1), Ships("fighter_b", 1), Ships("cruiser", 2), Ships("ghost", 5)});
    EXPECT_THAT(setup->GetShips(), ElementsAre("fighter_a", "fighter_b", "cruiser"));
    // The first draw is from {0, 1}, both of which choose the first template; the second must take the other.
    EXPECT_EQ(setup->GetRandomShipForClass(ShipClass::Starfighter), "fighter_a");
    // With fighter_a used up, one starfighter is left, so this draw is certain. The next finds
    // none and gets an empty name rather than a ship already handed out.
    EXPECT_EQ(setup->GetRandomShipForClass(ShipClass::Starfighter), "fighter_b");
    EXPECT_EQ(setup->GetRandomShipForClass(ShipClass::Starfighter), "");
    // GetShip claims a named ship from the same stock that the draws use: two cruisers allow two
    // claims, and the third is refused.
    EXPECT_TRUE(setup->GetShip(ShipClass::CapitalShip, "cruiser"));
    EXPECT_TRUE(setup->GetShip(ShipClass::CapitalShip, "cruiser"));
    EXPECT_FALSE(setup->GetShip(ShipClass::CapitalShip, "cruiser"));
    EXPECT_FALSE(setup->GetShip(ShipClass::Bomber, "cruiser"));
    // The reset gives back what was taken by claim and by draw alike. Two starfighters are free
    // again, so the draw is once more from {0, 1} and ends on fighter_a.
    setup->ResetUsedCount();
    EXPECT_TRUE(setup->GetShip(ShipClass::CapitalShip, "cruiser"));
    EXPECT_EQ(setup->GetRandomShipForClass(ShipClass::Starfighter), "fighter_a");
}

// A draw walks the templates, taking away each one's stock from the drawn number: of 6 ships in stocks of 1, 1 and 4,
// r = 0 or 1 takes the first, r = 2 the second and r = 3 to 5 the third.
TEST_F(CinematicSceneTest, ADrawSpreadsOverTheTemplatesOfAClassByTheirStock) {
    DefineUnit("fighter_c", ShipClass::Starfighter);
    Engine::Random::Seed(11);
    Map<String, int> drawn;
    const int draws = 600;
    for (int i = 0; i < draws; ++i) {
        // A new setup for every draw, because a draw uses up its ship: one shared setup of six
        // would be empty after six draws, and its odds would shift with each.
        const auto setup = ShipSetup({Ships("fighter_a", 1), Ships("fighter_b", 1), Ships("fighter_c", 4)});
        ++drawn.GetOrAdd(setup->GetRandomShipForClass(ShipClass::Starfighter));
    }
    EXPECT_EQ(drawn.GetOrDefault(""), 0) << "every draw finds a ship";
    // Of 600 draws about 200, 100 and 300 are expected. The spread of such counts is near 12 at
    // most, so 40 is generous, yet it still tells this walk from one strictly by stock, which
    // would give 100, 100 and 400.
    EXPECT_NEAR(drawn.GetOrDefault("fighter_a"), draws * 2 / 6, 40);
    EXPECT_NEAR(drawn.GetOrDefault("fighter_b"), draws * 1 / 6, 40);
    EXPECT_NEAR(drawn.GetOrDefault("fighter_c"), draws * 3 / 6, 40);
}

TEST_F(CinematicSceneTest, ASideFillsItsFreeSlotsByPriorityWithTheEventShipFirst) {
    // By priority, lowest first, the slots come in the order 2, 1, 3, 0, unlike their child order,
    // so the two cannot be mistaken for each other.
    const auto side = Side({{ShipClass::Starfighter, 3},
                            {ShipClass::Starfighter, 1},
                            {ShipClass::CapitalShip, 0},
                            {ShipClass::Starfighter, 2}});
    side->Slots()[3]->IsEventShip = true;
    // A slot that still carries something is never filled.
    SceneObject::Create("leftover", side->Slots()[0]->GetSceneObject());
    StepFrames();

    auto event = Make<CombatRoundEventDescription>();
    event->SubjectTemplate = "fighter_b";
    // One fighter of each kind makes the order of claims visible. Slot 1 draws before the event
    // slot by priority; if fighter_b were not set aside for the event, that draw could take it and
    // leave the event slot with nothing.
    const auto setup = ShipSetup({Ships("fighter_a", 1), Ships("fighter_b", 1), Ships("cruiser", 1)});
    // Nothing in this object is used but its address, which marks the slots as filled for one
    // loader, so that filling again or tearing down for the same address finds them.
    const Object loader;
    side->InstantiateShips(event, *setup, nullptr, -1, &loader);
    // Priorities 1, 2 (the event slot) and 3: the random pick takes fighter_a, the event slot its own ship.
    EXPECT_THAT(Shown(*side), ElementsAre("", "fighter_a", "cruiser", "fighter_b"));

    // Filling again for the same loader empties its slots first; without an event the event slot draws too.
    setup->ResetUsedCount();
    side->InstantiateShips(nullptr, *setup, nullptr, -1, &loader);
    EXPECT_EQ(Shown(*side)[2], "cruiser");
    // Teardown leaves the foreign object in slot 0 alone: in the last fill below, three fighter_a
    // are on offer and that slot still takes none.
    side->TeardownShips(&loader);
    EXPECT_THAT(Shown(*side), ElementsAre("", "", "", ""));

    // An event ship that the set-up cannot give leaves its slot empty rather than taking another.
    side->InstantiateShips(event, *ShipSetup({Ships("fighter_a", 3), Ships("cruiser", 1)}), nullptr, -1, &loader);
    EXPECT_THAT(Shown(*side), ElementsAre("", "fighter_a", "cruiser", ""));
}

TEST_F(CinematicSceneTest, APointOfInterestPlaceKeepsItsFirstModelAndACardPlaceItsLast) {
    const auto place = SceneObject::Create("Poi")->AddComponent<CinematicPoiController>();
    const auto cards = SceneObject::Create("Cards")->AddComponent<CinematicCameraCardController>();
    for (const char* name : {"planet", "moon"}) {
        const auto model = SceneObject::Create(name);
        // Both places are offered the planet and then the moon. The point-of-interest place
        // ignores the second, while the card place adds it beside the first and remembers just the
        // newer one, which is why a planet is left there after DestroyCard.
        place->InstantiatePoi(model, 10);
        cards->InstantiateCard(model, 10);
    }
    ASSERT_EQ(place->GetSceneObject()->ChildCount(), 1);
    EXPECT_EQ(place->GetSceneObject()->Children()[0]->Name(), "planet(Clone)");
    EXPECT_EQ(place->GetSceneObject()->Children()[0]->Layer(), 10);
    place->Teardown();
    cards->DestroyCard();
    // The children are counted after a frame, since a destroyed object need not be gone at once.
    StepFrames();
    EXPECT_EQ(place->GetSceneObject()->ChildCount(), 0);
    ASSERT_EQ(cards->GetSceneObject()->ChildCount(), 1) << "an earlier card is not destroyed";
    EXPECT_EQ(cards->GetSceneObject()->Children()[0]->Name(), "planet(Clone)");
}

TEST_F(CinematicSceneTest, SquadronsShareTheirFirstDrawnTemplate) {
    const auto side = Side({{ShipClass::Starfighter, 0}, {ShipClass::Starfighter, 1}, {ShipClass::Starfighter, 2}});
    const auto squadron = side->GetSceneObject()->AddComponent<CinematicSquadronController>();
    // Sharing one squadron controller is what ties the slots together; without it each would draw
    // a template of its own.
    for (const auto& slot : side->Slots()) slot->SquadronController = squadron;
    StepFrames();
    // Three ships for three slots are still one too few. The first slot draws the squadron's
    // template and then claims it, which leaves one; the second slot claims that one; the third
    // finds nothing.
    const auto setup = ShipSetup({Ships("fighter_a", 3)});
    const Object loader;
    side->InstantiateShips(nullptr, *setup, nullptr, -1, &loader);
    // The first slot takes two ships (the draw and the claim), so the third finds none left.
    EXPECT_THAT(Shown(*side), ElementsAre("fighter_a", "fighter_a", ""));
}

// The subject's side takes the subject's faction and the other side the opposing one, each from its faction's setup,
// afresh at every set-up.
TEST_F(CinematicSceneTest, AShipLoaderGivesEachSideTheShipsOfItsFaction) {
    const auto subject = Side({{ShipClass::Starfighter, 0}});
    const auto other = Side({{ShipClass::Starfighter, 0}});
    // The first side keeps the default faction, which is the subject's; this one has to be marked
    // as the other.
    other->Faction = CinematicFaction::Other;
    StepFrames();
    // For a Dominion subject the second setup, holding fighter_a, serves the subject's side, and
    // the first, holding fighter_b, the other side. Different ships in the two setups make a
    // mix-up visible.
    const auto loader = Make<CinematicShipLoader>("Dominion", ShipSetup({Ships("fighter_b", 1)}),
                                                  ShipSetup({Ships("fighter_a", 1)}), nullptr, -1, nullptr);
    bool loaded = false;
    // This loader calls back within Load, so the result can be checked without stepping a frame.
    loader->Load([&](const Ref<ICinematicLoader>&) { loaded = true; });
    EXPECT_TRUE(loaded);
    EXPECT_EQ(loader->LoadStatus(), CinematicLoadStatus::Success);
    // Each setup holds a single ship, so the second pass finds one only if setting up again starts
    // from the full stock.
    for (int pass = 0; pass < 2; ++pass) {
        loader->Setup(Engine::Scenes::Active(), nullptr);
        EXPECT_THAT(Shown(*subject), ElementsAre("fighter_a")) << pass;
        EXPECT_THAT(Shown(*other), ElementsAre("fighter_b")) << pass;
        loader->Teardown();
        EXPECT_THAT(Shown(*subject), ElementsAre("")) << pass;
    }
}

TEST_F(CinematicSceneTest, WatchablePropertiesTellChangesOnly) {
    WatchableFloat value;
    std::vector<std::pair<int, float>> told;
    value.Changed.Add([&](int id, float v) { told.emplace_back(id, v); });
    value.PropertyId = 7;
    value.SetValue(1);
    value.SetValue(1);
    // NaN is unequal to itself, so a plain comparison would see a change at every repeat. Telling
    // the first NaN and not the second means that two NaNs count as the same value.
    value.SetValue(NAN);
    value.SetValue(NAN);
    // Changing the id tells nothing by itself; listeners get whichever id is set when the value
    // next changes. The three calls told are thus 1 and NaN under id 7, then -0 under id 8.
    value.PropertyId = 8;
    value.SetValue(-0.0F);
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[0], std::pair(7, 1.0F));
    // The entry between these two holds the NaN, which an equality check could not confirm; the
    // count above covers it.
    EXPECT_EQ(told[2].first, 8);
}

TEST_F(CinematicSceneTest, AChooserNeverRepeatsItsLastCameraInAScene) {
    const auto root = SceneObject::Create("Chooser");
    std::vector<CinematicCameraChooser::CameraChooserData> cameras;
    for (const char* name : {"Wide", "Close"}) {
        // By weight alone Close would come up about once in ten thousand draws, so seeing it every
        // second time shows that the last camera is left out of the draw.
        cameras.push_back({.VirtualCamera = SceneObject::Create(name, root)->AddComponent<Engine::VirtualCamera>(),
                           .Weight = std::string_view(name) == "Wide" ? 100.0F : 0.01F});
    }
    // Inactive while the chooser is added and given its cameras, so that it is first enabled with
    // a complete list.
    root->SetActive(false);
    const auto chooser = root->AddComponent<CinematicCameraChooser>();
    chooser->VirtualCameras = cameras;
    root->SetActive(true);
    std::vector<String> picks;
    for (int i = 0; i < 4; ++i) {
        chooser->ChooseCamera();
        picks.push_back(chooser->VirtualCamera()->GetSceneObject()->Name());
    }
    EXPECT_THAT(picks, ElementsAre("Wide", "Close", "Wide", "Close"));
    EXPECT_TRUE(chooser->VirtualCamera()->GetSceneObject()->ActiveSelf());
    // The fourth pick was Close, at index 1, so that is the camera whose object has to go off.
    chooser->Deactivate();
    EXPECT_FALSE(cameras[1].VirtualCamera->GetSceneObject()->ActiveSelf());
}

TEST_F(CinematicSceneTest, AChoosersDrawGoesByWeightAndFallsBackToItsOnlyCamera) {
    Engine::Random::Seed(11);
    // Builds a chooser with one camera for each weight, named Cam0, Cam1 and so on in list order.
    // As in the test above, its root is active only when the list is complete.
    const auto Chooser = [](std::vector<float> weights) {
        const auto root = SceneObject::Create("Chooser");
        root->SetActive(false);
        const auto chooser = root->AddComponent<CinematicCameraChooser>();
        for (size_t i = 0; i < weights.size(); ++i) {
            const auto camera = SceneObject::Create(Format("Cam{0}", i), root)->AddComponent<Engine::VirtualCamera>();
            chooser->VirtualCameras.push_back({.VirtualCamera = camera, .Weight = weights[i]});
        }
        root->SetActive(true);
        return chooser;
    };
    // Counts the draws by camera name. A camera that is never drawn has no entry at all, so
    // comparing whole maps also proves which ones stayed out.
    const auto Picks = [](CinematicCameraChooser& chooser, int draws) {
        std::map<String, int> picks;
        for (int i = 0; i < draws; ++i) {
            chooser.ChooseCamera();
            ++picks[chooser.VirtualCamera()->GetSceneObject()->Name()];
        }
        return picks;
    };
    // With the service: one camera is picked every time, though each draw excludes it; weights 0 take the first
    // camera that was not the last.
    EXPECT_EQ(Picks(*Chooser({1}), 3), (std::map<String, int>{{"Cam0", 3}}));
    // Traced: Cam0, then Cam1 as the first that is not Cam0, then Cam0 and Cam1 again. Cam2 is
    // never reached, as one of the two before it is always allowed.
    EXPECT_EQ(Picks(*Chooser({0, 0, 0}), 4), (std::map<String, int>{{"Cam0", 2}, {"Cam1", 2}}));

    // Without it nothing is excluded, and the weights alone decide.
    m_services->UnregisterServiceProvider<ICinematicService>(m_cinematics);
    EXPECT_EQ(Picks(*Chooser({0, 0}), 3), (std::map<String, int>{{"Cam0", 3}}));
    const auto picks = Picks(*Chooser({3, 1}), 4000);
    // Weights 3 and 1 give Cam0 a share of 3 / 4. Over 4000 draws that share strays by about
    // 0.007, so a margin of 0.03 is wide enough for chance and too narrow for equal odds.
    EXPECT_NEAR(picks.at("Cam0") / 4000.0, 0.75, 0.03);
}

TEST_F(CinematicSceneTest, ACameraClipBarelyWeightedNeitherResetsItsChooserNorBlends) {
    const auto brain = SceneObject::Create("Camera")->AddComponent<Engine::CameraBrain>();
    const auto root = SceneObject::Create("Chooser");
    const auto chooser = root->AddComponent<CinematicCameraChooser>();
    for (const char* name : {"Wide", "Close"}) {
        chooser->VirtualCameras.push_back(
            {.VirtualCamera = SceneObject::Create(name, root)->AddComponent<Engine::VirtualCamera>()});
    }
    // Taken before any frame is mixed, to compare against. With two cameras, a new draw that
    // leaves out the last one must give the other, so a redraw shows for certain and not just by
    // luck.
    const auto first = chooser->VirtualCamera();
    auto shot = Make<CameraChooserShotPlayable>();
    shot->VirtualCameraChooser = chooser;
    const Ref<Object> playable = shot;
    CameraChooserMixer mixer;

    // The rows share one mixer, brain and chooser, so their order counts. A weight of 0.00005 is
    // too small to put the camera on the brain but is not zero, so the chooser keeps its camera; a
    // weight of 0, in the last row, makes it draw again.
    const struct {
        bool playing;
        float weight;
        bool shown;
        bool redrawn;
    } cases[] = {{true, 0.00005F, false, false},
                 {true, 0.5F, true, false},
                 {false, 0.5F, false, false},  // a one-off evaluation, not playback
                 {true, 0, false, true}};      // cleared and drawn again, which avoids the last camera
    for (const auto& c : cases) {
        // The mixer is told whether the graph is playing before it processes the frame, because
        // the same inputs give a different result in the second and third rows.
        mixer.PrepareFrame(c.playing);
        const Engine::MixerInput inputs[] = {{.Weight = c.weight, .Playable = playable}};
        mixer.ProcessFrame(brain, inputs, 0.1F);
        EXPECT_EQ(brain->OverrideIncoming() == first, c.shown) << c.weight << " playing " << c.playing;
        EXPECT_EQ(chooser->VirtualCamera() != first, c.redrawn) << c.weight;
    }
    // Stopping the graph has to leave the brain free, or it would go on holding a camera from a
    // timeline that no longer runs.
    mixer.OnGraphStop();
    EXPECT_FALSE(brain->HasOverride());
}

TEST_F(CinematicSceneTest, RulesetsStopAtTheFirstFailingRule) {
    auto nodeTemplate = Make<SpaceNodeTemplateData>();
    nodeTemplate->CinematicNodeType = SpaceNodeTemplateData::CinematicNodeTypeEnum::Asteroid;
    // An amount of 0 is enough for the resource rule below, whose required amount is left at its
    // default.
    nodeTemplate->MiningResources = Ships("ferralloy", 0);
    RuleData data;
    data.SpaceNodeData = Make<SpaceNodeData>(Make<SpaceNodeDefinitionData>(), nodeTemplate);
    const auto Rule = [](RuleTypes type, auto&& set) {
        auto rule = Make<RuleObject>();
        rule->RuleType = type;
        set(*rule);
        return rule;
    };
    const RuleEvaluator evaluator;
    Ruleset rules;
    // The null entry is passed over rather than counted as a failure. The rules after it all fit
    // the asteroid node with its ferralloy, so the whole list passes.
    rules.Rules = {nullptr, Rule(RuleTypes::ResourceAmountRule, [](RuleObject&) {}),
                   Rule(RuleTypes::MiningResourceTypeRule,
                        [](RuleObject& r) { r.ResourceType = RuleObject::ResourceTypes::Ferralloy; }),
                   Rule(RuleTypes::PoiTypeRule,
                        [](RuleObject& r) { r.NodeType = SpaceNodeTemplateData::CinematicNodeTypeEnum::Asteroid; })};
    EXPECT_TRUE(evaluator.Evaluate(rules, data, m_services.Get()));
    // A list without rules has nothing to fail and passes, even with no node, no event and no
    // services.
    EXPECT_TRUE(evaluator.Evaluate(Ruleset(), RuleData(), nullptr));

    // A ship-class rule needs an event, and the ship list needs an open activity view.
    rules.Rules.push_back(Rule(RuleTypes::ShipClassRule, [](RuleObject&) {}));
    EXPECT_FALSE(evaluator.Evaluate(rules, data, m_services.Get()));
    auto event = Make<CombatRoundEventDescription>();
    // The ship-class rule added above keeps its default class and side, and a starfighter as the
    // event's subject satisfies them.
    event->SubjectTemplate = "fighter_a";
    data.EventDescription = event;
    EXPECT_TRUE(evaluator.Evaluate(rules, data, m_services.Get()));
    rules.Rules.push_back(Rule(RuleTypes::ShipListShownRule, [](RuleObject&) {}));
    EXPECT_FALSE(evaluator.Evaluate(rules, data, m_services.Get()));

    // The event stays while the node goes. Each kind of rule that reads the node is evaluated in a
    // list of its own, so that one failing rule cannot hide another that would pass.
    data.SpaceNodeData = nullptr;
    for (const auto type : {RuleTypes::PoiTypeRule, RuleTypes::ResourceAmountRule, RuleTypes::YieldTypeRule,
                            RuleTypes::MiningResourceTypeRule}) {
        Ruleset one;
        one.Rules = {Rule(type, [](RuleObject&) {})};
        EXPECT_FALSE(evaluator.Evaluate(one, data, m_services.Get())) << EnumName(type);
    }
}

// Each kind of rule tests its own field of the node, or of the event's subject or other side.
TEST_F(CinematicSceneTest, EachRuleTestsItsOwnFieldOfTheNodeOrOfTheEventsSide) {
    using Node = SpaceNodeTemplateData;
    auto nodeTemplate = Make<Node>();
    // The rows below are measured against these values: a medium yield and 40 ferralloy on the
    // node, a starfighter as the event's subject and a capital ship on its other side.
    nodeTemplate->YieldType = Node::YieldTypeEnum::Medium;
    nodeTemplate->MiningResources = Ships("ferralloy", 40);
    RuleData data;
    data.SpaceNodeData = Make<SpaceNodeData>(Make<SpaceNodeDefinitionData>(), nodeTemplate);
    auto event = Make<CombatRoundEventDescription>();
    event->SubjectTemplate = "fighter_a";
    event->OtherTemplate = "cruiser";
    data.EventDescription = event;
    // Each row fills in one rule and says whether it passes. The amount is inclusive: 40 asked of
    // 40 passes and 41 does not. The capital-ship class is asked twice, failing for the subject
    // fighter_a and passing for the other side's cruiser, so the side that a rule names is seen to
    // matter.
    const struct {
        const char* what;
        std::function<void(RuleObject&)> set;
        bool passes;
    } cases[] = {
        {"as much as the node has", [](RuleObject& r) { r.RuleType = RuleTypes::ResourceAmountRule, r.Amount = 40; },
         true},
        {"more than it has", [](RuleObject& r) { r.RuleType = RuleTypes::ResourceAmountRule, r.Amount = 41; }, false},
        {"its yield",
         [](RuleObject& r) { r.RuleType = RuleTypes::YieldTypeRule, r.YieldType = Node::YieldTypeEnum::Medium; }, true},
        {"another yield",
         [](RuleObject& r) { r.RuleType = RuleTypes::YieldTypeRule, r.YieldType = Node::YieldTypeEnum::High; }, false},
        {"another resource",
         [](RuleObject& r) {
             r.RuleType = RuleTypes::MiningResourceTypeRule, r.ResourceType = RuleObject::ResourceTypes::Chromium;
         },
         false},
        {"a resource past the list",
         [](RuleObject& r) {
             // A value outside the named resources, as a cast can produce, belongs to no item, so
             // the rule fails instead of matching whatever the node mines.
             r.RuleType = RuleTypes::MiningResourceTypeRule, r.ResourceType = static_cast<RuleObject::ResourceTypes>(7);
         },
         false},
        {"the subject's class",
         [](RuleObject& r) { r.RuleType = RuleTypes::ShipClassRule, r.ShipClass = ShipClass::Starfighter; }, true},
        {"not the subject's class",
         [](RuleObject& r) { r.RuleType = RuleTypes::ShipClassRule, r.ShipClass = ShipClass::CapitalShip; }, false},
        {"the other side's class",
         [](RuleObject& r) {
             // The faction moves the question from the subject's template to the other side's,
             // which is the cruiser.
             r.RuleType = RuleTypes::ShipClassRule, r.ShipClass = ShipClass::CapitalShip,
             r.CinematicFaction = CinematicFaction::Other;
         },
         true},
    };
    const RuleEvaluator evaluator;
    for (const auto& c : cases) {
        Ruleset one;
        // A fresh list for each row, so that the result is that of a single rule with nothing left
        // over from the row before.
        one.Rules = {Make<RuleObject>()};
        c.set(*one.Rules[0]);
        EXPECT_EQ(evaluator.Evaluate(one, data, m_services.Get()), c.passes) << c.what;
    }
    // A side whose template has no unit definition has no class.
    event->OtherTemplate = "ghost";
    // `data` holds this same event, so the changed template reaches the evaluator without being
    // set again. An undefined unit must fail the rule, not pass for some default class.
    Ruleset other;
    other.Rules = {Make<RuleObject>()};
    other.Rules[0]->RuleType = RuleTypes::ShipClassRule;
    other.Rules[0]->CinematicFaction = CinematicFaction::Other;
    other.Rules[0]->ShipClass = ShipClass::Starfighter;
    EXPECT_FALSE(evaluator.Evaluate(other, data, m_services.Get()));

    // Each resource rule names the item its node mines.
    using Resource = RuleObject::ResourceTypes;
    for (const auto& [item, type] :
         {std::pair{"chromium", Resource::Chromium}, std::pair{"polymerite", Resource::Polymerite},
          std::pair{"xenthar_gas", Resource::XentharGas}}) {
        // The node's data refers to this template, so changing the resources here changes the node
        // for the checks below. For each item, exactly one of the four resource types may pass.
        nodeTemplate->MiningResources = Ships(item, 40);
        for (const Resource each :
             {Resource::Chromium, Resource::Ferralloy, Resource::Polymerite, Resource::XentharGas}) {
            Ruleset resource;
            resource.Rules = {Make<RuleObject>()};
            resource.Rules[0]->RuleType = RuleTypes::MiningResourceTypeRule;
            resource.Rules[0]->ResourceType = each;
            EXPECT_EQ(evaluator.Evaluate(resource, data, m_services.Get()), each == type)
                << item << " " << EnumName(each);
        }
    }
}

TEST_F(CinematicSceneTest, ASceneAssetLoaderCountsItsSceneDownOncePerLoad) {
    // An already loaded scene is shared: it succeeds at once, and the last teardown unloads it.
    const auto shared = Engine::Scenes::Create("Combat_Shared");
    SceneObject::Create("Stage")->MoveToScene(shared);
    const auto first =
        Make<CinematicParams>("Combat_Shared", std::vector<CinematicParams::CinematicTimelineSetup>{}, m_services);
    const auto second =
        Make<CinematicParams>("Combat_Shared", std::vector<CinematicParams::CinematicTimelineSetup>{}, m_services);
    int loaded = 0;
    first->Load([&](const auto&) { ++loaded; });
    second->Load([&](const auto&) { ++loaded; });
    // Both calls came back without a frame being stepped, because the scene was there already.
    EXPECT_EQ(loaded, 2);
    EXPECT_EQ(first->LoadStatus(), CinematicLoadStatus::Success);
    // Each load counts once towards the scene, even though the second had nothing to load.
    EXPECT_EQ(m_cinematics->SceneCountForCinematic("Combat_Shared"), 2);

    // One cinematic may be torn down twice but gives up its share once: the count goes from 2 to 1
    // and stays there. If it reached 0, the scene would be unloaded while `second` still uses it.
    first->Teardown();
    first->Teardown();  // a skip, then the owner's own teardown
    EXPECT_EQ(m_cinematics->SceneCountForCinematic("Combat_Shared"), 1);
    StepFrames();
    EXPECT_TRUE(shared->IsLoaded());
    // Takes the count from 1 to 0. The unloading needs frames to finish, so two are stepped before
    // the check.
    second->Teardown();
    StepFrames(2);
    EXPECT_FALSE(shared->IsLoaded());

    // New timelines must name every setup; a list of another length changes nothing.
    const auto loader = Make<CinematicsSceneAssetLoader>(
        "Combat_Shared", std::vector<CinematicParams::CinematicTimelineSetup>{{"Setup", "calm"}}, m_services);
    // Two names for one setup are refused as a whole; the first is not taken over either, so the
    // setup still says "calm".
    loader->UpdateTimelines({"fight", "more"});
    EXPECT_EQ(loader->TimelineSetups()[0].TimelineName, "calm");
    loader->UpdateTimelines({"fight"});
    EXPECT_EQ(loader->TimelineSetups()[0].TimelineName, "fight");
}

/// A loader that has loaded, or not, as the test says.
class StatedLoader final : public ICinematicLoader {
public:
    explicit StatedLoader(CinematicLoadStatus status) : Status(status) {}
    CinematicLoadStatus LoadStatus() const override { return Status; }
    // Calls back whatever the status says and leaves it as it was. A loader can thus be done and
    // still claim to be loading, which lets the test set statuses and callbacks apart.
    void Load(LoadCallback callback) override { callback(Ref(this)); }
    void Setup(const Ref<Engine::Scene>&, const Ref<ICinematicParams>&) override {}
    void Teardown() override {}
    CinematicLoadStatus Status;
};

// Keeps the text of each handled error in the order it came; the other calls are ignored, so the
// list shows what was handed to HandleError and nothing else.
class CountedErrors final : public IErrorHandlerService {
public:
    void GenerateErrorTelemetry(const Ref<ErrorInfo>&) override {}
    void HandleError(ClientLoggerRequestData::LogLevelEnum, const Ref<ErrorInfo>& info) override {
        Descriptions.push_back(info->Description);
    }
    void Withdraw(const Ref<ErrorInfo>&) override {}
    bool BootflowRestart() override { return false; }
    void HandleSystemCapacity(const Ref<ErrorInfo>&) override {}
    std::vector<String> Descriptions;
};

// A cinematic's status is its scene's, unless a later loader is still loading or failed; a failure stands.
TEST_F(CinematicSceneTest, ACinematicLoadsWhenAllItsLoadersHaveAndFailsWhenOneFails) {
    using enum CinematicLoadStatus;
    const auto shared = Engine::Scenes::Create("Combat_Loaded");
    SceneObject::Create("Stage")->MoveToScene(shared);
    // The rows with Loading and Failed come in both orders, because a failure must stand wherever
    // it is in the list. A loader that is NotStarted does not hold the cinematic back. Where the
    // scene itself was never asked for, the status stays NotStarted although the other loader has
    // succeeded.
    const struct {
        bool sceneLoads;
        std::vector<CinematicLoadStatus> others;
        CinematicLoadStatus status;
    } cases[] = {
        {true, {Loading}, Loading},
        {true, {Loading, Failed}, Failed},
        {true, {Failed, Loading}, Failed},
        {true, {NotStarted}, Success},
        {true, {}, Success},
        {false, {Success}, NotStarted},
        {true, {Loading, Success}, Loading},
    };
    for (const auto& each : cases) {
        const auto params = Make<CinematicParams>(each.sceneLoads ? "Combat_Loaded" : "Combat_Unloaded",
                                                  std::vector<CinematicParams::CinematicTimelineSetup>{}, m_services);
        for (const auto status : each.others) params->AddLoader(Make<StatedLoader>(status));
        int called = 0;
        // Rows marked false never call Load, so their status is that of a cinematic just made.
        if (each.sceneLoads) params->Load([&](const auto&) { ++called; });
        EXPECT_EQ(params->LoadStatus(), each.status) << each.others.size() << " more";
        EXPECT_EQ(called, each.sceneLoads ? 1 : 0) << "once, when every loader is done";
        // Goes with the Load above, so each row gives back the share of the scene that it took
        // before the next row begins.
        if (each.sceneLoads) params->Teardown();
    }
}

// A setup scene that cannot be brought fails the cinematic and says which.
TEST_F(CinematicSceneTest, ACinematicWhoseSetupCannotBeLoadedFailsAndSaysWhich) {
    const auto errors = m_services->Register<IErrorHandlerService>(Make<CountedErrors>());
    const auto params = Make<CinematicParams>(
        "Combat_Missing", std::vector<CinematicParams::CinematicTimelineSetup>{{"Setup_Missing", "calm"}}, m_services);
    int called = 0;
    params->Load([&](const auto&) { ++called; });
    // The callback comes on failure too, and once; a caller has to read the status to learn how
    // the load ended.
    EXPECT_EQ(called, 1);
    EXPECT_EQ(params->LoadStatus(), CinematicLoadStatus::Failed);
    // One error and no more. Its text carries the cinematic's name, the first argument above, and
    // not the name of the setup scene.
    EXPECT_THAT(errors.CastTo<CountedErrors>()->Descriptions,
                ElementsAre("Failed to load cinematic setup Combat_Missing"));
    // A failed cinematic is torn down like any other.
    params->Teardown();
}

// A setup's director is found breadth first: a shallower one before a deeper, the earlier child before the later.
TEST_F(CinematicSceneTest, ASetupsDirectorIsTheShallowestThenEarliestThatPlaysItsTimeline) {
    // The clip's name is what a search compares with the wanted timeline, so each director gets a
    // clip of its own under the given name.
    const auto directing = [](const Ref<SceneObject>& object, const char* timeline) {
        auto clip = Make<Engine::AnimationClip>();
        clip->SetName(timeline);
        const auto director = object->AddComponent<Engine::PlayableDirector>();
        director->SetTimeline(clip);
        return director;
    };
    const auto root = SceneObject::Create("Root");
    directing(root, "other");
    const auto first = SceneObject::Create("First", root);
    // Deep lies below First, the earliest child, so a search going depth first would meet it
    // before Second. That makes the expected answer, Second, proof of the order.
    const auto deep = directing(SceneObject::Create("Deep", first), "calm");
    const auto second = directing(SceneObject::Create("Second", root), "calm");
    // Matches at the same depth as Second but comes later among the children, so it is there to be
    // passed over.
    const auto third = directing(SceneObject::Create("Third", root), "calm");
    const struct {
        const char* timeline;
        Ref<Engine::PlayableDirector> found;
    } cases[] = {
        {"calm", second}, {"other", root->GetComponent<Engine::PlayableDirector>()}, {"", nullptr}, {"storm", nullptr}};
    for (const auto& each : cases)
        EXPECT_EQ(CinematicsSceneAssetLoader::FindDirector(root, each.timeline), each.found) << each.timeline;
    // Begun at First, the search stays below that object: Deep is found although Second is
    // shallower in the whole tree.
    EXPECT_EQ(CinematicsSceneAssetLoader::FindDirector(first, "calm"), deep);
    (void)third;
    Engine::DestroyNow(root);
}

// A clock that stands still until a test moves it, so cooldowns can be checked to the millisecond.
class ManualTime final : public ITimeProvider {
public:
    int64_t NowMillis() const override { return Millis; }
    int64_t Millis = 0;
};

TEST_F(CinematicSceneTest, CombatScenesAreChosenByWeightRulesAndCooldown) {
    // Registered before the panorama manager is made from the same services, so that the manager
    // finds this clock and not a running one.
    const auto time = m_services->Register<ITimeProvider>(Make<ManualTime>());
    SceneObject::Create("Cinematics")->AddComponent<CinematicsManager>();
    const auto node = Make<RuntimeEntity>(EntityId("node"));
    // The node carries its summary and a combat round; with both in place the manager has a combat
    // part, which the assertion below makes sure of before it is used.
    node->AddData(Make<SpaceNodeSummaryData>());
    node->AddData(Make<CombatRoundSummaryData>());
    const auto panorama = Make<PanoramaCinematicsManager>(m_services, Make<ActivityViewSceneRule>(), "", node);
    ASSERT_TRUE(panorama->CombatCinematics());

    const auto Scene = [](const char* name, float weight) {
        auto scene = Make<CombatCinematicsSceneData>();
        scene->CinematicName = name;
        scene->SceneWeight = weight;
        scene->SceneCooldownInMilliseconds = 30000;
        // At time 0 exactly 30000 ms have passed since this, which equals the cooldown, so every
        // scene can be chosen from the start.
        scene->LastTimePlayed = -30000;
        return scene;
    };
    auto config = Make<CombatCinematicsConfig>();
    config->DamageScenes = {Scene("Light", 1), Scene("Heavy", 3)};
    // With a weight of 100 against 4 for the two others, this scene would win about 96 % of the
    // draws if its failing rule were overlooked.
    auto excluded = Scene("Bombers", 100);
    excluded->Rules->Rules = {Make<RuleObject>()};  // a point-of-interest rule, which fails without a node
    config->DamageScenes.push_back(excluded);
    panorama->CombatCinematicsConfig = config;
    // A verb without a list of scenes is an error that names its number, not an empty list that
    // would quietly give no scene.
    EXPECT_THAT(
        [&] { config->ScenesFor(static_cast<CombatEventVerb>(9)); },
        testing::ThrowsMessage<ArgumentError>(testing::StrEq("Unable to setup scene for combat event of type 9")));

    CombatRoundEvent event;
    auto damaged = Make<CombatRoundEventDescription>();
    damaged->Verb = CombatEventVerb::DamagedBy;
    auto departed = Make<CombatRoundEventDescription>();
    departed->Verb = CombatEventVerb::Departed;  // no departure scenes, so never the choice
    // The departure comes first on purpose: the choice has to skip an event without scenes and go
    // on to the next.
    event.Description = {departed, damaged};
    Map<String, int> picks;
    Engine::Random::Seed(11);
    // Choosing does not mark a scene as played. The clock stays at 0 throughout, so if a choice
    // began a cooldown, the scenes would run out after two rounds.
    for (int i = 0; i < 400; ++i) {
        const auto [description, scene] = panorama->CombatCinematics()->ChooseSceneForEvent(event);
        ASSERT_EQ(description, damaged);
        ++picks.GetOrAdd(scene->CinematicName);
    }
    EXPECT_FALSE(picks.Find("Bombers"));
    // Weights 1 and 3 give Heavy 3 / 4 of the choices. Over 400 rounds that share strays by about
    // 0.02, so 0.07 is a little over three times that.
    EXPECT_NEAR(picks.At("Heavy") / 400.0, 0.75, 0.07);

    // A scene played at 0 waits out its cooldown to the millisecond.
    config->DamageScenes[1]->LastTimePlayed = 0;
    // One millisecond short for Heavy, while Light, last played at -30000, has long been ready.
    time->Millis = 29999;
    // A single Light could be luck, as it has one chance in four when both are ready; twenty in a
    // row could not.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(panorama->CombatCinematics()->ChooseSceneForEvent(event).second->CinematicName, "Light");
    config->DamageScenes[0]->LastTimePlayed = 0;
    // With both scenes cooling down and the third barred by its rule there is nothing to choose,
    // and the scene comes back null.
    EXPECT_FALSE(panorama->CombatCinematics()->ChooseSceneForEvent(event).second);
    // Both were last played at 0, so 30000 ms have now passed and the cooldown, whose end is
    // inclusive, is over.
    time->Millis = 30000;
    EXPECT_TRUE(panorama->CombatCinematics()->ChooseSceneForEvent(event).second);
    panorama->Dispose();
}

// A filled slot is an emitter of its own, with the switch of each switch component on an active object below it set on
// it; emptied, it is forgotten by the sound engine with its switches.
TEST_F(CinematicSceneTest, AFilledSlotSetsTheSwitchesBelowItOnItselfAndAnEmptiedOneIsForgotten) {
    using Engine::AkSoundEngine;
    const auto slot = SceneObject::Create("Slot")->AddComponent<CinematicShipController>();
    const auto hull = SceneObject::Create("Hull", slot->GetSceneObject());
    const auto Switch = [](const Ref<SceneObject>& object, uint32_t group, uint32_t value) {
        const auto trigger = object->AddComponent<Engine::SwitchTrigger>();
        trigger->GroupId = group;
        trigger->ValueId = value;
        // Set to manual, so that the component does not set its switch by itself and any switch
        // found later was set by the slot.
        trigger->Trigger = Engine::SwitchTrigger::Moment::Manual;
        return trigger;
    };
    // Three places below the slot: group 11 on its direct child, 12 one level deeper, and 14 on an
    // object that is switched off. Each has its own group, so the results cannot overwrite one
    // another.
    Switch(hull, 11, 1);
    Switch(SceneObject::Create("Engine", hull), 12, 2);
    const auto folded = SceneObject::Create("Folded", hull);
    Switch(folded, 14, 4);
    folded->SetActive(false);
    // The hull was put below the slot by hand, without InstantiateShip; after this frame the slot
    // has taken it up and set its switches.
    StepFrames();
    // Asks for the switch as set on the slot's own object, which is where the sounds of its ship
    // are to find it.
    const auto switchOf = [&](uint32_t group) { return AkSoundEngine::GetSwitch(group, slot->GetSceneObject()); };
    EXPECT_EQ(switchOf(11), 1u);
    EXPECT_EQ(switchOf(12), 2u);
    EXPECT_EQ(switchOf(14), AkSoundEngine::InvalidId) << "below an inactive object";
    EXPECT_EQ(AkSoundEngine::GetSwitch(11, hull), AkSoundEngine::InvalidId) << "set on the slot, not where it sits";

    slot->DestroyShip();
    EXPECT_EQ(switchOf(11), AkSoundEngine::InvalidId);
    // Filling the slot goes over the objects below it once more, so the switch that was forgotten
    // with the emitter is set again.
    slot->InstantiateShip("", nullptr, 0, -1, nullptr);
    EXPECT_EQ(switchOf(12), 2u) << "filled again";
}

TEST_F(CinematicSceneTest, AShipTrackWritesFullyWeightedClipsAndRestoresTheSlotAtTheEnd) {
    // The director's tracks are named by a text, Kind, so the kinds have to be registered before a
    // director evaluates them.
    RegisterCinematicTracks();
    const auto rig = SceneObject::Create("Rig");
    const auto slot = SceneObject::Create("Slot", rig)->AddComponent<CinematicShipController>();
    StepFrames();
    // Set before the listener is added, so this change is not in the list. It is the state that
    // the track must put back when it ends.
    slot->Shield.SetValue(true);
    std::vector<bool> shields;
    slot->Shield.Changed.Add([&](int, bool on) { shields.push_back(on); });
    int shots = 0;
    // Adds 1 when the laser goes on and 0 when it goes off, so it counts the shots and not every
    // change.
    slot->Laser01.Changed.Add([&](int, bool on) { shots += on; });
    const auto Clip = [](float start, bool laser) {
        auto behaviour = Make<CinematicShipBehaviour>();
        behaviour->Laser01 = laser;
        behaviour->AttackMode = true;
        // A clip lasts one second and eases in over its first 0.2. One that starts at 1 is at full
        // weight from 1.2, so 1.1 falls within the blend and 1.5 well after it.
        return Engine::TimelineClip{.Start = start, .Duration = 1, .EaseIn = 0.2F, .Template = behaviour};
    };
    // The slot's authored aim, which a clip's manual target replaces while it plays.
    const auto authored = SceneObject::Create("Authored", rig)->AddComponent<CinematicShipTargetController>();
    slot->TargetController = authored;
    slot->TargetTiming = 0.5F;
    const auto aimed = SceneObject::Create("Aimed", rig)->AddComponent<CinematicShipTargetController>();
    // Begins at 2, just where the first clip ends, and has a target and timing of its own, so the
    // hand-over from one clip to the next can be checked.
    auto second = Clip(2, true);
    second.Template.As<CinematicShipBehaviour>()->ManualTarget = aimed;
    second.Template.As<CinematicShipBehaviour>()->ManualTargetTiming = 2;
    const auto director = rig->AddComponent<Engine::TimelineDirector>();
    director->Tracks = {{.Kind = "CinematicShipTrack", .Binding = slot, .Clips = {Clip(1, true), second}}};

    director->Evaluate(0.5F, 0.1F);  // before the first clip: the switches are cleared
    EXPECT_FALSE(slot->Shield.Value());
    director->Evaluate(1.1F, 0.1F);  // blending in
    EXPECT_FALSE(slot->AttackMode.Value());
    EXPECT_EQ(slot->TargetController, authored);
    // At full weight the clip's own aim replaces the authored one, even though the clip has none:
    // the slot's target becomes null and its timing the clip's default of 1.
    director->Evaluate(1.5F, 0.1F);
    EXPECT_FALSE(slot->TargetController) << "the clip names no target";
    EXPECT_FLOAT_EQ(slot->TargetTiming, 1);
    director->Evaluate(2.5F, 0.1F);  // a second clip that keeps the laser on fires nothing more
    EXPECT_TRUE(slot->AttackMode.Value());
    // The laser is on in both clips, and a watchable value tells changes only, so passing from one
    // to the other is no new shot.
    EXPECT_EQ(shots, 1);
    EXPECT_EQ(slot->TargetController, aimed);
    EXPECT_FLOAT_EQ(slot->TargetTiming, 2);

    director->SetEnabled(false);  // the graph stops: the slot is put back, then cleared
    EXPECT_THAT(shields, ElementsAre(false, true, false)) << "cleared at the start, back on at the stop, then off";
    EXPECT_FALSE(slot->Laser01.Value());
    // Unlike the switches, the aim is not cleared after it is put back: the authored target and
    // its timing remain.
    EXPECT_EQ(slot->TargetController, authored);
    EXPECT_FLOAT_EQ(slot->TargetTiming, 0.5F);
    EXPECT_FALSE(director->IsRunning());
}

TEST_F(CinematicSceneTest, ACameraTrackBlendsTheCamerasOfTwoClips) {
    RegisterCinematicTracks();
    const auto rig = SceneObject::Create("Rig");
    const auto brain = SceneObject::Create("Camera", rig)->AddComponent<Engine::CameraBrain>();
    std::vector<Ref<CinematicCameraChooser>> choosers;
    std::vector<Engine::TimelineClip> clips;
    for (const char* name : {"A", "B"}) {
        const auto chooserObject = SceneObject::Create(name, rig);
        const auto camera =
            SceneObject::Create(String(name) + "Cam", chooserObject)->AddComponent<Engine::VirtualCamera>();
        const auto chooser = chooserObject->AddComponent<CinematicCameraChooser>();
        // With a single camera in each chooser the draw has no choice, so the test knows which
        // camera belongs to which clip.
        chooser->VirtualCameras = {{.VirtualCamera = camera}};
        auto shot = Make<CameraChooserShotPlayable>();
        shot->VirtualCameraChooser = chooser;
        // A runs from 0 to 2 and B from 1 to 3. The second they share is both A's ease-out and B's
        // ease-in, so there the two weights add up to 1.
        clips.push_back(
            {.Start = clips.empty() ? 0.0F : 1.0F, .Duration = 2, .EaseIn = 1, .EaseOut = 1, .Template = shot});
        choosers.push_back(chooser);
    }
    const auto director = rig->AddComponent<Engine::TimelineDirector>();
    director->Tracks = {{.Kind = "CameraShotChooserTrack", .Binding = brain, .Clips = clips}};
    director->Evaluate(1.7F, 0.1F);  // A fades out at 0.3, B fades in at 0.7
    EXPECT_EQ(brain->OverrideOutgoing(), choosers[0]->VirtualCamera());
    EXPECT_EQ(brain->OverrideIncoming(), choosers[1]->VirtualCamera());
    // The weight belongs to the incoming camera: at 1.7, B has been easing in for 0.7 of its one
    // second.
    EXPECT_NEAR(brain->OverrideWeight(), 0.7F, 1e-5);
    // Disabling the director stops its graph, and the brain is then free of the track's cameras.
    director->SetEnabled(false);
    EXPECT_FALSE(brain->HasOverride());
}

TEST_F(CinematicSceneTest, SplineConstraintsFollowTheirSplineByPercentAndByClip) {
    RegisterCinematicTracks();
    const auto spline = SceneObject::Create("Spline")->AddComponent<BezierSpline>();
    // Each knot is given with its two handles, 10 to either side. Between the knots the curve thus
    // has the control points 0, 10, 90 and 100 on the x axis.
    spline->AddKnot(Vector3(0), Vector3(-10, 0, 0), Vector3(10, 0, 0));
    spline->AddKnot(Vector3(100, 0, 0), Vector3(90, 0, 0), Vector3(110, 0, 0));
    const auto follower = SceneObject::Create("Follower")->AddComponent<SplineConstraint>();
    follower->Spline = spline;
    StepFrames();
    // Applies the constraint directly, so every position can be read without stepping a frame in
    // between.
    const auto At = [&](float percent) {
        follower->PositionPercent = percent;
        follower->Apply();
        return follower->GetTransform()->Position();
    };
    EXPECT_NEAR(At(150).x, 100, 0.01);  // an open spline stops at its end
    // The percentage goes by length along the spline. Taken as the curve's own parameter, 0.25
    // would give about 18.4 with these handles, far outside the margin.
    EXPECT_NEAR(At(25).x, 25, 0.5);
    // Closing the spline turns the clamp into a wrap: -25 becomes 75.
    spline->SetClosed(true);        // out and back again: 75 % is halfway back
    EXPECT_NEAR(At(-25).x, 50, 2);  // the way back bulges past the ends, so only near the middle

    spline->SetClosed(false);
    auto clip = Make<SplineConstraintPlayable>();
    clip->Spline = spline;
    // The clip counts in fractions where the constraint counts in percent. One second into its two
    // it is halfway from 0.2 to 0.8, so at 0.5, and half of the open spline lies at x = 50.
    clip->StartPercent = 0.2F;
    clip->EndPercent = 0.8F;
    // Has no constraint component of its own; the track moves the bound transform itself.
    const auto rider = SceneObject::Create("Rider");
    const auto director = rider->AddComponent<Engine::TimelineDirector>();
    director->Tracks = {
        {.Kind = "SplineConstraintTrack",
         .Binding = rider->GetTransform(),
         .Clips = {{.Start = 0, .Duration = 2, .Template = clip}, {.Start = 0, .Duration = 0, .Template = clip}}}};
    director->Evaluate(1, 0.1F);  // halfway through the clip; the one of no length is skipped
    EXPECT_NEAR(rider->GetTransform()->Position().x, 50, 0.5);
}

TEST_F(CinematicSceneTest, SoundAndEffectClipsFireOnceAtFullWeightASoundOnlyWithItsCameraInUse) {
    RegisterCinematicTracks();
    // Notes the name of each posted sound in order and leaves everything else to the quiet audio
    // it extends.
    struct Heard final : QuietAudio {
        void PostEvent(const Ref<IBraskSound>& sound, const Emitter&) override {
            Posted.push_back(sound->SoundName.Str());
        }
        std::vector<std::string> Posted;
    };
    const auto audio = m_services->Register<IAudioService>(Make<Heard>()).CastTo<Heard>();
    const auto rig = SceneObject::Create("Rig");
    // A camera counts as in use while its object is active, so the flag sets that.
    const auto camera = [&](const char* name, bool inUse) {
        const auto object = SceneObject::Create(name, rig);
        object->SetActive(inUse);
        return object->AddComponent<Engine::VirtualCamera>();
    };
    const auto wide = camera("Wide", true), close = camera("Close", false);
    // Without a camera the sound depends on its clip's weight alone; with one it must also wait
    // for that camera. At 0.2 the clip has full weight, which it keeps until its end at 2.
    const auto sound = [](const char* name, Ref<Engine::VirtualCamera> shot = nullptr) {
        auto clip = Make<BraskAudioPlayable>();
        clip->BraskSound = Make<BraskSound>();
        clip->BraskSound->SoundName = name;
        clip->VirtualCamera = std::move(shot);
        return Engine::TimelineClip{.Start = 0, .Duration = 2, .EaseIn = 0.2F, .Template = clip};
    };
    const auto spark = SceneObject::Create("Spark");
    const auto effect = [&](Ref<Engine::Transform> at) {
        auto clip = Make<VfxInstantiatorPlayable>();
        clip->Prefab = spark;
        clip->Transform = std::move(at);
        return Engine::TimelineClip{.Start = 0, .Duration = 2, .EaseIn = 0.2F, .Template = clip};
    };
    const auto director = rig->AddComponent<Engine::TimelineDirector>();
    // Two entries are there to stay without effect: the sound track bound to no object, whose clip
    // must not post, and the effect clip without a transform, which has no place to put its copy.
    director->Tracks = {
        {.Kind = "BraskAudioTrack",
         .Binding = rig,
         .Clips = {sound("Boom"), sound("Wide", wide), sound("Close", close)}},
        {.Kind = "BraskAudioTrack", .Clips = {sound("Unbound")}},
        {.Kind = "VfxInstantiatorTrack", .Clips = {effect(rig->GetTransform()), effect(nullptr)}},
    };
    // Copies are found among the scenes' root objects by their name. The original is called plain
    // Spark and so is not counted.
    const auto sparks = [] {
        return std::ranges::count_if(Engine::Scenes::AllRoots(),
                                     [](const auto& root) { return root->Name() == "Spark(Clone)"; });
    };

    director->Evaluate(0.1F, 0.1F);  // still blending in
    EXPECT_THAT(audio->Posted, testing::IsEmpty());
    // Three evaluations at full weight, so a clip that fired on each of them would show up three
    // times.
    for (float time : {0.5F, 1.0F, 1.5F}) director->Evaluate(time, 0.1F);
    EXPECT_THAT(audio->Posted, ElementsAre("Boom", "Wide")) << "once each, and only the camera in use";
    EXPECT_EQ(sparks(), 1) << "and no effect without a place";

    // The clip called Close has been at full weight since 0.2 without its camera. Being held back
    // does not use up its one firing, and 1.8 is still before its end at 2, so it can fire now.
    close->GetSceneObject()->SetActive(true);
    director->Evaluate(1.8F, 0.1F);
    EXPECT_THAT(audio->Posted, ElementsAre("Boom", "Wide", "Close")) << "its camera came into use while it was full";
}

}  // namespace
}  // namespace Brask
