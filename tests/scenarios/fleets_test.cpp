#include <gmock/gmock.h>

#include <set>
#include <tuple>

#include "automation/game_side_handlers.h"
#include "automation/helpers/brask_test_helper.h"
#include "automation/register_types.h"
#include "automation/suites/commander_menu_tests.h"
#include "components/definitions/faction.h"
#include "components/definitions/items.h"
#include "components/instances/fleet_strength.h"
#include "components/messages/commanders.h"
#include "components/messages/fleets.h"
#include "components/messages/player_base.h"
#include "components/messages/sectors.h"
#include "components/messages/unit_stacks.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "contracts/world/i_game_camera.h"
#include "devserver/game/commander_orders.h"
#include "devserver/game/debug_orders.h"
#include "devserver/game/fleet_orders.h"
#include "engine/audio/sound_engine.h"
#include "engine/canvas/button.h"
#include "engine/canvas/canvas_image.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/graphic.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/toggle.h"
#include "engine/canvas/world_text.h"
#include "engine/math/rect.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/drawable.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_object.h"
#include "foundation/automation/taf_brask.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/framework_data.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "processors/fleets/fleet_utility.h"
#include "screens/fleet/commander_and_fleets_data_provider.h"
#include "screens/fleet/commander_screen_providers.h"
#include "screens/fleet/commander_slot_model.h"
#include "screens/fleet/create_fleet_units_data_provider.h"
#include "screens/shared/fleet/commander_flagship_model.h"
#include "screens/shared/fleet/commander_model.h"
#include "screens/shared/fleet/fleet_model.h"
#include "screens/shared/fleet/skill_tree_model.h"
#include "screens/shared/fleet/unit_class_strength_model.h"
#include "screens/shared/fleet/unit_template_model.h"
#include "screens/store/inventory_store_data_provider.h"
#include "server_api/requests/i_consumable_requests_service.h"
#include "services/game/inventory/i_inventory_service.h"
#include "services/game/settings/shared_constants_service.h"
#include "services/game/world/entity_selection_service.h"
#include "support/game/game_scenario.h"
#include "support/game/server_battles.h"
#include "support/game/taf_test_thread.h"
#include "support/heard_sounds.h"
#include "taf/engine_proxy.h"
#include "taf/taf_core.h"
#include "ui/binding/models/image_models.h"
#include "world/fleets/space_node_activity.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/content/ftue_unit_stack.h"

namespace Brask {
namespace {

using Json = nlohmann::json;

constexpr const char* Sector = "sec_aurelon";

/// A new Dominion player with the one commander that the faction starts with, driving the fleet and commander screens
/// from the HUD against the dev server.
class Fleets : public GameScenario {
protected:
    void EnterGame() {
        Start(Engine::DisplayMode::Offscreen);
        Tap(MessageBoxButton);
        AnswerFirstRunQuestions();
        CreatePlayerInCode("Wren", "Dominion");
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
        m_playerId = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().ToString().Str();
        ASSERT_TRUE(Await([] { return CommanderCount() == 1; })) << Log();
        ReadDialogues();
    }

    /// Reads to their end the dialogues and tutorial pages that the player's tasks open over the HUD.
    void ReadDialogues() {
        constexpr const char* Next = "DialogueMenu/Box/Buttons/NextButton";
        constexpr const char* TutorialNext = "TutorialPanel/Card/AdvanceTutorialButton";
        const auto shows = [](const char* path) { return Engine::SceneObject::Find(path) && CanSee(path); };
        Step(30);
        for (int page = 0; page < 60; ++page) {
            if (shows(Next)) {
                Tap(Next);
            } else if (shows(TutorialNext)) {
                Tap(TutorialNext);
            } else if (!IsIn("global", "Dialogue")) {
                break;
            } else {
                Step(10);
            }
            Step(10);
        }
    }

    template <class T = ModelBase>
    static Ref<T> ModelAt(std::string_view key) {
        const auto parsed = UIDataKey::CreateDataKey(key);
        return parsed ? Services().GetProvider<IUIDataProvidingService>()->TryGetModel<T>(*parsed) : nullptr;
    }
    static int CommanderCount() {
        const auto all = ModelAt<ListModelCollection>("PlayerCommanders.All");
        return all ? all->Count() : -1;
    }
    static Ref<CommanderSlotModel> Slot(int index) {
        const auto all = ModelAt<ListModelCollection>("PlayerCommanders.All");
        const auto proxy = all && index < all->Count() ? all->Item(index).As<ProxyModel>() : nullptr;
        return proxy ? proxy->TryCastReferencedModel<CommanderSlotModel>() : nullptr;
    }
    static Ref<RuntimeEntity> Entity(const std::string& id) {
        return Services().EntityManager()->GetEntity(EntityId(id));
    }
    static void Navigate(const char* transition) {
        Services().GetProvider<INavigationService>()->HandleNavigationRequest(String(transition));
    }
    static void Select(const Ref<RuntimeEntity>& entity) {
        Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(entity);
    }
    /// Runs the server's world on its own thread.
    void OnServer(const std::function<void(DevServer::LiveWorld&)>& action) {
        m_server.Invoke([&] { action(m_server.Game().Live()); });
    }

    /// Opens the sector of the player's home and waits for it.
    void OpenSector() {
        const auto navigation = Services().GetProvider<INavigationService>();
        navigation->PropertyBlock()->SetProperty("Sector", String(Sector));
        Navigate("enter_sector");
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
    }
    /// A node of the sector other than the player's home, as the client knows it.
    std::string OtherNode() {
        std::string node;
        OnServer([&](DevServer::LiveWorld& world) {
            const auto player = world.FindPlayer(m_playerId);
            for (const auto& candidate : world.Galaxy()->GetSectorByTemplate(String(Sector))->SpaceNodes) {
                if (candidate->Id != player->HomeSpaceNodeId && node.empty()) node = candidate->Id.Str();
            }
        });
        return node;
    }

    /// Another node of the sector than the player's home and `other`.
    std::string OtherNodeThan(const std::string& other) {
        std::string node;
        OnServer([&](DevServer::LiveWorld& world) {
            const auto player = world.FindPlayer(m_playerId);
            for (const auto& candidate : world.Galaxy()->GetSectorByTemplate(String(Sector))->SpaceNodes) {
                if (candidate->Id != player->HomeSpaceNodeId && candidate->Id.Str() != other && node.empty())
                    node = candidate->Id.Str();
            }
        });
        return node;
    }
    /// Selects the first commander of the HUD's strip, which opens its details.
    void OpenDetails() {
        ReadDialogues();
        Tap("CommandersStrip/Strip/List/Content/Commanders/TAFSortedCommandersSlot_0/CommanderHud_pfb/"
            "CommanderOpenDetailButton_VISBOUND");
        ASSERT_TRUE(Await([] { return IsIn("global", "MainHud Commander Details"); })) << StateOf("global") << Log();
        ASSERT_TRUE(AwaitWidget("MainHudCommanderDetails/Header/SkillsButton")) << Log();
        const auto backing = UiDriver::Find<Engine::CanvasImage>("MainHudCommanderDetails");
        EXPECT_GE(backing->GetColor().A * backing->Tint().A, 0.999f) << "the scene shows through the details";
    }
    /// From the commander's profile, which a commander's "Skills" opens, on to its skill trees.
    void OpenSkillTrees() {
        ASSERT_TRUE(Await([] { return IsIn("global", "Buff List"); })) << StateOf("global") << Log();
        ASSERT_TRUE(AwaitWidget("CommanderDetailsMenu/Content/CommanderProfile/btn_Neutral_pfb")) << Log();
        Tap("CommanderDetailsMenu/Content/CommanderProfile/btn_Neutral_pfb");
        ASSERT_TRUE(Await([] { return IsIn("global", "SkillTrees"); })) << StateOf("global") << Log();
    }
    /// Lets time pass for the client and the server alike, a second at a time, until the condition holds.
    bool PassOnBoth(const std::function<bool()>& condition, int seconds) {
        for (int second = 0; second < seconds; ++second) {
            if (condition()) return true;
            m_server.AdvanceClock(std::chrono::seconds(1));
            Pass(1);
            Step(5);
        }
        return Await(condition);
    }
    bool Sent(const std::string& path) {
        const auto paths = m_server.RequestPaths();
        return std::find(paths.begin(), paths.end(), path) != paths.end();
    }
    static std::string Deployed(const char* button) {
        return std::string(
                   "MainHudCommanderDetails/Selected_Deployed_VISBOUND/Contents/ScrollView/ViewPort/Content/"
                   "ActionButtonContainer/") +
               button;
    }

    /// Sends the first commander's fleet to another node of the home sector, holds the clock while it is on its way,
    /// and opens the commander's details.
    void OpenTheDetailsOfAFleetOnItsWay() {
        EnterGame();
        OpenSector();
        const std::string node = OtherNode();
        ASSERT_TRUE(Await([&] { return Entity(node) != nullptr; })) << Log();
        LaunchStarfighters(node, false);
        ASSERT_TRUE(Await([] { return !Slot(0)->FleetRef().IsEmpty(); })) << Log();
        const auto fleet = Slot(0)->GetFleetModel();
        ASSERT_TRUE(fleet && Await([&] { return fleet->IsTravelling(); })) << Log();
        m_server.HoldClock();
        if (!IsIn("global", "MainHud Commander Details")) OpenDetails();
    }

    /// Launches a fleet of three starfighters from the server's side, as the creation screen would.
    std::string LaunchStarfighters(const std::string& node, bool returnTrip) {
        std::string fleetId;
        OnServer([&](DevServer::LiveWorld& world) {
            auto params = Make<FleetCreateParamsData>();
            params->CommanderId = RuntimeEntityRef(EntityId(world.FindPlayer(m_playerId)->Commanders.front()->Id));
            params->AutoReturn = returnTrip;
            params->Units = {{"ship_dominion_starfighter", 3}};
            fleetId = DevServer::FleetOrders(world, m_playerId).Launch(node, *params)->FleetId.ToString().Str();
        });
        return fleetId;
    }
    /// The starfighters shown beside the node for the fleets stationed there, or none.
    static Ref<Engine::SceneObject> ShipsShownAt(const std::string& node) {
        const auto entity = Entity(node);
        const auto data = entity ? entity->Current<SceneObjectData>() : nullptr;
        if (!data || !data->SceneObject) return nullptr;
        for (const auto& slot : data->SceneObject->GetComponentsInChildren<PatrolStarFighterNode>()) {
            const auto ships = slot->Instance();
            if (ships && ships->ActiveInHierarchy()) return ships;
        }
        return nullptr;
    }
    /// What keeps the ships from view: "off the screen" when the box round what they draw leaves it, and whatever of
    /// the screens' widgets lies over its middle or a corner.
    static std::vector<std::string> WhatHidesTheShips(const Ref<Engine::SceneObject>& ships) {
        const auto camera = IGameCamera::Active()->Camera();
        const auto drawn = ships->GetComponentsInChildren<Engine::Drawable>();
        if (drawn.empty()) return {"nothing drawn"};
        Engine::Bounds world = drawn.front()->WorldBounds();
        for (const auto& part : drawn) world.Encapsulate(part->WorldBounds());
        Vector2 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3 at =
                world.Center + world.Extents * Vector3(corner & 1 ? 1 : -1, corner & 2 ? 1 : -1, corner & 4 ? 1 : -1);
            const Vector3 shown = camera->WorldToScreenPoint(at);
            low = glm::min(low, Vector2(shown));
            high = glm::max(high, Vector2(shown));
        }
        std::vector<std::string> hiding;
        if (!(low.x > 0 && low.y > 0 && high.x < Engine::Screen::Size().x && high.y < Engine::Screen::Size().y))
            hiding.push_back(
                fmt::format("off the screen from {:.0f}, {:.0f} to {:.0f}, {:.0f}", low.x, low.y, high.x, high.y));
        for (const Vector2& at : {(low + high) * 0.5f, low, high, Vector2(low.x, high.y), Vector2(high.x, low.y)}) {
            if (const Ref<Engine::Graphic> over = Engine::EventSystem::Raycast(at))
                hiding.push_back(fmt::format("{} at {:.0f}, {:.0f}", over->GetSceneObject()->Path().Str(), at.x, at.y));
        }
        return hiding;
    }

    /// The cantina reaches level 2, which has room for a second commander; returns its id.
    std::string RaiseTheCantinaToLevel2() { return RaiseTheCantinaTo(2); }
    std::string RaiseTheCantinaTo(int level) {
        std::string cantinaId;
        OnServer([&](DevServer::LiveWorld& world) {
            for (const auto& building : world.FindPlayer(m_playerId)->Buildings) {
                if (building->Template != "bld_dominion_cantina") continue;
                building->Level = level;
                cantinaId = building->Id.Str();
            }
        });
        m_server.Push(m_playerId,
                      {{"BuildingUpdate",
                        {{"message_template", {{"identifier", cantinaId}, {"template", "bld_dominion_cantina"}}},
                         {"owner", m_playerId},
                         {"slot_id", 4},
                         {"level", level}}}});
        EXPECT_TRUE(Await([&] {
            const auto cantina = Entity(cantinaId);
            const auto instance = cantina ? cantina->Current<BuildingInstanceData>() : nullptr;
            return instance && instance->Level == level;
        })) << Log();
        return cantinaId;
    }
    /// Recruits these commanders on the server, as the recruit screen would.
    void RecruitOnServer(std::initializer_list<const char*> names) {
        OnServer([&](DevServer::LiveWorld& world) {
            DevServer::CommanderOrders orders(world, m_playerId);
            for (const char* name : names) {
                RecruitCommanderRequestData request;
                request.Template = "commander_dominion";
                request.Name = name;
                request.Race = "race_human";
                request.Avatar = "commander_avatar_dominion_2";
                orders.Recruit(request);
            }
        });
    }

    std::string m_playerId;
};

TEST_F(Fleets, ACommanderLaunchesAFleetThatTravelsArrivesAndIsRecalled) {
    EnterGame();
    OpenSector();
    const std::string node = OtherNode();
    ASSERT_TRUE(Await([&] { return Entity(node) != nullptr; })) << "the client knows the node " << node << Log();
    Select(Entity(node));

    // The HUD's strip lists the commander; its details offer a new fleet, which opens the creation screen.
    OpenDetails();
    EXPECT_TRUE(Slot(0)->IsSelected());
    Tap("MainHudCommanderDetails/FleetTemplate_VISBOUND/Buttons/CreateButtonContainer/btn_Create");
    ASSERT_TRUE(Await([] { return IsIn("global", "GlobalCreateFleet"); })) << StateOf("global") << Log();
    ASSERT_TRUE(AwaitWidget(
        "CreateFleetMenu/CenterElement/Units/Rows/TAFShip_ship_dominion_starfighter/AssignControls/PlusButton/"
        "btn_Plus_pfb"))
        << Log();
    SaveScreenshot("create_fleet_empty");
    // The server previews the commander's fleet on the commander, and the figures below are read with that preview.
    const auto commander = Slot(0)->GetCommanderModel()->Entity();
    ASSERT_TRUE(Await([&] {
        const auto preview = commander ? commander->Current<BuffedFleetPreviewData>() : nullptr;
        return preview && preview->Stats.Contains("ship_dominion_starfighter");
    })) << Log();
    const auto send = ModelAt<ModelBase>("AssignedUnits")->TryGetOwnActionContext("SendFleet");
    EXPECT_EQ(send->Context(), ActionContextValue::Invalid) << "no ships, no fleet";
    const auto shown = [](const char* path) {
        const auto object = Engine::SceneObject::Find(path);
        return object && object->ActiveInHierarchy();
    };
    constexpr const char* NoShips = "CreateFleetMenu/CenterElement/FleetStats/NoShipsHint";
    ASSERT_TRUE(Await([&] { return shown(NoShips); })) << "the dim Send fleet says why" << Log();
    EXPECT_EQ(UiDriver::Find<Engine::CanvasText>(NoShips)->Text(), "Add ships to the fleet to send it.");
    EXPECT_FALSE(shown("CreateFleetMenu/CenterElement/FleetStats/OverSizeHint"));
    // A test that drives the screen hears of each ship added.
    const auto events = std::make_shared<std::vector<String>>();
    AutomationExchange::Install({.Register = [](const String&, const AutomationHandler&) {},
                                 .Unregister = [](const String&, const AutomationHandler&) {},
                                 .Answer =
                                     [events](const String& name, Values args) {
                                         if (name == TAFBrask::MsgGameEvent) events->push_back(args.at(0).ToString());
                                     }});
    for (int i = 0; i < 3; ++i)
        Tap("CreateFleetMenu/CenterElement/Units/Rows/TAFShip_ship_dominion_starfighter/AssignControls/PlusButton/"
            "btn_Plus_pfb");
    EXPECT_EQ(*events, std::vector<String>(3, "UnitAdded"));
    EXPECT_EQ(send->Context(), ActionContextValue::Valid);
    EXPECT_EQ(ModelAt<PrimitiveModel>("Fleet.Size")->AsInt(), 3) << "three fighters; the flagship takes no room";
    EXPECT_TRUE(Await([&] { return !shown(NoShips); })) << "and no longer once it has ships";
    const auto text = [](const char* path) { return UiDriver::Find<Engine::CanvasText>(path)->Text(); };
    EXPECT_TRUE(Await([&] { return text("CreateFleetMenu/CenterElement/FleetStats/Size/Value") == "3 / 40"; }))
        << "of as many as the commander leads: " << text("CreateFleetMenu/CenterElement/FleetStats/Size/Value");
    EXPECT_EQ(text("CreateFleetMenu/CenterElement/FleetStats/Strength/Flagship"), "474 from the flagship");
    // The fighters mine too: 1,300 of cargo at 1,800 an hour fill in 43 min 20 s.
    EXPECT_EQ(text("CreateFleetMenu/CenterElement/FleetStats/Mining/Caption"), "Mines 1800 an hour, hold full in");
    EXPECT_EQ(text("CreateFleetMenu/CenterElement/FleetStats/Mining/Value"), "43m20s");
    SaveScreenshot("create_fleet");
    // The rows' counts and buttons stand in columns, whatever the names' lengths.
    std::vector<float> columns;
    for (const auto& row : UiDriver::Find("CreateFleetMenu/CenterElement/Units/Rows")->Children()) {
        if (!row->ActiveInHierarchy()) continue;
        columns.push_back(row->FindChild("AssignControls")->GetComponent<Engine::RectTransform>()->WorldCorners()[0].x);
    }
    ASSERT_GE(columns.size(), 2u);
    for (const float x : columns) EXPECT_FLOAT_EQ(x, columns.front());
    Tap("CreateFleetMenu/CenterElement/FleetStats/Buttons/btn_Deploy");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();

    // The fleet comes pushed, travels on the map and arrives.
    ASSERT_TRUE(Await([] { return Slot(0)->FleetRef().IsEmpty() == false; })) << [&] {
        std::string summary;
        for (const auto& request : m_server.Requests()) summary += request.Summary() + "\n";
        return summary;
    }() << Log();
    const std::string fleetId = Slot(0)->FleetRef().EntityId().ToString().Str();
    const auto fleet = Slot(0)->GetFleetModel();
    ASSERT_TRUE(Await([&] { return fleet->IsTravelling(); })) << Log();
    EXPECT_EQ(fleet->Status(), "Travelling");
    const auto object = [&] {
        const auto entity = Entity(fleetId);
        const auto data = entity ? entity->Current<SceneObjectData>() : nullptr;
        return data ? data->SceneObject : nullptr;
    };
    ASSERT_TRUE(Await([&] { return object() != nullptr; })) << "the fleet is drawn on the map" << Log();
    // Its travel starts a little after the order, by the server's clock; the client's may trail it.
    const Vector3 start = object()->GetTransform()->LocalPosition();
    EXPECT_TRUE(PassOnBoth([&] { return glm::distance(object()->GetTransform()->LocalPosition(), start) > 0.1f; }, 5))
        << "it moves";
    SaveScreenshot("fleet_travelling");
    ASSERT_TRUE(PassOnBoth([&] { return !fleet->IsTravelling(); }, 120)) << Log();
    EXPECT_TRUE(Await([&] { return fleet->Status() == "Deployed"; })) << fleet->Status();

    // Recalled from the commander's details, it goes home and the commander is free again.
    OpenDetails();
    ASSERT_TRUE(AwaitWidget(Deployed("RecallButton_VISBOUND"))) << Log();
    ASSERT_TRUE(
        Await([&] { return fleet->TryGetOwnActionContext("Retreat")->Context() == ActionContextValue::Valid; }));
    SaveScreenshot("commander_details_arrived");
    Tap(Deployed("RecallButton_VISBOUND"));
    ASSERT_TRUE(Await([&] { return Sent("/fleet/recall/" + fleetId); })) << Log();
    ASSERT_TRUE(Await([&] { return fleet->IsTravelling(); })) << "on its way home" << Log();
    ASSERT_TRUE(PassOnBoth([&] { return !Entity(fleetId); }, 120)) << "the fleet lands at home" << Log();
    ASSERT_TRUE(Await([] { return !Slot(0)->GetCommanderModel()->IsDeployed(); })) << Log();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(Fleets, AFleetShowsTheStrengthThatTheCombatViewRatesItsShipsAt) {
    EnterGame();
    OpenSector();
    const std::string node = OtherNode();
    ASSERT_TRUE(Await([&] { return Entity(node) != nullptr; })) << Log();
    const std::string fleetId = LaunchStarfighters(node, false);
    ASSERT_TRUE(PassOnBoth([&] { return Entity(fleetId) && Entity(fleetId)->Current<FleetSummaryData>(); }, 10))
        << Log();
    std::vector<std::pair<String, int32_t>> ships;
    OnServer([&](DevServer::LiveWorld& world) {
        for (const auto& stack : world.Galaxy()->GetFleet(String(fleetId))->Units)
            ships.emplace_back(stack->Type, stack->ActiveCount);
    });
    ASSERT_EQ(ships.size(), 2u) << "the starfighters and the flagship";

    // The combat view rates each stack by its unit's definition and the combat settings' scalar.
    const auto templates = Services().EntityManager()->EntityTemplateProvider();
    const float scalar = Services().GetProvider<ISharedConstantsService>()->GetFleetStrengthScalar();
    FleetStrength rated;
    for (const auto& [type, count] : ships) {
        const auto unit = templates->FindData<UnitDefinitionData>(type);
        ASSERT_TRUE(unit && unit->Unit) << type;
        for (const auto& [shipClass, value] :
             FleetStrength::CalculateUnitStrength(*unit->Unit, static_cast<uint32_t>(count), scalar)) {
            rated.Add(FleetStrength::Strengths{{FleetStrength::GetPrimaryDamageTypeForShipClass(shipClass), value}});
        }
    }
    ASSERT_GT(rated.GetRoundedTotalStrength(), 0);
    const auto shown = Entity(fleetId)->Current<FleetSummaryData>()->Strength;
    ASSERT_TRUE(shown);
    EXPECT_EQ(FleetStrength::GetRoundedTotalStrength(*shown), rated.GetRoundedTotalStrength());
    ASSERT_TRUE(Await([] { return Slot(0)->GetFleetModel() != nullptr; }));
    EXPECT_EQ(Slot(0)->GetFleetModel()->StrengthModel()->GetTotalStrength(), rated.GetRoundedTotalStrength())
        << "the fleet screen";
}

// A fleet that meets the enemy says so on its commander's cell of the HUD's strip, for a few seconds.
TEST_F(Fleets, ACommandersCellTellsOfTheFightItsFleetMeets) {
    EnterGame();
    OpenSector();
    std::string held;
    OnServer([&](DevServer::LiveWorld& world) {
        for (const auto& [id, entry] : world.HeldNodes()) {
            if (entry.Faction == "Insurgency" && held.empty()) held = id;
        }
    });
    ASSERT_FALSE(held.empty()) << "computer fleets hold a node";
    constexpr const char* Toasts = "CommandersStrip/Strip/List/Content/Commanders/TAFSortedCommandersSlot_0/Toasts";
    const auto toast = [] {
        const auto toasts = Engine::SceneObject::Find(Toasts);
        if (!toasts) return std::string("(no cell)");
        for (const auto& shown : toasts->Children()) {
            if (shown->ActiveInHierarchy()) return shown->GetComponentInChildren<Engine::CanvasText>()->Text().Str();
        }
        return std::string();
    };
    ASSERT_TRUE(AwaitWidget("CommandersStrip/Strip/List/Content/Commanders/TAFSortedCommandersSlot_0")) << Log();
    EXPECT_EQ(toast(), "") << "nothing has befallen the fleet";

    const std::string fleetId = LaunchStarfighters(held, false);
    ASSERT_TRUE(Await([] { return Slot(0)->GetFleetModel() && Slot(0)->GetFleetModel()->IsTravelling(); })) << Log();
    OnServer([&](DevServer::LiveWorld& world) { DevServer::FleetOrders(world, m_playerId).Rush(fleetId); });
    ASSERT_TRUE(PassOnBoth([] { return Slot(0)->GetFleetModel()->IsInCombat(); }, 60)) << Log();
    EXPECT_TRUE(Await([&] { return toast() == "Enemy engaged"; })) << "met on its way: " << toast();
    Step(5);
    SaveScreenshot("commander_toast");
    Pass(6);
    Step(5);
    EXPECT_TRUE(Await([&] { return toast().empty(); })) << "the word goes after a while: " << toast();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The marker over a field where the player's fleets stand turns red while they fight there.
TEST_F(Fleets, TheMarkerOfTheNodeWhereThePlayersFleetsStandSaysWhenTheyFight) {
    EnterGame();
    OpenSector();
    const std::string asteroid = std::string(Sector) + "_asteroid_0-1";
    ASSERT_TRUE(Await([&] { return Entity(asteroid) != nullptr; })) << Log();
    const std::string fleetId = LaunchStarfighters(asteroid, false);
    ASSERT_TRUE(Await([] { return Slot(0)->GetFleetModel() && Slot(0)->GetFleetModel()->IsTravelling(); })) << Log();
    OnServer([&](DevServer::LiveWorld& world) { DevServer::FleetOrders(world, m_playerId).Rush(fleetId); });
    constexpr const char* Marker = "poi_StandalonePlayerFleets_UI(Clone)";
    const auto shown = [&](const char* part) {
        const auto object = Engine::SceneObject::Find(std::string(Marker) + "/" + part);
        return object && object->ActiveInHierarchy();
    };
    ASSERT_TRUE(PassOnBoth([&] { return shown("Ring"); }, 60)) << "the fleet stands at the field; " << Log();
    EXPECT_FALSE(shown("Battle")) << "nobody fights there yet";

    OnServer([&](DevServer::LiveWorld& world) { DevServer::DebugOrders(world, m_playerId).CreateBattle(asteroid); });
    ASSERT_TRUE(PassOnBoth([&] { return shown("Battle") && !shown("Ring"); }, 30)) << Log();
    Step(10);
    SaveScreenshot("sector_fleets_fighting_marker");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(Fleets, TheCommandersPanelOffersRecruitAsSoonAsTheCantinaHasRoom) {
    EnterGame();
    const auto canRecruit = [] { return ModelAt<PrimitiveModel>("PlayerCommanders.CanRecruit")->AsBool(); };
    EXPECT_FALSE(canRecruit()) << "the one place of the cantina's first level is taken";
    RaiseTheCantinaToLevel2();
    EXPECT_TRUE(Await(canRecruit)) << "the HUD's panel follows the cantina's level";
}

// The cantina's view wants the player's attention for each commander with skill points to spend and each free place,
// and shows how many; a tap on the alert selects it, with its sound.
TEST_F(Fleets, TheCantinaCountsWhatWantsTheCommandersAttentionAndSoundsWhenTapped) {
    EnterGame();
    std::string cantinaId;
    OnServer([&](DevServer::LiveWorld& world) {
        for (const auto& building : world.FindPlayer(m_playerId)->Buildings) {
            if (building->Template == "bld_dominion_cantina") cantinaId = building->Id.Str();
        }
    });
    const auto part = [&](const char* name) -> Ref<Engine::SceneObject> {
        const auto entity = Entity(cantinaId);
        const auto data = entity ? entity->Current<SceneObjectData>() : nullptr;
        return data && data->SceneObject ? data->SceneObject->FindChild(name) : nullptr;
    };
    const auto count = [&] {
        const auto shown = part("ActionCount");
        return shown && shown->ActiveSelf() && part("ActionIndicator")->ActiveSelf()
                   ? shown->GetComponent<Engine::WorldText>()->Text()
                   : String("(hidden)");
    };
    EXPECT_TRUE(Await([&] { return count() == "1"; })) << "the first commander's skill points: " << count();
    RaiseTheCantinaToLevel2();
    EXPECT_TRUE(Await([&] { return count() == "2"; })) << "and the new free place: " << count();
    // The count shows on a badge of its own, not as a bare number beside the alert.
    const auto dot = part("ActionCount/Dot");
    EXPECT_TRUE(dot && dot->ActiveInHierarchy() && dot->GetComponent<Engine::SpriteRenderer>())
        << "the count has no badge";
    Step(5);
    SaveScreenshot("cantina_wants_attention");

    const auto sounding = [] {
        return std::ranges::any_of(Engine::AkSoundEngine::PlayingVoices(),
                                   [](const auto& voice) { return voice.Sound == "select"; });
    };
    EXPECT_FALSE(sounding());
    // The player taps the alert itself, which stands above the building, and the building answers.
    const Vector3 alert =
        IGameCamera::Active()->Camera()->WorldToScreenPoint(part("ActionIndicator")->GetTransform()->Position());
    Engine::Input::Post(Engine::TouchEvent{1, Engine::TouchPhase::Began, Vector2(alert.x, alert.y)});
    Step(2);
    Engine::Input::Post(Engine::TouchEvent{1, Engine::TouchPhase::Ended, Vector2(alert.x, alert.y)});
    ASSERT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << StateOf("base") << Log();
    EXPECT_EQ(Services().GetProvider<IEntitySelectionService>()->SelectedEntity(), Entity(cantinaId));
    EXPECT_TRUE(sounding()) << "the tap sound";
    EXPECT_FALSE(part("ActionIndicator")->ActiveSelf()) << "a selected building hides the badges";
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(Fleets, SendFleetWithNoNodeChosenSaysWhyAndSendsOnceOneIs) {
    EnterGame();
    OpenSector();
    const std::string node = OtherNode();
    ASSERT_TRUE(Await([&] { return Entity(node) != nullptr; })) << Log();
    LaunchStarfighters(node, false);
    ASSERT_TRUE(Await([] { return !Slot(0)->FleetRef().IsEmpty(); })) << Log();
    const auto fleet = Slot(0)->GetFleetModel();
    ASSERT_TRUE(PassOnBoth([&] { return fleet && !fleet->IsTravelling(); }, 120)) << Log();

    Select(nullptr);
    OpenDetails();
    ASSERT_TRUE(AwaitWidget(Deployed("SendFleetButton"))) << Log();
    const auto hint = [] {
        return UiDriver::Find<Engine::CanvasText>("MainHudCommanderDetails/Selected_Deployed_VISBOUND/SendHint")
            ->Text();
    };
    EXPECT_TRUE(Await([&] { return hint() == "Tap a node of the sector to send the fleet there."; })) << hint();
    EXPECT_EQ(Slot(0)->TryGetOwnActionContext("SendFleet")->Context(), ActionContextValue::Invalid);
    // An order that reaches the slot all the same sends nothing, so nothing spins for good. Its buttons take no tap
    // while they are invalid, so the order is raised on the slot itself, as a tap already on its way would be.
    const auto providers = Services().GetProvider<IUIDataProvidingService>();
    for (const char* order : {"SendFleet", "Redirect"}) {
        providers->HandleDataAction(*UIDataKey::CreateDataKey("PlayerCommanders.All[0]"), order);
        Step();
        const auto context = Slot(0)->TryGetOwnActionContext(order);
        EXPECT_TRUE(!context || context->Context() != ActionContextValue::Spinning) << order;
    }
    Step(10);
    SaveScreenshot("send_fleet_no_node");
    // Each order's label stands on one line of its button.
    for (const char* button :
         {"SendFleetButton", "RedirectButton", "RecallButton_VISBOUND", "BoostButtonContainer/Boost_VISBOUND"}) {
        const auto label = UiDriver::Find<Engine::CanvasText>(Deployed(button) + "/Label");
        EXPECT_LE(label->PreferredWidth(),
                  label->GetSceneObject()->GetComponent<Engine::RectTransform>()->GetRect().Width)
            << button << " breaks its label";
    }

    std::string home;
    OnServer([&](DevServer::LiveWorld& world) { home = world.FindPlayer(m_playerId)->HomeSpaceNodeId.Str(); });
    Select(Entity(home));
    EXPECT_TRUE(Await([&] { return hint().IsNullOrEmpty(); })) << hint();
    EXPECT_TRUE(
        Await([] { return Slot(0)->TryGetOwnActionContext("SendFleet")->Context() == ActionContextValue::Valid; }));
}

// A fleet stationed at a node is redirected to another that the player has chosen, from the commander's details: the
// server takes the order, the fleet sets off, and its buttons are free again once it is under way.
TEST_F(Fleets, AStationedFleetIsRedirectedToTheNodeChosen) {
    EnterGame();
    OpenSector();
    const std::string node = OtherNode();
    ASSERT_TRUE(Await([&] { return Entity(node) != nullptr; })) << Log();
    LaunchStarfighters(node, false);
    ASSERT_TRUE(Await([] { return !Slot(0)->FleetRef().IsEmpty(); })) << Log();
    const auto fleet = Slot(0)->GetFleetModel();
    ASSERT_TRUE(PassOnBoth([&] { return fleet && !fleet->IsTravelling(); }, 120)) << Log();

    std::string home;
    OnServer([&](DevServer::LiveWorld& world) { home = world.FindPlayer(m_playerId)->HomeSpaceNodeId.Str(); });
    Select(Entity(home));
    OpenDetails();
    ASSERT_TRUE(AwaitWidget(Deployed("RedirectButton"))) << Log();
    const auto redirect = [] { return Slot(0)->TryGetOwnActionContext("Redirect")->Context(); };
    ASSERT_TRUE(Await([&] { return redirect() == ActionContextValue::Valid; }))
        << "a stationed fleet may be redirected; " << Log();
    Tap(Deployed("RedirectButton"));
    EXPECT_TRUE(PassOnBoth([&] { return fleet->IsTravelling(); }, 30)) << "the fleet sets off; " << Log();
    std::string heading;
    OnServer([&](DevServer::LiveWorld& world) {
        for (const auto& own : world.FindPlayer(m_playerId)->ActiveFleets) {
            if (!own->MoveOrders.empty()) heading = own->MoveOrders.back()->DestinationId.Str();
        }
    });
    EXPECT_EQ(heading, home) << "for the node chosen";
    EXPECT_TRUE(Await([&] { return redirect() != ActionContextValue::Spinning; })) << "nothing spins for good";
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// Over the base the commanders' whole list stands in front of the queues, which it covers: it is drawn over them and
// takes the taps there, on a wide screen as on any.
TEST_F(Fleets, TheCommandersWholeListStandsInFrontOfTheBasesQueues) {
    EnterGame();
    ReadDialogues();
    constexpr const char* Toggle = "CommandersStrip/Strip/Top/ListToggle";
    constexpr const char* List = "CommandersList/Expanded";
    constexpr const char* Queues = "GeneralTimersHud/Room/Timers";
    ASSERT_TRUE(AwaitWidget(Queues)) << Log();
    ASSERT_TRUE(AwaitTappable(Toggle)) << Log();
    Tap(Toggle);
    ASSERT_TRUE(Await([&] {
        const auto shown = Engine::SceneObject::Find(List);
        return shown && shown->ActiveInHierarchy();
    })) << Log();
    Step(10);
    SaveScreenshot("commanders_list_over_queues");
    const auto box = [](std::string_view path) {
        const auto corners = UiDriver::Find<Engine::RectTransform>(path)->WorldCorners();
        return Engine::Rect::FromMinMax(Vector2(corners[0]), Vector2(corners[2]));
    };
    const auto list = box(List);
    const auto queues = box(Queues);
    ASSERT_TRUE(list.Overlaps(queues)) << "the list covers the queues";
    // Where the list lies over the queues, a tap finds the list.
    const Vector2 over = (glm::max(list.Min(), queues.Min()) + glm::min(list.Max(), queues.Max())) * 0.5f;
    const Vector2 fraction = (over - list.Min()) / list.Size();
    EXPECT_TRUE(UiDriver::CanReach(List, fraction)) << UiDriver::WhatIsHit(List, fraction);
}

// The back key over the commanders' whole list closes it, and asks nothing; with the list closed the key goes on to
// the base beneath, which asks whether to leave the game.
TEST_F(Fleets, TheBackKeyClosesTheCommandersWholeList) {
    EnterGame();
    ReadDialogues();
    constexpr const char* Toggle = "CommandersStrip/Strip/Top/ListToggle";
    const auto shown = [] {
        const auto list = Engine::SceneObject::Find("CommandersList/Expanded");
        return list && list->ActiveInHierarchy();
    };
    const auto popups = Services().GetProvider<IUIPopupService>();
    ASSERT_TRUE(AwaitTappable(Toggle)) << Log();
    Tap(Toggle);
    ASSERT_TRUE(Await(shown)) << Log();
    ASSERT_FALSE(popups->IsAnyPopupActive());
    PressBack();
    EXPECT_TRUE(Await([&] { return !shown(); })) << "the list stays";
    Step(5);
    EXPECT_FALSE(popups->IsAnyPopupActive()) << "a question comes up over the closed list";
    PressBack();
    EXPECT_TRUE(Await([&] { return popups->IsAnyPopupActive(); })) << "the base beneath was not asked";
    EXPECT_FALSE(shown());
}

// The commander's details offer an order's explanation in place of a refused order: for a fleet too near its goal,
// why it cannot be rushed, and without the command points that a send or a redirect costs, when they will be there.
TEST_F(Fleets, TheDetailsSayWhyASendARedirectOrARushIsRefused) {
    EnterGame();
    OpenSector();
    // The strip's whole list opens above it, with how many fleets fight, and closes again.
    ReadDialogues();
    constexpr const char* Toggle = "CommandersStrip/Strip/Top/ListToggle";
    constexpr const char* Expanded = "CommandersList/Expanded/";
    ASSERT_TRUE(AwaitTappable(Toggle)) << Log();
    Tap(Toggle);
    ASSERT_TRUE(Await([&] {
        const auto shown = Engine::SceneObject::Find(std::string(Expanded) + "InCombat");
        return shown && shown->ActiveInHierarchy();
    })) << Log();
    const auto label = [](const std::string& path) {
        const auto text = Engine::SceneObject::Find(path) ? UiDriver::Find<Engine::CanvasText>(path) : nullptr;
        return text ? text->Text() : String("(no " + path + ")");
    };
    EXPECT_EQ(label(std::string(Expanded) + "InCombat/Value"), "0");
    // It stands over the HUD's tasks and queues, and hides them: nothing of theirs shows through.
    const auto box = [](std::string_view path) {
        const auto corners = UiDriver::Find<Engine::RectTransform>(path)->WorldCorners();
        return Engine::Rect::FromMinMax(Vector2(corners[0]), Vector2(corners[2]));
    };
    EXPECT_TRUE(box("CommandersList/Expanded").Overlaps(box("TasksOperationsHUD/Background")));
    EXPECT_EQ(UiDriver::Opacity("CommandersList/Expanded"), 1.0f) << "what lies under the list shows through it";
    const std::string listed = std::string(Expanded) + "List/Content/ListedCommander(Clone)/Name";
    EXPECT_TRUE(Await([&] {
        return Engine::SceneObject::Find(listed) &&
               label(listed) == label(
                                    "CommandersStrip/Strip/List/Content/Commanders/TAFSortedCommandersSlot_0/"
                                    "CommanderHud_pfb/Text/Name");
    })) << "the commander is listed";
    // A commander without a fleet out says so where a fleet's doings would stand, in the strip and in the list.
    constexpr const char* StripText =
        "CommandersStrip/Strip/List/Content/Commanders/TAFSortedCommandersSlot_0/"
        "CommanderHud_pfb/Text/";
    const std::string listedDoing = std::string(Expanded) + "List/Content/ListedCommander(Clone)/Doing/";
    const auto shown = [](const std::string& path) {
        const auto object = Engine::SceneObject::Find(path);
        return object && object->ActiveInHierarchy();
    };
    EXPECT_TRUE(shown(std::string(StripText) + "AtBase"));
    EXPECT_EQ(label(std::string(StripText) + "AtBase"), "At the base");
    EXPECT_FALSE(shown(std::string(StripText) + "Status"));
    EXPECT_TRUE(shown(listedDoing + "AtBase"));
    EXPECT_FALSE(shown(listedDoing + "Status"));
    // The whole list shows each commander's portrait, as the strip does.
    const std::string portrait = std::string(Expanded) + "List/Content/ListedCommander(Clone)/Portrait";
    const std::string inStrip =
        "CommandersStrip/Strip/List/Content/Commanders/TAFSortedCommandersSlot_0/CommanderHud_pfb/Portrait/Image";
    EXPECT_NE(ShownImage(inStrip), "(none)");
    EXPECT_TRUE(Await([&] { return ShownImage(portrait) == ShownImage(inStrip); }))
        << ShownImage(portrait).Str() << " against " << ShownImage(inStrip).Str();
    Step(5);
    SaveScreenshot("commanders_list_open");
    Tap(Toggle);
    EXPECT_TRUE(Await([&] {
        const auto shown = Engine::SceneObject::Find(std::string(Expanded) + "InCombat");
        return !shown || !shown->ActiveInHierarchy();
    })) << "the list closes";

    const std::string node = OtherNode();
    ASSERT_TRUE(Await([&] { return Entity(node) != nullptr; })) << Log();
    LaunchStarfighters(node, false);
    ASSERT_TRUE(Await([] { return !Slot(0)->FleetRef().IsEmpty(); })) << Log();
    const auto fleet = Slot(0)->GetFleetModel();
    // Out with a fleet, the strip tells what the fleet is doing instead.
    EXPECT_TRUE(Await([&] {
        return shown(std::string(StripText) + "Status") && !shown(std::string(StripText) + "AtBase") &&
               !label(std::string(StripText) + "Status").IsNullOrEmpty();
    })) << label(std::string(StripText) + "Status").Str();
    const auto message = [] {
        for (const char* box : {"GenericMessageBox_Styled(Clone)/Message", "GenericMessageBox/Message"}) {
            const auto shown = Engine::SceneObject::Find(box);
            if (shown && shown->ActiveInHierarchy()) return shown->GetComponent<Engine::CanvasText>()->Text();
        }
        return String();
    };
    const auto dismiss = [&] {
        for (const char* ok :
             {"GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/GoodButton/btn_neutral", MessageBoxButton}) {
            if (Engine::SceneObject::Find(ok) && CanSee(ok)) return Tap(ok);
        }
    };

    // In the last seconds of its way the fleet's rush explains itself instead.
    ASSERT_TRUE(fleet);
    const auto tooClose = [&] { return fleet->TryGetModel<BoolModel>(String("IsTooCloseToRush"))->AsBool(); };
    ASSERT_TRUE(Await([&] { return fleet->IsTravelling(); })) << Log();
    ASSERT_TRUE(PassOnBoth(tooClose, 120)) << Log();
    m_server.HoldClock();
    // The details may be open already, on the fleet's commander whom the way selected.
    if (!IsIn("global", "MainHud Commander Details")) OpenDetails();
    const std::string rush = Deployed("BoostButtonContainer/invis_too_close_to_rush");
    ASSERT_TRUE(AwaitTappable(rush)) << Log();
    EXPECT_FALSE(CanSee(Deployed("BoostButtonContainer/Boost_VISBOUND")));
    Tap(rush);
    ASSERT_TRUE(Await([&] { return message() == "A fleet with less than 10s to go cannot be rushed."; }))
        << message() << Log();
    Step(10);
    SaveScreenshot("too_close_to_rush");
    dismiss();
    ASSERT_TRUE(PassOnBoth([&] { return !fleet->IsTravelling(); }, 30)) << Log();

    // The base makes no more command points while the clock stands, and the player spends those held.
    m_server.HoldClock();
    OnServer([&](DevServer::LiveWorld& world) {
        DevServer::DebugOrders(world, m_playerId).RemoveItem("command_points", 1'000'000);
    });
    const auto points = [] {
        const auto& services = Services();
        return services.GetProvider<IInventoryService>()->GetItemCount(
            services.GetProvider<ILocalPlayerService>()->InventoryId(), "command_points");
    };
    ASSERT_TRUE(Await([&] { return points() == 0; })) << points() << Log();
    std::string home;
    OnServer([&](DevServer::LiveWorld& world) { home = world.FindPlayer(m_playerId)->HomeSpaceNodeId.Str(); });
    Select(Entity(home));
    if (!IsIn("global", "MainHud Commander Details")) OpenDetails();
    for (const char* order : {"send", "redirect"}) {
        const std::string explanation = Deployed(order == std::string("send") ? "invis_not_enough_points_send"
                                                                              : "invis_not_enough_points_redirect");
        ASSERT_TRUE(AwaitTappable(explanation)) << order << Log();
        EXPECT_FALSE(CanSee(Deployed(order == std::string("send") ? "SendFleetButton" : "RedirectButton"))) << order;
        Tap(explanation);
        ASSERT_TRUE(Await([&] { return message().StartsWith("You will have enough command points in "); }))
            << order << ": " << message() << Log();
        Step(10);
        SaveScreenshot(std::string("not_enough_points_") + order);
        dismiss();
        ASSERT_TRUE(Await([&] { return message().IsNullOrEmpty(); })) << order;
    }
    EXPECT_FALSE(Sent("/fleet/send")) << "nothing is sent";

    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The commander's details tell the commander's experience and the fleet's state: how far it is through its level,
// what it has spent and leads, where the fleet is bound, what a redirect costs and how much a rush cuts.
TEST_F(Fleets, TheDetailsShowTheCommandersExperienceAndWhereItsFleetIsBound) {
    ASSERT_NO_FATAL_FAILURE(OpenTheDetailsOfAFleetOnItsWay());

    const auto label = [](const std::string& path) {
        const auto object = Engine::SceneObject::Find(path);
        const auto text = object && object->ActiveInHierarchy() ? UiDriver::Find<Engine::CanvasText>(path) : nullptr;
        return text ? text->Text() : String("(no " + path + ")");
    };
    constexpr const char* Details = "MainHudCommanderDetails/";
    EXPECT_TRUE(Await([&] { return label(std::string(Details) + "Level/Experience") == "0 XP, this level 0 to 400"; }))
        << label(std::string(Details) + "Level/Experience");
    EXPECT_EQ(label(std::string(Details) + "SkillPoints/Spent"), "0 spent");
    EXPECT_EQ(label(std::string(Details) + "Leading/Capacity"), "Leads 40 ships, 60 at the next level");
    // The two trees it has put most into, neither of them yet.
    const std::string expertise = std::string(Details) + "Leading/TopExpertise/ExpertiseRow(Clone)/";
    EXPECT_TRUE(Await([&] { return label(expertise + "Caption") == "Assault" && label(expertise + "Value") == "0"; }))
        << label(expertise + "Caption") << " " << label(expertise + "Value");
    const std::string content =
        Deployed("").substr(0, Deployed("").size() - std::string("ActionButtonContainer/").size());
    EXPECT_TRUE(Await([&] { return label(content + "Location/Value") == "Aurelon Prime"; }))
        << "the node it is bound for: " << label(content + "Location/Value");
    EXPECT_EQ(label(content + "RedirectCost"), "Command points a redirect costs: 1");
    EXPECT_EQ(label(content + "RushShare"), "Rushed, the fleet takes 50% of the time left.");
    EXPECT_FALSE(CanSee(content + "InCombat")) << "a fleet on its way fights no one";
    EXPECT_FALSE(CanSee(content + "Rally")) << "nor is it in a rally";
    Step(10);
    SaveScreenshot("commander_details_travelling");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A fleet's rush that is not free opens the store on what shortens a fleet's way: the header names the fleet by its
// commander with the time to its arrival, the fleets' tab is chosen and lists only what a fleet can use, and the
// store's own countdown and instant rush, which a fleet has no timer for, stay hidden.
TEST_F(Fleets, AFleetsRushOpensTheStoreOnTheFleetsSpeedUps) {
    ASSERT_NO_FATAL_FAILURE(OpenTheDetailsOfAFleetOnItsWay());
    const std::string rush = Deployed("BoostButtonContainer/Boost_VISBOUND");
    ASSERT_TRUE(AwaitTappable(rush)) << Log();
    // The button says what a rush of the rest of the way costs now.
    const auto cost = Slot(0)->GetFleetModel()->TryGetModel<PrimitiveModel>("RushCost");
    ASSERT_TRUE(cost) << Log();
    const auto price = [&] {
        const auto text = UiDriver::Find<Engine::CanvasText>(rush + "/Label");
        return text ? text->Text().Str() : std::string("(none)");
    };
    EXPECT_TRUE(Await([&] { return cost->AsLong() > 0 && price() == "Rush " + cost->AsString().Str(); }))
        << price() << " for a cost of " << cost->AsString() << Log();
    Step(5);
    SaveScreenshot("fleet_rush_price");
    Tap(rush);
    ASSERT_TRUE(Await([] { return IsIn("global", "Inventory Store"); })) << StateOf("global") << Log();

    const auto label = [](const std::string& path) {
        const auto object = Engine::SceneObject::Find(path);
        const auto text = object && object->ActiveInHierarchy() ? UiDriver::Find<Engine::CanvasText>(path) : nullptr;
        return text ? text->Text().Str() : "(no " + path + ")";
    };
    const auto rows = [] {
        std::set<std::string> names;
        const auto list = Engine::SceneObject::Find("InventoryMenu/Header/Items/Rows");
        for (const auto& row :
             list && list->ActiveInHierarchy() ? list->Children() : std::vector<Ref<Engine::SceneObject>>()) {
            const auto name = row->ActiveInHierarchy() ? row->FindChild("Name") : nullptr;
            if (name) names.insert(name->GetComponent<Engine::CanvasText>()->Text().Str());
        }
        names.erase("");
        std::string listed;
        for (const auto& name : names) listed += name + "; ";
        return std::pair(names, listed);
    };
    constexpr const char* Header = "InventoryMenu/Header/Context/HeaderRow/";
    const std::string commander =
        label("CommandersStrip/Strip/List/Content/Commanders/TAFSortedCommandersSlot_0/CommanderHud_pfb/Text/Name");
    EXPECT_TRUE(Await([&] { return label(std::string(Header) + "Subject/FleetWay/Name") == commander; }))
        << label(std::string(Header) + "Subject/FleetWay/Name") << " against " << commander;
    EXPECT_EQ(label(std::string(Header) + "Kind/Fleet"), "Fleet:");
    const std::string arrival = label(std::string(Header) + "Subject/FleetWay/Arrival");
    EXPECT_NE(arrival, "00s") << "the fleet is still on its way";
    EXPECT_FALSE(arrival.empty() || arrival.starts_with("(no"));
    EXPECT_FALSE(CanSee(std::string(Header) + "Countdown")) << "a fleet's way is no timer of the store's";
    EXPECT_TRUE(Await([&] { return rows().first.contains("Rush: 1 Minute"); })) << rows().second;
    for (const char* speedUp : {"Rush: 1 Minute", "Rush: 1 Hour"})
        EXPECT_TRUE(rows().first.contains(speedUp)) << rows().second;
    for (const char* other : {"Supply Crate", "Relocation Charter"})
        EXPECT_FALSE(rows().first.contains(other)) << rows().second;
    Step(10);
    SaveScreenshot("fleet_rush_store");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A commander at home makes up a new fleet from the commanders' whole list, and it sets out from the player's base to
// the node of the base itself rather than to whatever is selected.
// However the commander's details are left, the commander leaves the strip's selection with them: the back key, or
// the commander's own screen that opens from them, and the strip's Details opens them again.
TEST_F(Fleets, TheStripsCommanderIsDeselectedHoweverItsDetailsAreLeft) {
    EnterGame();
    constexpr const char* Cell = "CommandersStrip/Strip/List/Content/Commanders/TAFSortedCommandersSlot_0/";
    const auto offered = [&] {
        std::vector<std::string> shown;
        for (const char* part : {"Selected", "CommanderHud_pfb/CommanderOpenDetailButton_VISBOUND",
                                 "CommanderHud_pfb/CommanderCloseDetailButton_VISBOUND"}) {
            const auto found = Engine::SceneObject::Find(std::string(Cell) + part);
            if (found && found->ActiveInHierarchy()) shown.emplace_back(part);
        }
        return fmt::format("{}", fmt::join(shown, ", "));
    };
    const auto selected = [] { return ModelAt<PrimitiveModel>("PlayerCommanders.HasSelection")->AsBool(); };
    constexpr const char* Marked = "Selected, CommanderHud_pfb/CommanderCloseDetailButton_VISBOUND";
    constexpr const char* Unmarked = "CommanderHud_pfb/CommanderOpenDetailButton_VISBOUND";

    OpenDetails();
    EXPECT_TRUE(Await([&] { return offered() == Marked; })) << offered();
    // The key is taken once the details have come in.
    Step(40);
    Ui().Press(Engine::Key::Escape);
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
    EXPECT_TRUE(Await([&] { return !selected() && !Slot(0)->IsSelected(); })) << "the back key kept the selection";
    EXPECT_TRUE(Await([&] { return offered() == Unmarked; })) << offered();

    // Again, and on to the commander's own screen: its close leaves no commander selected either.
    OpenDetails();
    EXPECT_TRUE(selected());
    Tap("MainHudCommanderDetails/Header/SkillsButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Buff List"); })) << StateOf("global") << Log();
    EXPECT_TRUE(Await([&] { return !selected(); })) << "the details are gone, and the commander with them";
    ASSERT_TRUE(AwaitWidget("CommanderDetailsMenu/Content/TitleContainer/Title/Close")) << Log();
    Tap("CommanderDetailsMenu/Content/TitleContainer/Title/Close");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
    EXPECT_TRUE(Await([&] { return offered() == Unmarked; })) << offered();
    OpenDetails();
    EXPECT_TRUE(Slot(0)->IsSelected());
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(Fleets, TheCommandersListMakesUpANewFleetThatSetsOutFromTheBase) {
    EnterGame();
    OpenSector();
    Select(Entity(OtherNode()));
    constexpr const char* Toggle = "CommandersStrip/Strip/Top/ListToggle";
    ASSERT_TRUE(AwaitTappable(Toggle)) << Log();
    Tap(Toggle);
    const std::string create = "CommandersList/Expanded/List/Content/ListedCommander(Clone)/NewFleetButton";
    ASSERT_TRUE(AwaitTappable(create)) << "a commander at home offers a new fleet; " << Log();
    Tap(create);
    ASSERT_TRUE(Await([] { return IsIn("global", "GlobalCreateFleet"); })) << StateOf("global") << Log();
    const auto provider =
        Services().GetProvider<IUIDataProvidingService>()->GetDataProvider<CreateFleetUnitsDataProvider>();
    ASSERT_TRUE(provider);
    EXPECT_TRUE(provider->IsCreatingFromCommandersMenu);
    const std::string plus =
        "CreateFleetMenu/CenterElement/Units/Rows/TAFShip_ship_dominion_starfighter/AssignControls/PlusButton/"
        "btn_Plus_pfb";
    ASSERT_TRUE(AwaitTappable(plus)) << Log();
    Tap(plus);
    // A number set on a row's amount assigns that many ships: none leaves nothing to deploy.
    const auto assigned = provider->TryGetModel<ListModelCollection>("AssignedUnits");
    ASSERT_TRUE(assigned);
    int row = -1;
    for (int i = 0; i < assigned->Count(); ++i)
        if (assigned->Item(i).CastTo<UnitStackModel>()->Amounts()->Current->AsInt() == 1) row = i;
    ASSERT_GE(row, 0);
    const auto setAmount = [&](int amount) {
        return provider->HandleDataAction(*UIDataKey::CreateDataKey(fmt::format("AssignedUnits[{}].Amounts", row)),
                                          "Set", {Value(amount)});
    };
    const auto deploy = [&] { return assigned->TryGetOwnActionContext("SendFleet")->Context(); };
    EXPECT_TRUE(setAmount(0));
    EXPECT_EQ(deploy(), ActionContextValue::Invalid);
    EXPECT_TRUE(setAmount(1));
    EXPECT_EQ(deploy(), ActionContextValue::Valid);
    ASSERT_TRUE(AwaitTappable("CreateFleetMenu/CenterElement/FleetStats/Buttons/btn_Deploy")) << Log();
    Tap("CreateFleetMenu/CenterElement/FleetStats/Buttons/btn_Deploy");
    ASSERT_TRUE(Await([] { return !Slot(0)->FleetRef().IsEmpty(); })) << Log();
    // The way from the base to its own node takes no time: the world's next step may have brought the fleet there,
    // its order done, before the client heard of it. So where it stands counts as where it went.
    std::string heading, home;
    OnServer([&](DevServer::LiveWorld& world) {
        const auto player = world.FindPlayer(m_playerId);
        home = player->HomeSpaceNodeId.Str();
        for (const auto& own : player->ActiveFleets) {
            if (!own->MoveOrders.empty()) {
                heading = own->MoveOrders.back()->DestinationId.Str();
            } else if (const auto at = own->StationedLocation()) {
                heading = at->Id.Str();
            }
        }
    });
    EXPECT_EQ(heading, home) << "the base's own node, not the node selected";
    EXPECT_TRUE(Await([] { return IsIn("global", "MainHud Commander Details") && Slot(0)->IsSelected(); }))
        << "its commander is selected as the fleet sets out: " << StateOf("global");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// "Return home afterwards" starts by where the new fleet is bound, the same each time the screen opens there: ticked
// for an asteroid of the home sector, which the fleet mines and brings home; not for a node with nothing to mine or
// fight, nor for a fleet that the commanders list makes up at the base. What the player ticked does not carry into the
// next.
TEST_F(Fleets, ReturnHomeAfterwardsStartsByWhereTheNewFleetIsBoundTheSameEachTime) {
    constexpr const char* Toggle = "CreateFleetMenu/CenterElement/FleetStats/Buttons/ReturnTrip/ReturnToggle_VISBOUND";
    EnterGame();
    OpenSector();
    std::string home;
    OnServer([&](DevServer::LiveWorld& world) { home = world.FindPlayer(m_playerId)->HomeSpaceNodeId.Str(); });
    const std::string asteroid = std::string(Sector) + "_asteroid_0-1";
    ASSERT_TRUE(Await([&] { return Entity(asteroid) && Entity(home); })) << Log();
    const auto ticked = [] {
        const auto toggle = UiDriver::Find(Toggle)->GetComponent<Engine::Toggle>();
        return toggle && toggle->IsOn();
    };
    const auto open = [&](const std::string& node, bool fromTheList) {
        Select(Entity(node));
        if (fromTheList) {
            constexpr const char* List = "CommandersStrip/Strip/Top/ListToggle";
            ASSERT_TRUE(AwaitTappable(List)) << Log();
            Tap(List);
            Tap("CommandersList/Expanded/List/Content/ListedCommander(Clone)/NewFleetButton");
        } else {
            OpenDetails();
            Tap("MainHudCommanderDetails/FleetTemplate_VISBOUND/Buttons/CreateButtonContainer/btn_Create");
        }
        ASSERT_TRUE(Await([] { return IsIn("global", "GlobalCreateFleet"); })) << StateOf("global") << Log();
        // The fleet's figures come with the server's preview of it, and with them the flagship's mining, a line above
        // the buttons, which moves them down: the toggle is tapped once they are there.
        ASSERT_TRUE(Await([] {
            const auto flagship = ModelAt<PrimitiveModel>("Fleet.FlagshipStrength.Total");
            return flagship && flagship->AsLong() > 0;
        })) << "the fleet's figures; "
            << Log();
        ASSERT_TRUE(AwaitTappable(Toggle)) << Log();
    };
    const auto close = [&] {
        Navigate("global_menu_close");
        ASSERT_TRUE(Await([] { return !IsIn("global", "GlobalCreateFleet"); })) << StateOf("global");
        Step(10);
    };
    const struct {
        const char* Where;
        std::string Node;
        bool FromTheList;
        bool Ticked;
    } cases[] = {{"an asteroid of the home sector", asteroid, false, true},
                 {"the same asteroid again", asteroid, false, true},
                 {"the player's own planet", home, false, false},
                 {"the asteroid once more", asteroid, false, true},
                 {"the commanders list, the asteroid chosen", asteroid, true, false}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Where);
        ASSERT_NO_FATAL_FAILURE(open(each.Node, each.FromTheList));
        EXPECT_EQ(ModelAt<PrimitiveModel>("ReturnTrip")->AsBool(), each.Ticked);
        EXPECT_TRUE(Await([&] { return ticked() == each.Ticked; }));
        // The player's choice holds for this fleet only.
        Tap(Toggle);
        EXPECT_TRUE(Await([&] { return ModelAt<PrimitiveModel>("ReturnTrip")->AsBool() != each.Ticked; }));
        ASSERT_NO_FATAL_FAILURE(close());
    }
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(Fleets, ACommanderSpendsASkillPointOnANodeOfItsTree) {
    EnterGame();
    OpenDetails();
    Tap("MainHudCommanderDetails/Header/SkillsButton");
    OpenSkillTrees();
    const auto commander = ModelAt<ProxyModel>("EntityStoreCommander")->TryCastReferencedModel<CommanderModel>();
    ASSERT_TRUE(commander);
    ASSERT_EQ(commander->AvailableSkillPoints(), 1) << "a new commander has one point";
    ASSERT_EQ(commander->Expertise()->Count(), 2);
    // Each tree's tab is named after the tree's own asset, so that a test finds it; a tap on it selects the tree.
    ASSERT_TRUE(AwaitWidget("TAFSkillTab_SkillTreeLogistics/Unselected")) << Log();
    Tap("TAFSkillTab_SkillTreeLogistics/Unselected");
    ASSERT_TRUE(Await([] { return UiDriver::Find("TAFSkillTab_SkillTreeLogistics/Selected")->ActiveSelf(); })) << Log();
    EXPECT_TRUE(UiDriver::Find("TAFSkillTab_SkillTreeAssault/Unselected")->ActiveSelf());

    // A tab sets the selected tree, a node's button opens its details, and the details' button spends the point.
    Tap("TAFSkillTab_SkillTreeAssault/Unselected");
    ASSERT_TRUE(Await([] { return UiDriver::Find("TAFSkillTab_SkillTreeAssault/Selected")->ActiveSelf(); })) << Log();
    Step(5);
    SaveScreenshot("skill_tree");
    const auto registry = Services().GetProvider<IUIActionRegistry>();
    EXPECT_EQ(registry->GetActionContext("Upgrade")->Context(), ActionContextValue::Invalid) << "no node chosen";
    EXPECT_EQ(registry->GetActionContext("Reset")->Context(), ActionContextValue::Invalid) << "nothing spent";
    const auto firepower = commander->GetSkillTree("skilltree_assault")->NodeModel("skill_firepower");
    registry->TriggerAction("ViewDetails", {String("EntityStoreCommander.Expertise[0].skill_firepower"), firepower});
    ASSERT_TRUE(Await([] { return IsIn("global", "Skill Details"); })) << StateOf("global") << Log();
    EXPECT_EQ(registry->GetActionContext("Upgrade")->Context(), ActionContextValue::Valid);
    Step(20);
    SaveScreenshot("skill_node");
    // Its Back stands on the card, as the trees' does.
    const auto box = [](std::string_view path) {
        const auto corners = UiDriver::Find<Engine::RectTransform>(path)->WorldCorners();
        return Engine::Rect::FromMinMax(Vector2(corners[0]), Vector2(corners[2]));
    };
    const auto card = box("SkillNodeSelect/BodyContainer");
    const auto back = box("SkillNodeSelect/btn_Close");
    EXPECT_TRUE(card.X <= back.X && back.XMax() <= card.XMax() && card.Y <= back.Y && back.YMax() <= card.YMax())
        << "Back " << back.X << ".." << back.XMax() << " x " << back.Y << ".." << back.YMax() << " on the card "
        << card.X << ".." << card.XMax() << " x " << card.Y << ".." << card.YMax();
    // The gain says when it comes: at the next level, as the node is not learnt yet.
    const auto fact = [](const std::string& row) {
        const auto object = Engine::SceneObject::Find("SkillNodeSelect/BodyContainer/" + row);
        if (!object || !object->ActiveInHierarchy()) return std::string();
        return UiDriver::Find<Engine::CanvasText>("SkillNodeSelect/BodyContainer/" + row + "/Caption")->Text().Str() +
               " " +
               UiDriver::Find<Engine::CanvasText>("SkillNodeSelect/BodyContainer/" + row + "/Value")->Text().Str();
    };
    EXPECT_EQ(fact("Next"), "At the next level +5% Damage");
    EXPECT_EQ(fact("Now"), "") << "nothing yet at level 0";
    registry->TriggerAction("Upgrade");
    EXPECT_EQ(registry->GetActionContext("Upgrade")->Context(), ActionContextValue::Spinning);

    const auto node = commander->GetSkillTree("skilltree_assault")->NodeModel("skill_firepower");
    ASSERT_TRUE(Await([&] { return node->Level() == 1; })) << Log();
    EXPECT_TRUE(Await([&] {
        return fact("Now") == "Now +5% Damage" && fact("Next") == "At the next level +10% Damage";
    })) << fact("Now")
        << "; " << fact("Next");
    EXPECT_EQ(commander->AvailableSkillPoints(), 0);
    EXPECT_EQ(commander->SpentSkillPoints(), 1);
    EXPECT_EQ(registry->GetActionContext("Upgrade")->Context(), ActionContextValue::Invalid) << "no point left";
    EXPECT_EQ(registry->GetActionContext("Reset")->Context(), ActionContextValue::Valid);
    // The greyed-out Learn says why: no point to spend, and for a node that needs others, which are still short.
    const auto shown = [](const std::string& path) {
        const auto object = Engine::SceneObject::Find(path);
        return object && object->ActiveInHierarchy();
    };
    const auto reasons = [&] {
        std::vector<std::string> lines;
        for (const auto& text :
             UiDriver::Find("SkillNodeSelect/BodyContainer")->GetComponentsInChildren<Engine::CanvasText>()) {
            const std::string path = text->GetSceneObject()->Path().Str();
            if (shown(path) && (path.ends_with("/NoPointsHint") || path.ends_with("/Unmet")))
                lines.push_back(text->Text().Str());
        }
        return lines;
    };
    EXPECT_TRUE(Await([&] {
        return reasons() ==
               std::vector<std::string>{"The commander has no skill point to spend; each new level brings one."};
    })) << fmt::format("{}", fmt::join(reasons(), " | "));
    const auto spearhead = commander->GetSkillTree("skilltree_assault")->NodeModel("skill_spearhead");
    registry->TriggerAction("ViewDetails", {String("EntityStoreCommander.Expertise[0].skill_spearhead"), spearhead});
    EXPECT_TRUE(Await([&] {
        return reasons() ==
               std::vector<std::string>{"Needs Firepower at level 2", "Needs Armour at level 1",
                                        "The commander has no skill point to spend; each new level brings one."};
    })) << fmt::format("{}", fmt::join(reasons(), " | "));
    Step(10);
    SaveScreenshot("skill_node_blocked");

    // Back from the node to its tree, from the trees to the commander's profile, which shows the spent point, and out.
    Navigate("global_menu_back");
    ASSERT_TRUE(Await([] { return IsIn("global", "SkillTrees"); })) << StateOf("global") << Log();
    ASSERT_TRUE(AwaitWidget("SkillsMenu/TitleBar/Header/header_title(Clone)/BackButton")) << Log();
    Tap("SkillsMenu/TitleBar/Header/header_title(Clone)/BackButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Buff List"); })) << StateOf("global") << Log();
    ASSERT_TRUE(AwaitWidget("CommanderDetailsMenu/Content/TitleContainer/Title/Close")) << Log();
    EXPECT_EQ(
        UiDriver::Find<Engine::CanvasText>("CommanderDetailsMenu/Content/CommanderProfile/SkillPoints/Value")->Text(),
        "0");
    // Two buffs of the commander's on one stat, here flagship mods' on damage, are summed in one row. They only name
    // their stat and change no stat of the fleet's, so the profile names nothing that they modify.
    std::string commanderId, commanderTemplate;
    OnServer([&](DevServer::LiveWorld& world) {
        const auto& first = world.FindPlayer(m_playerId)->Commanders.front();
        commanderId = first->Id.Str();
        commanderTemplate = first->Template.Str();
    });
    // With no buff yet, the heading stands over a word that says so, not over nothing.
    constexpr const char* NoBuffs = "CommanderDetailsMenu/Content/NoBuffs";
    EXPECT_TRUE(Await([] {
        const auto note = Engine::SceneObject::Find(NoBuffs);
        return note && note->ActiveInHierarchy() &&
               note->GetComponent<Engine::CanvasText>()->Text() == "This commander brings no buffs to its fleet yet.";
    })) << Log();
    const Json buff = {{"buff", "buff_mod_damage_5"}, {"is_active", true}};
    m_server.Push(m_playerId, {{"CommanderBuffs",
                                {{"message_template", {{"identifier", commanderId}, {"template", commanderTemplate}}},
                                 {"buffs", Json::array({buff, buff})}}}});
    const auto visible = [](const std::string& path) {
        const auto object = Engine::SceneObject::Find(path);
        return object && object->ActiveInHierarchy();
    };
    const auto rows = [&] {
        std::vector<std::string> shown;
        for (const auto& row : UiDriver::Find("CommanderDetailsMenu/Content/Buffs")->Children()) {
            if (row->ActiveInHierarchy())
                shown.push_back(row->FindChild("Name")->GetComponent<Engine::CanvasText>()->Text().Str() + " " +
                                row->FindChild("Value")->GetComponent<Engine::CanvasText>()->Text().Str());
        }
        return shown;
    };
    EXPECT_TRUE(Await([&] { return rows() == std::vector<std::string>{"Damage 10%"}; }))
        << "two buffs of one stat in one row: " << fmt::format("{}", fmt::join(rows(), " | "));
    EXPECT_TRUE(visible("CommanderDetailsMenu/Content/Buffs/BuffRow(Clone)/Active")) << "in force";
    EXPECT_FALSE(visible(NoBuffs));
    EXPECT_FALSE(visible("CommanderDetailsMenu/Content/Modifiers/FleetPower"));
    Step(10);
    SaveScreenshot("commander_details_menu");
    // Boost opens the store on what gives the commander experience or buffs.
    Tap("CommanderDetailsMenu/Content/CommanderProfile/BoostButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Inventory Store"); })) << StateOf("global") << Log();
    EXPECT_TRUE(Await([] {
        const auto type = ModelAt<PrimitiveModel>("InventoryStore.SelectedEntityType");
        return type && type->AsString() == "Commander";
    })) << "the store is opened on the commander";
    // Its header names the commander.
    EXPECT_TRUE(ModelAt<PrimitiveModel>("InventoryStore.ShowCommander")->AsBool());
    const auto name = ModelAt<PrimitiveModel>("InventoryStore.SelectedEntity.Name");
    ASSERT_TRUE(name && !name->AsString().IsNullOrEmpty());
    EXPECT_EQ(ModelAt<PrimitiveModel>("InventoryStore.ContextualHeaderText")->AsString(), name->AsString());
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(Fleets, AWonBattleRaisesTheCommandersLevelAndTheNewSkillPointIsSpentInItsTree) {
    EnterGame();
    // Five short of level 2: the computer fleet's defeat brings ten.
    OnServer([&](DevServer::LiveWorld& world) { world.FindPlayer(m_playerId)->Commanders.front()->Xp = 395; });
    ASSERT_FALSE(WinABattleOnTheServer(m_server, m_playerId).empty()) << Log();

    OpenDetails();
    const auto commander = Slot(0)->GetCommanderModel();
    ASSERT_TRUE(Await([&] { return commander->Level() == 2; })) << "the details show the new level" << Log();
    EXPECT_TRUE(Await([&] { return commander->AvailableSkillPoints() == 2; })) << "the level brings a point";
    EXPECT_TRUE(Await([&] { return commander->FlagshipModel()->IsRepairing(); })) << "the flagship came home damaged";
    Step(10);
    SaveScreenshot("commander_details_levelled");

    // Both points go into the assault tree, the second into the firepower's next level.
    Tap("MainHudCommanderDetails/Header/SkillsButton");
    OpenSkillTrees();
    // The assault tree's tab, unless its tree already shows.
    ASSERT_TRUE(AwaitWidget("TAFSkillTab_SkillTreeAssault")) << Log();
    AwaitRest("TAFSkillTab_SkillTreeAssault");
    if (CanSee("TAFSkillTab_SkillTreeAssault/Unselected")) Tap("TAFSkillTab_SkillTreeAssault/Unselected");
    ASSERT_TRUE(Await([] { return UiDriver::Find("TAFSkillTab_SkillTreeAssault/Selected")->ActiveSelf(); })) << Log();
    const auto registry = Services().GetProvider<IUIActionRegistry>();
    const auto firepower = [&] {
        const auto shown = ModelAt<ProxyModel>("EntityStoreCommander")->TryCastReferencedModel<CommanderModel>();
        return shown->GetSkillTree("skilltree_assault")->NodeModel("skill_firepower");
    };
    for (int level = 1; level <= 2; ++level) {
        registry->TriggerAction("ViewDetails",
                                {String("EntityStoreCommander.Expertise[0].skill_firepower"), firepower()});
        ASSERT_TRUE(Await([] { return IsIn("global", "Skill Details"); })) << StateOf("global") << Log();
        ASSERT_TRUE(Await([&] {
            return registry->GetActionContext("Upgrade")->Context() == ActionContextValue::Valid;
        })) << level;
        registry->TriggerAction("Upgrade");
        ASSERT_TRUE(Await([&] { return firepower()->Level() == level; })) << Log();
    }
    EXPECT_EQ(commander->AvailableSkillPoints(), 0);
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The in-game commander tests begin by taking back what an earlier run spent: each tree is shown, from the last to
// the first, and one with points in it is reset until it reads none. Here a player has put a point into each tree.
TEST_F(Fleets, TheCommanderTestsResetEachTreeThatHasPointsSpentBeforeTheyBegin) {
    m_server.Invoke([this] { m_server.Game().ServesDebugOperations = true; });
    EnterGame();
    OpenDetails();
    Tap("MainHudCommanderDetails/Header/SkillsButton");
    OpenSkillTrees();
    const auto commander = ModelAt<ProxyModel>("EntityStoreCommander")->TryCastReferencedModel<CommanderModel>();
    ASSERT_TRUE(commander);
    ConnectAutomationToFramework();
    Taf::EngineProxy::Instantiate();
    Automation::GameSideHandlers::BeforeTestStarted();  // which clicks the buttons that the tests name
    Automation::BraskTestHelper::SetServices(Ref<IServiceContext>(&Services()));
    const auto run = [&](const std::function<void()>& body) {
        const auto failure = Taf::RunOnTestThread(body, [this] { Step(); });
        return failure ? Taf::TAFCore::FormatTestResultDescription(failure).Str() : std::string();
    };
    // The tests' own top-up gives the points: three, of which the new commander had one.
    EXPECT_EQ(run([] { Automation::CommanderExpertiseTest::EnsureSkillPoints(); }), "");
    ASSERT_TRUE(Await([&] { return commander->AvailableSkillPoints() == 3; })) << Log();

    const auto registry = Services().GetProvider<IUIActionRegistry>();
    const auto spent = [&](const char* tree) { return commander->GetSkillTree(tree)->SkillPointsValue(); };
    for (const auto& [index, tab, tree, node] :
         {std::tuple{0, "TAFSkillTab_SkillTreeAssault", "skilltree_assault", "skill_firepower"},
          std::tuple{1, "TAFSkillTab_SkillTreeLogistics", "skilltree_logistics", "skill_engines"}}) {
        // The tree's tab first, since a point goes into the tree that is shown.
        ASSERT_TRUE(AwaitWidget(tab)) << Log();
        AwaitRest(tab);
        if (CanSee(std::string(tab) + "/Unselected")) Tap(std::string(tab) + "/Unselected");
        ASSERT_TRUE(Await([tab] { return UiDriver::Find(std::string(tab) + "/Selected")->ActiveSelf(); })) << Log();
        registry->TriggerAction("ViewDetails",
                                {String(fmt::format("EntityStoreCommander.Expertise[{}].{}", index, node)),
                                 commander->GetSkillTree(tree)->NodeModel(node)});
        ASSERT_TRUE(Await([] { return IsIn("global", "Skill Details"); })) << StateOf("global") << Log();
        ASSERT_TRUE(Await([&] {
            return registry->GetActionContext("Upgrade")->Context() == ActionContextValue::Valid;
        })) << tree;
        registry->TriggerAction("Upgrade");
        ASSERT_TRUE(Await([&, tree] { return spent(tree) == 1; })) << tree << Log();
        Navigate("global_menu_back");
        ASSERT_TRUE(Await([] { return IsIn("global", "SkillTrees"); })) << StateOf("global") << Log();
    }
    ASSERT_EQ(commander->AvailableSkillPoints(), 1);
    // Back on the first tree, which the screen shows as the tests open it.
    Tap("TAFSkillTab_SkillTreeAssault/Unselected");
    ASSERT_TRUE(Await([] { return UiDriver::Find("TAFSkillTab_SkillTreeAssault/Selected")->ActiveSelf(); })) << Log();

    EXPECT_EQ(run([] { Automation::CommanderExpertiseTest::ResetSpentTrees(); }), "");
    Automation::BraskTestHelper::SetServices(nullptr);
    EXPECT_EQ(spent("skilltree_assault"), 0);
    EXPECT_EQ(spent("skilltree_logistics"), 0);
    EXPECT_TRUE(Await([&] { return commander->AvailableSkillPoints() == 3; })) << "the points come back";
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(Fleets, ACommanderIsRecruitedIntoTheCantinasNewPlace) {
    EnterGame();
    const std::string cantinaId = RaiseTheCantinaToLevel2();
    Select(Entity(cantinaId));
    ASSERT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << StateOf("base") << Log();
    Navigate("enter_commander_list");
    ASSERT_TRUE(Await([] { return IsIn("base", "CommanderList"); })) << StateOf("base") << Log();
    ASSERT_TRUE(AwaitWidget("CommanderListMenu/Card/Slots/TAFCommanderListSlot_0")) << Log();
    // The commander's place shows the commander's portrait; a free place shows none.
    const String avatar =
        ModelAt<UIDisplayDataImageModel>("CommanderList[0].Commander.Avatar.Image")->GetImageName(UIImageType::Default);
    EXPECT_FALSE(avatar.IsNullOrEmpty());
    const auto portrait = [](int place) {
        return ShownImage("CommanderListMenu/Card/Slots/TAFCommanderListSlot_" + std::to_string(place) + "/Portrait");
    };
    EXPECT_TRUE(Await([&] { return portrait(0) == avatar; })) << portrait(0).Str() << " for " << avatar.Str();
    EXPECT_EQ(portrait(1), "(none)") << "a free place";
    Step(5);
    SaveScreenshot("commander_list");

    const auto list = ModelAt<ListModelCollection>("CommanderList");
    ASSERT_EQ(list->Count(), 5) << "the cantina's levels grant five places";
    EXPECT_TRUE(list->Item(0).CastTo<CommanderListSlotModel>()->Commander()) << "the first holds the commander";
    EXPECT_TRUE(list->Item(2).CastTo<CommanderListSlotModel>()->IsLocked()) << "the third needs level 3";
    // A locked place says what opens it.
    constexpr const char* LockedLabel = "CommanderListMenu/Card/Slots/TAFCommanderListSlot_2/Actions/LockedLabel";
    const auto locked = [&] { return UiDriver::Find<Engine::CanvasText>(LockedLabel)->Text(); };
    EXPECT_TRUE(Await([&] { return locked() == "Opens at Cantina level 3"; })) << locked();
    const auto lockedLabel = UiDriver::Find<Engine::CanvasText>(LockedLabel);
    EXPECT_LE(lockedLabel->PreferredWidth(),
              lockedLabel->GetSceneObject()->GetComponent<Engine::RectTransform>()->GetRect().Width)
        << "on one line";
    const auto freePlace = list->Item(1).CastTo<CommanderListSlotModel>();
    EXPECT_FALSE(freePlace->Commander());
    EXPECT_FALSE(freePlace->IsLocked());
    EXPECT_EQ(freePlace->FutureExpertise()->Count(), 2);
    const auto futureExpertise = [] {
        std::vector<std::string> shown;
        for (const auto& tree :
             UiDriver::Find("CommanderListMenu/Card/Slots/TAFCommanderListSlot_1/FutureExpertise")->Children()) {
            if (tree->ActiveInHierarchy()) shown.push_back(tree->GetComponent<Engine::CanvasText>()->Text().Str());
        }
        return fmt::format("{}", fmt::join(shown, ", "));
    };
    EXPECT_TRUE(Await([&] { return futureExpertise() == "Assault, Logistics"; }))
        << "a recruit brings " << futureExpertise();
    // The commander's row offers the commander's skills; the free place recruits, at once.
    const auto rowButtons = [](int row) {
        std::vector<std::string> shown;
        std::vector<Ref<Engine::SceneObject>> rows;
        for (const auto& child : UiDriver::Find("CommanderListMenu/Card/Slots")->Children()) {
            if (child->ActiveInHierarchy()) rows.push_back(child);
        }
        const auto slot = rows.at(row);
        for (const char* button :
             {"ButtonContainer/RecruitButton", "ButtonContainer/ViewUpgradeButtons/UpgradeButton"}) {
            const auto found = slot->FindChild(button);
            if (found && found->ActiveInHierarchy())
                shown.push_back(found->GetComponentInChildren<Engine::CanvasText>()->Text().Str());
        }
        return shown;
    };
    const auto named = [&](int row) { return fmt::format("{}", fmt::join(rowButtons(row), ", ")); };
    EXPECT_TRUE(Await([&] { return named(0) == "Details"; })) << named(0);
    EXPECT_TRUE(Await([&] { return named(1) == "Recruit"; })) << named(1);
    Tap("CommanderListMenu/Card/Slots/TAFCommanderListSlot_0/ButtonContainer/ViewUpgradeButtons/UpgradeButton");
    OpenSkillTrees();
    Navigate("global_menu_close");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
    Services().GetProvider<IUIActionRegistry>()->TriggerAction("SelectCommander",
                                                               {String("CommanderList[1]"), freePlace});
    ASSERT_TRUE(Await([] { return IsIn("base", "RecruitCommander"); })) << StateOf("base") << Log();
    ASSERT_TRUE(AwaitWidget("RecruitCommanderMenu/TitleBar/RecruitButton")) << Log();
    Type("RecruitCommanderMenu/Card/NameField", "Maren Tolliver");
    SaveScreenshot("recruit_commander");
    Tap("RecruitCommanderMenu/TitleBar/RecruitButton");

    ASSERT_TRUE(Await([] { return IsIn("base", "CommanderList"); })) << StateOf("base") << Log();
    ASSERT_TRUE(Await([&] { return freePlace->Commander() != nullptr; })) << Log();
    EXPECT_EQ(CommanderCount(), 2) << "the HUD's strip lists the recruit";
    const auto recruit = ModelAt<CommanderModel>("CommanderList[1].Commander");
    ASSERT_TRUE(recruit);
    EXPECT_EQ(recruit->CommanderName(), "Maren Tolliver");

    // Back at the base, the HUD's strip lists both, clear of the queues above it.
    Navigate("enter_base");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
    ASSERT_TRUE(AwaitWidget("CommandersStrip/Strip/List/Content/Commanders/TAFSortedCommandersSlot_1")) << Log();
    ASSERT_TRUE(AwaitWidget("GeneralTimersHud/Room/Timers")) << Log();
    Step(5);
    const auto flat = [](const char* path) {
        const auto corners = UiDriver::Find(path)->GetComponent<Engine::RectTransform>()->WorldCorners();
        return Engine::Rect::FromMinMax(Vector2(corners[0]), Vector2(corners[2]));
    };
    EXPECT_FALSE(flat("CommandersStrip/Strip").Overlaps(flat("GeneralTimersHud/Room/Timers")))
        << "the commanders' strip reaches " << flat("CommandersStrip/Strip").Max().y << ", the queues "
        << flat("GeneralTimersHud/Room/Timers").Min().y;
    SaveScreenshot("base_two_commanders");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// While the server has not yet made the recruit, the cantina's list says who is on the way, and the free place waits;
// the commander that the server then sends takes the place, and the word goes.
TEST_F(Fleets, TheCommanderListTellsOfARecruitOnItsWayUntilTheServerSendsTheCommander) {
    EnterGame();
    const std::string cantinaId = RaiseTheCantinaToLevel2();
    Select(Entity(cantinaId));
    ASSERT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << StateOf("base") << Log();
    Navigate("enter_commander_list");
    ASSERT_TRUE(Await([] { return IsIn("base", "CommanderList"); })) << StateOf("base") << Log();
    constexpr const char* FreeRecruit =
        "CommanderListMenu/Card/Slots/TAFCommanderListSlot_1/ButtonContainer/RecruitButton";
    constexpr const char* Recruiting = "CommanderListMenu/Card/Recruiting";
    ASSERT_TRUE(AwaitWidget(FreeRecruit)) << Log();
    const auto shown = [] {
        const auto label = Engine::SceneObject::Find(Recruiting);
        return label && label->ActiveInHierarchy() ? label->GetComponent<Engine::CanvasText>()->Text().Str()
                                                   : std::string("(hidden)");
    };
    EXPECT_EQ(shown(), "(hidden)") << "nobody is on the way yet";

    // The server takes its time with the order.
    m_server.IgnoreFrames("SEND", "/brask/player/commander/recruit");
    Tap(FreeRecruit);
    ASSERT_TRUE(Await([] { return IsIn("base", "RecruitCommander"); })) << StateOf("base") << Log();
    ASSERT_TRUE(AwaitWidget("RecruitCommanderMenu/TitleBar/RecruitButton")) << Log();
    Type("RecruitCommanderMenu/Card/NameField", "Maren Tolliver");
    Tap("RecruitCommanderMenu/TitleBar/RecruitButton");
    ASSERT_TRUE(Await([] { return IsIn("base", "CommanderList"); })) << StateOf("base") << Log();
    EXPECT_TRUE(Await([&] { return shown() == "Recruiting Maren Tolliver…"; })) << shown();
    EXPECT_TRUE(Await([&] {
        return std::ranges::any_of(m_server.Frames(), [](const DevServer::Frame& frame) {
            return frame.Command == "SEND" &&
                   frame.Header("destination").starts_with("/brask/player/commander/recruit");
        });
    })) << "the order went out";
    const auto freePlace = ModelAt<ListModelCollection>("CommanderList")->Item(1).CastTo<CommanderListSlotModel>();
    EXPECT_FALSE(freePlace->Commander()) << "the place waits for the server";
    Step(5);
    SaveScreenshot("commander_list_recruiting");

    // The server's commander comes at last.
    m_server.ClearFaults();
    RecruitOnServer({"Maren Tolliver"});
    ASSERT_TRUE(Await([&] { return freePlace->Commander() != nullptr; })) << Log();
    EXPECT_TRUE(Await([&] { return shown() == "(hidden)"; })) << shown();
    EXPECT_EQ(ModelAt<CommanderModel>("CommanderList[1].Commander")->CommanderName(), "Maren Tolliver");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(Fleets, TheHudsCommandersScrollBesideTheQueuesToTheLastOneAndRecruit) {
    EnterGame();
    RaiseTheCantinaTo(4);
    RecruitOnServer({"Maren Tolliver", "Oskar Fenn"});
    ASSERT_TRUE(Await([] { return CommanderCount() == 3; })) << Log();
    constexpr const char* List = "CommandersStrip/Strip/List";
    constexpr const char* Last =
        "CommandersStrip/Strip/List/Content/Commanders/TAFSortedCommandersSlot_2/CommanderHud_pfb/"
        "CommanderOpenDetailButton_VISBOUND";
    constexpr const char* Recruit = "CommandersStrip/Strip/List/Content/RecruitButton";
    ASSERT_TRUE(Await([&] { return Engine::SceneObject::Find(Last) != nullptr; })) << Log();
    ASSERT_TRUE(AwaitWidget("GeneralTimersHud/Room/Timers")) << Log();
    Step(5);
    SaveScreenshot("base_three_commanders");
    const auto flat = [](const char* path) {
        const auto corners = UiDriver::Find(path)->GetComponent<Engine::RectTransform>()->WorldCorners();
        return Engine::Rect::FromMinMax(Vector2(corners[0]), Vector2(corners[2]));
    };
    // Five queues end 182 above the bottom edge: the strip stays below them however many commanders there are.
    EXPECT_LT(flat("CommandersStrip/Strip").Max().y, 182.0f);
    EXPECT_FALSE(flat("CommandersStrip/Strip").Overlaps(flat("GeneralTimersHud/Room/Timers")));
    EXPECT_FALSE(CanSee(Recruit)) << "three commanders fill the strip; " << UiDriver::WhatIsHit(Recruit);

    Ui().Drag(List, Vector2(0, 400));
    Step(30);
    SaveScreenshot("base_three_commanders_scrolled");
    ASSERT_TRUE(CanSee(Last)) << UiDriver::WhatIsHit(Last);
    ASSERT_TRUE(CanSee(Recruit)) << UiDriver::WhatIsHit(Recruit);
    const String lastName = UiDriver::Find<Engine::CanvasText>(
                                "CommandersStrip/Strip/List/Content/Commanders/TAFSortedCommandersSlot_2/"
                                "CommanderHud_pfb/Text/Name")
                                ->Text();
    Tap(Last);
    ASSERT_TRUE(Await([&] {
        const auto selected = ModelAt<PrimitiveModel>("PlayerCommanders.Selected.Commander.Name");
        return selected && selected->AsString() == lastName;
    })) << lastName
        << Log();
    Tap("MainHudCommanderDetails/Header/CommanderCloseDetailButton_VISBOUND");
    Tap(Recruit);
    // Recruiting starts in the cantina's list of places, where the free one is chosen.
    ASSERT_TRUE(Await([] { return IsIn("base", "CommanderList"); })) << StateOf("base") << Log();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(Fleets, ASelectedFleetThatIsDestroyedGivesWayToTheNextOneSelected) {
    EnterGame();
    OpenSector();
    const std::string node = OtherNode();
    ASSERT_TRUE(Await([&] { return Entity(node) != nullptr; })) << Log();
    Select(Entity(node));
    OpenDetails();
    Tap("MainHudCommanderDetails/FleetTemplate_VISBOUND/Buttons/CreateButtonContainer/btn_Create");
    ASSERT_TRUE(AwaitWidget(
        "CreateFleetMenu/CenterElement/Units/Rows/TAFShip_ship_dominion_starfighter/AssignControls/PlusButton/"
        "btn_Plus_pfb"))
        << Log();
    Tap("CreateFleetMenu/CenterElement/Units/Rows/TAFShip_ship_dominion_starfighter/AssignControls/PlusButton/"
        "btn_Plus_pfb");
    Tap("CreateFleetMenu/CenterElement/FleetStats/Buttons/btn_Deploy");
    ASSERT_TRUE(Await([] { return !Slot(0)->FleetRef().IsEmpty(); })) << Log();
    const std::string first = Slot(0)->FleetRef().EntityId().ToString().Str();

    // Another fleet of the player's, crossing the sector.
    const int64_t now = Services().GetProvider<ITimeProvider>()->NowMillis();
    const Json position0 = {{"sector", Sector}, {"position", {-100, 0}}};
    const Json position1 = {{"sector", Sector}, {"position", {100, 0}}};
    m_server.Push(Sector,
                  {{"FleetSummary",
                    {{"message_template", {{"identifier", "fleet-2"}}},
                     {"owner", m_playerId},
                     {"unit_to_show", "ship_dominion_starfighter"},
                     {"strength", {{"damage_strengths_keys", {"Blaster"}}, {"damage_strengths_values", {45.0}}}}}},
                   {"FleetTravel",
                    {{"message_template", {{"identifier", "fleet-2"}}},
                     {"position_keys",
                      {{{"time", now}, {"position", position0}}, {{"time", now + 60000}, {"position", position1}}}}}}});
    ASSERT_TRUE(Await([&] { return Entity(first) && Entity("fleet-2"); })) << Log();
    // Back on the map, out of the node's inspection.
    Select(nullptr);
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();

    // The fleet just launched may be selected before its summary has come: the map opens it once it does.
    Select(Entity(first));
    ASSERT_TRUE(Await([] { return IsIn("base", "SectorFleetInspection"); })) << StateOf("base") << Log();
    ASSERT_TRUE(Await([] { return ModelAt<ProxyModel>("SelectedFleet") != nullptr; })) << Log();
    const auto selected = ModelAt<ProxyModel>("SelectedFleet");
    ASSERT_TRUE(selected);
    const auto shown = [&] {
        const auto fleet = selected->TryCastReferencedModel<FleetModel>();
        return fleet ? fleet->EntityRef().EntityId().ToString().Str() : std::string("(none)");
    };
    EXPECT_EQ(shown(), first);
    Step(5);
    SaveScreenshot("selected_fleet");

    OnServer([&](DevServer::LiveWorld& world) { DevServer::FleetOrders(world, m_playerId).Destroy(first); });
    ASSERT_TRUE(Await([&] { return !Entity(first); })) << Log();
    ASSERT_TRUE(Await([] { return Slot(0)->FleetRef().IsEmpty(); })) << "the commander is free again" << Log();

    Select(Entity("fleet-2"));
    ASSERT_TRUE(Await([&] { return shown() == "fleet-2"; })) << shown() << Log();
    EXPECT_FALSE(selected->IsDisposed()) << "the proxy was pointed again, and lives";
    EXPECT_EQ(ModelAt<ProxyModel>("SelectedFleet"), selected) << "the bound panel keeps its model";
    EXPECT_TRUE(Await([] { return ModelAt<StringModel>("SelectedFleet.Status")->AsString() == "Deployed"; }));
    // The panel that showed the destroyed fleet shows the new one: the proxy that it binds was pointed again.
    const auto shows = [](const char* label) {
        return UiDriver::Find<Engine::CanvasText>(std::string("SelectedFleetHud/Panel/") + label)->Text();
    };
    EXPECT_TRUE(Await([&] { return shows("Status") == "Deployed"; })) << shows("Status");
    EXPECT_EQ(shows("Strength/Value"), "45");
    EXPECT_EQ(shows("Name"), "Wren");
    EXPECT_EQ(shows("Commander"), "") << "fleet-2 has no commander";
    SaveScreenshot("selected_fleet_after");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A fleet picked on the sector map sounds the select that its ship's definition names, and its unselect once the
// player lets it go.
TEST_F(Fleets, AFleetPickedInSpaceSoundsItsShipsSelectAndItsUnselectWhenLetGo) {
    EnterGame();
    OpenSector();
    const std::string node = OtherNode();
    ASSERT_TRUE(Await([&] { return Entity(node) != nullptr; })) << Log();
    const std::string fleetId = LaunchStarfighters(node, false);
    ASSERT_TRUE(Await([&] { return Entity(fleetId) != nullptr; })) << Log();
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();

    HeardSounds heard;
    Select(Entity(fleetId));
    ASSERT_TRUE(Await([] { return IsIn("base", "SectorFleetInspection"); })) << StateOf("base") << Log();
    EXPECT_TRUE(Await([&] { return heard.Heard("Play_Fleet_Select"); })) << heard;
    EXPECT_FALSE(heard.Heard("Play_Fleet_Unselect")) << heard;
    Select(nullptr);
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
    EXPECT_TRUE(Await([&] { return heard.Heard("Play_Fleet_Unselect"); })) << heard;
}

// The commander's "Go" leads from the base to the fleet on its way: the sector opens on the map, with the fleet
// selected, followed and inspected.
TEST_F(Fleets, TheCommandersGoToFindsItsTravellingFleetInTheSectorAndInspectsIt) {
    EnterGame();
    OpenSector();
    const std::string node = OtherNode();
    ASSERT_TRUE(Await([&] { return Entity(node) != nullptr; })) << Log();
    const std::string fleetId = LaunchStarfighters(node, false);
    ASSERT_TRUE(Await([] { return !Slot(0)->FleetRef().IsEmpty(); })) << Log();
    const auto fleet = Slot(0)->GetFleetModel();
    ASSERT_TRUE(Await([&] { return fleet->IsTravelling(); })) << Log();
    // The fleet stays on its way however many frames a busy machine takes to reach it from the base.
    m_server.HoldClock();
    Tap("MainHudBottom/Modes/NavButton_Base");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();

    OpenDetails();
    constexpr const char* Goto =
        "MainHudCommanderDetails/Selected_Deployed_VISBOUND/Contents/ScrollView/ViewPort/Content/GotoButton";
    ASSERT_TRUE(AwaitWidget(Goto)) << Log();
    SaveScreenshot("commander_details_goto");
    Tap(Goto);
    ASSERT_TRUE(Await([] { return IsIn("base", "SectorFleetInspection"); })) << StateOf("base") << Log();
    EXPECT_EQ(Services().GetProvider<IEntitySelectionService>()->SelectedEntity(), Entity(fleetId));
    ASSERT_TRUE(AwaitWidget("SelectedFleetHud/Panel/Buttons/RecallButton")) << Log();
    EXPECT_TRUE(fleet->IsTravelling()) << "still on its way";
    Step(30);
    SaveScreenshot("commander_goto_fleet");

    // A link to the fleet followed while a node of the same sector is inspected, as the first session's script
    // follows one, leaves the node for the fleet.
    Select(nullptr);
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
    Select(Entity(OtherNodeThan(node)));
    ASSERT_TRUE(Await([] { return IsIn("base", "PoiInspectionView"); })) << StateOf("base") << Log();
    FleetUtility::GotoFleet(Services(), Entity(fleetId));
    std::vector<String> states;
    ASSERT_TRUE(Await([&] {
        const String state = StateOf("base");
        if (states.empty() || states.back() != state) states.push_back(state);
        return state == "SectorFleetInspection";
    })) << Join(" > ", states).Str()
        << Log();
    EXPECT_EQ(Services().GetProvider<IEntitySelectionService>()->SelectedEntity(), Entity(fleetId));
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A fleet stationed at a node shows as ships beside it; a tap on them opens the node's inspection, where its fleets
// are found, and once the fleet is called home its ships leave the node.
TEST_F(Fleets, AStationedFleetsShipsLeadToTheNodeAndLeaveWithTheFleet) {
    EnterGame();
    OpenSector();
    const std::string node = OtherNode();
    ASSERT_TRUE(Await([&] { return Entity(node) != nullptr; })) << Log();
    const std::string fleetId = LaunchStarfighters(node, false);
    const auto shownShips = [&] { return ShipsShownAt(node); };
    ASSERT_TRUE(PassOnBoth([&] { return shownShips() != nullptr; }, 60)) << "the fleet is stationed there" << Log();
    Step(30);  // The camera comes to rest.
    SaveScreenshot("stationed_fleet");

    const Vector3 point = IGameCamera::Active()->Camera()->WorldToScreenPoint(shownShips()->GetTransform()->Position());
    Engine::Input::Post(Engine::TouchEvent{1, Engine::TouchPhase::Began, Vector2(point.x, point.y)});
    Step(2);
    Engine::Input::Post(Engine::TouchEvent{1, Engine::TouchPhase::Ended, Vector2(point.x, point.y)});
    ASSERT_TRUE(Await([] { return IsIn("base", "PoiInspectionView"); })) << StateOf("base") << Log();
    EXPECT_EQ(Services().GetProvider<IEntitySelectionService>()->SelectedEntity(), Entity(node));
    // The camera closes in on the node, and its card leaves the ships beside it in view, and to be tapped.
    ASSERT_TRUE(AwaitWidget("POIInspectMenu/Panel")) << Log();
    // Its card lists the player's fleet that stands there.
    const auto listed = [] {
        std::vector<std::string> rows;
        const auto list = Engine::SceneObject::Find("POIInspectMenu/Panel/Facts/Viewport/Rows/PlayerFleets");
        for (const auto& row : list ? list->Children() : std::vector<Ref<Engine::SceneObject>>()) {
            if (row->ActiveInHierarchy()) rows.push_back(row->GetComponent<Engine::CanvasText>()->Text().Str());
        }
        return rows;
    };
    EXPECT_TRUE(Await([&] { return listed().size() == 1 && listed()[0].starts_with("Your fleet: "); }))
        << testing::PrintToString(listed());
    Step(150);
    SaveScreenshot("stationed_fleet_inspected");
    EXPECT_THAT(WhatHidesTheShips(shownShips()), testing::IsEmpty());

    Select(nullptr);
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
    OnServer([&](DevServer::LiveWorld& world) { DevServer::FleetOrders(world, m_playerId).Recall(fleetId); });
    EXPECT_TRUE(PassOnBoth([&] { return shownShips() == nullptr; }, 5)) << "the ships left with the fleet";
    ASSERT_TRUE(PassOnBoth([&] { return !Entity(fleetId); }, 60)) << "the fleet lands at home" << Log();
    Step(10);
    EXPECT_FALSE(shownShips()) << "and did not come back";
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

/// The fleet screens on a phone's screen of one height and two widths.
class FleetsOnScreen : public Fleets, public testing::WithParamInterface<std::pair<int, int>> {
protected:
    void Configure(ApplicationOptions& options) override {
        std::tie(options.Runtime.Width, options.Runtime.Height) = GetParam();
    }
    /// The HUD's widgets that the card covers: of the bars and menus, the pinned task, the tasks and operations, the
    /// chat, and the commanders, their heading and each one's Details.
    static std::vector<std::string> HudUnder(const char* card) {
        const auto box = [](const Ref<Engine::SceneObject>& object) {
            const auto corners = object->GetComponent<Engine::RectTransform>()->WorldCorners();
            return Engine::Rect::FromMinMax(Vector2(corners[0]), Vector2(corners[2]));
        };
        const auto panel = box(UiDriver::Find(card));
        std::vector<Ref<Engine::SceneObject>> hud;
        const auto heading = Engine::SceneObject::Find("CommandersStrip/Strip/Top");
        if (!heading) return {"no commanders' heading"};
        hud.push_back(heading);
        for (const char* root :
             {"Hud", "MainHudBottom", "PinnedTaskHud", "TasksOperationsHUD", "CommandersStrip", "ChatMenu"}) {
            const auto object = Engine::SceneObject::Find(root);
            for (const auto& button :
                 object ? object->GetComponentsInChildren<Engine::Button>() : std::vector<Ref<Engine::Button>>())
                hud.push_back(button->GetSceneObject());
        }
        std::vector<std::string> covered;
        for (const auto& under : hud) {
            const auto at = box(under);
            if (under->ActiveInHierarchy() && at.X < panel.XMax() && panel.X < at.XMax() && at.Y < panel.YMax() &&
                panel.Y < at.YMax())
                covered.push_back(under->Path().Str());
        }
        return covered;
    }
};

// While the camera centres on an inspected planet, the player's with the sector's belt beside it, the planet's card
// leaves the places beside the nodes around it, where their fleets' ships stand, in view and to be tapped; and no
// node's card, not even the longest, of an asteroid field that the player's own fleet mines, covers the HUD's buttons
// or the commanders' heading, and its own buttons stay whole on the screen. (The fields of a belt stand so close that
// at the camera's zoom the neighbours of one flank it on both sides and above, so no place for a card clears them
// all.)
TEST_P(FleetsOnScreen, TheNodesCardLeavesTheShipsOfTheNodesAroundItInView) {
    EnterGame();
    std::string home, held, frontier;
    OnServer([&](DevServer::LiveWorld& world) {
        home = world.FindPlayer(m_playerId)->HomeSpaceNodeId.Str();
        for (const auto& [id, entry] : world.HeldNodes()) {
            if (entry.Faction != "Insurgency" || !held.empty()) continue;
            for (const auto& sector : world.Galaxy()->Sectors) {
                if (sector->GetSpaceNode(String(id))) std::tie(held, frontier) = std::pair{id, sector->Id.Str()};
            }
        }
    });
    ASSERT_FALSE(held.empty()) << "a node that a fleet of the other side guards";
    const std::string asteroid = std::string(Sector) + "_asteroid_0-1";
    const auto mined = [&] {
        const auto entity = Entity(asteroid);
        const auto summary = entity ? entity->Current<SpaceNodeSummaryData>() : nullptr;
        return summary && summary->MiningActive;
    };
    struct Card {
        const char* Name;
        std::string Sector;
        std::string Node;
        /// Whether the card must leave the places of the fleets beside the node's neighbours clear.
        bool ClearsTheNeighbours;
        /// What makes the node's card as long as it gets, before the node is selected.
        std::function<void()> Prepare;
    };
    const std::vector<Card> cards = {
        {"the home planet", Sector, home, true, nullptr},
        // Mined, with the player's own fleet there and its warships: the longest card of the sector.
        {"a field that the player's fleet mines", Sector, asteroid, false,
         [&] {
             ASSERT_TRUE(Await([&] { return Entity(asteroid) != nullptr; })) << Log();
             LaunchStarfighters(asteroid, false);
             ASSERT_TRUE(PassOnBoth(mined, 120)) << "the fleet mines the field" << Log();
         }},
        {"a planet of the front that a fleet of the other side guards", frontier, held, false, nullptr},
    };

    const auto shown = [](const std::string& id) {
        const auto entity = Entity(id);
        const auto data = entity ? entity->Current<SceneObjectData>() : nullptr;
        return data && data->SceneObject ? data->SceneObject : nullptr;
    };
    const auto box = [](const Ref<Engine::SceneObject>& object) {
        const auto corners = object->GetComponent<Engine::RectTransform>()->WorldCorners();
        return Engine::Rect::FromMinMax(Vector2(corners[0]), Vector2(corners[2]));
    };
    for (const auto& card : cards) {
        SCOPED_TRACE(card.Name);
        if (!IsIn("base", "DefaultSectorMap") || card.Sector != Sector) {
            const auto navigation = Services().GetProvider<INavigationService>();
            navigation->PropertyBlock()->SetProperty("Sector", String(card.Sector));
            Navigate("enter_sector");
            ASSERT_TRUE(Await([&] {
                const auto node = Entity(card.Node);
                return IsIn("base", "DefaultSectorMap") && node && node->ContainsData<SpaceNodeSummaryData>();
            })) << StateOf("base")
                << Log();
        }
        std::vector<std::string> nodes;
        OnServer([&](DevServer::LiveWorld& world) {
            for (const auto& sector : world.Galaxy()->Sectors) {
                if (sector->Id.Str() != card.Sector && sector->Template.Str() != card.Sector) continue;
                for (const auto& candidate : sector->SpaceNodes) nodes.push_back(candidate->Id.Str());
            }
        });
        ASSERT_NE(std::find(nodes.begin(), nodes.end(), card.Node), nodes.end());
        ASSERT_TRUE(Await([&] {
            return shown(card.Node) &&
                   (!card.ClearsTheNeighbours ||
                    std::all_of(nodes.begin(), nodes.end(), [&](const auto& id) { return shown(id); }));
        })) << Log();
        if (card.Prepare) ASSERT_NO_FATAL_FAILURE(card.Prepare());
        Select(Entity(card.Node));
        ASSERT_TRUE(Await([] { return IsIn("base", "PoiInspectionView"); })) << StateOf("base") << Log();
        ASSERT_TRUE(AwaitWidget("POIInspectMenu/Panel")) << Log();
        Step(150);  // The camera comes to rest on the node.
        SaveScreenshot(fmt::format("node_card_{}_{}", card.Node, GetParam().first));
        ASSERT_TRUE(IGameCamera::Active() && IGameCamera::Active()->Camera() && shown(card.Node)) << Log();
        const auto camera = IGameCamera::Active()->Camera();
        const Vector2 screen = Engine::Screen::Size();
        const Vector3 centre = camera->WorldToScreenPoint(shown(card.Node)->GetTransform()->Position());
        EXPECT_NEAR(centre.x, screen.x / 2, 2) << "the camera centres on the node";
        int standing = 0;
        std::vector<std::string> covered;
        for (const auto& id : nodes) {
            // A node far from the camera is culled.
            const auto object = shown(id);
            if (id == card.Node || !object || !card.ClearsTheNeighbours) continue;
            for (const auto& slot : object->GetComponentsInChildren<SpaceNodeWithPrefab>()) {
                const Vector3 at = camera->WorldToScreenPoint(slot->GetSceneObject()->GetTransform()->Position());
                if (at.z <= 0 || at.x < 0 || at.y < 0 || at.x > screen.x || at.y > screen.y) continue;
                ++standing;
                const Ref<Engine::Graphic> over = Engine::EventSystem::Raycast(Vector2(at.x, at.y));
                if (over && over->GetSceneObject()->Path().Str().find("/POIInspectMenu/") != std::string::npos)
                    covered.push_back(fmt::format("{} of {} at {:.0f}, {:.0f}", slot->GetSceneObject()->Name().Str(),
                                                  id, at.x, at.y));
            }
        }
        if (card.ClearsTheNeighbours) EXPECT_GT(standing, 0) << "a neighbour's ships would stand on the screen";
        // The HUD round the card: the bars and menus, the pinned task, the tasks and operations, the chat, and the
        // commanders with their heading and each one's Details.
        const auto panel = box(UiDriver::Find("POIInspectMenu/Panel"));
        for (const auto& under : HudUnder("POIInspectMenu/Panel")) covered.push_back(under);
        // The card's own buttons, whole on the screen.
        for (const auto& button : UiDriver::Find("POIInspectMenu")->GetComponentsInChildren<Engine::Button>()) {
            const auto at = box(button->GetSceneObject());
            if (button->GetSceneObject()->ActiveInHierarchy() &&
                (at.X < 0 || at.Y < 0 || at.XMax() > screen.x || at.YMax() > screen.y))
                covered.push_back(fmt::format("{} runs off the screen", button->GetSceneObject()->Path().Str()));
        }
        EXPECT_THAT(covered, testing::IsEmpty()) << "the card from " << panel.Y << " to " << panel.YMax();
        // A side's titles show once one of its commanders holds one: three noughts would take a line to say nothing.
        for (const char* side : {"Allied", "Opposing", "Unaligned"}) {
            const auto titles = Engine::SceneObject::Find(
                std::string("POIInspectMenu/Panel/Facts/Viewport/Rows/Forces/") + side + "/Titles/Value");
            if (titles && titles->ActiveInHierarchy())
                EXPECT_NE(titles->GetComponent<Engine::CanvasText>()->Text(), String("0 planet, 0 sector, 0 faction"))
                    << side;
        }
        // The strength of the player's own side where its fleet stands, as the node's summary of its fleets gives it.
        if (card.Node == asteroid) {
            const auto strength = ModelAt<PrimitiveModel>("SelectedSpaceNode.Allied.FleetSummary.FleetStrength");
            ASSERT_TRUE(strength) << Log();
            EXPECT_GT(strength->AsLong(), 0) << "three starfighters";
            std::string shownStrength = UiDriver::Find<Engine::CanvasText>(
                                            "POIInspectMenu/Panel/Facts/Viewport/Rows/Forces/Allied/Strength/Value")
                                            ->Text()
                                            .Str();
            std::erase(shownStrength, ',');
            EXPECT_EQ(shownStrength, std::to_string(strength->AsLong()));
        }
        // Facts beyond the card's room scroll: turning the wheel brings the lowest of them whole into view.
        constexpr const char* Facts = "POIInspectMenu/Panel/Facts/Viewport";
        Ref<Engine::SceneObject> lowest;
        for (const auto& text : UiDriver::Find(Facts)->GetComponentsInChildren<Engine::CanvasText>()) {
            const auto object = text->GetSceneObject();
            if (object->ActiveInHierarchy() && !text->Text().IsNullOrEmpty() &&
                (!lowest || box(object).Y < box(lowest).Y))
                lowest = object;
        }
        ASSERT_TRUE(lowest) << "the card has facts";
        Ui().Wheel(Facts, -20);
        Step(10);
        SaveScreenshot(fmt::format("node_card_{}_{}_scrolled", card.Node, GetParam().first));
        const auto view = box(UiDriver::Find(Facts)), last = box(lowest);
        EXPECT_TRUE(last.Y >= view.Y - 0.5f && last.YMax() <= view.YMax() + 0.5f)
            << lowest->Path().Str() << " from " << last.Y << " to " << last.YMax() << " in a view from " << view.Y
            << " to " << view.YMax();
        Select(nullptr);
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
    }
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A planet that the sector's computer fleet holds opens the fleet's card, and the card leaves the fleet's ships beside
// the planet in view.
TEST_P(FleetsOnScreen, AComputerFleetsCardLeavesItsShipsInView) {
    EnterGame();
    OpenSector();
    std::string held;
    OnServer([&](DevServer::LiveWorld& world) {
        for (const auto& node : world.Galaxy()->GetSectorByTemplate(String(Sector))->SpaceNodes) {
            const auto entry = world.HeldNodes().find(node->Id.Str());
            if (entry != world.HeldNodes().end() && entry->second.Faction == Faction::None) held = node->Id.Str();
        }
    });
    ASSERT_FALSE(held.empty()) << "the corsairs hold a planet of the home sector";
    ASSERT_TRUE(Await([&] { return ShipsShownAt(held) != nullptr; })) << "the corsairs' ships stand there" << Log();
    Select(Entity(held));
    ASSERT_TRUE(Await([] { return IsIn("base", "PVEFleetInspectionDefault"); })) << StateOf("base") << Log();
    ASSERT_TRUE(Await([] { return CanSee("PriorityTargetMenu/Prioritytarget"); })) << "its card; " << Log();
    Step(150);  // The camera comes to rest on the node.
    SaveScreenshot(fmt::format("computer_fleet_card_{}", GetParam().first));
    EXPECT_THAT(WhatHidesTheShips(ShipsShownAt(held)), testing::IsEmpty());
    EXPECT_THAT(HudUnder("PriorityTargetMenu/Prioritytarget"), testing::IsEmpty());
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The cantina's commander list is as high as its places and stands in the middle of the screen: its Close stands
// inside it, and closes it.
TEST_P(FleetsOnScreen, TheCommanderListsCloseStandsInsideItsCard) {
    EnterGame();
    const std::string cantinaId = RaiseTheCantinaToLevel2();
    Select(Entity(cantinaId));
    ASSERT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << StateOf("base") << Log();
    Navigate("enter_commander_list");
    ASSERT_TRUE(AwaitWidget("CommanderListMenu/Card/Slots/TAFCommanderListSlot_0")) << Log();
    constexpr const char* Close = "CommanderListMenu/TitleBar/btn_Close";
    ASSERT_TRUE(AwaitTappable(Close)) << Log();
    Step(10);
    SaveScreenshot(fmt::format("commander_list_{}", GetParam().first));
    const auto box = [](const char* path) {
        const auto corners = UiDriver::Find(path)->GetComponent<Engine::RectTransform>()->WorldCorners();
        return Engine::Rect::FromMinMax(Vector2(corners[0]), Vector2(corners[2]));
    };
    const auto card = box("CommanderListMenu/Card"), close = box(Close);
    EXPECT_TRUE(close.X >= card.X && close.XMax() <= card.XMax() && close.Y >= card.Y && close.YMax() <= card.YMax())
        << "Close from " << close.Y << " to " << close.YMax() << " on a card from " << card.Y << " to " << card.YMax();
    // It stands clear of the title and of the first place.
    const auto title = box("CommanderListMenu/Card/Title"),
               first = box("CommanderListMenu/Card/Slots/TAFCommanderListSlot_0");
    EXPECT_TRUE(close.Y >= first.YMax()) << "Close down to " << close.Y << " over the first place up to "
                                         << first.YMax();
    EXPECT_TRUE(close.X >= title.X + title.Width / 2) << "right of the title's middle";
    Tap(Close);
    EXPECT_TRUE(Await([] { return !IsIn("base", "CommanderList"); })) << StateOf("base") << Log();
}

// Over the sector's overview the whole list of commanders, while it is open, stands alone at the left of the
// screen: the planets held are there again once it is closed.
TEST_P(FleetsOnScreen, TheOpenListOfCommandersStandsClearOfThePlanetsHeld) {
    EnterGame();
    Tap("MainHudBottom/Modes/NavButton_Sector");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorOverview"); })) << StateOf("base") << Log();
    constexpr const char* Held = "SectorHud/Occupation";
    constexpr const char* Toggle = "CommandersStrip/Strip/Top/ListToggle";
    const auto shown = [](const std::string& path) {
        const auto object = Engine::SceneObject::Find(path);
        return object && object->ActiveInHierarchy();
    };
    ASSERT_TRUE(Await([&] { return shown(std::string(Held) + "/Title"); })) << Log();
    ASSERT_TRUE(AwaitTappable(Toggle)) << Log();
    Tap(Toggle);
    constexpr const char* List = "CommandersList/Expanded";
    ASSERT_TRUE(Await([&] { return shown(std::string(List) + "/InCombat/Caption"); })) << Log();
    Step(10);
    SaveScreenshot(fmt::format("sector_commanders_list_{}", GetParam().first));
    const auto box = [](const Ref<Engine::SceneObject>& object) {
        const auto corners = object->GetComponent<Engine::RectTransform>()->WorldCorners();
        return Engine::Rect::FromMinMax(Vector2(corners[0]), Vector2(corners[2]));
    };
    const auto held = Engine::SceneObject::Find(Held);
    const auto list = box(UiDriver::Find(List));
    if (held && held->ActiveInHierarchy()) {
        const auto panel = box(held);
        EXPECT_FALSE(panel.X < list.XMax() && list.X < panel.XMax() && panel.Y < list.YMax() && list.Y < panel.YMax())
            << "the planets held from " << panel.Y << " to " << panel.YMax() << " over the list from " << list.Y
            << " to " << list.YMax();
    }
    Tap(Toggle);
    EXPECT_TRUE(Await([&] { return !shown(std::string(List) + "/InCombat/Caption"); })) << Log();
    EXPECT_TRUE(Await([&] { return shown(std::string(Held) + "/Title"); })) << "the planets held are back";
}

// A commander's details, opened from the whole list of commanders, stand over no part of the list: it steps aside
// while they are open, and is back as they close.
TEST_P(FleetsOnScreen, ACommandersDetailsOpenedFromTheListLeaveNoneOfItUnderThem) {
    EnterGame();
    constexpr const char* Toggle = "CommandersStrip/Strip/Top/ListToggle";
    constexpr const char* Row = "CommandersList/Expanded/List/Content/ListedCommander(Clone)/";
    const auto shown = [](const std::string& path) {
        const auto object = Engine::SceneObject::Find(path);
        return object && object->ActiveInHierarchy();
    };
    const auto box = [](const Ref<Engine::SceneObject>& object) {
        const auto corners = object->GetComponent<Engine::RectTransform>()->WorldCorners();
        return Engine::Rect::FromMinMax(Vector2(corners[0]), Vector2(corners[2]));
    };
    ASSERT_TRUE(AwaitTappable(Toggle)) << Log();
    Tap(Toggle);
    ASSERT_TRUE(AwaitTappable(std::string(Row) + "DetailsButton")) << Log();
    Tap(std::string(Row) + "DetailsButton");
    constexpr const char* Details = "MainHudCommanderDetails";
    ASSERT_TRUE(AwaitTappable(std::string(Details) + "/Header/CommanderCloseDetailButton_VISBOUND")) << Log();
    Step(10);
    SaveScreenshot(fmt::format("commander_details_from_the_list_{}", GetParam().first));
    const auto panel = box(UiDriver::Find(Details));
    std::vector<std::string> covered;
    const auto list = Engine::SceneObject::Find("CommandersList/Expanded");
    for (const auto& button :
         list ? list->GetComponentsInChildren<Engine::Button>() : std::vector<Ref<Engine::Button>>()) {
        const auto at = box(button->GetSceneObject());
        if (button->GetSceneObject()->ActiveInHierarchy() && at.X < panel.XMax() && panel.X < at.XMax() &&
            at.Y < panel.YMax() && panel.Y < at.YMax())
            covered.push_back(button->GetSceneObject()->Path().Str());
    }
    EXPECT_THAT(covered, testing::IsEmpty());
    Tap(std::string(Details) + "/Header/CommanderCloseDetailButton_VISBOUND");
    EXPECT_TRUE(Await([&] { return !shown(Details) && shown(std::string(Row) + "DetailsButton"); }))
        << "the list is back as the details close";
}

// A fleet on its way offers its rush at what the rest of the way costs now, and the orders' row keeps each of its
// words, the price's too, inside its button.
TEST_P(FleetsOnScreen, AFleetOnItsWayOffersItsRushAtItsPriceInsideTheOrdersRow) {
    ASSERT_NO_FATAL_FAILURE(OpenTheDetailsOfAFleetOnItsWay());
    const std::string rush = Deployed("BoostButtonContainer/Boost_VISBOUND");
    ASSERT_TRUE(AwaitTappable(rush)) << Log();
    const auto cost = Slot(0)->GetFleetModel()->TryGetModel<PrimitiveModel>("RushCost");
    ASSERT_TRUE(cost) << Log();
    const auto label = UiDriver::Find<Engine::CanvasText>(rush + "/Label");
    ASSERT_TRUE(label) << Log();
    EXPECT_TRUE(Await([&] { return cost->AsLong() > 0 && label->Text().Str() == "Rush " + cost->AsString().Str(); }))
        << label->Text() << " for a cost of " << cost->AsString() << Log();
    Step(10);
    SaveScreenshot(fmt::format("fleet_rush_price_{}", GetParam().first));
    const auto box = [](const Ref<Engine::SceneObject>& object) {
        const auto corners = object->GetComponent<Engine::RectTransform>()->WorldCorners();
        return Engine::Rect::FromMinMax(Vector2(corners[0]), Vector2(corners[2]));
    };
    const auto button = box(UiDriver::Find(rush));
    const auto text = box(label->GetSceneObject());
    EXPECT_LE(label->PreferredWidth(), text.Width + 0.5f) << "the price is cut";
    EXPECT_TRUE(text.X >= button.X - 0.5f && text.XMax() <= button.XMax() + 0.5f) << "the price leaves its button";
}

INSTANTIATE_TEST_SUITE_P(Sizes, FleetsOnScreen, testing::Values(std::pair(1280, 720), std::pair(1680, 720)),
                         [](const auto& info) { return fmt::format("{}x{}", info.param.first, info.param.second); });

// A fleet sent with a return trip to a node where it has nothing to do turns for home as it arrives: the ships that
// stood for it there for a moment must not stay behind.
TEST_F(Fleets, AFleetThatTurnsForHomeOnArrivalLeavesNoShipsAtTheNode) {
    EnterGame();
    OpenSector();
    const std::string node = OtherNode();
    ASSERT_TRUE(Await([&] { return Entity(node) != nullptr; })) << Log();
    const std::string fleetId = LaunchStarfighters(node, true);
    bool home = false;
    ASSERT_TRUE(PassOnBoth(
        [&] {
            OnServer([&](DevServer::LiveWorld& world) { home = !world.Galaxy()->GetFleet(String(fleetId)); });
            return home;
        },
        120))
        << "the fleet went and came home by itself" << Log();
    Step(30);
    EXPECT_FALSE(ShipsShownAt(node)) << "no fleet is stationed at the node";
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(Fleets, AModIsFittedAtTheFlagshipDockAndItsSlotShowsItsRarityLevelAndBuff) {
    EnterGame();
    std::string name;
    OnServer([&](DevServer::LiveWorld& world) {
        const auto player = world.FindPlayer(m_playerId);
        name = player->Commanders.front()->Name.Str();
        player->Inventory->AddItemForPlayer("mod_cannon_rare", 1, *world.HostOf(m_playerId));
        world.Flush();
    });
    const auto text = [](const std::string& path) {
        const auto object = Engine::SceneObject::Find(path);
        const auto label = object ? object->GetComponent<Engine::CanvasText>() : nullptr;
        return label ? label->Text().Str() : std::string("<missing>");
    };
    const auto visible = [](const std::string& path) {
        const auto object = Engine::SceneObject::Find(path);
        return object && object->ActiveInHierarchy();
    };

    Navigate("enter_flagship_dock");
    ASSERT_TRUE(Await([] { return IsIn("base", "FlagshipDockList"); })) << StateOf("base") << Log();
    const std::string row = "FlagShipListMenu/Flagships/TAFCommander_" + name;
    ASSERT_TRUE(AwaitWidget(row + "/ViewFlagShipButton")) << Log();
    Tap(row + "/ViewFlagShipButton");
    ASSERT_TRUE(Await([] { return IsIn("base", "FlagshipDetails"); })) << StateOf("base") << Log();
    const std::string header = "FlagShipInspectMenu/Header/";
    const std::string armament = "FlagShipInspectMenu/Armament/ArmamentSlots/";
    ASSERT_TRUE(Await([&] { return visible(header + "Used"); })) << Log();
    EXPECT_TRUE(Await([&] { return text(header + "Used") == "0"; })) << text(header + "Used");
    // Each row of slots is named by its type.
    for (const char* type : {"Armament", "Hull", "Auxiliary"})
        EXPECT_EQ(text(std::string("FlagShipInspectMenu/") + type + "/Type"), type);
    // The player holds a cannon, so the first empty armament slot leads to the mods that fit it.
    ASSERT_TRUE(Await([&] { return visible(armament + "TAFSlot_/Buttons/Empty/Slot_TC_HasItem_VISBOUND"); })) << Log();
    Tap(armament + "TAFSlot_/Buttons/Empty/Slot_TC_HasItem_VISBOUND");
    ASSERT_TRUE(Await([] { return IsIn("base", "FlagShipEquipUpgradesListMenu"); })) << StateOf("base") << Log();
    const std::string mod = "TechShopSelectUpgradeMenu/Card/Mods/TAFMod_txt_mod_cannon/";
    ASSERT_TRUE(AwaitWidget(mod + "EquipOptions/Equip_Button")) << Log();
    EXPECT_EQ(text(mod + "Rarity"), "Rare");
    EXPECT_EQ(text(mod + "Level"), "1");
    EXPECT_FALSE(visible(mod + "EquipOptions/TooLow")) << "a level-1 commander may fit a level-1 mod";
    Step(5);
    SaveScreenshot("flagship_dock_equip");
    Tap(mod + "EquipOptions/Equip_Button");

    // Back on the flagship, the slot names the fitted cannon's kind, rarity, level and buff.
    ASSERT_TRUE(Await([] { return IsIn("base", "FlagshipDetails"); })) << StateOf("base") << Log();
    const std::string slot = armament + "TAFSlot_mod_cannon_rare/Details/";
    ASSERT_TRUE(Await([&] { return visible(slot + "Kind/Rarity"); })) << Log();
    EXPECT_TRUE(Await([&] { return text(slot + "Kind/Rarity") == "Rare"; })) << text(slot + "Kind/Rarity");
    EXPECT_EQ(text(slot + "Kind/Subclass"), "Cannon");
    EXPECT_EQ(text(slot + "Kind/Rarity"), "Rare");
    EXPECT_EQ(text(slot + "Kind/Level"), "1");
    EXPECT_EQ(text(slot + "Buff/Name"), "Damage");
    EXPECT_EQ(text(slot + "Buff/More"), "") << "one buff, so no more to count";
    EXPECT_TRUE(Await([&] { return text(header + "Used") == "1"; })) << text(header + "Used");
    EXPECT_EQ(text("FlagShipInspectMenu/ArmamentFitted/FittedMod(Clone)/Name"), "Tuned rail cannon");
    Step(5);
    SaveScreenshot("flagship_dock_fitted");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(Fleets, AFlagshipDamagedInBattleCountsDownItsRepairAtTheDock) {
    EnterGame();
    ASSERT_FALSE(WinABattleOnTheServer(m_server, m_playerId).empty()) << Log();
    const auto commander = Slot(0)->GetCommanderModel();
    ASSERT_TRUE(Await([&] { return commander->FlagshipModel()->IsRepairing(); })) << "the flagship came home damaged";
    // The repair is short: on a busy machine it was over before the screens below had opened. The world stands still
    // until the repair is let run to its end.
    m_server.HoldClock();
    Navigate("enter_base");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
    ReadGuidance();
    Navigate("enter_flagship_dock");
    ASSERT_TRUE(Await([] { return IsIn("base", "FlagshipDockList"); })) << StateOf("base") << Log();
    const std::string row = "FlagShipListMenu/Flagships/TAFCommander_" + commander->CommanderName().Str();
    Tap(row + "/ViewFlagShipButton");
    ASSERT_TRUE(Await([] { return IsIn("base", "FlagshipDetails"); })) << StateOf("base") << Log();
    const auto timer = [] {
        const auto object = Engine::SceneObject::Find("FlagShipInspectMenu/Repair/Timer");
        const auto label = object && object->ActiveInHierarchy() ? object->GetComponent<Engine::CanvasText>() : nullptr;
        return label ? label->Text().Str() : std::string();
    };
    // The countdown of the short repair reads in seconds, and runs down with the clock.
    ASSERT_TRUE(Await([&] { return timer().ends_with("s"); })) << "\"" << timer() << "\"" << Log();
    const std::string before = timer();
    Step(90);
    EXPECT_TRUE(Await([&] { return timer() != before; })) << before;
    Step(5);
    SaveScreenshot("flagship_dock_repairing");
    // Until it is whole its commander sets out with no new fleet; repaired, it leads one again.
    EXPECT_FALSE(Slot(0)->CanLaunchFleet());
    m_server.AdvanceClock(std::chrono::minutes(2));
    EXPECT_TRUE(Await([&] { return !commander->FlagshipModel()->IsRepairing(); })) << Log();
    EXPECT_TRUE(Slot(0)->CanLaunchFleet());
}

/// Hands every use on to the game's own requests, keeping the rush type that each names.
class RecordedUses final : public IConsumableRequestsService {
public:
    explicit RecordedUses(Ref<IConsumableRequestsService> real) : Real(std::move(real)) {}
    bool CanUseConsumable(const Ref<ConsumableData>& consumable, ConsumableTargetEntityType targetType,
                          const EntityId& targetEntity, const Map<String, String>& parameters,
                          String& reason) const override {
        return Real->CanUseConsumable(consumable, targetType, targetEntity, parameters, reason);
    }
    void UseConsumable(const String& consumableName, ConsumableTargetEntityType targetEntityType,
                       const String& targetEntityId, const Map<String, String>& parameters, int quantity,
                       Action successCallback, Delegate<void(const String&)> errorCallback) override {
        RushTypes.push_back(parameters.GetOrDefault("rushType"));
        Real->UseConsumable(consumableName, targetEntityType, targetEntityId, parameters, quantity,
                            std::move(successCallback), std::move(errorCallback));
    }

    Ref<IConsumableRequestsService> Real;
    std::vector<String> RushTypes;
};

// In the store opened on a fleet's speed-ups, a rush bought there is not used by buying it: the crystals taken are the
// row's price, and a box says that it is in the inventory and offers to use one now. Its use says what it took, and
// once the fleet is there nothing is left to speed up, so the store goes.
TEST_F(Fleets, ARushBoughtForAFleetIsOfferedForUseAndItsUseSaysWhatItTookAndTheStoreGoesOnceTheFleetIsThere) {
    ASSERT_NO_FATAL_FAILURE(OpenTheDetailsOfAFleetOnItsWay());
    const auto fleet = Slot(0)->GetFleetModel();
    const std::string rush = Deployed("BoostButtonContainer/Boost_VISBOUND");
    ASSERT_TRUE(AwaitTappable(rush)) << Log();
    Tap(rush);
    ASSERT_TRUE(Await([] { return IsIn("global", "Inventory Store"); })) << StateOf("global") << Log();
    const auto store = [] {
        return Services().GetProvider<IUIDataProvidingService>()->GetDataProvider<InventoryStoreDataProvider>();
    };
    const auto held = [](const char* item) {
        const auto& services = Services();
        return services.GetProvider<IInventoryService>()->GetItemCount(
            services.GetProvider<ILocalPlayerService>()->InventoryId(), item);
    };
    const auto toast = [](const char* part) {
        const auto label = Engine::SceneObject::Find(std::string("ToastMenu/Toast/") + part);
        return label && label->ActiveInHierarchy() ? label->GetComponent<Engine::CanvasText>()->Text().Str()
                                                   : std::string();
    };
    ASSERT_TRUE(Await([&] { return store() && store()->GetItemByName("con_rush_1h"); })) << Log();
    ASSERT_EQ(held("con_rush_1h"), 0);
    Services().GetProvider<IUIActionRegistry>()->TriggerAction(
        "Select", {Value(String("*")), Value(store()->GetItemByName("con_rush_1h"))});
    constexpr const char* Buttons = "InventoryMenu/Header/Selected/SelectedButtons/";
    ASSERT_TRUE(AwaitWidget(std::string(Buttons) + "PurchaseButton")) << Log();
    const int64_t crystals = held("crystals");
    Tap(std::string(Buttons) + "PurchaseButton");
    // With crystals for more than one, the menu of how many asks first; then the spend is confirmed.
    const char* spend = "RememberPrefMessageBox(Clone)/ButtonLayoutGroup/FirstButton/btn_TextButton_pfb";
    ASSERT_TRUE(Await([&] { return IsIn("global", "Purchase Multiple Items Menu") || CanSee(spend); }))
        << StateOf("global");
    if (!CanSee(spend)) Tap("PurchaseMultipleItemsMenu/Card/Buttons/BuyButton");
    ASSERT_TRUE(AwaitWidget(spend)) << Log();
    Tap(spend);
    ASSERT_TRUE(Await([&] { return held("con_rush_1h") == 1; })) << Log();
    EXPECT_TRUE(Await([&] { return held("crystals") == crystals - 60; })) << "the row's price is 60";
    EXPECT_TRUE(fleet->IsTravelling()) << "buying the rush used it";
    const auto says = [](const std::string& part) {
        const auto label = Engine::SceneObject::Find("GenericMessageBox_Styled(Clone)/" + part);
        return label && label->ActiveInHierarchy() ? label->GetComponent<Engine::CanvasText>()->Text().Str()
                                                   : std::string();
    };
    constexpr const char* yes = "GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/GoodButton/btn_neutral";
    ASSERT_TRUE(AwaitWidget(yes)) << Log();
    EXPECT_EQ(says("Title"), "Rush: 1 Hour bought");
    EXPECT_THAT(says("Message"), testing::HasSubstr("1 now in your inventory"));
    Step(10);
    SaveScreenshot("fleet_rush_bought");

    // "Yes": the rush halves the time left and the toast says what was used; once the fleet is there, the store goes.
    // The model's "TimeLeft" is the time of the arrival.
    const int64_t arrival = fleet->TimeLeft();
    // The use names the fleet's movement as what it rushes.
    const auto uses = Make<RecordedUses>(Services().GetProvider<IConsumableRequestsService>());
    Services().Register<IConsumableRequestsService>(uses);
    const std::shared_ptr<void> restore(
        nullptr, [real = uses->Real](void*) { Services().Register<IConsumableRequestsService>(real); });
    Tap(yes);
    ASSERT_TRUE(Await([&] { return held("con_rush_1h") == 0; })) << Log();
    EXPECT_THAT(uses->RushTypes, testing::ElementsAre("FleetMovement"));
    EXPECT_TRUE(Await([&] { return toast("Title") == "Rush: 1 Hour used"; })) << toast("Title") << Log();
    EXPECT_THAT(toast("Message"), testing::HasSubstr("taken from your inventory"));
    EXPECT_TRUE(Await([&] { return fleet->TimeLeft() < arrival; })) << "the fleet arrives no sooner";
    EXPECT_TRUE(IsIn("global", "Inventory Store")) << "the store went while the fleet is still on its way";
    m_server.AdvanceClock(std::chrono::minutes(10));
    EXPECT_TRUE(Await([&] { return !fleet->IsTravelling(); })) << Log();
    EXPECT_TRUE(Await([] { return !IsIn("global", "Inventory Store"); })) << "the store stays on a fleet that is there";
    EXPECT_TRUE(Await([&] { return !store(); }));
    EXPECT_FALSE(Services().GetProvider<INavigationService>()->PropertyBlock()->GetProperty("StoreData"))
        << "the store, gone, leaves no context for the next opening";
    Step(10);
    SaveScreenshot("fleet_rush_used");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}
}  // namespace
}  // namespace Brask
