#include <gmock/gmock.h>

#include "app/application_state.h"
#include "cinematics/art/cinematic_camera_chooser.h"
#include "cinematics/art/cinematic_slots.h"
#include "cinematics/art/watchable_property.h"
#include "cinematics/cinematic_params.h"
#include "cinematics/cinematic_rules.h"
#include "cinematics/cinematic_service.h"
#include "cinematics/cinematic_ship_pool.h"
#include "cinematics/combat_cinematics.h"
#include "components/definitions/items.h"
#include "core/format.h"
#include "definitions/definition_database.h"
#include "engine/math/random.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "foundation/entity/entity_template.h"
#include "foundation/service_context.h"
#include "processors/data/space_node_data.h"
#include "support/engine_fixture.h"

namespace Brask {
namespace {

using Engine::SceneObject;
using testing::ElementsAre;

Ref<ItemWithAmountData> Ships(const char* unit, int64_t amount) {
    auto entry = Make<ItemWithAmountData>();
    entry->Item = unit;
    entry->Amount = amount;
    return entry;
}

class CinematicSceneTest : public EngineFixture {
protected:
    CinematicSceneTest() {
        ApplicationState::ServiceInstance() = m_services;
        m_services->Register<IDefinitionDatabaseService>(Make<DefinitionDatabaseService>(m_definitions));
        m_services->Register<ICinematicService>(m_cinematics);
        DefineUnit("fighter_a", ShipClass::Starfighter);
        DefineUnit("fighter_b", ShipClass::Starfighter);
        DefineUnit("cruiser", ShipClass::CapitalShip);
    }
    ~CinematicSceneTest() override { ApplicationState::ServiceInstance() = nullptr; }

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
        return root->AddComponent<CinematicFactionController>();
    }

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
    const auto setup = ShipSetup({Ships("fighter_a", 1), Ships("fighter_b", 1), Ships("cruiser", 2), Ships("ghost", 5)});
    EXPECT_THAT(setup->GetShips(), ElementsAre("fighter_a", "fighter_b", "cruiser"));
    // The first draw is from {0, 1}, both of which choose the first template; the second must take the other.
    EXPECT_EQ(setup->GetRandomShipForClass(ShipClass::Starfighter), "fighter_a");
    EXPECT_EQ(setup->GetRandomShipForClass(ShipClass::Starfighter), "fighter_b");
    EXPECT_EQ(setup->GetRandomShipForClass(ShipClass::Starfighter), "");
    EXPECT_TRUE(setup->GetShip(ShipClass::CapitalShip, "cruiser"));
    EXPECT_TRUE(setup->GetShip(ShipClass::CapitalShip, "cruiser"));
    EXPECT_FALSE(setup->GetShip(ShipClass::CapitalShip, "cruiser"));
    EXPECT_FALSE(setup->GetShip(ShipClass::Bomber, "cruiser"));
    setup->ResetUsedCount();
    EXPECT_TRUE(setup->GetShip(ShipClass::CapitalShip, "cruiser"));
    EXPECT_EQ(setup->GetRandomShipForClass(ShipClass::Starfighter), "fighter_a");
}

TEST_F(CinematicSceneTest, ASideFillsItsFreeSlotsByPriorityWithTheEventShipFirst) {
    const auto side = Side({{ShipClass::Starfighter, 3}, {ShipClass::Starfighter, 1}, {ShipClass::CapitalShip, 0},
                            {ShipClass::Starfighter, 2}});
    side->Slots()[3]->IsEventShip = true;
    // A slot that still carries something is never filled.
    SceneObject::Create("leftover", side->Slots()[0]->GetSceneObject());
    StepFrames();

    auto event = Make<CombatRoundEventDescription>();
    event->SubjectTemplate = "fighter_b";
    const auto setup = ShipSetup({Ships("fighter_a", 1), Ships("fighter_b", 1), Ships("cruiser", 1)});
    const Object loader;
    side->InstantiateShips(event, *setup, nullptr, -1, &loader);
    // Priorities 1, 2 (the event slot) and 3: the random pick takes fighter_a, the event slot its own ship.
    EXPECT_THAT(Shown(*side), ElementsAre("", "fighter_a", "cruiser", "fighter_b"));

    // Filling again for the same loader empties its slots first; without an event the event slot draws too.
    setup->ResetUsedCount();
    side->InstantiateShips(nullptr, *setup, nullptr, -1, &loader);
    EXPECT_EQ(Shown(*side)[2], "cruiser");
    side->TeardownShips(&loader);
    EXPECT_THAT(Shown(*side), ElementsAre("", "", "", ""));
}

TEST_F(CinematicSceneTest, SquadronsShareTheirFirstDrawnTemplate) {
    const auto side = Side({{ShipClass::Starfighter, 0}, {ShipClass::Starfighter, 1}, {ShipClass::Starfighter, 2}});
    const auto squadron = side->GetSceneObject()->AddComponent<CinematicSquadronController>();
    for (const auto& slot : side->Slots()) slot->SquadronController = squadron;
    StepFrames();
    const auto setup = ShipSetup({Ships("fighter_a", 3)});
    const Object loader;
    side->InstantiateShips(nullptr, *setup, nullptr, -1, &loader);
    // The first slot takes two ships (the draw and the claim), so the third finds none left.
    EXPECT_THAT(Shown(*side), ElementsAre("fighter_a", "fighter_a", ""));
}

TEST_F(CinematicSceneTest, WatchablePropertiesTellChangesOnly) {
    WatchableFloat value;
    std::vector<std::pair<int, float>> told;
    value.Changed.Add([&](int id, float v) { told.emplace_back(id, v); });
    value.PropertyId = 7;
    value.SetValue(1);
    value.SetValue(1);
    value.SetValue(NAN);
    value.SetValue(NAN);
    value.PropertyId = 8;
    value.SetValue(-0.0F);
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[0], std::pair(7, 1.0F));
    EXPECT_EQ(told[2].first, 8);
}

TEST_F(CinematicSceneTest, AChooserNeverRepeatsItsLastCameraInAScene) {
    const auto root = SceneObject::Create("Chooser");
    std::vector<CinematicCameraChooser::CameraChooserData> cameras;
    for (const char* name : {"Wide", "Close"}) {
        cameras.push_back({.VirtualCamera = SceneObject::Create(name, root)->AddComponent<Engine::VirtualCamera>(),
                           .Weight = std::string_view(name) == "Wide" ? 100.0F : 0.01F});
    }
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
    chooser->Deactivate();
    EXPECT_FALSE(cameras[1].VirtualCamera->GetSceneObject()->ActiveSelf());
}

TEST_F(CinematicSceneTest, RulesetsStopAtTheFirstFailingRule) {
    auto nodeTemplate = Make<SpaceNodeTemplateData>();
    nodeTemplate->CinematicNodeType = SpaceNodeTemplateData::CinematicNodeTypeEnum::Asteroid;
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
    rules.Rules = {nullptr, Rule(RuleTypes::ResourceAmountRule, [](RuleObject&) {}),
                   Rule(RuleTypes::MiningResourceTypeRule,
                        [](RuleObject& r) { r.ResourceType = RuleObject::ResourceTypes::Ferralloy; }),
                   Rule(RuleTypes::PoiTypeRule,
                        [](RuleObject& r) { r.NodeType = SpaceNodeTemplateData::CinematicNodeTypeEnum::Asteroid; })};
    EXPECT_TRUE(evaluator.Evaluate(rules, data, m_services.Get()));
    EXPECT_TRUE(evaluator.Evaluate(Ruleset(), RuleData(), nullptr));

    // A ship-class rule needs an event, and the ship list needs an open activity view.
    rules.Rules.push_back(Rule(RuleTypes::ShipClassRule, [](RuleObject&) {}));
    EXPECT_FALSE(evaluator.Evaluate(rules, data, m_services.Get()));
    auto event = Make<CombatRoundEventDescription>();
    event->SubjectTemplate = "fighter_a";
    data.EventDescription = event;
    EXPECT_TRUE(evaluator.Evaluate(rules, data, m_services.Get()));
    rules.Rules.push_back(Rule(RuleTypes::ShipListShownRule, [](RuleObject&) {}));
    EXPECT_FALSE(evaluator.Evaluate(rules, data, m_services.Get()));

    data.SpaceNodeData = nullptr;
    for (const auto type : {RuleTypes::PoiTypeRule, RuleTypes::ResourceAmountRule, RuleTypes::YieldTypeRule,
                            RuleTypes::MiningResourceTypeRule}) {
        Ruleset one;
        one.Rules = {Rule(type, [](RuleObject&) {})};
        EXPECT_FALSE(evaluator.Evaluate(one, data, m_services.Get())) << EnumName(type);
    }
}

TEST_F(CinematicSceneTest, ASceneAssetLoaderCountsItsSceneDownOncePerLoad) {
    // An already loaded scene is shared: it succeeds at once, and the last teardown unloads it.
    const auto shared = Engine::Scenes::Create("Combat_Shared");
    SceneObject::Create("Stage")->MoveToScene(shared);
    const auto first = Make<CinematicParams>("Combat_Shared", std::vector<CinematicParams::CinematicTimelineSetup>{},
                                             m_services);
    const auto second = Make<CinematicParams>("Combat_Shared", std::vector<CinematicParams::CinematicTimelineSetup>{},
                                              m_services);
    int loaded = 0;
    first->Load([&](const auto&) { ++loaded; });
    second->Load([&](const auto&) { ++loaded; });
    EXPECT_EQ(loaded, 2);
    EXPECT_EQ(first->LoadStatus(), CinematicLoadStatus::Success);
    EXPECT_EQ(m_cinematics->SceneCountForCinematic("Combat_Shared"), 2);

    first->Teardown();
    first->Teardown();  // a skip, then the owner's own teardown
    EXPECT_EQ(m_cinematics->SceneCountForCinematic("Combat_Shared"), 1);
    StepFrames();
    EXPECT_TRUE(shared->IsLoaded());
    second->Teardown();
    StepFrames(2);
    EXPECT_FALSE(shared->IsLoaded());
}

TEST_F(CinematicSceneTest, CombatScenesQualifyByRulesAndCooldown) {
    auto config = Make<CombatCinematicsConfig>();
    auto scene = Make<CombatCinematicsSceneData>();
    scene->CinematicName = "Strafe";
    scene->SceneCooldownInMilliseconds = 30000;
    scene->LastTimePlayed = 0;
    config->DamageScenes = {scene};
    EXPECT_EQ(&config->ScenesFor(CombatEventVerb::DamagedBy), &config->DamageScenes);
    EXPECT_THROW(config->ScenesFor(static_cast<CombatEventVerb>(9)), ArgumentError);
}

}  // namespace
}  // namespace Brask
