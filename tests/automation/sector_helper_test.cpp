#include <gmock/gmock.h>

#include <optional>

#include "automation/helpers/brask_test_helper.h"
#include "automation/helpers/sector_test_helper.h"
#include "automation/register_types.h"
#include "automation/suite_step_fixture.h"
#include "automation/taf_brask.h"
#include "components/definitions/galaxy.h"
#include "components/definitions/space_nodes.h"
#include "components/messages/conflicts.h"
#include "components/messages/player_base.h"
#include "components/messages/players.h"
#include "components/messages/sectors.h"
#include "components/messages/stationed_fleets.h"
#include "components/runtime/scene_data.h"
#include "components/runtime/sector_data.h"
#include "foundation/entity/entity_template.h"
#include "foundation/input/input_manager.h"
#include "services/game/player/player_base_utility_service.h"
#include "services/game/world/active_sector_service.h"
#include "services/game/world/entity_selection_service.h"
#include "support/game/debug_requests_stand_in.h"
#include "support/game/taf_test_thread.h"
#include "taf/engine_proxy.h"
#include "taf/taf_core.h"
#include "ui/binding/ui_action_registry.h"
#include "world/cameras/camera_fixture.h"

namespace Brask::Automation {
namespace {

Ref<RuntimeEntity> Node(const String& templateName, const String& id, Vector2 position = {}) {
    auto node = Make<RuntimeEntity>(EntityId(id));
    node->SetTemplate(Make<EntityTemplate>(templateName));
    node->AddData<PositionData>()->Position = position;
    return node;
}

TEST(SectorTestHelper, NamesSectorsPlanetsAndNodesAsTheGameObjectsCarryThem) {
    const std::vector<std::pair<String, String>> sectors = {{"Velmora", "sec_velmora"},
                                                            {"sec_quillan", "sec_quillan"},
                                                            {"SEC_Karsek", "sec_karsek"},
                                                            {"old_sec_aurelon", "old_sec_aurelon"}};
    for (const auto& [name, complete] : sectors)
        EXPECT_EQ(SectorTestHelper::GetCompleteSectorName(name), complete) << name;

    EXPECT_EQ(SectorTestHelper::GetPlanetShortName("pln_velmora"), "velmora");
    EXPECT_EQ(SectorTestHelper::GetPlanetShortName("velmora"), "velmora");
    EXPECT_EQ(SectorTestHelper::GetPlanetShortName("pln_aurelon_prime"), "aurelon_prime");

    // Asteroids are many of one template, so their objects carry the entity's id too.
    EXPECT_EQ(SectorTestHelper::GetSpaceNodeName(*Node("poi_asteroid_chromium", "sec_velmora_asteroid_0-1")),
              "poi_asteroid_chromium_sec_velmora_asteroid_0-1");
    EXPECT_EQ(SectorTestHelper::GetSpaceNodeName(*Node("pln_velmora", "node-7")), "pln_velmora");
}

TEST(SectorTestHelper, CornerSelectionReplacesTheCandidateOnlyWhenANodeIsBetterOnBothAxes) {
    const auto topLeft = [](const Vector2& n, const Vector2& c) { return n.x < c.x && n.y > c.y; };
    const std::vector<Ref<RuntimeEntity>> nodes = {Node("pln_a", "a", {0, 0}), Node("pln_b", "b", {-5, 0}),
                                                   Node("pln_c", "c", {-3, 4}), Node("pln_d", "d", {-10, 10})};
    EXPECT_EQ(SectorTestHelper::SelectRuntimeEntityByCondition(topLeft, nodes)->TemplateName(), "pln_d");
    // Further left at the same height does not win: the first of a tie stays.
    const std::vector<Ref<RuntimeEntity>> level = {Node("pln_a", "a", {0, 0}), Node("pln_b", "b", {-5, 0})};
    EXPECT_EQ(SectorTestHelper::SelectRuntimeEntityByCondition(topLeft, level)->TemplateName(), "pln_a");
    EXPECT_THROW(SectorTestHelper::SelectRuntimeEntityByCondition(topLeft, {}), InvalidOperationError);
}

// Which nodes a suite sends to and mines at: a node is held by the computer when its "None" entry counts a fleet, and
// by an enemy when the opposing side's entry does; an entry that counts none, or another side's, holds nothing.
TEST(SectorTestHelper, ANodeIsHeldByTheComputerOrAnEnemyOnlyWhereItsEntryCountsAFleet) {
    const auto stationed = [](std::initializer_list<std::pair<const char*, int64_t>> counts) {
        auto aggregate = Make<StationedFleetsAggregateData>();
        for (const auto& [faction, count] : counts) {
            auto entry = Make<StationedFleetsFactionAggregateData>();
            entry->PlayerCount = count;
            aggregate->StationedFleetsFactionAggregates.Set(faction, entry);
        }
        return aggregate;
    };
    const struct {
        const char* Case;
        Ref<StationedFleetsAggregateData> Fleets;
        bool Computer;
        bool Enemy;
    } cases[] = {
        {"nothing stationed", nullptr, false, false},
        {"an empty map", stationed({}), false, false},
        {"a computer fleet", stationed({{"None", 1}}), true, true},
        {"the computer's entry counting none", stationed({{"None", 0}}), false, false},
        {"the opposing side", stationed({{"Insurgency", 2}}), false, true},
        {"the player's own side", stationed({{"Dominion", 3}}), false, false},
        {"the opposing side's entry counting none", stationed({{"Insurgency", 0}, {"Dominion", 1}}), false, false},
    };
    for (const auto& each : cases) {
        const auto node = Node("pln_velmora", "node-1");
        if (each.Fleets) node->AddOrOverride(each.Fleets);
        EXPECT_EQ(SectorTestHelper::IsPVEFleetAtSpaceNode(*node), each.Computer) << each.Case;
        EXPECT_EQ(SectorTestHelper::IsEnemyNPCAtSpaceNode(each.Fleets, "Insurgency"), each.Enemy) << each.Case;
    }
}

/// The sectors of the galaxy and the active sector's nodes, as the suites read them on the game side.
class SectorHelperTest : public SuiteStepFixture {
protected:
    SectorHelperTest() {
        Services->Register<IUIActionRegistry>(Make<UIActionRegistry>());
        Services->Register<IEntitySelectionService>(Make<EntitySelectionService>(*Services));
        Services->Register<IActiveSectorService>(Make<ActiveSectorService>(*Services))->SetSectorId(EntityId("sector"));
    }
};

// The suites play in frontier sectors: those whose type is the frontier's or left empty. A galaxy without one fails the
// step that asks.
TEST_F(SectorHelperTest, TheFrontierSectorsAreThoseOfTheFrontiersTypeOrOfNone) {
    const std::pair<const char*, const char*> sectors[] = {{"sec_velmora", "frontier_sector"},
                                                           {"sec_quillan", ""},
                                                           {"sec_karsek", "core_sector"},
                                                           {"sec_aurelon", "Frontier_Sector"}};
    for (const auto& [name, type] : sectors) {
        Define(name, {});
        Push(name, {With<SectorDefinitionData>([&](auto& d) { d.SectorType = type; })}, name);
    }
    std::vector<String> frontier;
    EXPECT_EQ(Failure([&] { frontier = SectorTestHelper::GetFrontierSectors(); }), "");
    EXPECT_THAT(frontier, testing::UnorderedElementsAre("sec_velmora", "sec_quillan"));

    for (const auto& [name, type] : sectors) Destroy(Store()->GetEntity(EntityId(name)));
    Push("sec_karsek", {With<SectorDefinitionData>([](auto& d) { d.SectorType = "core_sector"; })}, "sec_karsek");
    EXPECT_THAT(Failure([] { SectorTestHelper::GetFrontierSectors(); }),
                testing::HasSubstr("Unable to get list of sectors"));
}

// A suite moves the camera to a node only when the node is out of view: a node in view is one whose scene object is
// pooled and seen. The answer waits for the node's object; a name that no node of the sector has is out of view at
// once.
TEST_F(SectorHelperTest, ANodeIsInViewOnceItsObjectIsPooledAndSeen) {
    const auto node = [&](const char* id, const char* templateName, std::optional<bool> seen) {
        DataList datas = {Make<SpaceNodeSummaryData>()};
        if (seen) {
            datas.push_back(Make<PooledAssetData>());
            datas.push_back(With<CullingData>([&](auto& d) { d.IsVisible = *seen; }));
        }
        Define(templateName, {});
        return Push(id, datas, templateName);
    };
    const auto seen = node("n1", "pln_velmora", true), unseen = node("n2", "pln_quillan", false),
               waiting = node("n3", "pln_karsek", std::nullopt);
    Push("sector", {})->AddOrModify<SectorSpaceNodeData>()->SpaceNodes = {seen, unseen, waiting};
    std::vector<String> all;
    EXPECT_EQ(Failure([&] { all = SectorTestHelper::GetAllSpaceNodes(); }), "");
    EXPECT_THAT(all, testing::ElementsAre("pln_velmora", "pln_quillan", "pln_karsek"))
        << "seen or not, in the sector's order";

    const auto inView = [&](
                            const char* name, const std::function<void()>& frame = [] {}) {
        bool answer = false;
        EXPECT_EQ(Failure([&] { answer = SectorTestHelper::IsSpaceNodeInCurrentView(name); }, frame), "") << name;
        return answer;
    };
    EXPECT_TRUE(inView("pln_velmora"));
    EXPECT_TRUE(inView("TAF pln_velmora icon")) << "a text that holds the node's name";
    EXPECT_FALSE(inView("pln_quillan"));
    EXPECT_FALSE(inView("pln_nowhere"));

    int frames = 0;
    EXPECT_TRUE(inView("pln_karsek", [&] {
        if (++frames == 5)
            waiting->AddOrOverride(
                DataList{Make<PooledAssetData>(), With<CullingData>([](auto& d) { d.IsVisible = true; })});
    })) << "asked again until the object came";
    EXPECT_GE(frames, 5);
}

// A suite that asks for a node, a sector or a field the game does not show is told which it lacks.
TEST_F(SectorHelperTest, ASuiteIsToldWhichNodeSectorOrFieldTheGameLacks) {
    Push("me", {With<PlayerSummaryData>([](auto& d) {
             d.Contents = With<PlayerSummaryContentsData>([](auto& c) { c.Faction = "Dominion"; });
         })});
    Push("sec_karsek", {With<SectorDefinitionData>([](auto& d) {
             d.SectorType = "capital_sector";
             d.Faction = "Insurgency";
         })},
         "sec_karsek");
    auto& nodes = Push("sector", {})->AddOrModify<SectorSpaceNodeData>()->SpaceNodes;
    EXPECT_THAT(Failure([] { SectorTestHelper::GetRandomSpaceNode(); }),
                testing::HasSubstr("The sector has no space nodes"));
    auto pirates = Make<StationedFleetsAggregateData>();
    auto entry = Make<StationedFleetsFactionAggregateData>();
    entry->PlayerCount = 1;
    pirates->StationedFleetsFactionAggregates.Set("None", entry);
    Define("pln_pirates", {});
    nodes.Add(Push("pln_pirates", {With<SpaceNodeSummaryData>([](auto&) {}), pirates}, "pln_pirates"));

    const struct {
        const char* Case;
        std::function<void()> Step;
        const char* Words;
    } cases[] = {
        {"every node held by the computer", [] { SectorTestHelper::GetRandomSpaceNode(); },
         "Every space node drawn in"},
        {"no planet", [] { SectorTestHelper::GetSpaceNode(SpaceNodeKind::Planet); },
         "Could not find space node of type: Planet"},
        {"no conflict", [] { SectorTestHelper::GetSpaceNode(SpaceNodeKind::Conflict); },
         "Could not find space node of type: Conflict"},
        {"no node of no kind but the computer's", [] { SectorTestHelper::GetSpaceNode(SpaceNodeKind::None); },
         "Could not find space node of type: None"},
        {"only the other side's capital", [] { SectorTestHelper::GetCapitalSector(); }, "Unable to get capital sector"},
    };
    for (const auto& each : cases) EXPECT_THAT(Failure(each.Step), testing::HasSubstr(each.Words)) << each.Case;
    EXPECT_THROW(SectorTestHelper::SelectAsteroidFieldDataByCondition([](auto&, auto&) { return true; }, {}),
                 InvalidOperationError);
}

// A suite that moves its base picks a frontier sector at peace whose capital takes a base: a sector without a conflict
// summary, one at war and one whose capital is no place for a base are passed over.
TEST_F(SectorHelperTest, ABaseMovesOnlyToAFrontierSectorAtPeaceWhoseCapitalTakesABase) {
    Define("tpl_habitable", {With<SpaceNodeTemplateData>([](auto& d) { d.PlayerBaseAllowed = true; })});
    Define("tpl_barren", {With<SpaceNodeTemplateData>([](auto& d) { d.PlayerBaseAllowed = false; })});
    Define("pln_green", {With<SpaceNodeDefinitionData>([](auto& d) { d.SpaceNodeTemplate = "tpl_habitable"; })});
    Define("pln_rock", {With<SpaceNodeDefinitionData>([](auto& d) { d.SpaceNodeTemplate = "tpl_barren"; })});
    const struct {
        const char* Sector;
        const char* Capital;
        std::optional<bool> AtWar;  ///< None: no conflict summary.
    } sectors[] = {
        {"sec_peace", "pln_green", false}, {"sec_unknown", "pln_green", std::nullopt}, {"sec_war", "pln_green", true},
        {"sec_barren", "pln_rock", false}, {"sec_nowhere", "pln_missing", false},
    };
    for (const auto& each : sectors) {
        Define(each.Sector, {});
        DataList datas = {With<SectorDefinitionData>([&](auto& d) { d.CapitalSpaceNode = each.Capital; })};
        if (each.AtWar) {
            datas.push_back(With<SectorSummaryData>([&](auto& d) {
                d.ConflictSummary = With<ConflictSummaryData>([&](auto& c) { c.Active = *each.AtWar; });
            }));
        }
        Push(each.Sector, datas, each.Sector);
    }
    std::vector<String> chosen;
    EXPECT_EQ(Failure([&] { chosen = SectorTestHelper::GetFrontierSectorsNotInConflictWithHabitableCapital(); }), "");
    EXPECT_THAT(chosen, testing::ElementsAre("sec_peace"));
}

// A fight is sought where a battle runs, the other side stands or the computer does; a node where only the player's
// side stands is passed over, and a sector without any such node fails the step.
TEST_F(SectorHelperTest, AFightIsSoughtWhereABattleRunsOrTheOtherSideOrTheComputerStands) {
    Push("me", {With<PlayerSummaryData>([](auto& d) {
             d.Contents = With<PlayerSummaryContentsData>([](auto& c) { c.Faction = "Dominion"; });
         })});
    const auto node = [&](const char* name, bool battle, std::initializer_list<std::pair<const char*, int64_t>> held) {
        auto fleets = Make<StationedFleetsAggregateData>();
        for (const auto& [faction, count] : held) {
            auto entry = Make<StationedFleetsFactionAggregateData>();
            entry->PlayerCount = count;
            fleets->StationedFleetsFactionAggregates.Set(faction, entry);
        }
        if (!Definitions->TryGetDefinition(name)) Define(name, {});
        return Push(name, {With<SpaceNodeSummaryData>([&](auto& d) { d.BattleActive = battle; }), fleets}, name);
    };
    const struct {
        const char* Case;
        std::vector<Ref<RuntimeEntity>> Nodes;
        const char* Chosen;
    } cases[] = {
        {"a battle", {node("pln_own", false, {{"Dominion", 2}}), node("pln_battle", true, {})}, "pln_battle"},
        {"the other side",
         {node("pln_own", false, {{"Dominion", 2}}), node("pln_enemy", false, {{"Insurgency", 1}})},
         "pln_enemy"},
        {"the computer",
         {node("pln_quiet", false, {{"Insurgency", 0}}), node("pln_pirates", false, {{"None", 1}})},
         "pln_pirates"},
        {"nothing to fight", {node("pln_own", false, {{"Dominion", 2}}), node("pln_quiet", false, {})}, nullptr},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Case);
        auto& nodes = Push("sector", {})->AddOrModify<SectorSpaceNodeData>()->SpaceNodes;
        nodes.Clear();
        for (const auto& node : each.Nodes) nodes.Add(node);
        String chosen;
        const std::string failure = Failure([&] { chosen = SectorTestHelper::GetSpaceNodeThatCanBattle(); });
        if (each.Chosen) {
            EXPECT_EQ(failure, "");
            EXPECT_EQ(chosen, each.Chosen);
        } else {
            EXPECT_THAT(failure, testing::HasSubstr("Could not find space node to use for battle"));
        }
    }
}

// A planet of a biome is the first of the active sector whose node template names the biome, in any letter case.
TEST_F(SectorHelperTest, APlanetOfABiomeIsTheFirstWhoseNodeTemplateNamesIt) {
    Define("pln_ember", {With<SpaceNodeDefinitionData>([](auto& d) { d.SpaceNodeTemplate = "tpl_planet_lava_10"; })});
    Define("pln_frost", {With<SpaceNodeDefinitionData>([](auto& d) { d.SpaceNodeTemplate = "tpl_planet_ice_10"; })});
    Define("pln_cinder", {With<SpaceNodeDefinitionData>([](auto& d) { d.SpaceNodeTemplate = "tpl_planet_lava_20"; })});
    auto& planets = Push("sector", {})->AddOrModify<SectorSpaceNodeData>()->Planets;
    for (const auto& planet :
         {Push("ember", {}, "pln_ember"), Push("frost", {}, "pln_frost"), Push("cinder", {}, "pln_cinder")})
        planets.Add(planet);
    const std::pair<const char*, const char*> cases[] = {{"Lava", "ember"}, {"ice", "frost"}, {"desert", ""}};
    for (const auto& [biome, planet] : cases) {
        String found = "(not asked)";
        EXPECT_EQ(Failure([&] { found = SectorTestHelper::GetPlanetInSectorWithBiome(biome); }), "");
        EXPECT_EQ(found, planet) << biome;
    }
}

// A fleet is sent to mine at the first asteroid with resources where no battle runs and neither the computer nor the
// other side stands: a planet, a spent rock, a fight, pirates and the enemy are each passed over.
TEST_F(SectorHelperTest, AFleetMinesAtTheFirstFreeAsteroidWithResources) {
    Push("me", {With<PlayerSummaryData>([](auto& d) {
             d.Contents = With<PlayerSummaryContentsData>([](auto& c) { c.Faction = "Dominion"; });
         })});
    using Type = SpaceNodeTemplateData::NodeTypeEnum;
    const auto kind = [&](const char* name, Type type, bool resources) {
        Define(name, {With<SpaceNodeTemplateData>([&](auto& d) {
                   d.NodeType = type;
                   if (resources) d.MiningResources = Make<Generated::DataComponents::ItemWithAmountData>();
               })});
    };
    kind("tpl_rock", Type::Asteroid, true);
    kind("tpl_spent", Type::Asteroid, false);
    kind("tpl_world", Type::Planet, true);
    const auto node = [&](const char* id, const char* nodeTemplate, bool battle,
                          std::initializer_list<std::pair<const char*, int64_t>> held) {
        if (!Definitions->TryGetDefinition("poi_asteroid_ore")) Define("poi_asteroid_ore", {});
        auto fleets = Make<StationedFleetsAggregateData>();
        for (const auto& [faction, count] : held) {
            auto entry = Make<StationedFleetsFactionAggregateData>();
            entry->PlayerCount = count;
            fleets->StationedFleetsFactionAggregates.Set(faction, entry);
        }
        return Push(id,
                    {With<SpaceNodeDefinitionData>([&](auto& d) { d.SpaceNodeTemplate = nodeTemplate; }),
                     With<SpaceNodeSummaryData>([&](auto& d) { d.BattleActive = battle; }), fleets},
                    "poi_asteroid_ore");
    };
    auto& nodes = Push("sector", {})->AddOrModify<SectorSpaceNodeData>()->SpaceNodes;
    for (const auto& each :
         {node("world", "tpl_world", false, {}), node("spent", "tpl_spent", false, {}),
          node("fight", "tpl_rock", true, {}), node("pirates", "tpl_rock", false, {{"None", 1}}),
          node("enemy", "tpl_rock", false, {{"Insurgency", 2}}), node("free", "tpl_rock", false, {{"Dominion", 1}})})
        nodes.Add(each);
    String found;
    EXPECT_EQ(Failure([&] { found = SectorTestHelper::FindSpaceNodeThatCanBeMinedInAsteroidField(); }), "");
    EXPECT_EQ(found, "poi_asteroid_ore_free");
}

// The steps that would set up what a suite needs leave alone what is already so: a base already on the planet is not
// moved, a battle is not started where one runs, and a planet and sector that already belong to the player's side are
// not handed over again; whatever is not so yet is asked of the server.
TEST_F(SectorHelperTest, StepsThatSetTheWorldUpAskNothingOfWhatIsAlreadySo) {
    Push("me", {With<PlayerSummaryData>([](auto& d) {
                    d.Contents = With<PlayerSummaryContentsData>([](auto& c) { c.Faction = "Dominion"; });
                }),
                With<PlayerBaseUpdateData>([](auto& d) { d.HomePOI = RefTo("home"); })});
    Define("pln_velmora", {});
    Push("home", {}, "pln_velmora");
    Services->Register<IPlayerBaseUtilityService>(Make<PlayerBaseUtilityService>(*Services));
    const auto debug = Services->Register<IDebugRequests>(Make<RecordingDebugRequests>());
    std::vector<String> pressed;
    const AutomationPoint<const String&>::Listener press = [&](const String& path) {
        pressed.push_back(path);
        return true;
    };
    TAFBrask::OnClickButton.Add(press);
    TAFBrask::OnTapSelectableEntry.Add(press);
    EXPECT_EQ(Failure([] { SectorTestHelper::RelocateBase("pln_velmora"); }), "");
    EXPECT_TRUE(pressed.empty()) << "the base is on that planet already";
    EXPECT_TRUE(debug->Sent.empty());
    TAFBrask::OnClickButton.Remove(press);
    TAFBrask::OnTapSelectableEntry.Remove(press);

    const auto node =
        Push("node-1", {With<SpaceNodeSummaryData>([](auto& d) { d.BattleActive = true; })}, "pln_velmora");
    Services->GetProvider<IEntitySelectionService>()->SetSelectedEntity(node);
    EXPECT_EQ(Failure([] { SectorTestHelper::StartBattleAtPOI(); }), "");
    EXPECT_TRUE(debug->Sent.empty()) << "a battle runs there";
    node->Current<SpaceNodeSummaryData>()->BattleActive = false;
    EXPECT_EQ(Failure([] { SectorTestHelper::StartBattleAtPOI(); }), "");
    EXPECT_EQ(debug->Sent, std::vector<String>{"CreateBattleInPlace node-1"});

    const struct {
        const char* Planet;
        const char* Sector;
        std::vector<String> Sent;
    } cases[] = {
        {"Dominion", "Dominion", {}},
        {"Insurgency", "Dominion", {"SetPOIFaction node-1 Dominion"}},
        {"Dominion", "None", {"SetSectorFaction sector Dominion"}},
        {"None", "Insurgency", {"SetPOIFaction node-1 Dominion", "SetSectorFaction sector Dominion"}},
    };
    for (const auto& each : cases) {
        Push("sector", {With<FactionData>([&](auto& d) { d.Faction = each.Sector; })});
        Push("node-1", {With<FactionData>([&](auto& d) { d.Faction = each.Planet; })});
        debug->Sent.clear();
        EXPECT_EQ(Failure([&] { SectorTestHelper::SetPOIAndSectorFaction(node); }), "");
        EXPECT_EQ(debug->Sent, each.Sent) << each.Planet << " planet in a " << each.Sector << " sector";
    }
}

/// A sector map with a world camera and three asteroid fields whose icons stand apart, and no nodes in view yet. A
/// mineable rock comes into view once the camera rests over the field that holds it, as the sector map would load it.
class SectorFieldsTest : public SectorHelperTest {
protected:
    SectorFieldsTest() {
        InputManager::InitializeInputManager();
        Services->Register<ICameraService>(Make<CameraService>());
        BraskBinderUtils::SetUiServiceContext(Services);
        Engine::Scenes::SetActive(Engine::Scenes::Create("SectorMap"));
        m_rig = CameraRig::Build();
        StepFrames(1);
        Push("me", {With<PlayerSummaryData>([](auto& d) {
                 d.Contents = With<PlayerSummaryContentsData>([](auto& c) { c.Faction = "Dominion"; });
             })});
        Define("tpl_rock", {With<SpaceNodeTemplateData>([](auto& d) {
                   d.NodeType = SpaceNodeTemplateData::NodeTypeEnum::Asteroid;
                   d.MiningResources = Make<Generated::DataComponents::ItemWithAmountData>();
               })});
        Define("poi_asteroid_ore", {});
        Fields({"north", "south", "east"});
        for (const auto& [name, at] : {std::pair{"ai_north", Vector3(40, 0, 60)},
                                       {"ai_south", Vector3(-40, 0, -60)},
                                       {"ai_east", Vector3(70, 0, -10)}})
            Engine::SceneObject::Create(name)->GetTransform()->SetPosition(at);
    }

    void Fields(std::vector<String> ids) {
        Push("sector", {With<SectorDefinitionData>([&](auto& d) {
                 for (const auto& id : ids)
                     d.AsteroidFields.push_back(With<AsteroidFieldData>([&](auto& f) { f.Id = id; }));
             })})
            ->AddOrModify<SectorSpaceNodeData>();
    }

    /// Where the camera comes to rest, in order; the rock shows once it rests at `rockAt`.
    std::function<void()> Watch(std::optional<Vector3> rockAt) {
        return [this, rockAt] {
            const bool moving = m_rig.Touch->IsAnimating();
            // The pose of the last frame of a move: the mode that the move hands over to reads its own a frame later.
            if (moving) {
                m_lastMoved = m_rig.Touch->CurrentPose()->Position;
            } else if (m_lastMoved) {
                m_rests.push_back(*std::exchange(m_lastMoved, std::nullopt));
            }
            if (rockAt && !moving && !m_rests.empty() && glm::distance(m_rests.back(), *rockAt) < 1 && !m_rock) {
                m_rock = Push("rock",
                              {With<SpaceNodeDefinitionData>([](auto& d) { d.SpaceNodeTemplate = "tpl_rock"; }),
                               Make<SpaceNodeSummaryData>()},
                              "poi_asteroid_ore");
                Store()->GetEntity(EntityId("sector"))->Current<SectorSpaceNodeData>()->SpaceNodes.Add(m_rock);
            }
        };
    }

    CameraRig m_rig;
    std::vector<Vector3> m_rests;
    std::optional<Vector3> m_lastMoved;
    Ref<RuntimeEntity> m_rock;
};

// With no rock to mine in view, the camera is taken over each asteroid field in turn until one shows, and no further;
// when none does, the step fails.
TEST_F(SectorFieldsTest, ARockToMineIsSoughtOverEachAsteroidFieldInTurn) {
    String found;
    EXPECT_EQ(Failure([&] { found = SectorTestHelper::WaitForSpaceNodeThatCanBeMined(); }, Watch(Vector3(-40, 0, -60))),
              "");
    EXPECT_EQ(found, "poi_asteroid_ore_rock");
    EXPECT_THAT(m_rests, testing::ElementsAre(NearVector(Vector3(40, 0, 60), 1), NearVector(Vector3(-40, 0, -60), 1)))
        << "north, then south, where the rock shows; east is not visited";

    Fields({"north"});
    Store()->GetEntity(EntityId("sector"))->Current<SectorSpaceNodeData>()->SpaceNodes.Clear();
    m_rests.clear();
    EXPECT_THAT(Failure([&] { found = SectorTestHelper::WaitForSpaceNodeThatCanBeMined(); }, Watch(std::nullopt)),
                testing::HasSubstr("Unable to find space node to mine"));
    EXPECT_EQ(m_rests.size(), 1u);
}

// A node that is not in view is looked for again as the camera starts towards each asteroid field; one found nowhere
// fails the camera step that asked, and the camera ends over the last field.
TEST_F(SectorFieldsTest, ANodeOutOfViewIsLookedForTowardsEachFieldAndFailsWhenFoundNowhere) {
    EXPECT_THAT(Failure([] { SectorTestHelper::SetCameraToPoi("poi_asteroid_ore_rock"); }, Watch(std::nullopt)),
                testing::HasSubstr("Unable to find poi poi_asteroid_ore_rock"));
    EXPECT_EQ(Failure([] { BraskTestHelper::WaitUntilCameraAnimation(); }, Watch(std::nullopt)), "");
    ASSERT_FALSE(m_rests.empty());
    EXPECT_THAT(m_rests.back(), NearVector(Vector3(70, 0, -10), 1));
}

}  // namespace
}  // namespace Brask::Automation
