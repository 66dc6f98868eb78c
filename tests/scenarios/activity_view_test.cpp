#include <gmock/gmock.h>

#include <algorithm>
#include <optional>
#include <set>

#include "cinematics/art/cinematic_slots.h"
#include "cinematics/cinematic_service.h"
#include "cinematics/combat/combat_round_narrator_service.h"
#include "components/definitions/shared.h"
#include "components/messages/combat.h"
#include "components/messages/fleets.h"
#include "components/messages/governance.h"
#include "components/messages/leaderboards.h"
#include "components/messages/sectors.h"
#include "components/messages/stationed_fleets.h"
#include "contracts/cinematics/i_activity_view_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "devserver/game/alliance_orders.h"
#include "devserver/game/fleet_orders.h"
#include "engine/canvas/button.h"
#include "engine/canvas/canvas_group.h"
#include "engine/canvas/canvas_image.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/graphic.h"
#include "engine/canvas/rect_transform.h"
#include "engine/math/rotation.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/timeline/timeline_director.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/persistence/serializer.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "network/stomp/i_websocket_service.h"
#include "network/view/i_view_service.h"
#include "screens/shared/activity/activity_view_units.h"
#include "screens/shared/world/world_map_providers.h"
#include "server_api/requests/i_fleet_requests_service.h"
#include "services/game/world/active_sector_service.h"
#include "services/game/world/entity_selection_service.h"
#include "states/stately/stately_manager.h"
#include "support/game/game_scenario.h"
#include "world/fleets/activity_view_effects.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_rally.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"

namespace Brask {
namespace {

using Engine::Scenes;

/// A node is watched in its activity view: the placeholder, then the panorama with both sides, and a fight that the
/// player's fleet starts there is told round by round.
class ActivityView : public GameScenario {
protected:
    void EnterGame() {
        Start(Engine::DisplayMode::Offscreen);
        Tap(MessageBoxButton);
        AnswerFirstRunQuestions();
        CreatePlayerInCode("Kestrel", "Dominion");
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();
    }
    static std::string PlayerId() { return Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str(); }
    static Ref<RuntimeEntity> Entity(const std::string& id) {
        return Services().EntityManager()->GetEntity(EntityId(String(id)));
    }
    template <class Read>
    auto OnServer(Read read) {
        std::invoke_result_t<Read, DevServer::GameBackend&> result{};
        m_server.Invoke([&] { result = read(m_server.Game()); });
        return result;
    }
    [[nodiscard]] bool RunWorldUntil(const std::function<bool()>& condition, int seconds) {
        for (int second = 0; second < seconds; ++second) {
            if (condition()) return true;
            m_server.AdvanceClock(std::chrono::seconds(1));
            Step();
        }
        return Await(condition);
    }
    /// The model that a widget bound to the key would show.
    static String Text(const char* key) {
        const auto model = Model<PrimitiveModel>(key);
        return model ? model->AsString() : String("<none>");
    }

    /// Whether the object is there and shown, a label too, which a touch passes through.
    static bool Shown(const std::string& path) {
        const auto object = Engine::SceneObject::Find(path);
        return object && object->ActiveInHierarchy();
    }

    static bool NoLoadingScreen() {
        return !Services().GetProvider<ITransitionCoordinatorService>()->IsLoadingScreenActive();
    }

    /// A node that computer fleets hold against the player, and the sector it lies in.
    /// A side of the node as the server describes it: twenty starfighters of a level-3 computer fleet of no faction.
    static Json CorsairsSide() {
        const Json blaster = {{"damage_strengths_keys", {"Blaster"}}, {"damage_strengths_values", {300.0}}};
        const Json spawn = {{"npc_faction_template", "npc_corsairs"}, {"level", 3}, {"loot_table", "loot_corsairs"}};
        return {{"faction", "None"},
                {"player_count", 0},
                {"fleet_strength", blaster},
                {"unit_status",
                 {{{"unit", "ship_corsair_raider"},
                   {"faction", "None"},
                   {"total_active_count", 20},
                   {"total_original_count", 20},
                   {"total_current_health", 1500.0},
                   {"total_max_health", 2000.0}}}},
                {"pve_fleet_spawn_details", spawn}};
    }

    /// A side of the node as the server describes it: a few ships each of three kinds of the faction's.
    static Json ThreeKindsSide(const std::string& faction, const std::string& prefix) {
        Json units = Json::array();
        for (const char* kind : {"starfighter", "bomber", "miner"}) {
            units.push_back({{"unit", prefix + kind},
                             {"faction", faction},
                             {"total_active_count", 4},
                             {"total_original_count", 4},
                             {"total_current_health", 400.0},
                             {"total_max_health", 400.0}});
        }
        // The player's side is the weaker, so that its box also says by how much.
        const double strength = faction == "Dominion" ? 30 : 50;
        return {{"faction", faction},
                {"player_count", 1},
                {"fleet_strength", {{"damage_strengths_keys", {"Blaster"}}, {"damage_strengths_values", {strength}}}},
                {"unit_status", units}};
    }

    /// The rows of a side's unit list that are shown and lie wholly inside the list, as the player sees them; a row
    /// that reaches past the list is counted as cut, and fails unless the list's mask cuts it off at its own edge,
    /// inside the box's frame.
    static int WholeUnitRows(const std::string& side) {
        const auto rectOf = [](const Ref<Engine::SceneObject>& object) {
            const auto corners = object->GetComponent<Engine::RectTransform>()->WorldCorners();
            return Engine::Rect::FromMinMax(Vector2(corners[0]), Vector2(corners[2]));
        };
        const auto inside = [](const Engine::Rect& inner, const Engine::Rect& outer) {
            return inner.X >= outer.X - 0.5f && inner.Y >= outer.Y - 0.5f && inner.XMax() <= outer.XMax() + 0.5f &&
                   inner.YMax() <= outer.YMax() + 0.5f;
        };
        const std::string path = "ActivityViewShipsMenu/" + side;
        const auto box = Engine::SceneObject::Find(path);
        const auto list = Engine::SceneObject::Find(path + "/UnitList");
        const auto units = Engine::SceneObject::Find(path + "/UnitList/Units");
        EXPECT_TRUE(box && list && units) << path;
        if (!box || !list || !units) return 0;
        const auto mask = list->GetComponent<Engine::ClipRect>();
        const bool masked = mask && mask->IsActiveAndEnabled();
        EXPECT_TRUE(inside(rectOf(list), rectOf(box))) << side << ": the list lies within its box";
        int whole = 0;
        for (const auto& row : units->Children()) {
            if (!row->ActiveInHierarchy()) continue;
            if (inside(rectOf(row), rectOf(list))) {
                ++whole;
            } else {
                EXPECT_TRUE(masked) << side << ": " << row->Name().Str() << " reaches past the list unmasked";
            }
        }
        return whole;
    }

    /// The server describes both sides of the node with three kinds of ships each, and the boxes list them.
    void ShowThreeKindsASide() {
        m_server.Push(
            m_node,
            {{"FleetActivityDetail",
              {{"message_template", {{"identifier", m_node}}},
               {"faction_unit_status",
                {ThreeKindsSide("Dominion", "ship_dominion_"), ThreeKindsSide("Insurgency", "ship_insurgent_")}}}}});
        ASSERT_TRUE(Await([] {
            return Text("ActivityView.Left.Units.Count") == String("3") &&
                   Text("ActivityView.Right.Units.Count") == String("3");
        })) << Text("ActivityView.Left.Units.Count")
            << " and " << Text("ActivityView.Right.Units.Count") << Log();
        ASSERT_TRUE(Await([] {
            return Scenes::Find("Panorama_Main") && !Scenes::Find("Panorama_Pano_Setup_Lightweight");
        })) << Log();
        Step(5);
    }

    /// The player founds an alliance of their own, and the client hears of it.
    void FoundOwnAlliance() {
        m_server.Invoke([&] {
            CreateAllianceRequestData request;
            request.DisplayName = "WREN";
            request.Description = "The player's own";
            m_server.Game().AlliancesOf(PlayerId()).Create(request);
        });
        ASSERT_TRUE(Await([] { return Services().GetProvider<ILocalPlayerService>()->IsInAlliance(); })) << Log();
    }

    void FindHeldNode() {
        std::tie(m_node, m_sector) = OnServer([](DevServer::GameBackend& game) {
            for (const auto& [id, entry] : game.Live().HeldNodes()) {
                if (entry.Faction != "Insurgency") continue;
                for (const auto& sector : game.Live().Galaxy()->Sectors) {
                    if (sector->GetSpaceNode(String(id))) return std::pair{id, sector->Id.Str()};
                }
            }
            return std::pair{std::string(), std::string()};
        });
        ASSERT_FALSE(m_node.empty());
    }

    void EnterSector() {
        const auto navigation = Services().GetProvider<INavigationService>();
        navigation->PropertyBlock()->SetProperty("Sector", String(m_sector));
        navigation->HandleNavigationRequest(String("enter_sector"));
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
        ASSERT_TRUE(Await([&] { return Entity(m_node) && Entity(m_node)->ContainsData<SpaceNodeSummaryData>(); }))
            << Log();
    }

    /// Another node of the sector than the held one.
    std::string OtherNode() {
        return OnServer([&](DevServer::GameBackend& game) {
            for (const auto& sector : game.Live().Galaxy()->Sectors) {
                if (sector->Id.Str() != m_sector) continue;
                for (const auto& node : sector->SpaceNodes) {
                    if (node && node->Id.Str() != m_node) return node->Id.Str();
                }
            }
            return std::string();
        });
    }

    /// Inspects another node first, then the held one, whose activity view Watch must open.
    void OpenActivityView() {
        EnterSector();
        WatchNode();
    }

    /// In the sector: inspects another node first, then the node, and watches it.
    void WatchNode() {
        const auto selection = Services().GetProvider<IEntitySelectionService>();
        const std::string earlier = OtherNode();
        ASSERT_FALSE(earlier.empty());
        ASSERT_TRUE(Await([&] { return Entity(earlier) && Entity(earlier)->ContainsData<SpaceNodeSummaryData>(); }))
            << Log();
        selection->SetSelectedEntity(Entity(earlier));
        ASSERT_TRUE(Await([] {
            return IsIn("base", "PoiInspectionView") || IsIn("base", "PVEFleetInspectionDefault");
        })) << StateOf("base")
            << Log();
        Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(Entity(m_node));
        // A node that a computer fleet holds opens its fleet's inspection, which has a Watch of its own.
        ASSERT_TRUE(Await([] {
            return IsIn("base", "PoiInspectionView") || IsIn("base", "PVEFleetInspectionDefault");
        })) << StateOf("base")
            << Log();
        Step(10);  // the node's inspection opens before its fleet's does
        Tap(IsIn("base", "PoiInspectionView") ? "POIInspectMenu/InteractButtons/InspectPOI/btn_overlay(Clone)"
                                              : "ActivityViewEntry/Buttons/WatchButton");
        ASSERT_TRUE(Await([] { return IsIn("base", "Default") && Model<BoolModel>("ActivityView.IsInCinematics"); }))
            << StateOf("base") << Log();
    }

    /// The server describes the node's sides: a computer fleet of no faction, level 3, holds it.
    void HoldByComputerFleet(const std::string& node) {
        const Json corsairs = CorsairsSide();
        m_server.Push(m_sector,
                      {{"StationedFleetsAggregate",
                        {{"message_template", {{"identifier", node}}},
                         {"stationed_fleets_faction_aggregates_keys", {"None"}},
                         {"stationed_fleets_faction_aggregates_values",
                          {{{"faction", "None"},
                            {"player_count", 1},
                            {"fleet_strength", corsairs["fleet_strength"]},
                            {"pve_fleet_spawn_details", corsairs["pve_fleet_spawn_details"]}}}}}},
                       {"FleetActivityDetail",
                        {{"message_template", {{"identifier", node}}}, {"faction_unit_status", {corsairs}}}}});
        ASSERT_TRUE(Await([&] {
            const auto stationed = Entity(node)->Current<StationedFleetsAggregateData>();
            const auto pve = stationed ? stationed->StationedFleetsFactionAggregates.GetOrDefault("None") : nullptr;
            return pve && pve->PlayerCount == 1;
        })) << Log();
    }

    /// The player's fleet goes to the held node and fights the computer fleet that holds it, and the view shows it.
    void FightAtTheNode() {
        const std::string commander = OnServer([&](DevServer::GameBackend& game) {
            return game.Live().FindPlayer(PlayerId())->Commanders.at(0)->Id.Str();
        });
        Ref<FleetOperationsResultData> launched;
        Services().GetProvider<IFleetRequestsService>()->CreateFleet(
            Services(), EntityId(String(m_node)), EntityId(String(commander)), {{"ship_dominion_starfighter", 12}},
            false, [&](const Ref<FleetOperationsResultData>& result) { launched = result; });
        ASSERT_TRUE(Await([&] { return launched != nullptr; })) << Log();
        ASSERT_EQ(launched->Outcome, FleetOperationsResultStatus::Success);
        ASSERT_TRUE(RunWorldUntil([&] { return Entity(m_node)->ContainsData<CombatRoundSummaryData>(); }, 600))
            << Log();
        ASSERT_TRUE(Await([] { return Model<BoolModel>("ActivityView.Combat.Exists")->AsBool(); })) << Log();
    }

    /// The player's fleet mines an asteroid of the home sector, as the node's summary says; on the sector's map, the
    /// player may do something first, before the fleet is sent.
    void MineAnAsteroid(const std::function<void()>& onTheMap = {}) {
        std::tie(m_node, m_sector) = OnServer([&](DevServer::GameBackend& game) {
            const auto home = game.Live().FindPlayer(PlayerId())->HomeSpaceNode;
            // The asteroids come after the planets.
            return std::pair{home->Sector()->SpaceNodes.back()->Id.Str(), home->Sector()->Id.Str()};
        });
        EnterSector();
        if (onTheMap) onTheMap();
        const std::string commander = OnServer([&](DevServer::GameBackend& game) {
            return game.Live().FindPlayer(PlayerId())->Commanders.at(0)->Id.Str();
        });
        Ref<FleetOperationsResultData> launched;
        Services().GetProvider<IFleetRequestsService>()->CreateFleet(
            Services(), EntityId(String(m_node)), EntityId(String(commander)), {{"ship_dominion_starfighter", 4}},
            false, [&](const Ref<FleetOperationsResultData>& result) { launched = result; });
        ASSERT_TRUE(Await([&] { return launched != nullptr; })) << Log();
        ASSERT_EQ(launched->Outcome, FleetOperationsResultStatus::Success);
        ASSERT_TRUE(RunWorldUntil(
            [&] {
                const auto summary = Entity(m_node)->Current<SpaceNodeSummaryData>();
                return summary && summary->MiningActive;
            },
            600))
            << Log();
    }

    /// The line above the rally buttons that says what a dim one lacks, as it reads, or nothing when it is hidden.
    static std::string RallyRefusal() {
        const auto label = Engine::SceneObject::Find("ActivityViewShipsMenu/RallyRefusal/RallyRefusalText");
        return label && label->ActiveInHierarchy() ? label->GetComponent<Engine::CanvasText>()->Text().Str()
                                                   : std::string();
    }
    static constexpr const char* NoAlliance = "Alliance rally: join an alliance first";
    static constexpr const char* NoBeacon = "Faction rally: you hold no rally beacon";
    static constexpr const char* NotAtHome = "No rally can set out for your own planet";

    /// Each pair of the activity view's boxes and buttons that are shown where one lies over the other, or over a
    /// part of the HUD that stays beside them, or over the player's stamp or an area that it moves to: the stamp is
    /// drawn beneath them, and would show through as a label of theirs.
    static std::vector<std::string> Overlaps() {
        static constexpr const char* Own[] = {
            "Combat",   "LeftSide",           "RightSide",     "PveFleet/Box", "Commanders",
            "ShipList", "FactionRallyButton", "ActionButtons", "Buttons",      "RallyRefusal/RallyRefusalText"};
        static constexpr const char* Hud[] = {"Hud/TopBar",
                                              "Hud/Menus",
                                              "Hud/Menus/PromotedOffer",
                                              "MainHudBottom/Modes",
                                              "TasksOperationsHUD/Background",
                                              "CommandersStrip/Strip",
                                              "ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatClosed_VISBOUND",
                                              "NetworkWarning"};
        using Box = std::pair<std::string, Engine::Rect>;
        const auto shown = [](const std::string& path) -> std::optional<Box> {
            const auto object = Engine::SceneObject::Find(path);
            if (!object || !object->ActiveInHierarchy()) return std::nullopt;
            const auto corners = object->GetComponent<Engine::RectTransform>()->WorldCorners();
            return Box{path, Engine::Rect::FromMinMax(Vector2(corners[0]), Vector2(corners[2]))};
        };
        std::vector<Box> own, hud;
        for (const char* name : Own) {
            if (auto box = shown(std::string("ActivityViewShipsMenu/") + name)) own.push_back(*box);
        }
        for (const char* path : Hud) {
            if (auto box = shown(path)) hud.push_back(*box);
        }
        for (const auto& stamp : UiDriver::Find("WatermarkOverlay")->Children()) {
            if (auto box = shown(stamp->Path().Str())) hud.push_back(*box);
        }
        std::vector<std::string> found;
        for (size_t first = 0; first < own.size(); ++first) {
            for (size_t second = first + 1; second < own.size(); ++second) {
                if (own[first].second.Overlaps(own[second].second))
                    found.push_back(own[first].first + " over " + own[second].first);
            }
            for (const auto& [path, rect] : hud) {
                if (own[first].second.Overlaps(rect)) found.push_back(own[first].first + " over " + path);
            }
        }
        return found;
    }

    /// The activity view's boxes and buttons that are shown over the middle of the screen, where the node and its
    /// fight are: a sixth of its width and a third of its height about its centre. The ship list, which the player
    /// opens over the sides, is left out.
    static std::vector<std::string> OverTheMiddle() {
        static constexpr const char* Own[] = {"Combat",     "LeftSide",           "RightSide",     "PveFleet/Box",
                                              "Commanders", "FactionRallyButton", "ActionButtons", "Buttons"};
        const Vector2 screen = Engine::Screen::Size();
        const auto middle =
            Engine::Rect::FromMinMax(screen * Vector2(5.0f / 12, 1.0f / 3), screen * Vector2(7.0f / 12, 2.0f / 3));
        std::vector<std::string> found;
        for (const char* name : Own) {
            const auto object = Engine::SceneObject::Find(std::string("ActivityViewShipsMenu/") + name);
            if (!object || !object->ActiveInHierarchy()) continue;
            const auto corners = object->GetComponent<Engine::RectTransform>()->WorldCorners();
            if (Engine::Rect::FromMinMax(Vector2(corners[0]), Vector2(corners[2])).Overlaps(middle))
                found.push_back(name);
        }
        return found;
    }

    /// Where on the screen the middle of what a cinematic slot's ship draws stands, seen by `camera`: none when the
    /// slot shows no ship, or shows it in another scene than the camera's.
    static std::optional<Vector3> ShownShipOnScreen(const Ref<CinematicShipController>& slot,
                                                    const Ref<Engine::Camera>& camera) {
        if (!slot->IsShowingShip() || slot->GetSceneObject()->GetScene() != camera->GetSceneObject()->GetScene())
            return std::nullopt;
        const auto drawn = slot->PooledShip()->GetComponentsInChildren<Engine::MeshRenderer>();
        if (drawn.empty()) return std::nullopt;
        Engine::Bounds box = drawn.front()->WorldBounds();
        for (const auto& part : drawn) box.Encapsulate(part->WorldBounds());
        return camera->WorldToScreenPoint(box.Center);
    }

    /// The ships of the node's panorama that the player does not see, each once with the first time in seconds that
    /// it was not seen, as "OtherFighter0 at 2.5 s under ActivityViewShipsMenu/LeftSide": the middle of what a ship
    /// draws lies off the screen or under a box, a button or the HUD. Watched for `seconds`, a sample every half
    /// second, while the panorama films; `seen` counts the ships that showed in the clear.
    std::vector<std::string> ShipsOutOfSight(double seconds, int& seen) {
        std::vector<std::string> found;
        std::set<std::string> named, clear;
        for (int sample = 0; sample * 0.5 < seconds; ++sample) {
            Step(50);
            Ref<Engine::Camera> camera;
            for (const auto& each : Engine::Camera::All()) {
                if (each->GetSceneObject()->Name() == "PanoramaCamera" && each->Enabled()) camera = each;
            }
            if (!camera) continue;
            const Vector2 screen = Engine::Screen::Size();
            for (const auto& slot : Scenes::FindComponents<CinematicShipController>()) {
                const auto shown = ShownShipOnScreen(slot, camera);
                if (!shown) continue;
                const Vector3 at = *shown;
                const std::string name = slot->GetSceneObject()->Name().Str();
                std::string where;
                if (at.z <= 0 || at.x < 0 || at.y < 0 || at.x > screen.x || at.y > screen.y) {
                    where = "off the screen";
                } else if (const Ref<Engine::Graphic> hit = Engine::EventSystem::Raycast(Vector2(at))) {
                    where = "under " + hit->GetSceneObject()->Path();
                }
                if (where.empty()) {
                    clear.insert(name);
                } else if (named.insert(name).second) {
                    found.push_back(fmt::format("{} at {:.1f} s {}", name, sample * 0.5, where));
                }
            }
        }
        seen = static_cast<int>(clear.size());
        return found;
    }

    /// Where the node's own model shows on the screen, sampled every half second for `seconds` while the panorama
    /// films, each sample that the player would not see as between the two sides' boxes once, as "2.5 s: at 440, the
    /// boxes end at 521 and start at 859": the middle of what the node draws lies off the screen, left of the left
    /// box's right edge, right of the right box's left edge, or under anything of the view's or the HUD's.
    std::vector<std::string> NodeOutsideTheSides(double seconds) {
        std::vector<std::string> found;
        int framed = 0;
        for (int sample = 0; sample * 0.5 < seconds; ++sample) {
            Step(50);
            Ref<Engine::Camera> camera;
            for (const auto& each : Engine::Camera::All()) {
                if (each->GetSceneObject()->Name() == "PanoramaCamera" && each->Enabled()) camera = each;
            }
            const auto left = Engine::SceneObject::Find("ActivityViewShipsMenu/LeftSide");
            const auto right = Engine::SceneObject::Find("ActivityViewShipsMenu/RightSide");
            if (!camera || !left || !right) continue;
            std::vector<Ref<Engine::MeshRenderer>> drawn;
            for (const auto& place : Scenes::FindComponents<CinematicPoiController>()) {
                if (place->GetSceneObject()->GetScene() != camera->GetSceneObject()->GetScene()) continue;
                for (const auto& part : place->GetSceneObject()->GetComponentsInChildren<Engine::MeshRenderer>()) {
                    // The node's own model, not the ships that stand about it.
                    bool ship = false;
                    for (auto at = part->GetSceneObject(); at && at != place->GetSceneObject(); at = at->Parent()) {
                        ship = ship || at->Name() == "PatrolShips" || at->Name() == "CombatShips";
                    }
                    if (!ship && part->IsActiveAndEnabled()) drawn.push_back(part);
                }
            }
            if (drawn.empty()) continue;
            ++framed;
            Engine::Bounds box = drawn.front()->WorldBounds();
            for (const auto& part : drawn) box.Encapsulate(part->WorldBounds());
            const Vector3 at = camera->WorldToScreenPoint(box.Center);
            const auto edge = [](const Ref<Engine::SceneObject>& object, int corner) {
                return object->GetComponent<Engine::RectTransform>()->WorldCorners()[static_cast<size_t>(corner)].x;
            };
            const float leftEnds = edge(left, 2);
            const float rightStarts = edge(right, 0);
            const Vector2 screen = Engine::Screen::Size();
            const Ref<Engine::Graphic> hit = at.z > 0 ? Engine::EventSystem::Raycast(Vector2(at)) : nullptr;
            if (at.z <= 0 || at.y < 0 || at.y > screen.y || at.x <= leftEnds || at.x >= rightStarts || hit) {
                found.push_back(fmt::format(
                    "{:.1f} s: at {:.0f}, {:.0f}, the boxes end at {:.0f} and start at {:.0f}{}", sample * 0.5, at.x,
                    at.y, leftEnds, rightStarts, hit ? " under " + hit->GetSceneObject()->Path().Str() : ""));
            }
        }
        EXPECT_GT(framed, 0) << "the node's model shows in the panorama";
        return found;
    }

    /// The player's own planet, an asteroid of its sector and the planet there that the corsairs hold: for each, the
    /// node that the player watches and its sector.
    struct WatchedNode {
        const char* Kind;
        std::function<std::pair<std::string, std::string>(DevServer::GameBackend&, const std::string&)> Find;
    };
    static std::vector<WatchedNode> NodesAPlayerWatches() {
        return {
            {"the player's own planet",
             [](DevServer::GameBackend& game, const std::string& player) {
                 const auto home = game.Live().FindPlayer(player)->HomeSpaceNode;
                 return std::pair{home->Id.Str(), home->Sector()->Id.Str()};
             }},
            {"an asteroid",
             [](DevServer::GameBackend& game, const std::string& player) {
                 const auto home = game.Live().FindPlayer(player)->HomeSpaceNode;
                 // The asteroids come after the planets.
                 return std::pair{home->Sector()->SpaceNodes.back()->Id.Str(), home->Sector()->Id.Str()};
             }},
            {"a planet the corsairs hold",
             [](DevServer::GameBackend& game, const std::string& player) {
                 const auto sector = game.Live().FindPlayer(player)->HomeSpaceNode->Sector();
                 for (const auto& [id, entry] : game.Live().HeldNodes()) {
                     if (entry.Faction == "None" && sector->GetSpaceNode(String(id)))
                         return std::pair{id, sector->Id.Str()};
                 }
                 return std::pair{std::string(), std::string()};
             }},
        };
    }

    /// Each kind of node that a player watches is framed between the two sides' boxes, over a whole loop of the
    /// panorama's shots, wherever the node lies in its sector.
    void ExpectEachNodeFramedBetweenTheSides(const std::string& shot) {
        EnterGame();
        const auto nodes = NodesAPlayerWatches();
        for (size_t index = 0; index < nodes.size(); ++index) {
            const WatchedNode& watched = nodes[index];
            SCOPED_TRACE(watched.Kind);
            const std::string player = PlayerId();
            std::tie(m_node, m_sector) =
                OnServer([&](DevServer::GameBackend& game) { return watched.Find(game, player); });
            ASSERT_FALSE(m_node.empty());
            if (!IsIn("base", "DefaultSectorMap")) EnterSector();
            WatchNode();
            ASSERT_TRUE(Await([] {
                return Scenes::Find("Panorama_Main") && !Scenes::Find("Panorama_Pano_Setup_Lightweight");
            })) << Log();
            EXPECT_THAT(NodeOutsideTheSides(16), testing::IsEmpty());
            SaveScreenshot(shot + "_" + std::to_string(index));
            Tap("ActivityViewTopHUDMenu/TopBar/CloseButton_VISBOUND");
            ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
        }
    }

    /// Both sides' ships stand at the node, and the panorama films them for a whole loop of its patrol: each of them
    /// shows between the two sides' boxes, clear of the view's buttons and of the HUD, all along.
    void ExpectTheShipsBetweenTheSides(const std::string& shot) {
        EnterGame();
        FindHeldNode();
        OpenActivityView();
        ShowThreeKindsASide();
        ASSERT_TRUE(Await([] {
            return std::ranges::count_if(Scenes::FindComponents<CinematicShipController>(),
                                         [](const auto& slot) { return slot->IsShowingShip(); }) >= 4;
        })) << "the ships come to the panorama; "
            << Log();
        int seen = 0;
        EXPECT_THAT(ShipsOutOfSight(16, seen), testing::IsEmpty());
        EXPECT_GE(seen, 4) << "ships of both sides show";
        SaveScreenshot(shot);
    }

    /// The live game's ways to send a fleet: the ship panel's, in place of the first session's, and the main action
    /// along the view's foot; no other.
    static void ExpectTheLiveGamesSendFleet() {
        EXPECT_THAT(
            ButtonsReading("Send fleet"),
            testing::UnorderedElementsAre(
                testing::EndsWith("ActivityViewShipsMenu/ActionButtons/ProgressiveButton/btn_Tertiary_pfb_postFTUE"),
                testing::EndsWith("ActivityViewBottomHud/ActionButtons/ProgressiveButton/btn_Primary_pfb_postFTUE")));
    }

    /// The view's "Close" takes the place of the HUD's "Alliance" button, which stays beneath it: it must hide that
    /// button whole, or the two labels show through each other.
    /// With an offer put forward under the HUD's column, as from the headquarters' second level on, the view's
    /// buttons keep off its caption.
    void ExpectNothingOverTheOffersCaption(const char* shot) {
        EnterGame();
        ASSERT_NO_FATAL_FAILURE(RaiseHeadquartersOnServer(2));
        ASSERT_TRUE(Await([] {
            const auto offer = Engine::SceneObject::Find("Hud/Menus/PromotedOffer");
            return offer && offer->ActiveInHierarchy();
        })) << Log();
        FindHeldNode();
        OpenActivityView();
        ASSERT_TRUE(AwaitWidget("ActivityViewShipsMenu/Buttons/RallyButton")) << Log();
        Step(5);
        SaveScreenshot(shot);
        EXPECT_THAT(Overlaps(), testing::IsEmpty());
    }

    void ExpectTheCloseButtonHidesTheAllianceButton() {
        constexpr const char* Close = "ActivityViewTopHUDMenu/TopBar/CloseButton_VISBOUND";
        const auto box = [](const char* path) {
            const auto object = Engine::SceneObject::Find(path);
            EXPECT_TRUE(object && object->ActiveInHierarchy()) << path << " is shown";
            if (!object) return Engine::Rect();
            const auto corners = object->GetComponent<Engine::RectTransform>()->WorldCorners();
            return Engine::Rect::FromMinMax(Vector2(corners[0]), Vector2(corners[2]));
        };
        ASSERT_TRUE(Await([&] { return CanSee(Close); })) << Log();
        Step(5);
        const auto close = box(Close);
        const auto alliance = box("Hud/Menus/HudButton_Alliances");
        EXPECT_LE(close.X, alliance.X + 0.5f) << "left edge";
        EXPECT_GE(close.XMax(), alliance.XMax() - 0.5f) << "right edge";
        EXPECT_LE(close.Y, alliance.Y + 0.5f) << "bottom edge";
        EXPECT_GE(close.YMax(), alliance.YMax() - 0.5f) << "top edge";

        // Greyed out, as while the view holds the player, the Close's face lets through what lies under it: something
        // of the view's own that covers the whole of the alliance button is still drawn opaque.
        const auto button = UiDriver::Find<Engine::Button>(Close);
        ASSERT_TRUE(button);
        button->SetInteractable(false);
        Step(20);
        const auto opaqueCover = [&] {
            for (const auto& image :
                 Engine::SceneObject::Find("ActivityViewTopHUDMenu")->GetComponentsInChildren<Engine::CanvasImage>()) {
                const auto object = image->GetSceneObject();
                if (!image->Enabled() || !object->ActiveInHierarchy()) continue;
                float alpha = image->GetColor().A * image->Tint().A;
                for (auto at = object; at; at = at->Parent()) {
                    const auto group = at->GetComponent<Engine::CanvasGroup>();
                    if (group && group->Enabled()) alpha *= group->Alpha();
                }
                const auto corners = object->GetComponent<Engine::RectTransform>()->WorldCorners();
                const auto box = Engine::Rect::FromMinMax(Vector2(corners[0]), Vector2(corners[2]));
                if (alpha >= 0.99f && box.X <= alliance.X + 0.5f && box.XMax() >= alliance.XMax() - 0.5f &&
                    box.Y <= alliance.Y + 0.5f && box.YMax() >= alliance.YMax() - 0.5f)
                    return object->Path().Str();
            }
            return std::string();
        };
        EXPECT_NE(opaqueCover(), "") << "the alliance button's label shows through the greyed-out Close";
        SaveScreenshot("activity_view_close_greyed_out");
        button->SetInteractable(true);
    }

    /// A page of the node's fleet-power board for a side: the side's ranked players from the start index, a page of
    /// ten at a time, as the server answers.
    static Ref<LeaderBoardFleetPowerViewData> BoardPage(int size, int start) {
        auto page = Make<LeaderBoardFleetPowerViewData>();
        page->LeaderboardSize = size;
        page->StartIndex = start;
        page->EndIndex = start + 9;
        for (int rank = start; rank < size && rank <= page->EndIndex; ++rank) {
            auto entry = Make<LeaderBoardEntryData>();
            entry->Id = String(fmt::format("player-{}-{}", size, rank));
            entry->Score = 1000.0 * (size - rank);
            page->Entries.push_back(entry);
        }
        return page;
    }

    /// The players at the node, 25 of the player's faction and 12 of the other, as the server ranks them: the list
    /// counts both sides and pages through them by their ranks, ten at a time.
    void ExpectThePlayerListToPage(const std::string& shot) {
        EnterGame();
        FindHeldNode();
        OpenActivityView();
        const std::string board = "/spacenode/" + m_node + "/fleetPowerLeaderboard/";
        for (int start : {0, 10, 20}) {
            auto pages = Make<LeaderBoardFleetPowerViewMapData>();
            pages->LeaderboardFleetPowerViews.Add(String("Dominion"), BoardPage(25, start));
            pages->LeaderboardFleetPowerViews.Add(String("Insurgency"), BoardPage(12, start));
            m_server.InjectFault("GET", board + std::to_string(start),
                                 DevServer::Response::Json(Serializer::Serialize(pages).Str()));
        }
        const auto text = [](const std::string& path) {
            const auto object = Engine::SceneObject::Find("SpaceNodePlayerList/Card/" + path);
            return object && object->ActiveInHierarchy() ? object->GetComponent<Engine::CanvasText>()->Text().Str()
                                                         : std::string("(hidden)");
        };
        const auto firstRank = [&] { return text("Columns/Ranks/RankRows/RankRow(Clone)/Index"); };
        const auto loaded = [] { return Text("SpaceNodePlayerList.IsLoading") == String("False"); };

        Services().GetProvider<INavigationService>()->HandleNavigationRequest(String("open_player_list"));
        ASSERT_TRUE(Await([] { return IsIn("base", "PlayerList"); })) << StateOf("base") << Log();
        ASSERT_TRUE(Await(loaded)) << Log();
        EXPECT_TRUE(Await([&] { return text("Columns/Allied/Head") == "Allies: 25"; })) << text("Columns/Allied/Head");
        EXPECT_EQ(text("Columns/Enemy/Head"), "Enemies: 12");
        EXPECT_EQ(text("Loading"), "(hidden)") << "the page has come";
        EXPECT_TRUE(Await([&] { return firstRank() == "1"; })) << firstRank();
        EXPECT_EQ(text("Buttons/PrevButton/Label"), "(hidden)") << "nothing comes before the first page";
        EXPECT_EQ(text("Buttons/NextButton/Label"), "Next 11–20");
        Step(5);
        SaveScreenshot(shot);

        Tap("SpaceNodePlayerList/Card/Buttons/NextButton");
        EXPECT_TRUE(Await([&] { return firstRank() == "11"; })) << firstRank() << Log();
        ASSERT_TRUE(Await(loaded)) << Log();
        EXPECT_EQ(text("Buttons/PrevButton/Label"), "Previous 1–10");
        EXPECT_EQ(text("Buttons/NextButton/Label"), "Next 21–25") << "the longer side has 25";
        Step(5);
        SaveScreenshot(shot + "_second_page");

        Tap("SpaceNodePlayerList/Card/Buttons/NextButton");
        EXPECT_TRUE(Await([&] { return firstRank() == "21"; })) << firstRank() << Log();
        ASSERT_TRUE(Await(loaded)) << Log();
        EXPECT_EQ(text("Buttons/NextButton/Label"), "(hidden)") << "the last page of the longer side";
        EXPECT_EQ(text("Buttons/PrevButton/Label"), "Previous 11–20");
        EXPECT_EQ(text("Columns/Allied/Head"), "Allies: 25");

        Tap("SpaceNodePlayerList/Card/Buttons/PrevButton");
        EXPECT_TRUE(Await([&] { return firstRank() == "11"; })) << firstRank() << Log();
        EXPECT_EQ(m_log.Errors(), std::vector<String>());
    }

    std::string m_node;
    std::string m_sector;
};

/// The same view on a 21:9 screen.
class WideActivityView : public ActivityView {
protected:
    void Configure(ApplicationOptions& options) override {
        options.Runtime.Width = 2520;
        options.Runtime.Height = 1080;
    }
};

TEST_F(ActivityView, AFightAtTheNodeShowsBothSidesAndIsToldRoundByRound) {
    EnterGame();
    FindHeldNode();
    OpenActivityView();
    const auto service = Services().TryGetServiceProvider<IActivityViewService>();
    ASSERT_TRUE(service) << "registered for the visit";
    EXPECT_EQ(service->SectorId().Id().Str(), m_sector);
    EXPECT_EQ(Services().GetProvider<IActiveSectorService>()->SpaceNodeId().Id().Str(), m_node)
        << "the node inspected last, not the one before it";
    EXPECT_TRUE(Services().TryGetServiceProvider<ICombatRoundNarratorService>());
    EXPECT_EQ(Text("ActivityView.Left.PlayerCount"), String("0")) << "no fleet of the player's faction yet";
    EXPECT_EQ(Text("ActivityView.Right.PlayerCount"), String("1")) << "the other faction's fleet that holds the node";
    ASSERT_TRUE(Await([] { return Scenes::Find("Panorama_Main") && !Scenes::Find("Panorama_Pano_Setup_Lightweight"); }))
        << "the panorama replaces the placeholder; " << Log();
    Step(5);
    SaveScreenshot("activity_view_idle");
    EXPECT_THAT(Overlaps(), testing::IsEmpty()) << "with no fleet of the player's";
    EXPECT_THAT(OverTheMiddle(), testing::IsEmpty()) << "with no fleet of the player's";
    ExpectTheLiveGamesSendFleet();
    // The way back stands in the place of the HUD's alliance button, all of it: no edge of that button shows beside it.
    for (const float x : {0.03f, 0.5f, 0.97f}) {
        EXPECT_FALSE(UiDriver::CanReach("Hud/Menus/HudButton_Alliances", Vector2(x, 0.5f)))
            << "at " << x
            << " of its width: " << UiDriver::WhatIsHit("Hud/Menus/HudButton_Alliances", Vector2(x, 0.5f));
    }
    // The panorama's sky draws last of those that clear the screen: the cover behind every screen stays behind it. The
    // sky's camera looks where the panorama's does, so the stars swing with each cut.
    Ref<Engine::Camera> onTop, panorama;
    for (const auto& camera : Engine::Camera::All()) {
        if (camera->Clear == Engine::CameraClear::Color) onTop = camera;
        if (camera->GetSceneObject()->Name() == "PanoramaCamera") panorama = camera;
    }
    ASSERT_TRUE(onTop);
    ASSERT_TRUE(panorama);
    EXPECT_EQ(onTop->GetSceneObject()->GetScene()->Name(), String("Panorama_Main")) << onTop->GetSceneObject()->Name();
    EXPECT_EQ(onTop->GetSceneObject()->Name(), String("SkyboxCamera"));
    EXPECT_LT(Engine::Angle(onTop->GetSceneObject()->GetTransform()->Rotation(),
                            panorama->GetSceneObject()->GetTransform()->Rotation()),
              0.5f);
    // The sky wears the planet's own decal, as its node template gives it.
    const auto rig = onTop->GetSceneObject()->GetTransform()->Parent();
    ASSERT_TRUE(rig);
    const auto sky = rig->GetSceneObject()->GetComponentInChildren<Engine::MeshRenderer>();
    ASSERT_TRUE(sky);
    EXPECT_FLOAT_EQ(sky->SharedMaterial()->GetFloat("_DecalIntensity"), 0.85f);

    // The player's fleet arrives and fights the node's computer fleet.
    FightAtTheNode();
    EXPECT_EQ(Text("ActivityView.Combat.Round"), String("Round 1"));
    // The sides come with the fight's next push, which may follow the round's by a frame.
    EXPECT_TRUE(Await([&] { return Text("ActivityView.Left.PlayerCount") == String("1"); }))
        << Text("ActivityView.Left.PlayerCount");
    ASSERT_TRUE(Await([&] { return Model<LongModel>("ActivityView.Left.Units[0].Count") != nullptr; }))
        << "the player's ships are listed";
    const auto count = Model<LongModel>("ActivityView.Left.Units[0].Count");
    EXPECT_GT(count->Get(), 0);
    // Over the round: how the player's side stands, and the time to the next round.
    const auto ratio = Model<FloatModel>("ActivityView.Left.WinningRatio");
    ASSERT_TRUE(ratio);
    EXPECT_TRUE(Await([&] {
        return std::abs(UiDriver::Find<Engine::CanvasImage>("ActivityViewShipsMenu/Combat/Standing/Winning/Fill")
                            ->FillAmount() -
                        ratio->Get()) < 1e-4f;
    })) << ratio->Get();
    EXPECT_EQ(Model<LongModel>("ActivityView.Combat.NextRoundTime")->Get(),
              Entity(m_node)->Current<CombatRoundSummaryData>()->EndTime);
    EXPECT_TRUE(Await([] {
        return !UiDriver::Find<Engine::CanvasText>("ActivityViewShipsMenu/Combat/Heading/NextRound")
                    ->Text()
                    .IsNullOrEmpty();
    })) << "the time to the round's end";
    // The round is told: its first major event cuts to a combat cinematic, and the view follows the cut.
    // The round is told from its start on the universe clock, which has run on with the server's here.
    const int64_t untilStart = Entity(m_node)->Current<CombatRoundSummaryData>()->StartTime -
                               Services().GetProvider<ITimeProvider>()->NowMillis();
    if (untilStart > 0) Pass(static_cast<double>(untilStart) / 1000 + 0.1);
    ASSERT_TRUE(Await([] { return Scenes::Find("Combat_Strafe") != nullptr; })) << Log();
    ASSERT_TRUE(Await([] { return Model<BoolModel>("ActivityView.IsInCinematics")->AsBool(); })) << Log();
    Step(5);
    SaveScreenshot("activity_view_fight");
    EXPECT_THAT(Overlaps(), testing::IsEmpty()) << "with the player's fleet here";
    EXPECT_THAT(OverTheMiddle(), testing::IsEmpty()) << "with the player's fleet here";
    ExpectTheLiveGamesSendFleet();
    EXPECT_TRUE(Await([] { return Text("ActivityView.Commanders.Present.Count") == String("1"); }))
        << "the player's fleet is at the node: " << Text("ActivityView.Commanders.Present.Count");

    // The ship list of both sides, as its button shows it; the idle question stands over the buttons.
    Tap("ActivityViewShipsMenu/Buttons/ShowShipListButton");
    EXPECT_TRUE(Services().GetProvider<IActivityViewService>()->ShipListIsShown());
    // Only an active object is found.
    const auto shipList = [] {
        try {
            return UiDriver::Find("ActivityViewShipsMenu/ShipList") != nullptr;
        } catch (const Error&) {
            return false;
        }
    };
    ASSERT_TRUE(Await(shipList)) << Log();
    Step(5);
    SaveScreenshot("activity_view_ships");
    EXPECT_THAT(Overlaps(), testing::IsEmpty()) << "with the ship list";
    ASSERT_TRUE(AwaitWidget("ActivityViewShipsMenu/Buttons/HideShipListButton")) << Log();
    Tap("ActivityViewShipsMenu/Buttons/HideShipListButton");
    EXPECT_TRUE(Await([&] { return !shipList(); }));

    // A computer fleet of no faction at the node, as the server describes the node's sides: its panel shows it.
    const Json corsairs = CorsairsSide();
    m_server.Push(m_node, {{"FleetActivityDetail",
                            {{"message_template", {{"identifier", m_node}}}, {"faction_unit_status", {corsairs}}}}});
    ASSERT_TRUE(Await([] { return Text("ActivityView.Poi.PVEFleet.Level") == String("Level 3"); })) << Log();
    EXPECT_FALSE(Text("ActivityView.Poi.PVEFleet.RecommendedShip").IsNullOrEmpty());
    Step(5);
    SaveScreenshot("activity_view_pve_fleet");
    EXPECT_THAT(Overlaps(), testing::IsEmpty()) << "with the computer fleet's box";
    EXPECT_THAT(OverTheMiddle(), testing::IsEmpty()) << "with the computer fleet's box";

    // The players at the node, ranked by the server's fleet power board.
    // The clock's jump has put the idle question up; the list is opened as the button does.
    Services().GetProvider<INavigationService>()->HandleNavigationRequest(String("open_player_list"));
    ASSERT_TRUE(Await([] { return IsIn("base", "PlayerList"); })) << StateOf("base") << Log();
    ASSERT_TRUE(Await([] { return Text("SpaceNodePlayerList.IsLoading") == String("False"); })) << Log();
    EXPECT_EQ(Text("SpaceNodePlayerList.AlliedPlayerList.Count"), String("1"));
    EXPECT_EQ(Text("SpaceNodePlayerList.AlliedPlayerList[0].Rank"), String("1"));
    Step(5);
    SaveScreenshot("activity_view_players");
    // Refresh asks the server for the first page again, and lists it anew.
    const auto boards = [&] {
        int count = 0;
        for (const auto& path : m_server.RequestPaths())
            count += path.find("/fleetPowerLeaderboard/0") != std::string::npos;
        return count;
    };
    const int asked = boards();
    ASSERT_TRUE(AwaitTappable("SpaceNodePlayerList/Card/Buttons/RefreshButton")) << Log();
    Tap("SpaceNodePlayerList/Card/Buttons/RefreshButton");
    EXPECT_TRUE(Await([&] { return boards() == asked + 1; })) << "the first page, once more";
    ASSERT_TRUE(Await([] { return Text("SpaceNodePlayerList.IsLoading") == String("False"); })) << Log();
    EXPECT_EQ(Text("SpaceNodePlayerList.AlliedPlayerList.Count"), String("1"));
    Services().GetProvider<INavigationService>()->HandleNavigationRequest(String("back"));
    ASSERT_TRUE(Await([] { return IsIn("base", "Default"); })) << StateOf("base") << Log();

    // Leaving during the cinematic wipes back to the sector and leaves nothing of the visit behind.
    Services().GetProvider<INavigationService>()->HandleNavigationRequest(String("back"));
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
    ASSERT_TRUE(Await(NoLoadingScreen)) << "the wipe opens on the sector; " << Log();
    EXPECT_FALSE(Services().TryGetServiceProvider<IActivityViewService>());
    EXPECT_FALSE(Services().TryGetServiceProvider<ICombatRoundNarratorService>());
    // The sector opens on its map, with nothing selected, and so does its next load.
    const auto sector = Services().GetProvider<IActiveSectorService>();
    EXPECT_EQ(sector->InitialSectorFocus, GameViewStateDataUtil::SectorFocus::RegularView);
    EXPECT_TRUE(sector->InitialSelectedEntityId.IsNullOrEmpty());
    EXPECT_EQ(Services().GetProvider<IEntitySelectionService>()->SelectedEntity(), nullptr);
    const auto cinematics = Services().GetProvider<ICinematicService>();
    for (const char* name :
         {"Panorama_Main", "Pano_Setup_Main", "Combat_Strafe", "Combat_Setup_Strafe", "Pano_Setup_Lightweight"}) {
        EXPECT_FALSE(Scenes::Find(name)) << name;
        EXPECT_EQ(cinematics->SceneCountForCinematic(name), 0) << name;
    }
    EXPECT_FALSE(cinematics->IsCinematicPlaying());
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A round is told to its end on this device's clock a moment before the server ends it and pushes what became of the
// fleets: until then the sides show the told end, not the node's fleets as they were before the fight.
TEST_F(ActivityView, ARoundToldToItsEndShowsItsEndUntilTheServerHasEndedIt) {
    EnterGame();
    FindHeldNode();
    OpenActivityView();
    ASSERT_TRUE(Await([] { return Scenes::Find("Panorama_Main") && !Scenes::Find("Panorama_Pano_Setup_Lightweight"); }))
        << Log();
    FightAtTheNode();
    const auto narrator = Services().GetProvider<ICombatRoundNarratorService>();
    const auto round = Entity(m_node)->Current<CombatRoundSummaryData>();
    ASSERT_TRUE(round);
    const auto health = [](const char* side) {
        return UiDriver::Find<Engine::CanvasText>(std::string("ActivityViewShipsMenu/") + side + "/Health/Value")
            ->Text();
    };
    // The whole round on the client's clock, a quarter of a second at a time, while the server's clock stands.
    bool narrated = false;
    const int64_t untilEnd = round->EndTime - Services().GetProvider<ITimeProvider>()->NowMillis();
    for (int64_t passed = 0; passed < untilEnd + 1000; passed += 250) {
        Pass(0.25);
        Step(2);
        narrated = narrated || narrator->IsNarrationActive();
    }
    ASSERT_TRUE(narrated) << Log();
    // The telling begins once the fight's scenes have loaded, later on a busy machine, and ends as late.
    ASSERT_TRUE(Await([&] { return !narrator->IsNarrationActive(); })) << "told to its end";
    ASSERT_TRUE(Entity(m_node)->ContainsData<CombatRoundSummaryData>()) << "the server has not ended the round yet";
    Step(10);
    const std::pair told{health("LeftSide"), health("RightSide")};
    EXPECT_EQ(told.second, "0%") << "the losers as the round ended, not as they were before the fight";
    EXPECT_NE(told.first, "100%") << "the winners with the hull that the round cost them";
    Pass(2);
    Step(10);
    EXPECT_EQ(std::pair(health("LeftSide"), health("RightSide")), told) << "the told end stays";

    // The server ends the round: the sides show the node's fleets as the fight left them.
    ASSERT_TRUE(RunWorldUntil([&] { return !Entity(m_node)->ContainsData<CombatRoundSummaryData>(); }, 30)) << Log();
    EXPECT_TRUE(Await([&] { return health("LeftSide") != "100%"; })) << health("LeftSide");
    // The winners' side lists the ships that the battle's report did not count as lost: the hull the round cost them
    // took whole ships out of the fight.
    const int64_t lost = OnServer([&](DevServer::GameBackend& game) {
        int64_t count = 0;
        for (const auto& mail : game.Mail().Of(PlayerId())) {
            for (const auto& [kind, losses] :
                 {std::pair{"BattleResultMail", "allied_losses"}, std::pair{"PVEBattleResultMail", "player_losses"}}) {
                if (!mail.Content.contains(kind) || !mail.Content.at(kind).contains(losses)) continue;
                for (const auto& entry : mail.Content.at(kind).at(losses)) {
                    if (entry.at("item") == "ship_dominion_starfighter") count += entry.at("amount").get<int64_t>();
                }
            }
        }
        return count;
    });
    ASSERT_GT(lost, 0) << "the round cost the winners whole ships";
    const auto units = Model<ActivityViewUnitsModel>("ActivityView.Left.Units");
    ASSERT_TRUE(units);
    const auto fighters = units->GetModelForUnit("ship_dominion_starfighter");
    ASSERT_TRUE(fighters);
    EXPECT_TRUE(Await([&] { return fighters->UnitCount() == 12 - lost; }))
        << fighters->UnitCount() << " listed, 12 brought and " << lost << " lost";
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(ActivityView, AMinedAsteroidShowsTheMinersBeamsAndTheOreDrawnIntoThem) {
    EnterGame();
    MineAnAsteroid();
    WatchNode();
    ASSERT_TRUE(Await([] { return Scenes::Find("Panorama_Main") && !Scenes::Find("Panorama_Pano_Setup_Lightweight"); }))
        << Log();
    const auto beams = [] { return Scenes::FindComponents<MiningRaycaster>(); };
    ASSERT_TRUE(Await([&] { return !beams().empty(); })) << "the mining panorama shows the miners; " << Log();
    Pass(2);
    for (const auto& beam : beams()) {
        const auto& points = beam->LaserBeam->Positions();
        ASSERT_EQ(points.size(), 2u);
        EXPECT_LT(glm::length(points[0] - beam->GetTransform()->Position()), 0.01f)
            << "the beam leaves the miner's bow";
        // A rock of the asteroid lies within a few units of the node's place in the panorama.
        const auto asteroid = Engine::SceneObject::Find("PanoramaRig/AsteroidPlace")->GetTransform()->Position();
        EXPECT_LT(glm::length(points[1] - asteroid), 6.0f) << "and ends on the rock it mines";
        EXPECT_LT(glm::length(beam->ImpactEffect->GetTransform()->Position() - points[1]), 0.01f)
            << "where the impact shows";
    }
    for (const auto& attractor : Scenes::FindComponents<ParticleAttractor>()) {
        const auto& effect = attractor->AttractedParticleSystem;
        ASSERT_GT(effect->ParticleCount(), 0) << "ore comes loose where the beam hits";
        std::vector<Engine::Particle> particles(static_cast<size_t>(effect->ParticleCount()));
        effect->GetParticles(particles);
        const Vector3 hold = attractor->Target->Position();
        const auto inbound = std::ranges::count_if(particles, [&](const Engine::Particle& particle) {
            return glm::dot(particle.Velocity, hold - particle.Position) > 0;
        });
        EXPECT_GT(inbound * 2, std::ssize(particles)) << "most of it heads for the miner's hold";
    }
    SaveScreenshot("activity_view_mining");

    // The beam shows only while its ship mines: it goes out when the ship track lets go, and comes back with it.
    std::vector<Ref<CinematicShipController>> miners;
    for (const auto& slot : Scenes::FindComponents<CinematicShipController>()) {
        if (slot->IsShowingShip() && slot->PooledShip()->FindChild("MiningBeam")) miners.push_back(slot);
    }
    ASSERT_FALSE(miners.empty());
    const auto beamOf = [](const Ref<CinematicShipController>& slot) {
        return slot->PooledShip()->FindChild("MiningBeam")->ActiveInHierarchy();
    };
    for (const auto& slot : miners) EXPECT_TRUE(beamOf(slot)) << slot->GetSceneObject()->Name().Str();
    // The node's mining timeline lets go of the ships' tracks, as when the panorama leaves it.
    Ref<Engine::TimelineDirector> mining;
    for (const auto& director : Scenes::FindComponents<Engine::TimelineDirector>()) {
        if (director->TimelineName == "pano_mining") mining = director;
    }
    ASSERT_TRUE(mining);
    ASSERT_TRUE(mining->IsRunning());
    mining->SetEnabled(false);
    Step(3);
    for (const auto& slot : miners) {
        EXPECT_FALSE(beamOf(slot)) << "a miner that does not mine has no beam";
        EXPECT_FALSE(slot->PooledShip()->FindChild("MiningImpact")->ActiveInHierarchy()) << "nor ore at the rock";
    }
    mining->SetEnabled(true);
    Step(3);
    for (const auto& slot : miners) EXPECT_TRUE(beamOf(slot)) << "and mines again with the timeline";
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

/// The activity view's scenarios on a phone's screen of that size.
class ActivityViewAtSize : public ActivityView, public testing::WithParamInterface<std::pair<int, int>> {
protected:
    void Configure(ApplicationOptions& options) override {
        std::tie(options.Runtime.Width, options.Runtime.Height) = GetParam();
    }
};

// The card of an asteroid, open as the player's fleet comes to mine it, grows to more facts than its room, so that they
// scroll beside a bar:
// each value still reads whole beside its caption, inside the facts and clear of the bar, on a narrow screen as on a
// wide one.
TEST_P(ActivityViewAtSize, AMinedAsteroidsCardReadsWholeBesideItsScrollbar) {
    EnterGame();
    // The card is open before the fleet comes, and grows as it starts to mine.
    MineAnAsteroid([&] {
        Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(Entity(m_node));
        Step(30);
    });
    constexpr const char* Facts = "POIInspectMenu/Panel/Facts";
    constexpr const char* Mining = "POIInspectMenu/Panel/Facts/Viewport/Rows/Mining";
    const auto shows = [](const std::string& path) {
        const auto object = Engine::SceneObject::Find(path);
        return object && object->ActiveInHierarchy();
    };
    ASSERT_TRUE(Await([&] {
        return shows(std::string(Mining) + "/Depletes") && shows(std::string(Mining) + "/Mined");
    })) << Log();
    Step(30);
    SaveScreenshot(fmt::format("mined_asteroid_card_{}x{}", GetParam().first, GetParam().second));
    ASSERT_TRUE(shows(std::string(Facts) + "/Scrollbar")) << "the facts scroll";
    const auto box = [](const std::string& path) {
        const auto corners = UiDriver::Find(path)->GetComponent<Engine::RectTransform>()->WorldCorners();
        return std::pair{corners[0].x, corners[2].x};
    };
    const float room = box(std::string(Facts) + "/Viewport").second;
    const float bar = box(std::string(Facts) + "/Scrollbar").first;
    EXPECT_LE(room, bar) << "the facts lie clear of their bar";
    for (const char* fact : {"Resource", "Remaining", "Depletes"}) {
        const std::string path = std::string(Mining) + "/" + fact + "/Value";
        ASSERT_TRUE(shows(path)) << fact;
        const auto text = UiDriver::Find<Engine::CanvasText>(path);
        const auto rect = text->GetSceneObject()->GetComponent<Engine::RectTransform>();
        const auto [left, right] = box(path);
        const float width = text->PreferredWidth() * (right - left) / rect->GetRect().Width;
        EXPECT_LE(width, right - left + 0.5f) << fact << " \"" << text->Text().Str() << "\" is cut short";
        EXPECT_LE(right, room + 0.5f) << fact << " \"" << text->Text().Str() << "\" runs under the bar";
    }
}

// The player's fleet fights at the node and the view cuts to the fight's cinematics. Each button of the HUD and of the
// view that shows stands solid on its backing, on or off, so that no ship behind one shows through it; and the ships
// that the panorama or a cut films, and the node behind the cut's ships, stand in the clear, under no button, box or
// bar of the view or the HUD.
TEST_P(ActivityViewAtSize, AFightsShipsStandInTheClearAndShowThroughNoButton) {
    EnterGame();
    FindHeldNode();
    OpenActivityView();
    ASSERT_NO_FATAL_FAILURE(FightAtTheNode());
    std::set<std::string> seeThrough, covered;
    bool cut = false, shot = false;
    int filmed = 0, nodeFilmed = 0;
    // Forty looks, and more while the cut has not been filmed yet: on a loaded machine the server's fight, on a
    // thread of its own, may start it later in the client's frames, so past the forty it is waited for.
    for (int sample = 0; sample < 400 && (sample < 40 || filmed == 0); ++sample) {
        if (sample == 40 && !cut) {
            ASSERT_TRUE(Await([] { return Scenes::Find("Combat_Strafe") != nullptr; }))
                << "the fight cuts to a cinematic; " << Log();
        }
        Step(15);
        cut = cut || Scenes::Find("Combat_Strafe") != nullptr;
        for (const char* panel : {"Hud", "MainHudBottom", "ActivityViewTopHUDMenu", "ActivityViewShipsMenu"}) {
            const auto root = Engine::SceneObject::Find(panel);
            if (!root || !root->ActiveInHierarchy()) continue;
            for (const auto& button : root->GetComponentsInChildren<Engine::Button>()) {
                const auto image = button->TargetGraphic().As<Engine::CanvasImage>();
                // A clear area that only takes taps has no backing to keep.
                if (!button->GetSceneObject()->ActiveInHierarchy() || !image || !image->Enabled() ||
                    image->GetColor().A == 0)
                    continue;
                if (image->GetColor().A * image->Tint().A < 0.99f)
                    seeThrough.insert(button->GetSceneObject()->Path().Str());
            }
        }
        // The panorama's camera, or the cinematic's that films the cut.
        for (const auto& camera : Engine::Camera::All()) {
            if (!camera->IsActiveAndEnabled()) continue;
            for (const auto& slot : Scenes::FindComponents<CinematicShipController>()) {
                const auto shown = ShownShipOnScreen(slot, camera);
                if (!shown || shown->z <= 0) continue;
                const Vector3 at = *shown;
                const bool cutShot = camera->GetSceneObject()->GetScene()->Name() == String("Combat_Strafe");
                filmed += cutShot ? 1 : 0;
                const Ref<Engine::Graphic> hit = Engine::EventSystem::Raycast(Vector2(at));
                if (hit)
                    covered.insert(fmt::format("{} of {} under {}", slot->GetSceneObject()->Name().Str(),
                                               camera->GetSceneObject()->GetScene()->Name().Str(),
                                               hit->GetSceneObject()->Path().Str()));
            }
            // The node that the cut films behind its ships stands in the clear too, as the panorama's does.
            if (camera->GetSceneObject()->GetScene()->Name() != String("Combat_Strafe")) continue;
            for (const auto& place : Scenes::FindComponents<CinematicPoiController>()) {
                if (place->GetSceneObject()->GetScene() != camera->GetSceneObject()->GetScene()) continue;
                std::vector<Ref<Engine::MeshRenderer>> drawn;
                for (const auto& part : place->GetSceneObject()->GetComponentsInChildren<Engine::MeshRenderer>()) {
                    if (part->IsActiveAndEnabled()) drawn.push_back(part);
                }
                if (drawn.empty()) continue;
                Engine::Bounds box = drawn.front()->WorldBounds();
                for (const auto& part : drawn) box.Encapsulate(part->WorldBounds());
                const Vector3 at = camera->WorldToScreenPoint(box.Center);
                ++nodeFilmed;
                const Ref<Engine::Graphic> hit = at.z > 0 ? Engine::EventSystem::Raycast(Vector2(at)) : nullptr;
                if (at.z <= 0 || hit)
                    covered.insert(fmt::format("the node of Combat_Strafe at {:.0f}, {:.0f} under {}", at.x, at.y,
                                               hit ? hit->GetSceneObject()->Path().Str() : std::string("the camera")));
            }
        }
        if (filmed > 0 && !shot) {
            shot = true;
            SaveScreenshot(fmt::format("fight_cut_{}x{}", GetParam().first, GetParam().second));
        }
        if (sample == 10) SaveScreenshot(fmt::format("fight_{}x{}", GetParam().first, GetParam().second));
    }
    EXPECT_TRUE(cut) << "the fight cuts to a cinematic";
    EXPECT_GT(filmed, 0) << "whose ships were looked at";
    EXPECT_GT(nodeFilmed, 0) << "and its node";
    EXPECT_THAT(seeThrough, testing::IsEmpty());
    EXPECT_THAT(covered, testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Sizes, ActivityViewAtSize, testing::Values(std::pair(1280, 720), std::pair(1680, 720)),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

// The server goes down while the player watches a fight: the warning that says so leaves the round, its time and who
// is winning it in the clear.
TEST_P(ActivityViewAtSize, TheNoConnectionWarningLeavesTheRoundInTheClear) {
    EnterGame();
    FindHeldNode();
    OpenActivityView();
    ASSERT_NO_FATAL_FAILURE(FightAtTheNode());
    m_server.Stop();
    ASSERT_TRUE(PassUntil([&] { return CanSee("NetworkWarning"); }, 61)) << Log();
    Step(30);
    SaveScreenshot(fmt::format("activity_view_no_connection_{}x{}", GetParam().first, GetParam().second));
    EXPECT_THAT(Overlaps(), testing::IsEmpty());
    m_server.Start();
    const auto socket = Services().GetProvider<IWebsocketService>();
    ASSERT_TRUE(PassUntil([&] { return socket->HasWebsocketConnection(); }, 90)) << Log();
}

// The server goes down and comes back while the player watches the asteroid that the player's fleet mines: the
// player's side still counts the player, the fleet's strength and its ships, as before.
TEST_F(ActivityView, TheMinersSideOfAnAsteroidIsShownAgainAfterTheServersRestart) {
    EnterGame();
    MineAnAsteroid();
    WatchNode();
    const auto side = [&] {
        const auto count = Model<LongModel>("ActivityView.Left.Units[0].Count");
        return fmt::format("players {}, ships {}", Text("ActivityView.Left.PlayerCount").Str(),
                           count ? count->Get() : -1);
    };
    ASSERT_TRUE(Await([&] { return side() == "players 1, ships 4"; })) << side() << "; " << Log();
    m_server.Stop();
    Pass(2);
    m_server.Start();
    const auto socket = Services().GetProvider<IWebsocketService>();
    ASSERT_TRUE(PassUntil([&] { return socket->HasWebsocketConnection(); }, 90)) << Log();
    Step(200);
    EXPECT_TRUE(Await([&] { return side() == "players 1, ships 4"; })) << side() << "; " << Log();
    SaveScreenshot("activity_view_mining_after_restart");
}

TEST_F(WideActivityView, NothingLiesOverAnotherOnAWideScreen) {
    EnterGame();
    FindHeldNode();
    OpenActivityView();
    FightAtTheNode();
    m_server.Push(m_node,
                  {{"FleetActivityDetail",
                    {{"message_template", {{"identifier", m_node}}}, {"faction_unit_status", {CorsairsSide()}}}}});
    ASSERT_TRUE(Await([] { return Text("ActivityView.Poi.PVEFleet.Level") == String("Level 3"); })) << Log();
    Step(5);
    SaveScreenshot("activity_view_wide");
    EXPECT_THAT(Overlaps(), testing::IsEmpty());
    EXPECT_THAT(OverTheMiddle(), testing::IsEmpty());
    ExpectTheLiveGamesSendFleet();
    ASSERT_TRUE(AwaitWidget("ActivityViewShipsMenu/Buttons/ShowShipListButton")) << Log();
    Tap("ActivityViewShipsMenu/Buttons/ShowShipListButton");
    ASSERT_TRUE(Await([] { return Services().GetProvider<IActivityViewService>()->ShipListIsShown(); })) << Log();
    Step(5);
    SaveScreenshot("activity_view_wide_ships");
    EXPECT_THAT(Overlaps(), testing::IsEmpty()) << "with the ship list";
}

TEST_F(ActivityView, ThePlayerListCountsBothSidesAndPagesThroughThemByTheirRanks) {
    ExpectThePlayerListToPage("activity_view_player_list_pages");
}

TEST_F(WideActivityView, ThePlayerListCountsBothSidesAndPagesThroughThemByTheirRanks) {
    ExpectThePlayerListToPage("activity_view_wide_player_list_pages");
}

// The ships at the node show between the two sides' boxes, not under them, at 16:9 and at 21:9.
TEST_F(ActivityView, TheShipsAtTheNodeShowBetweenTheSides) {
    ExpectTheShipsBetweenTheSides("activity_view_ships_between_the_sides");
}

TEST_F(WideActivityView, TheShipsAtTheNodeShowBetweenTheSides) {
    ExpectTheShipsBetweenTheSides("activity_view_wide_ships_between_the_sides");
}

// The node itself, whatever its kind and wherever it lies in its sector, is framed between the sides' boxes.
// A node that goes while its activity view shows takes the player out of the view, back to the sector.
TEST_F(ActivityView, ANodeThatGoesWhileWatchedLeavesItsView) {
    EnterGame();
    FindHeldNode();
    OpenActivityView();
    Services().EntityManager()->QueueDestroy(EntityId(m_node));
    EXPECT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
}

TEST_F(ActivityView, EachKindOfNodeIsFramedBetweenTheSides) {
    ExpectEachNodeFramedBetweenTheSides("activity_view_node_framed");
}

TEST_F(WideActivityView, EachKindOfNodeIsFramedBetweenTheSides) {
    ExpectEachNodeFramedBetweenTheSides("activity_view_wide_node_framed");
}

// Each side lists three kinds of ships: the box shows all three rows whole, below its name, filter and facts, and
// whatever the list scrolls past is cut at the list's own edge.
TEST_F(ActivityView, EachSideShowsThreeKindsOfShipsInWholeRows) {
    EnterGame();
    FindHeldNode();
    OpenActivityView();
    ShowThreeKindsASide();
    ASSERT_TRUE(Await([] { return Shown("ActivityViewShipsMenu/LeftSide/Shortfall"); })) << Log();
    SaveScreenshot("activity_view_three_kinds");
    EXPECT_EQ(WholeUnitRows("LeftSide"), 3);
    EXPECT_EQ(WholeUnitRows("RightSide"), 3);
}

TEST_F(WideActivityView, EachSideShowsThreeKindsOfShipsInWholeRows) {
    EnterGame();
    FindHeldNode();
    OpenActivityView();
    ShowThreeKindsASide();
    ASSERT_TRUE(Await([] { return Shown("ActivityViewShipsMenu/LeftSide/Shortfall"); })) << Log();
    SaveScreenshot("activity_view_wide_three_kinds");
    EXPECT_EQ(WholeUnitRows("LeftSide"), 3);
    EXPECT_EQ(WholeUnitRows("RightSide"), 3);
}

TEST_F(ActivityView, ItsButtonsKeepOffTheOffersCaption) {
    ExpectNothingOverTheOffersCaption("activity_view_offer");
}

TEST_F(WideActivityView, ItsButtonsKeepOffTheOffersCaption) {
    ExpectNothingOverTheOffersCaption("activity_view_wide_offer");
}

// A member of an alliance without rally beacons may open an alliance rally here but not a faction rally, and the two
// buttons show it: a usable one must not look like the greyed-out one beside it.
TEST_F(ActivityView, TheCloseButtonHidesTheAllianceButtonBeneathIt) {
    EnterGame();
    FindHeldNode();
    OpenActivityView();
    ExpectTheCloseButtonHidesTheAllianceButton();
}

TEST_F(WideActivityView, TheCloseButtonHidesTheAllianceButtonBeneathIt) {
    EnterGame();
    FindHeldNode();
    OpenActivityView();
    ExpectTheCloseButtonHidesTheAllianceButton();
}

// A dim rally button does nothing when tapped, so the line above the buttons says what it lacks: a player in no
// alliance is told of both, the alliance an alliance rally is made by and the beacon a faction rally takes.
TEST_F(ActivityView, TheDimRallyButtonsSayWhatTheyLack) {
    EnterGame();
    FindHeldNode();
    OpenActivityView();
    const std::string expected = fmt::format("{}\n{}", NoAlliance, NoBeacon);
    EXPECT_TRUE(Await([&] { return RallyRefusal() == expected; })) << "said \"" << RallyRefusal() << "\"" << Log();
    EXPECT_THAT(Overlaps(), testing::IsEmpty());
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A rally gathers at the player's planet, so none is offered against it: both buttons are dim there, and the line
// above them says why, for a member of an alliance too.
TEST_F(ActivityView, NoRallyIsOfferedAgainstThePlayersOwnPlanet) {
    EnterGame();
    FoundOwnAlliance();
    if (HasFatalFailure()) return;
    m_node = Services().GetProvider<ILocalPlayerService>()->BaseSpaceNodeEntityRef().ToString().Str();
    ASSERT_FALSE(m_node.empty());
    m_sector = OnServer([&](DevServer::GameBackend& game) {
        for (const auto& sector : game.Live().Galaxy()->Sectors) {
            if (sector->GetSpaceNode(String(m_node))) return sector->Id.Str();
        }
        return std::string();
    });
    ASSERT_FALSE(m_sector.empty());
    OpenActivityView();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(Await([] { return RallyRefusal() == NotAtHome; })) << "said \"" << RallyRefusal() << "\"" << Log();
    const auto registry = Services().GetProvider<IUIActionRegistry>();
    EXPECT_EQ(registry->GetActionContext("CreateAllianceRally")->Context(), ActionContextValue::Invalid);
    EXPECT_EQ(registry->GetActionContext("CreateFactionRally")->Context(), ActionContextValue::Invalid);
    Step(30);
    SaveScreenshot("activity_view_own_planet");
    EXPECT_THAT(Overlaps(), testing::IsEmpty());
}

TEST_F(ActivityView, TheRallyButtonsLookAsUsableAsTheyAre) {
    EnterGame();
    FoundOwnAlliance();
    if (HasFatalFailure()) return;
    FindHeldNode();
    OpenActivityView();
    Step(30);
    SaveScreenshot("activity_view_rally_buttons");

    const auto registry = Services().GetProvider<IUIActionRegistry>();
    EXPECT_EQ(registry->GetActionContext("CreateAllianceRally")->Context(), ActionContextValue::Valid);
    EXPECT_EQ(registry->GetActionContext("CreateFactionRally")->Context(), ActionContextValue::Invalid);
    const auto alliance = UiDriver::Find<Engine::Button>("ActivityViewShipsMenu/Buttons/RallyButton");
    const auto faction = UiDriver::Find<Engine::Button>("ActivityViewShipsMenu/FactionRallyButton");
    ASSERT_TRUE(alliance && faction);
    EXPECT_TRUE(alliance->IsInteractable());
    EXPECT_FALSE(faction->IsInteractable());
    // In an alliance, only the beacon is lacking.
    EXPECT_TRUE(Await([] { return RallyRefusal() == NoBeacon; })) << "said \"" << RallyRefusal() << "\"";
    // The face as drawn: the frame's colour under the tint of the button's state, its alpha over the dark screen.
    const auto brightness = [](const Ref<Engine::Button>& button) {
        const auto face = button->TargetGraphic();
        const Engine::Color color = face->GetColor() * face->Tint();
        return (0.2126f * color.R + 0.7152f * color.G + 0.0722f * color.B) * color.A;
    };
    EXPECT_GT(brightness(alliance) - brightness(faction), 0.2f)
        << "the usable rally button stands out from the greyed-out one";
    Services().GetProvider<INavigationService>()->HandleNavigationRequest(String("back"));
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A new rally against the node in view is opened with a fleet that may set out now: the screen offers none on its way
// there, and then the same fleet once it stands at a node; the rally it opens gathers where the fleet stands.
TEST_F(ActivityView, ANewRallyIsOpenedWithAFleetThatMaySetOutAndNotWithOneOnItsWay) {
    EnterGame();
    FoundOwnAlliance();
    if (HasFatalFailure()) return;
    FindHeldNode();
    const std::string gathering = OtherNode();
    const std::string fleetId = OnServer([&](DevServer::GameBackend& game) {
        auto& world = game.Live();
        FleetCreateParamsData params;
        params.CommanderId = RuntimeEntityRef(EntityId(world.FindPlayer(PlayerId())->Commanders.at(0)->Id));
        params.Units.Set("ship_dominion_starfighter", 4);
        const auto id = DevServer::FleetOrders(world, PlayerId()).Launch(gathering, params)->FleetId.ToString().Str();
        world.Flush();
        return id;
    });
    OpenActivityView();
    Tap("ActivityViewShipsMenu/Buttons/RallyButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Send Rally"); })) << StateOf("global") << Log();
    ASSERT_TRUE(Await([] {
        const auto row = Engine::SceneObject::Find("FleetRow(Clone)/Line");
        return row && row->ActiveInHierarchy();
    })) << "the commander's row; "
        << Log();
    const auto offered = [] {
        std::vector<std::string> buttons;
        for (const char* button : {"StartButton", "NewFleetButton"}) {
            const auto found = Engine::SceneObject::Find(std::string("FleetRow(Clone)/Line/") + button);
            if (found && found->ActiveInHierarchy()) buttons.emplace_back(button);
        }
        return fmt::format("{}", fmt::join(buttons, ", "));
    };
    const auto status = [] { return UiDriver::Find<Engine::CanvasText>("FleetRow(Clone)/Line/Status")->Text(); };
    EXPECT_TRUE(Await([&] { return status() == "Travelling"; })) << status();
    Step(10);
    EXPECT_EQ(offered(), "") << "a fleet on its way opens no rally, and its commander makes up no new fleet";
    SaveScreenshot("create_rally_fleet_on_its_way");

    // Once it stands at its node, the same fleet is offered.
    const auto stationed = [&] {
        return OnServer([&](DevServer::GameBackend& game) {
            const auto fleet = game.Live().Galaxy()->GetFleet(String(fleetId));
            const auto at = fleet ? fleet->StationedLocation() : nullptr;
            return fleet && fleet->Activity == FleetActivity::Idle && at && at->Id.Str() == gathering;
        });
    };
    OnServer([&](DevServer::GameBackend& game) {
        DevServer::FleetOrders(game.Live(), PlayerId()).Rush(fleetId);
        return true;
    });
    ASSERT_TRUE(RunWorldUntil(stationed, 120)) << Log();
    EXPECT_TRUE(Await([&] { return offered() == "StartButton"; })) << offered();
    Step(10);
    SaveScreenshot("create_rally_fleet_stationed");
    Tap("FleetRow(Clone)/Line/StartButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Rally Details"); })) << StateOf("global") << Log();
    // The server's rallies, each as its leader, its target and its fleets.
    const auto rallies = OnServer([&](DevServer::GameBackend& game) {
        std::vector<std::string> each;
        for (const auto& rally : game.Live().Galaxy()->RallyList) {
            each.push_back(fmt::format("{} against {} with {}", rally->OwnerId.Str(), rally->TargetNodeId.Str(),
                                       fmt::join(rally->FleetIds, ", ")));
        }
        return each;
    });
    EXPECT_THAT(rallies, testing::ElementsAre(fmt::format("{} against {} with {}", PlayerId(), m_node, fleetId)))
        << "the player's rally against the node in view, with the fleet that opened it";
    // Launched from its details, the rally sets out; the back key then closes the details and leaves the player in
    // the view where the rally was started.
    ASSERT_TRUE(Await([] {
        const auto target = Engine::SceneObject::Find("Route/Target");
        return target && target->ActiveInHierarchy();
    })) << "the rally's details show; "
        << Log();
    const String before = StateOf("base");
    Tap("LeaderActions/LaunchButton");
    ASSERT_TRUE(RunWorldUntil(
        [&] {
            return OnServer([&](DevServer::GameBackend& game) {
                const auto& list = game.Live().Galaxy()->RallyList;
                return !list.empty() && list.front()->CurrentPhase != RallyPhase::Gathering;
            });
        },
        30))
        << Log();
    Step(60);
    Ui().Press(Engine::Key::Escape);
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
    Step(30);
    EXPECT_EQ(StateOf("base"), before) << Log();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A node that a computer-controlled fleet of no faction holds opens its own panel: the fleet's level, and the way into
// a rally against it for a member of an alliance.
TEST_F(ActivityView, ANodeHeldByAComputerFleetShowsItAndStartsARallyAgainstIt) {
    EnterGame();
    FoundOwnAlliance();
    if (HasFatalFailure()) return;
    FindHeldNode();
    EnterSector();
    const std::string node = OtherNode();
    ASSERT_TRUE(Await([&] { return Entity(node) && Entity(node)->ContainsData<SpaceNodeSummaryData>(); })) << Log();

    HoldByComputerFleet(node);
    if (HasFatalFailure()) return;
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(Entity(node));
    ASSERT_TRUE(Await([] { return IsIn("base", "PVEFleetInspectionDefault"); })) << StateOf("base") << Log();
    ASSERT_TRUE(AwaitWidget("PriorityTargetMenu/Prioritytarget/RallyButton")) << Log();
    const auto shows = [](const char* label) {
        return UiDriver::Find<Engine::CanvasText>(std::string("PriorityTargetMenu/Prioritytarget/") + label)->Text();
    };
    EXPECT_TRUE(Await([&] { return shows("Level") == "Level 3"; })) << shows("Level").Str();
    Step(30);
    SaveScreenshot("pve_fleet_node");

    Tap("PriorityTargetMenu/Prioritytarget/RallyButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Send Rally"); })) << StateOf("global") << Log();
    // A new fleet made up from here opens the rally rather than setting out on its own.
    ASSERT_TRUE(AwaitTappable("FleetRow(Clone)/Line/NewFleetButton")) << "the commander's New fleet" << Log();
    Tap("FleetRow(Clone)/Line/NewFleetButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "GlobalCreateFleet"); })) << StateOf("global") << Log();
    EXPECT_TRUE(Await([] { return CanSee("CreateFleetMenu/CenterElement/FleetStats/Buttons/btn_Deploy_Rally"); }))
        << "the new fleet's button opens the rally" << Log();
    EXPECT_TRUE(Await([] { return !CanSee("CreateFleetMenu/CenterElement/FleetStats/Buttons/btn_Deploy"); }))
        << "and no button sends it alone";
    // It says that it opens one: there is no rally yet to send the fleet to.
    constexpr const char* Rally = "CreateFleetMenu/CenterElement/FleetStats/Buttons/btn_Deploy_Rally/";
    EXPECT_TRUE(CanSee(std::string(Rally) + "btn_Open_Rally"));
    EXPECT_EQ(UiDriver::Find<Engine::CanvasText>(std::string(Rally) + "btn_Open_Rally/Label")->Text(), "Open Rally");
    EXPECT_FALSE(CanSee(std::string(Rally) + "btn_primary_and_icon(Clone)")) << "no Send to rally";
    Step(20);
    SaveScreenshot("new_fleet_open_rally");
    Services().GetProvider<INavigationService>()->HandleNavigationRequest(String("global_menu_close"));
    EXPECT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
    // The panel's own close leaves the node for the sector's map.
    Tap("PriorityTargetMenu/Prioritytarget/Header/CloseButton/Button/btn_regressive(Clone)");
    EXPECT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
    EXPECT_FALSE(CanSee("PriorityTargetMenu/Prioritytarget"));
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The same node takes a fleet of the player's own, without a rally: its panel's send button lists the commanders, and
// the fleet that one of them makes up sets out for the node.
TEST_F(ActivityView, ANodeHeldByAComputerFleetTakesAFleetSentOnItsOwn) {
    EnterGame();
    FindHeldNode();
    EnterSector();
    const std::string node = OtherNode();
    ASSERT_TRUE(Await([&] { return Entity(node) && Entity(node)->ContainsData<SpaceNodeSummaryData>(); })) << Log();
    HoldByComputerFleet(node);
    if (HasFatalFailure()) return;
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(Entity(node));
    ASSERT_TRUE(Await([] { return IsIn("base", "PVEFleetInspectionDefault"); })) << StateOf("base") << Log();

    Tap("PriorityTargetMenu/Prioritytarget/SendButton/btn_tertiary(Clone)");
    ASSERT_TRUE(Await([] { return IsIn("base", "PVESendFleet"); })) << StateOf("base") << Log();
    // The rows are named after their commanders.
    std::string row;
    ASSERT_TRUE(Await([&] {
        const auto list = Engine::SceneObject::Find("SendFleetMenu/CenterElement/Commanders");
        for (const auto& child : list ? list->Children() : std::vector<Ref<Engine::SceneObject>>{}) {
            if (child->ActiveInHierarchy() && child->Name().StartsWith("TAFCommanderName_")) row = child->Path().Str();
        }
        return !row.empty();
    })) << Log();
    Step(30);
    SaveScreenshot("pve_send_fleet");
    // The caption along the portrait's foot holds its word whole.
    const auto details = UiDriver::Find<Engine::CanvasText>(
        row + "/FleetCell/FleetCard_pfb/Portrait/SelectCommanderButton_VISBOUND/Label");
    const auto room = details->GetSceneObject()->GetComponent<Engine::RectTransform>()->GetRect();
    EXPECT_LE(details->PreferredWidth(), room.Width)
        << "\"" << details->Text() << "\" needs " << details->PreferredWidth() << " of " << room.Width;
    EXPECT_LE(details->PreferredHeight(), room.Height) << "the caption breaks over two lines";
    // It lies under the portrait, clear of the face, and inside the commander's cell.
    const auto screenBox = [](const std::string& path) {
        const auto corners = UiDriver::Find<Engine::RectTransform>(path)->WorldCorners();
        return Engine::Rect::FromMinMax(Vector2(corners[0]), Vector2(corners[2]));
    };
    const std::string card = row + "/FleetCell/FleetCard_pfb";
    const auto caption = screenBox(card + "/Portrait/SelectCommanderButton_VISBOUND");
    EXPECT_FALSE(caption.Overlaps(screenBox(card + "/Portrait/Image"))) << "the caption lies over the portrait";
    const auto cell = screenBox(row + "/FleetCell");
    EXPECT_GE(caption.Y, cell.Y - 0.5f) << "the caption hangs below its cell";
    EXPECT_LE(caption.YMax(), cell.YMax() + 0.5f);
    Tap(row + "/FleetTemplate_VISBOUND/Buttons/CreateButtonContainer/btn_Create");
    ASSERT_TRUE(Await([] { return IsIn("global", "GlobalCreateFleet"); })) << StateOf("global") << Log();
    const auto isRally = Model<BoolModel>("IsRally");
    ASSERT_TRUE(isRally) << "the send panel says whether a rally is involved";
    EXPECT_FALSE(isRally->AsBool());
    const std::string plus =
        "CreateFleetMenu/CenterElement/Units/Rows/TAFShip_ship_dominion_starfighter/AssignControls/PlusButton/"
        "btn_Plus_pfb";
    for (int i = 0; i < 3; ++i) Tap(plus);
    Tap("CreateFleetMenu/CenterElement/FleetStats/Buttons/btn_Deploy");
    ASSERT_TRUE(Await([&] {
        const auto paths = m_server.RequestPaths();
        return std::ranges::any_of(paths, [&](const std::string& path) { return path.ends_with("/launch/" + node); });
    })) << "the fleet sets out for the node"
        << Log();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

/// Whether the label of the button at the path stands on one line of it.
static testing::AssertionResult LabelFits(const std::string& button) {
    const auto label = UiDriver::Find<Engine::CanvasText>(button + "/Label");
    const float room = label->GetSceneObject()->GetComponent<Engine::RectTransform>()->GetRect().Width;
    if (label->PreferredWidth() <= room) return testing::AssertionSuccess();
    return testing::AssertionFailure() << button << " needs " << label->PreferredWidth() << " of " << room;
}

// A fleet that stands at another node is turned to the asteroid that the player watches from that asteroid's own send
// list: its commander's row offers the redirect there, and the fleet sets off for the asteroid.
// Watch goes from the sector to the activity view behind the game's own loading screen: it says that something loads
// (and gives a tip), and is not the cold start's splash with the game's name and "Contacting the fleet".
TEST_F(ActivityView, WatchLoadsBehindTheGamesLoadingScreenNotTheColdStartsSplash) {
    EnterGame();
    std::tie(m_node, m_sector) = OnServer([&](DevServer::GameBackend& game) {
        const auto home = game.Live().FindPlayer(PlayerId())->HomeSpaceNode;
        return std::pair{home->Sector()->SpaceNodes.back()->Id.Str(), home->Sector()->Id.Str()};
    });
    EnterSector();
    const auto shows = [](const std::string& path) {
        const auto shown = Engine::SceneObject::Find(path);
        return shown && shown->ActiveInHierarchy();
    };
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(Entity(m_node));
    ASSERT_TRUE(Await([] { return IsIn("base", "PoiInspectionView"); })) << StateOf("base") << Log();
    Tap("POIInspectMenu/InteractButtons/InspectPOI/btn_overlay(Clone)");
    bool loadingShown = false, splashShown = false;
    std::set<std::string> statuses;
    ASSERT_TRUE(Await([&] {
        if (shows("GeneralLoading")) {
            loadingShown = true;
            statuses.insert(UiDriver::Find<Engine::CanvasText>("GeneralLoading/Status")->Text().Str());
            splashShown |= shows("GeneralLoading/Logo") || shows("GeneralLoading/Backdrop");
        }
        splashShown |= shows("LoginDownloadingMenu");
        return IsIn("base", "Default") && Model<BoolModel>("ActivityView.IsInCinematics");
    })) << StateOf("base")
        << Log();
    EXPECT_TRUE(loadingShown) << "the loading of a screen change";
    EXPECT_FALSE(splashShown) << "the cold start's splash";
    EXPECT_EQ(statuses, std::set<std::string>{"Loading…"});
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(ActivityView, TheSendListRedirectsAFleetStandingElsewhereToTheWatchedAsteroid) {
    EnterGame();
    std::tie(m_node, m_sector) = OnServer([&](DevServer::GameBackend& game) {
        const auto home = game.Live().FindPlayer(PlayerId())->HomeSpaceNode;
        // The asteroids come after the planets.
        return std::pair{home->Sector()->SpaceNodes.back()->Id.Str(), home->Sector()->Id.Str()};
    });
    EnterSector();
    const std::string elsewhere = OtherNode();
    ASSERT_TRUE(Await([&] { return Entity(elsewhere) != nullptr; })) << Log();
    const std::string commander = OnServer(
        [&](DevServer::GameBackend& game) { return game.Live().FindPlayer(PlayerId())->Commanders.at(0)->Id.Str(); });
    Ref<FleetOperationsResultData> launched;
    Services().GetProvider<IFleetRequestsService>()->CreateFleet(
        Services(), EntityId(String(elsewhere)), EntityId(String(commander)), {{"ship_dominion_starfighter", 3}}, false,
        [&](const Ref<FleetOperationsResultData>& result) { launched = result; });
    ASSERT_TRUE(Await([&] { return launched != nullptr; })) << Log();
    ASSERT_EQ(launched->Outcome, FleetOperationsResultStatus::Success);
    const auto fleet = [](DevServer::GameBackend& game) {
        const auto& fleets = game.Live().FindPlayer(PlayerId())->ActiveFleets;
        return fleets.empty() ? Ref<FTUEFleet>() : fleets.front();
    };
    const auto standsAt = [&](const std::string& node) {
        return OnServer([&](DevServer::GameBackend& game) {
            const auto own = fleet(game);
            return own && own->MoveOrders.empty() && own->StationedLocationId.Str() == node;
        });
    };
    ASSERT_TRUE(RunWorldUntil([&] { return standsAt(elsewhere); }, 600)) << "the fleet arrives; " << Log();

    WatchNode();
    Tap("ActivityViewShipsMenu/ActionButtons/ProgressiveButton/btn_Tertiary_pfb_postFTUE");
    ASSERT_TRUE(Await([] { return IsIn("base", "SendFleet"); })) << StateOf("base") << Log();
    std::string row;
    ASSERT_TRUE(Await([&] {
        const auto list = Engine::SceneObject::Find("SendFleetMenu/CenterElement/Commanders");
        for (const auto& child : list ? list->Children() : std::vector<Ref<Engine::SceneObject>>{}) {
            if (child->ActiveInHierarchy() && child->Name().StartsWith("TAFCommanderName_")) row = child->Path().Str();
        }
        return !row.empty();
    })) << Log();
    const std::string redirect = row + "/FleetTemplate_VISBOUND/Buttons/RedirectButtonContainer/btn_Redirect";
    ASSERT_TRUE(AwaitWidget(redirect)) << "the deployed fleet's row offers the redirect here; " << Log();
    const std::string rush = row + "/FleetTemplate_VISBOUND/Buttons/BoostButtonContainer/btn_Premium_pfb";
    EXPECT_FALSE(CanSee(rush)) << "a fleet that stands at a node has nothing to rush";
    Step(30);
    SaveScreenshot("send_list_redirect");
    EXPECT_TRUE(LabelFits(redirect));
    Tap(redirect);
    ASSERT_TRUE(RunWorldUntil(
        [&] {
            return OnServer([&](DevServer::GameBackend& game) {
                const auto own = fleet(game);
                return own && !own->MoveOrders.empty() && own->MoveOrders.back()->DestinationId.Str() == m_node;
            });
        },
        30))
        << "the fleet heads for the asteroid; " << Log();
    // On its way it may be rushed.
    ASSERT_TRUE(Await([&] { return CanSee(rush); })) << Log();
    EXPECT_TRUE(LabelFits(rush));
    SaveScreenshot("send_list_rush");
    // Its Close goes back to the view it was opened over.
    constexpr const char* Close =
        "SendFleetMenu/CenterElement/TitleBar/Header/header_title(Clone)/Closebutton/btn_close(Clone)";
    ASSERT_TRUE(AwaitTappable(Close)) << Log();
    Tap(Close);
    EXPECT_TRUE(Await([] { return IsIn("base", "ActivityViewDefault") || !IsIn("base", "SendFleet"); }))
        << StateOf("base") << Log();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The sector's map answers the action registry's "OpenSectorEventsMenu" with the events screen of the sector in view,
// and once the map is left it answers no more.
TEST_F(ActivityView, TheSectorsMapOpensTheEventsOfItsOwnSectorOnTheRegistrysAction) {
    EnterGame();
    FindHeldNode();
    EnterSector();
    const auto registry = Services().GetProvider<IUIActionRegistry>();
    const auto navigation = Services().GetProvider<INavigationService>();
    registry->TriggerAction("OpenSectorEventsMenu");
    ASSERT_TRUE(Await([] { return IsIn("global", "Sector Events"); })) << StateOf("global") << Log();
    const auto events = Services().GetProvider<IUIDataProvidingService>()->GetDataProvider<SectorEventsDataProvider>();
    ASSERT_TRUE(events);
    EXPECT_EQ(events->Sector.Str(), m_sector);
    navigation->HandleNavigationRequest(String("global_menu_close"));
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();

    navigation->HandleNavigationRequest(String("enter_base"));
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
    registry->TriggerAction("OpenSectorEventsMenu");
    Step(10);
    EXPECT_TRUE(IsIn("global", "Closed")) << StateOf("global");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(ActivityView, LeavingWhileThePlaceholderLoadsLeavesNothingBehind) {
    EnterGame();
    FindHeldNode();
    EnterSector();
    const auto navigation = Services().GetProvider<INavigationService>();
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(Entity(m_node));
    ASSERT_TRUE(Await([] { return IsIn("base", "PoiInspectionView"); })) << StateOf("base") << Log();
    navigation->HandleNavigationRequest(String("advance"));
    ASSERT_TRUE(Await([] { return IsIn("base", "ActivityViewLoading"); })) << StateOf("base") << Log();
    navigation->HandleNavigationRequest(String("back"));
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
    ASSERT_TRUE(Await(NoLoadingScreen)) << "the wipe opens on the sector; " << Log();
    EXPECT_FALSE(Services().TryGetServiceProvider<IActivityViewService>());
    EXPECT_FALSE(Scenes::Find("Pano_Setup_Lightweight"));
    EXPECT_EQ(Services().GetProvider<ICinematicService>()->SceneCountForCinematic("Panorama_Pano_Setup_Lightweight"),
              0);
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// Each side says how far it falls short of the other's strength, as a comparison of the two and not as a loss of its
// own, and a side below a third of its health shows its health in red, near death; as the fight turns, both follow it.
TEST_F(ActivityView, ASideShortOfTheOthersStrengthSaysByHowMuchAndOneBelowAThirdOfItsHealthIsNearDeath) {
    EnterGame();
    FindHeldNode();
    OpenActivityView();
    ASSERT_TRUE(Await([] { return Scenes::Find("Panorama_Main") && !Scenes::Find("Panorama_Pano_Setup_Lightweight"); }))
        << Log();
    // One side as the server describes it: of its ten starfighters, those still active, with their strength and
    // with health left of 1000.
    const auto side = [](const char* faction, const char* ship, double strength, double health, int active = 10) {
        return Json{
            {"faction", faction},
            {"player_count", active > 0 ? 1 : 0},
            {"fleet_strength", {{"damage_strengths_keys", {"Blaster"}}, {"damage_strengths_values", {strength}}}},
            {"unit_status",
             {{{"unit", ship},
               {"faction", faction},
               {"total_active_count", active},
               {"total_original_count", 10},
               {"total_current_health", health},
               {"total_max_health", 1000.0}}}}};
    };
    const auto push = [&](Json sides) {
        m_server.Push(m_node, {{"FleetActivityDetail",
                                {{"message_template", {{"identifier", m_node}}}, {"faction_unit_status", sides}}}});
    };
    // Both sides, ten starfighters each.
    const auto describe = [&](double leftStrength, double leftHealth, double rightStrength, double rightHealth) {
        push({side("Dominion", "ship_dominion_starfighter", leftStrength, leftHealth),
              side("Insurgency", "ship_insurgent_starfighter", rightStrength, rightHealth)});
    };
    const auto shows = [](const std::string& path) {
        return UiDriver::Find<Engine::CanvasText>("ActivityViewShipsMenu/" + path)->Text().Str();
    };
    const auto health = [](const std::string& side) {
        return UiDriver::Find<Engine::CanvasText>("ActivityViewShipsMenu/" + side + "/Health/Value")->GetColor();
    };
    const auto danger = *Engine::Color::Parse("#d04a4a");
    const auto plain = *Engine::Color::Parse("#eef3ff");

    // The player's side has 30 against 50, and 300 of its 1000 health: 20 short, and near death.
    describe(30, 300, 50, 1000);
    ASSERT_TRUE(Await([&] {
        return shows("LeftSide/Strength/Value") == "30" && shows("RightSide/Strength/Value") == "50";
    })) << shows("LeftSide/Strength/Value")
        << " against " << shows("RightSide/Strength/Value") << Log();
    EXPECT_TRUE(Await([&] { return Shown("ActivityViewShipsMenu/LeftSide/Shortfall"); }));
    EXPECT_EQ(shows("LeftSide/Shortfall"), "Weaker by 20");
    EXPECT_FALSE(Shown("ActivityViewShipsMenu/RightSide/Shortfall")) << "the stronger side falls short of nothing";
    EXPECT_EQ(shows("LeftSide/Health/Value"), "30%");
    EXPECT_EQ(health("LeftSide"), danger) << "below a third of its health";
    EXPECT_EQ(health("RightSide"), plain);
    Step(5);
    SaveScreenshot("activity_view_near_death");
    EXPECT_THAT(Overlaps(), testing::IsEmpty());

    // Reinforced, it has 60 against the other's 50 and 800 health: now the other side is 10 short, and neither is
    // near death; at exactly a third a side is damaged, not near death.
    describe(60, 800, 50, 333);
    ASSERT_TRUE(Await([&] { return shows("LeftSide/Strength/Value") == "60"; })) << shows("LeftSide/Strength/Value");
    EXPECT_TRUE(Await([&] { return !Shown("ActivityViewShipsMenu/LeftSide/Shortfall"); }));
    ASSERT_TRUE(Await([&] { return Shown("ActivityViewShipsMenu/RightSide/Shortfall"); }));
    EXPECT_EQ(shows("RightSide/Shortfall"), "Weaker by 10");
    EXPECT_TRUE(Await([&] { return health("LeftSide") == plain; }));
    EXPECT_EQ(shows("RightSide/Health/Value"), "33%");
    EXPECT_EQ(health("RightSide"), plain);

    // Strengths of hundreds and a shortfall of hundreds, as a live fight has them: the caption, the strength and the
    // shortfall below it each keep to one line.
    describe(1063, 1000, 416, 500);
    ASSERT_TRUE(Await([&] { return shows("RightSide/Shortfall") == "Weaker by 647"; }))
        << shows("RightSide/Shortfall") << Log();
    Step(5);
    for (const char* part : {"Strength/Caption", "Strength/Value", "Shortfall"}) {
        const auto label = UiDriver::Find<Engine::CanvasText>(std::string("ActivityViewShipsMenu/RightSide/") + part);
        const float room = label->GetSceneObject()->GetComponent<Engine::RectTransform>()->GetRect().Width;
        EXPECT_LE(label->PreferredWidth(), room + 0.5f)
            << "\"" << label->Text() << "\" needs " << label->PreferredWidth() << " of " << room;
    }

    // A side with nothing at the node falls short of nobody, and has no health to show; one whose ships were all
    // destroyed has none left. The other side, alone there, falls short of nothing either.
    const Json insurgents = side("Insurgency", "ship_insurgent_starfighter", 50, 1000);
    const struct {
        const char* Case;
        Json Sides;
        const char* Health;
    } empty[] = {
        {"no word of the player's side", Json::array({insurgents}), "—"},
        {"the player's side without players or ships",
         Json::array({Json{{"faction", "Dominion"}, {"player_count", 0}}, insurgents}), "—"},
        {"the player's ships all destroyed",
         Json::array({side("Dominion", "ship_dominion_starfighter", 0, 0, 0), insurgents}), "0%"},
    };
    const auto shortfall = [&](const std::string& side) {
        const std::string path = side + "/Shortfall";
        return Shown("ActivityViewShipsMenu/" + path) ? shows(path) : std::string("none");
    };
    for (const auto& [name, sides, shownHealth] : empty) {
        SCOPED_TRACE(name);
        describe(30, 300, 50, 1000);
        ASSERT_TRUE(Await([&] { return shortfall("LeftSide") == "Weaker by 20"; })) << shortfall("LeftSide") << Log();
        push(sides);
        EXPECT_TRUE(Await([&] { return shows("LeftSide/Strength/Value") == "0"; })) << shows("LeftSide/Strength/Value");
        Step(5);
        EXPECT_EQ(shortfall("LeftSide"), "none");
        EXPECT_EQ(shortfall("RightSide"), "none");
        EXPECT_EQ(shows("LeftSide/Health/Value"), shownHealth);
        EXPECT_EQ(health("LeftSide"), plain) << "nothing there is near death";
        EXPECT_EQ(shows("RightSide/Health/Value"), "100%");
    }
    Step(5);
    SaveScreenshot("activity_view_side_destroyed");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The commanders' box lists the player's commanders whose fleets are at the node, then those elsewhere, each with what
// its fleet does or that it is at the base: a commander whose fleet arrives moves from the second list to the first.
TEST_F(ActivityView, TheCommandersElsewhereAreListedBelowThoseHereUntilTheirFleetArrives) {
    EnterGame();
    std::tie(m_node, m_sector) = OnServer([&](DevServer::GameBackend& game) {
        const auto home = game.Live().FindPlayer(PlayerId())->HomeSpaceNode;
        // The asteroids come after the planets.
        return std::pair{home->Sector()->SpaceNodes.back()->Id.Str(), home->Sector()->Id.Str()};
    });
    EnterSector();
    WatchNode();
    const auto first = OnServer([&](DevServer::GameBackend& game) {
        const auto& all = game.Live().FindPlayer(PlayerId())->Commanders;
        return std::tuple{all.at(0)->Id.Str(), all.at(0)->Name.Str(), all.size()};
    });
    const std::string commander = std::get<0>(first), name = std::get<1>(first);
    const size_t commanders = std::get<2>(first);
    constexpr const char* Lists = "ActivityViewShipsMenu/Commanders/PresentList/Lists/";
    const auto names = [&](const char* list) {
        std::vector<std::string> shown;
        const auto parent = Engine::SceneObject::Find(std::string(Lists) + list);
        for (const auto& row : parent ? parent->Children() : std::vector<Ref<Engine::SceneObject>>{}) {
            if (!row->ActiveInHierarchy()) continue;
            if (const auto label = row->FindChild("Text/Name")) {
                shown.push_back(label->GetComponent<Engine::CanvasText>()->Text().Str());
            }
        }
        return shown;
    };
    // Under each name, what its fleet is doing, or that the commander is at the base without one.
    const auto doing = [&](const char* list) {
        std::vector<std::string> shown;
        const auto parent = Engine::SceneObject::Find(std::string(Lists) + list);
        for (const auto& row : parent ? parent->Children() : std::vector<Ref<Engine::SceneObject>>{}) {
            if (!row->ActiveInHierarchy()) continue;
            for (const char* line : {"Text/Status", "Text/AtBase"}) {
                const auto label = row->FindChild(line);
                if (label && label->ActiveInHierarchy())
                    shown.push_back(label->GetComponent<Engine::CanvasText>()->Text().Str());
            }
        }
        return shown;
    };
    // None of the player's fleets is here: every commander is elsewhere, under its caption.
    ASSERT_TRUE(Await([&] { return names("Absent").size() == commanders && !names("Absent").front().empty(); }))
        << names("Absent").size() << " of " << commanders << Log();
    EXPECT_TRUE(names("Present").empty());
    EXPECT_TRUE(Shown(std::string(Lists) + "Elsewhere"));
    EXPECT_EQ(UiDriver::Find<Engine::CanvasText>(std::string(Lists) + "Elsewhere")->Text(), String("Elsewhere"));
    EXPECT_THAT(names("Absent"), testing::Contains(name));
    EXPECT_TRUE(Await([&] { return doing("Absent") == std::vector<std::string>(commanders, "At the base"); }))
        << testing::PrintToString(doing("Absent"));
    Step(5);
    SaveScreenshot("activity_view_commanders_elsewhere");

    // The first commander's fleet sets out for the asteroid and stands there.
    Ref<FleetOperationsResultData> launched;
    Services().GetProvider<IFleetRequestsService>()->CreateFleet(
        Services(), EntityId(String(m_node)), EntityId(String(commander)), {{"ship_dominion_starfighter", 4}}, false,
        [&](const Ref<FleetOperationsResultData>& result) { launched = result; });
    ASSERT_TRUE(Await([&] { return launched != nullptr; })) << Log();
    ASSERT_EQ(launched->Outcome, FleetOperationsResultStatus::Success);
    // On its way, it is still elsewhere.
    EXPECT_TRUE(names("Present").empty());
    ASSERT_TRUE(RunWorldUntil([&] { return names("Present") == std::vector<std::string>{name}; }, 600))
        << "the fleet arrives; " << Log();
    EXPECT_EQ(names("Absent").size(), commanders - 1);
    EXPECT_THAT(names("Absent"), testing::Not(testing::Contains(name)));
    EXPECT_EQ(Shown(std::string(Lists) + "Elsewhere"), commanders > 1) << "the caption stands over a list";
    // The commander here has a fleet, and says what it does.
    EXPECT_TRUE(Await([&] {
        const auto lines = doing("Present");
        return lines.size() == 1 && !lines.front().empty() && lines.front() != "At the base";
    })) << testing::PrintToString(doing("Present"));
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The view's Close asks for the sector's map behind the wipe; a second way out of the view that comes before the wipe
// covers the screen (here the node's going, which the watch posts) enters the way out again, and the first request
// stands: the sector's load begins once, its scene is loaded once, and the next Watch's Close comes back to the map.
// With a second copy of the scene beside the first, which no unload took away, that load waited for good for the
// sector's scene to be gone.
TEST_F(ActivityView, LeftTwiceTheViewLoadsTheSectorOnceAndTheNextCloseComesBackToTheMap) {
    EnterGame();
    std::tie(m_node, m_sector) = OnServer([&](DevServer::GameBackend& game) {
        const auto home = game.Live().FindPlayer(PlayerId())->HomeSpaceNode;
        return std::pair{home->Sector()->SpaceNodes.back()->Id.Str(), home->Sector()->Id.Str()};
    });
    EnterSector();
    const auto sceneData = Entity(m_sector)->Current<SceneData>();
    ASSERT_TRUE(sceneData);
    const String sceneName = sceneData->SceneName;
    const auto copies = [&] {
        return std::ranges::count_if(Engine::World::Instance().Loaded(),
                                     [&](const Ref<Engine::Scene>& scene) { return scene->Name() == sceneName; });
    };
    constexpr const char* Close = "ActivityViewTopHUDMenu/TopBar/CloseButton_VISBOUND";
    WatchNode();
    int loads = 0;
    const auto navigation = Services().GetProvider<INavigationService>();
    const Action stopCounting = navigation->GetNavspace("base")->Manager->Navigator().StateStartLoading.Subscribe(
        [&](const Ref<StatelyState>& state) { loads += state->Name() == "SectorMapLoading" ? 1 : 0; });
    Tap(Close);
    navigation->HandleNavigationRequest(String("activity_view_node_destroyed"));
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap") && NoLoadingScreen(); }))
        << StateOf("base") << Log();
    Step(30);
    stopCounting();
    SaveScreenshot("sector_map_after_the_view_was_left_twice");
    EXPECT_EQ(loads, 1) << "the sector's load begins once";
    EXPECT_EQ(copies(), 1) << "the sector's scene, loaded once";

    // Watched and closed once more, the view goes back to the sector's map.
    WatchNode();
    Tap(Close);
    EXPECT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
    EXPECT_TRUE(Await(NoLoadingScreen)) << "the wipe opens on the sector; " << Log();
    EXPECT_EQ(copies(), 1);
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

}  // namespace
}  // namespace Brask
