// Drives the first session's local world with random but well-formed actions: fleets made, sent, recalled, rushed and
// landed, computer fleets and priority targets spawned, battles, conflicts and rallies, mining completed at once, the
// world saved and restored, and time stepped. The world may decline an action, but it must never throw, and every
// stream it writes must pass the verifier and the message parser and apply to the entity store.

#include <cstdio>

#include "components/definitions.h"
#include "components/messages.h"
#include "core/json.h"
#include "definitions/definition_database.h"
#include "definitions/entity_template_provider.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "network/messages/message_parser.h"
#include "network/view/entity_update_parser.h"
#include "network/view/subscription_details.h"
#include "services/game/settings/shared_constants_service.h"
#include "services/game/world/space_node_data_service.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_fleet_mining.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_inventory.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_rally.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/content/i_ftue_world_host.h"

using namespace Brask;

namespace {

// The world's clock in milliseconds, shared by FuzzTime, FuzzHost::CurrentTime and Run. Run's
// constructor sets it to a fixed start and only Run::Step moves it on, so an input sees the same
// times whenever it is replayed.
int64_t g_now = 0;

// Aborts instead of throwing, so that no catch block on the way out can swallow a finding and the
// fuzzer keeps the input that led to it.
[[noreturn]] void Finding(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "world actions fuzzer: %s %s\n", what, detail.c_str());
    std::abort();
}

// Registered once in Content, which outlives every run. It reads g_now on each call, so it follows
// each run's reset without being registered again.
class FuzzTime final : public ITimeProvider {
public:
    int64_t NowMillis() const override { return g_now; }
};

// Makes a T, lets the callback fill it in and returns it. Calls nest, so a whole tree of
// definitions can be written as one expression.
template <class T>
Ref<T> With(std::invocable<T&> auto set) {
    auto data = Make<T>();
    set(*data);
    return data;
}

// The game content and services that all runs share. The entry point keeps one instance for the
// whole process. The entity manager in it is changed by every run, which is why it has to be
// cleaned up after each.
class Content {
public:
    // The services are given the database while it is still empty, and Define then fills that same
    // object. Definitions refer to each other by name, so one may name another that is added
    // further down, as the galaxy does with its sectors.
    Content() {
        const auto templates = Make<EntityTemplateProvider>(Definitions);
        Services->Register<IEntityManagerService>(Make<EntityManagerService>(templates));
        Services->Register<IEntityTemplateProvider>(templates);
        Services->Register<IDefinitionDatabase>(Definitions);
        Services->Register<ISpaceNodeDataService>(Make<SpaceNodeDataService>(Definitions));
        Services->Register<ISharedConstantsService>(Make<SharedConstantsService>(*Services));
        Services->Register<ITimeProvider>(Make<FuzzTime>());

        using NodeType = SpaceNodeTemplateData::NodeTypeEnum;
        Define("shared_constants", With<FleetTravelConstantsData>([](auto& d) {
                   d.FleetTravelSettings = With<FleetTravelSettingsData>([](auto& s) { s.DefaultTravelSpeed = 10; });
               }));
        Define("galaxy_ftue", With<GalaxyDefinitionData>([](auto& d) {
                   // The sectors lie at unequal distances from home: sector_enemy is 100 away and
                   // sector_frontier is 500 away, the root of 300² + 400².
                   d.Sectors = {Placed("sector_home", 0, 0), Placed("sector_enemy", 100, 0),
                                Placed("sector_frontier", 300, 400)};
               }));
        // The only sector here with a conflict, a capital and an asteroid field. The conflict
        // actions name its node_far, so renaming that node means changing Conflict and
        // conflict_home too.
        Define("sector_home", With<SectorDefinitionData>([](auto& d) {
                   d.Faction = "Dominion";
                   d.CapitalSpaceNode = "node_home";
                   d.Conflict = "conflict_home";
                   d.SectorSentiment = "sentiment_home";
                   // The spacing covers nodes apart and nodes overlapping. With radii of 10 and
                   // 20, node_home and node_far are 100 apart and stay clear of each other, while
                   // node_touching is only 5 from node_home, well inside both radii.
                   d.Pois = {Placed("node_home", 0, 0), Placed("node_far", 100, 0), Placed("node_rich", 0, 50),
                             Placed("node_touching", 5, 0)};
                   // Only sector_frontier gets a listed time. sector_enemy has none, so the
                   // content holds sector pairs both with and without an entry.
                   d.HyperspaceTimes = {With<SectorDistanceData>([](auto& t) {
                       t.Sector = "sector_frontier";
                       t.Seconds = 30;
                   })};
                   d.SectorDifficulties = {With<SectorDifficultyWeightData>([](auto& w) { w.Difficulty = "easy"; })};
                   // The field leads by name through the table "rocks" to node_rock and tpl_rock.
                   // Its two positions are 2 apart, less than the rock's radius of 5.
                   d.AsteroidFields = {With<AsteroidFieldData>([](auto& f) {
                       f.Id = "belt";
                       f.SpawnTable = "rocks";
                       f.SpawnPositions = {{0, 0}, {2, 0}};
                   })};
               }));
        // Has no difficulties, so Do skips priority targets here. Its node uses the same
        // definition as the one in sector_frontier, so the name node_frontier does not identify a
        // single node.
        Define("sector_enemy", With<SectorDefinitionData>([](auto& d) {
                   d.Faction = "Insurgency";
                   d.Pois = {Placed("node_frontier", 0, 0)};
               }));
        Define("sector_frontier", With<SectorDefinitionData>([](auto& d) {
                   d.Faction = "None";
                   d.SectorSentiment = "sentiment_home";
                   d.SectorDifficulties = {With<SectorDifficultyWeightData>([](auto& w) { w.Difficulty = "easy"; })};
                   d.Pois = {Placed("node_frontier", 10, 10)};
               }));
        Define("rocks", With<SpawnTableDefinitionData>([](auto& d) {
                   d.SpawnRatios = {With<SpawnRatioEntryData>([](auto& r) { r.Template = "node_rock"; })};
               }));
        // A placed node names a node definition, which in turn names a template holding type,
        // radius and ore. Several nodes can share one template, as node_far and node_touching do.
        Define("node_home", Node("tpl_planet"));
        Define("node_far", Node("tpl_big_planet"));
        Define("node_rich", Node("tpl_ore"));
        Define("node_rock", Node("tpl_rock"));
        Define("node_touching", Node("tpl_big_planet"));
        Define("node_frontier", Node("tpl_planet"));
        Define("tpl_planet", NodeTemplate(NodeType::Planet, 10));
        Define("tpl_big_planet", NodeTemplate(NodeType::Planet, 20));
        Define("tpl_ore", NodeTemplate(NodeType::Asteroid, 10, 300));
        // Holds 7 ore against the 300 of tpl_ore, so the content has both a nearly empty source
        // and one larger than a single miner's cargo of 100.
        Define("tpl_rock", NodeTemplate(NodeType::Asteroid, 5, 7));
        Define("easy", With<SectorDifficultyData>([](auto& d) {
                   d.Level = 3;
                   d.PveFleetLootTable = "loot_easy";
               }));
        // Names the faction pirates, whose ship list holds unit_raider. Both names must stay
        // defined for this chain to resolve.
        Define("sentiment_home", With<SectorSentimentDefinitionData>([](auto& d) {
                   d.Neutral = With<SectorSentimentOccupationDefinitionData>([](auto& o) {
                       o.PveWeights = {With<SectorWeightedFactionData>([](auto& w) { w.Faction = "pirates"; })};
                   });
               }));
        Define("pirates", With<NPCFactionDefinitionData>([](auto& d) { d.AvailableShips = {"unit_raider"}; }));
        Define("conflict_home", With<ConflictDefinitionData>([](auto& d) {
                   d.DominionOwnedSectorPrizetrack = "track_dominion";
                   d.InsurgencyOwnedSectorPrizetrack = "track_insurgency";
                   d.Rules = With<ConflictDefinitionRuleSetData>([](auto& r) {
                       // The threshold of 100 lies within what the score action can set. That
                       // action multiplies a byte by 3, so 33 gives 99, just below it, and 34
                       // gives 102, just above.
                       r.DefaultBeachheadUnlockOrder = {"node_far"};
                       r.DefaultBeachheadThresholdsPerPhase = {100};
                   });
               }));
        // A commander reaches its ship by name in steps: level table, first level, flagship
        // definition, then the unit unit_flagship.
        Define("commander_kira", With<CommanderDefinitionData>([](auto& d) { d.LevelTable = "levels_kira"; }));
        Define("levels_kira", With<CommanderLevelTableData>([](auto& d) {
                   d.Levels = {With<CommanderLevelEntryData>([](auto& l) {
                       l.SkillPointsGranted = 3;
                       l.Flagship = "flagship_kira";
                   })};
               }));
        Define("flagship_kira", With<FlagshipDefinitionData>([](auto& d) { d.FlagshipUnit = "unit_flagship"; }));
        // The arguments are speed, hull, blaster damage, cargo and mining rate. The flagship and
        // the fighter can shoot but carry nothing, the miner carries but does no damage, and the
        // raider does both.
        Define("unit_flagship", Unit(5, 100, 6, 0, 0));
        Define("unit_fighter", Unit(5, 100, 6, 0, 0));
        Define("unit_miner", Unit(5, 50, 0, 100, 0.4f));
        Define("unit_raider", Unit(5, 40, 2, 50, 1));
    }

    const IEntityTemplateProvider& Templates() const { return *Services->EntityManager()->EntityTemplateProvider(); }

    // Default initializers run before the constructor's body, so both objects already exist when
    // the constructor registers services and adds definitions.
    Ref<ServiceContext> Services = Make<ServiceContext>();
    Ref<DefinitionDatabase> Definitions = Make<DefinitionDatabase>();

private:
    // The lambda may capture the parameters by reference because With calls it before returning.
    // The helpers below rely on the same.
    static Ref<TemplateSpawnPlacementData> Placed(const char* name, float x, float y) {
        return With<TemplateSpawnPlacementData>([&](auto& d) {
            d.Template = name;
            d.Position = {x, y};
        });
    }
    static Ref<SpaceNodeDefinitionData> Node(const char* nodeTemplate) {
        return With<SpaceNodeDefinitionData>([&](auto& d) { d.SpaceNodeTemplate = nodeTemplate; });
    }
    // With ore left at 0, MiningResources stays unset instead of holding an amount of 0, so the
    // planets have no mining entry at all.
    static Ref<SpaceNodeTemplateData> NodeTemplate(SpaceNodeTemplateData::NodeTypeEnum type, float radius,
                                                   int64_t ore = 0) {
        return With<SpaceNodeTemplateData>([&](auto& d) {
            d.NodeType = type;
            d.HyperspaceRadius = radius;
            if (ore > 0) {
                d.MiningResources = With<ItemWithAmountData>([&](auto& m) {
                    m.Item = "ore";
                    m.Amount = ore;
                });
            }
        });
    }
    // Every unit is of the Dominion, including the raider that computer fleets of other factions
    // fly. The damage table lists three types, but only Blaster can be above zero.
    static Ref<UnitDefinitionData> Unit(float speed, int64_t hull, double blaster, int64_t cargo, float rate) {
        return With<UnitDefinitionData>([&](auto& d) {
            d.Unit = With<UnitData>([&](auto& u) {
                u.Speed = speed;
                u.Faction = "Dominion";
                u.Hull = hull;
                u.CargoCapacity = cargo;
                u.ResourcesPerSecond = rate;
                u.Damage = With<DamageAmountsData>([&](auto& a) {
                    a.Amounts.Add(DamageType::Blaster, blaster);
                    a.Amounts.Add(DamageType::Torpedo, 0.0);
                    a.Amounts.Add(DamageType::HeavyBeam, 0.0);
                });
            });
        });
    }
    // Wraps a single piece of data in a template and files it under the template's own name, the
    // key by which other definitions refer to it.
    void Define(const String& name, Ref<IData> data) {
        const auto definition = Make<EntityTemplate>(name);
        definition->AddData(std::move(data));
        Definitions->AddDefinition(name, definition);
    }
};

/// The host of one run: it delivers everything through the parser into the entity store.
class FuzzHost final : public IFTUEWorldHost {
public:
    explicit FuzzHost(IServiceContext& services)
        : m_services(services),
          m_view(Make<SubscriptionEntry>()),
          m_parser(Make<EntityUpdateParser>(services.EntityManager())) {}

    int64_t CurrentTime() const override { return g_now; }
    Ref<FTUEPlayerContent> FtuePlayer() const override { return Player; }
    Ref<FTUEGalaxyContent> Galaxy() const override { return World; }
    // Message and type go into parallel lists, so both must be pushed together: entry i of one
    // belongs to entry i of the other. They wait there until Frame flushes them.
    void AddPlayerMessage(FinishedBuffer message, MessageTypes type) override {
        m_playerBytes.push_back(std::move(message));
        m_playerTypes.push_back(type);
    }
    void AddAllianceMessage(FinishedBuffer message, MessageTypes type) override {
        m_allianceBytes.push_back(std::move(message));
        m_allianceTypes.push_back(type);
    }
    // Every stream ends here, whether Flush built it or the world sent it directly. It is parsed,
    // its entity updates are applied to this host's view, and the entity manager is updated. A
    // failure is reported on the spot, so it can't be taken for an action that threw.
    void ComposeAndSend(const Bytes& stream, const String& destination) override {
        if (destination.IsNullOrEmpty()) Finding("a stream without a destination");
        MessageTypes last{};
        try {
            const auto updates = MessageParser::ParseMessage(stream, last);
            m_parser->ApplyUpdates(*m_view, updates->EntityUpdates);
            m_services.EntityManager()->Update();
        } catch (const std::exception& error) {
            Finding("a stream that does not parse:", DescribeError(error));
        }
    }
    // Only queues the action. It runs in Frame after the world's update, not inside the call that
    // dispatched it.
    void Dispatch(Action action) override { m_actions.push_back(std::move(action)); }
    void SetCheckRequirements() override {}
    std::optional<int32_t> TutorialTargetSlotId() const override { return std::nullopt; }

    // Messages left by actions since the last frame, those of the update and those of dispatched
    // actions all go out together, because the flushes come last. The update also gets the
    // player's lists themselves and can add to them directly.
    void Frame() {
        World->Update(m_services, *this, m_playerBytes, m_playerTypes);
        // The queue is emptied before anything runs, because an action may dispatch another and so
        // grow the vector being walked. Such an action waits for the next frame. The clear is
        // needed since a moved-from vector has no guaranteed content.
        auto actions = std::move(m_actions);
        m_actions.clear();
        for (const auto& action : actions) action();
        Flush(m_playerBytes, m_playerTypes, Player->Id);
        Flush(m_allianceBytes, m_allianceTypes, Player->Alliance);
    }

    // Both are null until Run sets them, and the getters above then return null. Run sets World
    // before creating the galaxy, but Player only once its commanders are made.
    Ref<FTUEPlayerContent> Player;
    Ref<FTUEGalaxyContent> World;

private:
    // Does nothing for an empty list, so a quiet frame sends no stream. The lists are cleared
    // before sending, so that a message queued during delivery is kept for the next flush and not
    // wiped with the old ones.
    void Flush(MessageBuffers& bytes, MessageTypeList& types, const String& destination) {
        if (bytes.empty()) return;
        const Bytes stream = FBWriter::ToBytes(bytes, types);
        bytes.clear();
        types.clear();
        ComposeAndSend(stream, destination);
    }

    IServiceContext& m_services;
    std::vector<Action> m_actions;
    MessageBuffers m_playerBytes, m_allianceBytes;
    MessageTypeList m_playerTypes, m_allianceTypes;
    // The view and the parser belong to one host, while the entity manager is shared. A host made
    // by SaveAndRestore therefore starts with a fresh view over entities that already exist.
    Ref<SubscriptionEntry> m_view;
    Ref<EntityUpdateParser> m_parser;
};

/// Reads the input a byte at a time; past its end everything reads as 0.
class Input {
public:
    // Keeps the pointer without copying, so the bytes must outlive this object.
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Done() const { return m_position >= m_size; }
    // An action cut off by the end of the input still gets defined values. If the last byte is 5,
    // Do makes a fleet of one raider for faction "None" at the first node.
    uint8_t Byte() { return m_position < m_size ? m_data[m_position++] : 0; }
    // Chooses an item by one byte modulo the count: byte 9 of 4 items gives index 1. Returns null
    // for an empty list. The pointer leads into the list, so it holds only while that list is
    // unchanged.
    template <class T>
    const T* Pick(const std::vector<T>& items) {
        // Read before the empty check, so a pick costs one byte whether or not there is anything
        // to choose.
        const uint8_t index = Byte();
        return items.empty() ? nullptr : &items[index % items.size()];
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
};

// The world of one input. Do turns bytes into actions and Step passes time. Only Step runs a
// frame, so what other actions queue in the host waits for the next step.
class Run {
public:
    // The order matters. The host must exist before the galaxy, whose creation takes it, and the
    // galaxy before the player, whose home node is looked up in it.
    Run(Content& content) : m_content(content), m_services(*content.Services) {
        g_now = 1'700'000'000'000;
        m_host = Make<FuzzHost>(m_services);
        m_host->World = Make<FTUEGalaxyContent>();
        m_host->World->CreateNew(m_services, *m_host, "Dominion");
        m_host->World->SetupUnsavedReferences(m_services, *m_host);
        auto player = Make<FTUEPlayerContent>();
        player->Id = "player-1";
        player->Faction = "Dominion";
        player->Alliance = "alliance-1";
        player->AllianceName = "DOMN";
        player->DisplayName = "Cadet";
        player->Avatar = "avatar_01";
        player->HomeSpaceNodeId = m_host->World->GetSpaceNodeByTemplate("node_home")->Id;
        player->Inventory = Make<FTUEInventory>();
        player->Inventory->CreateNew("player-1_inventory", player->Id);
        player->Operations = Make<FTUEOperations>();
        player->BattleLength = 3000;
        const auto props = With<CommanderPropertiesData>([](auto& p) {
            p.Name = "Kira";
            p.Race = "human";
            p.Avatar = "avatar_kira";
        });
        // CreatePlayerFleet needs a commander without a fleet, so these four limit how many player
        // fleets can hold one at a time.
        for (int i = 0; i < 4; ++i) {
            auto commander = Make<FTUECommander>();
            commander->CreateNew(content.Templates(), "commander_kira", player->Id, props.Get());
            player->Commanders.push_back(commander);
        }
        // The player must be in the host before its references are set up, since that call
        // receives the host and may ask it for the player.
        m_host->Player = player;
        player->SetupUnsavedReferences(m_services, *m_host);
    }

    // The first byte modulo 16 selects the action, and the action reads its own arguments after
    // it. How many it reads depends on the action and on whether its first pick found anything.
    void Do(Input& input) {
        const auto& world = *m_host->World;
        const auto nodes = AllNodes();
        // A copy, so the picked fleet stays alive and its pointer valid even if the action takes
        // the fleet out of the world's list.
        const auto fleets = world.Fleets;
        const auto& player = *m_host->Player;
        switch (input.Byte() % 16) {
            case 0: CreatePlayerFleet(input); break;
            case 1:
                // The fleet list may be empty and is checked, but the nodes are dereferenced
                // directly: the defined sectors always supply some. Without a fleet, the byte for
                // the node is not read.
                if (const auto fleet = input.Pick(fleets)) (*fleet)->SendFleet(*input.Pick(nodes));
                break;
            case 2:
                if (const auto fleet = input.Pick(fleets)) (*fleet)->RecallFleet();
                break;
            case 3:
                // Spans 0 to 1 with both ends included: byte 51 gives 0.2 and byte 255 gives
                // exactly 1.
                if (const auto fleet = input.Pick(fleets)) (*fleet)->RushFleet(input.Byte() / 255.0f);
                break;
            case 4:
                // Passes a whole number instead of a fraction, from 0 to 25,500 in steps of 100.
                if (const auto fleet = input.Pick(fleets)) (*fleet)->RushFleet(int64_t{input.Byte()} * 100);
                break;
            case 5: {
                static const char* factions[] = {"None", "Insurgency", "Dominion"};
                const auto node = *input.Pick(nodes);
                node->CreateNPCFleet(factions[input.Byte() % 3], m_content.Templates(),
                                     {{"unit_raider", input.Byte() % 4 + 1}});
                break;
            }
            case 6: {
                const auto node = *input.Pick(nodes);
                // Content names a difficulty only for the sectors where the script spawns priority targets.
                if (node->Sector()->SectorDef->SectorDifficulties.empty()) break;
                node->CreatePriorityTargetFleet(m_content.Templates());
                break;
            }
            // Called whether or not a battle is going on at the node, so stopping nothing has to
            // be harmless as well.
            case 7: (*input.Pick(nodes))->StopBattle(); break;
            case 8: Conflict(input); break;
            case 9: Rally(input); break;
            case 10:
                if (const auto fleet = input.Pick(player.ActiveFleets)) (*fleet)->LandInBase();
                break;
            // This replaces the host, so the references to world and player taken at the top of Do
            // must not be used after it.
            case 11: SaveAndRestore(); break;
            case 12:
                for (const auto& fleet : player.ActiveFleets) {
                    // Completes mining at the current time without a step. Fleets that are not
                    // mining have no Mining object and are passed over.
                    if (fleet->Mining) fleet->Mining->Fill(g_now);
                }
                break;
            // From 0 to 12,750 ms; byte 60 gives the 3,000 the player starts with.
            case 13: m_host->Player->BattleLength = int64_t{input.Byte()} * 50; break;
            // Selectors 14 and 15 both land here, so time passes twice as often as any other
            // action is chosen. A step is 0 to 63,750 ms, and byte 0 runs a frame in which no time
            // passes.
            default: Step(int64_t{input.Byte()} * 250); break;
        }
    }

    void Step(int64_t millis) {
        g_now += millis;
        m_host->Frame();
    }

private:
    // Collected anew for each use, because the nodes in a sector may change between actions. The
    // order follows the sectors, so the same byte can mean another node once the list has changed.
    std::vector<Ref<FTUESpaceNodeContent>> AllNodes() const {
        std::vector<Ref<FTUESpaceNodeContent>> nodes;
        for (const auto& sector : m_host->World->Sectors) {
            nodes.insert(nodes.end(), sector->SpaceNodes.begin(), sector->SpaceNodes.end());
        }
        return nodes;
    }

    void CreatePlayerFleet(Input& input) {
        auto& player = *m_host->Player;
        Ref<FTUECommander> commander;
        // The loop does not stop at the first match, so the last commander without a fleet is
        // taken. If none is free, the method returns before reading any byte.
        for (const auto& candidate : player.Commanders) {
            if (candidate->FleetId.IsNull()) commander = candidate;
        }
        if (!commander) return;
        Map<String, int64_t> units;
        // One byte describes the fleet: the low three bits count fighters, the high four count
        // miners, and bit 3 is the flag passed last to CreateNew. For example, 0x2B gives 3
        // fighters, 2 miners and a set flag. A count of zero adds no entry, so the unit list can
        // be empty.
        const uint8_t mix = input.Byte();
        if (mix & 7) units.Add("unit_fighter", mix & 7);
        if (mix >> 4) units.Add("unit_miner", mix >> 4);
        auto fleet = Make<FTUEFleet>();
        fleet->CreateNew(*m_host, m_content.Templates(), player, *commander, units, (mix & 8) != 0);
        // The fleet is entered in the world, with the player and on its commander before it is
        // sent. Setting the commander's fleet id is what keeps the next call from choosing the
        // same commander.
        m_host->World->AddFleet(fleet);
        player.AddFleet(fleet);
        commander->SetFleetId(fleet->Id);
        const auto nodes = AllNodes();
        fleet->SendFleet(*input.Pick(nodes));
    }

    // Works only on the first sector. The steps come in any order, so a conflict may be scored or
    // ended without having been started.
    void Conflict(Input& input) {
        const auto sector = m_host->World->Sectors.front();
        switch (input.Byte() % 5) {
            case 0: sector->StartConflict(m_services, *m_host); break;
            case 1: sector->SetConflictScore(m_services, *m_host, input.Byte() * 3); break;
            case 2: sector->ClaimPlanet(m_services, *m_host, "node_far", input.Byte() % 60); break;
            case 3: sector->SetConflictEndTime(*m_host, input.Byte()); break;
            default: sector->EndConflict(m_services, *m_host); break;
        }
        // Asked after every change and the answer ignored: the point is that the question itself
        // must not throw in whatever state the conflict is now.
        sector->IsConflictFinished(*m_host);
    }

    // Needs several calls to get anywhere: the first creates the owner and a rally, and later ones
    // add fleets, launch or disband. Once the list is empty again, the next call makes a new rally
    // for the same owner.
    void Rally(Input& input) {
        auto& world = *m_host->World;
        const auto nodes = AllNodes();
        if (!world.RallyOwner) {
            world.RallyOwner = FTUEPlayerContent::CreateFakePlayer("owner-1", *m_host, "Vex", "avatar_02");
            world.RallyOwner->SetupUnsavedReferences(m_services, *m_host);
        }
        if (world.RallyList.empty()) {
            auto rally = Make<FTUERally>();
            // The two nodes are picked independently and may be the same one.
            rally->CreateNew(*m_host, *input.Pick(nodes), *input.Pick(nodes));
            world.AddRally(rally);
            return;
        }
        const auto rally = world.RallyList.front();
        switch (input.Byte() % 3) {
            case 0:
                if (const auto fleet = input.Pick(m_host->Player->ActiveFleets)) rally->AddFleet(*fleet);
                break;
            case 1: rally->LaunchRally(); break;
            default: rally->Disband(); break;
        }
    }

    // Writes galaxy and player as JSON, reads them into a new host and carries on from there. The
    // clock is untouched, but queued messages and dispatched actions of the old host are not
    // carried over.
    void SaveAndRestore() {
        const String galaxy = PrintJson(ToJson(m_host->World));
        const String player = PrintJson(ToJson(m_host->Player));
        auto host = Make<FuzzHost>(m_services);
        host->World = FromJson<Ref<FTUEGalaxyContent>>(ParseJson(galaxy));
        host->Player = FromJson<Ref<FTUEPlayerContent>>(ParseJson(player));
        // Compared before the references are set up, so that only reading is tested and nothing
        // the setup may change. Only the galaxy is compared, not the player.
        if (PrintJson(ToJson(host->World)) != galaxy) Finding("a galaxy that does not read back the same");
        host->World->SetupUnsavedReferences(m_services, *host);
        host->Player->SetupUnsavedReferences(m_services, *host);
        // Swapped in last, when both halves are complete, so Run never holds a half-restored host.
        m_host = host;
    }

    Content& m_content;
    IServiceContext& m_services;
    Ref<FuzzHost> m_host;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built on the first input and kept, as the definitions are the same for every run.
    static Content content;
    try {
        // Made inside the try, so that an exception while the world is being set up is reported
        // too, and so that the run is gone before the entities are cleaned up.
        Run run(content);
        // Each Do reads at least one byte, so the loop below always ends. The twelve steps after
        // it add 12 minutes of world time, one frame per minute.
        Input input(data, size);
        while (!input.Done()) run.Do(input);
        // Let what is under way finish.
        for (int i = 0; i < 12; ++i) run.Step(60'000);
    } catch (const std::exception& error) {
        Finding("an action that threw:", DescribeError(error));
    }
    // The entity manager outlives the run. Without this, entities of one input would still be
    // there for the next, and a finding could depend on the inputs before it.
    content.Services->EntityManager()->CleanUp();
    return 0;
}
