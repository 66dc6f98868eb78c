#include "first_session/ftue_world_fixture.h"

#include "network/messages/message_parser.h"
#include "services/game/settings/shared_constants_service.h"
#include "services/game/world/space_node_data_service.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"

namespace Brask {

namespace {

template <class T>
Ref<T> With(std::invocable<T&> auto set) {
    auto data = Make<T>();
    set(*data);
    return data;
}

Ref<TemplateSpawnPlacementData> Placed(const char* name, float x, float y) {
    return With<TemplateSpawnPlacementData>([&](auto& d) {
        d.Template = name;
        d.Position = {x, y};
    });
}

Ref<SpaceNodeDefinitionData> NodeDefinition(const char* nodeTemplate) {
    return With<SpaceNodeDefinitionData>([&](auto& d) { d.SpaceNodeTemplate = nodeTemplate; });
}

Ref<SpaceNodeTemplateData> NodeTemplate(SpaceNodeTemplateData::NodeTypeEnum type, float radius, int64_t ore = 0) {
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

/// The record types of a stream, read from its headers.
std::vector<MessageTypes> RecordTypes(const Bytes& stream) {
    std::vector<MessageTypes> types;
    size_t offset = 0;
    while (offset + 6 <= stream.size()) {
        const uint32_t length = uint32_t(stream[offset]) << 24 | uint32_t(stream[offset + 1]) << 16 |
                                uint32_t(stream[offset + 2]) << 8 | uint32_t(stream[offset + 3]);
        const auto type = static_cast<int16_t>(stream[offset + 4] << 8 | stream[offset + 5]);
        types.push_back(static_cast<MessageTypes>(type));
        offset += 6 + length;
    }
    return types;
}

}  // namespace

TestWorldHost::TestWorldHost(IServiceContext& services)
    : m_services(services),
      m_view(Make<SubscriptionEntry>()),
      m_parser(Make<EntityUpdateParser>(services.EntityManager())) {}

void TestWorldHost::AddPlayerMessage(FinishedBuffer message, MessageTypes type) {
    m_playerBytes.push_back(std::move(message));
    m_playerTypes.push_back(type);
}

void TestWorldHost::AddAllianceMessage(FinishedBuffer message, MessageTypes type) {
    m_allianceBytes.push_back(std::move(message));
    m_allianceTypes.push_back(type);
}

void TestWorldHost::ComposeAndSend(const Bytes& stream, const String& destination) {
    for (const auto type : RecordTypes(stream)) Sent.push_back({destination, type});
    MessageTypes last{};
    // What the parser refuses fails the test: it verifies every table.
    const auto updates = MessageParser::ParseMessage(stream, last);
    m_parser->ApplyUpdates(*m_view, updates->EntityUpdates);
    m_services.EntityManager()->Update();
}

std::optional<FTUEBattleOutcome> TestWorldHost::DecideBattle(const FTUESpaceNodeContent& node,
                                                             const std::vector<Ref<FTUEFleet>>& arriving) const {
    auto outcome = IFTUEWorldHost::DecideBattle(node, arriving);
    if (outcome) outcome->WinnerHullLoss = WinnerHullLoss;
    return outcome;
}

void TestWorldHost::Frame() {
    if (World) World->Update(m_services, *this, m_playerBytes, m_playerTypes);
    Deliver();
}

void TestWorldHost::Deliver() {
    auto actions = std::move(m_actions);
    m_actions.clear();
    for (const auto& action : actions) action();
    if (Player) {
        Flush(m_playerBytes, m_playerTypes, Player->Id);
        Flush(m_allianceBytes, m_allianceTypes, Player->Alliance);
    }
}

void TestWorldHost::Flush(MessageBuffers& bytes, MessageTypeList& types, const String& destination) {
    if (bytes.empty()) return;
    const Bytes stream = FBWriter::ToBytes(bytes, types);
    bytes.clear();
    types.clear();
    ComposeAndSend(stream, destination);
}

FTUEWorldFixture::FTUEWorldFixture() {
    const auto templates = Make<EntityTemplateProvider>(Definitions);
    Services->Register<IEntityManagerService>(Make<EntityManagerService>(templates));
    Services->Register<IEntityTemplateProvider>(templates);
    Services->Register<IDefinitionDatabase>(Definitions);
    Services->Register<ISpaceNodeDataService>(Make<SpaceNodeDataService>(Definitions));
    Services->Register<ISharedConstantsService>(Make<SharedConstantsService>(*Services));
    Host = Make<TestWorldHost>(*Services);
    Services->Register<ITimeProvider>(Make<HostTime>(*Host));

    using NodeType = SpaceNodeTemplateData::NodeTypeEnum;
    Define("shared_constants", {With<FleetTravelConstantsData>([](auto& d) {
               d.FleetTravelSettings = With<FleetTravelSettingsData>([](auto& s) { s.DefaultTravelSpeed = 10; });
           })});
    Define("galaxy_ftue", {With<GalaxyDefinitionData>([](auto& d) {
               d.Sectors = {Placed("sector_home", 0, 0), Placed("sector_enemy", 100, 0),
                            Placed("sector_frontier", 300, 400)};
           })});
    Define("sector_home", {With<SectorDefinitionData>([](auto& d) {
               d.Faction = "Dominion";
               d.CapitalSpaceNode = "node_home";
               d.Conflict = "conflict_home";
               d.SectorSentiment = "sentiment_home";
               d.Pois = {Placed("node_home", 0, 0), Placed("node_far", 100, 0), Placed("node_rich", 0, 50)};
               d.HyperspaceTimes = {With<SectorDistanceData>([](auto& t) {
                   t.Sector = "sector_frontier";
                   t.Seconds = 30;
               })};
               d.SectorDifficulties = {With<SectorDifficultyWeightData>([](auto& w) { w.Difficulty = "easy"; })};
               d.AsteroidFields = {With<AsteroidFieldData>([](auto& f) {
                   f.Id = "belt";
                   f.SpawnTable = "rocks";
                   f.SpawnPositions = {{0, 0}, {2, 0}};
               })};
           })});
    Define("sector_enemy", {With<SectorDefinitionData>([](auto& d) {
               d.Faction = "Insurgency";
               d.Pois = {Placed("node_frontier", 0, 0)};
           })});
    Define("sector_frontier", {With<SectorDefinitionData>([](auto& d) {
               d.Faction = "None";
               d.Pois = {Placed("node_frontier", 10, 10)};
           })});
    Define("rocks", {With<SpawnTableDefinitionData>([](auto& d) {
               d.SpawnRatios = {With<SpawnRatioEntryData>([](auto& r) { r.Template = "node_rock"; })};
           })});
    Define("node_home", {NodeDefinition("tpl_planet_10")});
    Define("node_far", {NodeDefinition("tpl_planet_20")});
    Define("node_rich", {NodeDefinition("tpl_ore_10")});
    Define("node_rock", {NodeDefinition("tpl_rock")});
    Define("node_frontier", {NodeDefinition("tpl_planet_10")});
    Define("tpl_planet_10", {NodeTemplate(NodeType::Planet, 10)});
    Define("tpl_planet_20", {NodeTemplate(NodeType::Planet, 20)});
    Define("tpl_ore_10", {NodeTemplate(NodeType::Asteroid, 10, 500)});
    Define("tpl_rock", {NodeTemplate(NodeType::Asteroid, 5)});

    Define("easy", {With<SectorDifficultyData>([](auto& d) {
               d.Level = 3;
               d.PveFleetLootTable = "loot_easy";
           })});
    Define("sentiment_home", {With<SectorSentimentDefinitionData>([](auto& d) {
               d.Neutral = With<SectorSentimentOccupationDefinitionData>([](auto& o) {
                   o.PveWeights = {With<SectorWeightedFactionData>([](auto& w) { w.Faction = "pirates"; })};
               });
           })});
    Define("pirates", {With<NPCFactionDefinitionData>([](auto& d) { d.AvailableShips = {"unit_raider"}; })});
    Define("conflict_home", {With<ConflictDefinitionData>([](auto& d) {
               d.DominionOwnedSectorPrizetrack = "track_dominion";
               d.InsurgencyOwnedSectorPrizetrack = "track_insurgency";
               d.Rules = With<ConflictDefinitionRuleSetData>([](auto& r) {
                   r.DefaultBeachheadUnlockOrder = {"node_far"};
                   r.DefaultBeachheadThresholdsPerPhase = {100};
               });
           })});

    Define("commander_kira", {With<CommanderDefinitionData>([](auto& d) { d.LevelTable = "levels_kira"; })});
    Define("levels_kira", {With<CommanderLevelTableData>([](auto& d) {
               d.Levels = {With<CommanderLevelEntryData>([](auto& l) {
                   l.SkillPointsGranted = 3;
                   l.Flagship = "flagship_kira";
               })};
           })});
    Define("flagship_kira", {With<FlagshipDefinitionData>([](auto& d) { d.FlagshipUnit = "unit_flagship"; })});
    Define("unit_flagship", {Unit(5, 100, 6)});
    Define("unit_fighter", {Unit(5, 100, 6)});
    Define("unit_miner", {Unit(5, 50, 1, 100, 0.5f)});
    Define("unit_raider", {Unit(5, 40, 2, 100, 1)});
}

FTUEWorldFixture::~FTUEWorldFixture() {
    Host->World = nullptr;
    Host->Player = nullptr;
}

Ref<UnitDefinitionData> FTUEWorldFixture::Unit(float speed, int64_t hull, double blaster, int64_t cargo,
                                               float miningRate) {
    return With<UnitDefinitionData>([&](auto& d) {
        d.Unit = With<UnitData>([&](auto& u) {
            u.Speed = speed;
            u.Hull = hull;
            u.Faction = "Dominion";
            u.CargoCapacity = cargo;
            u.ResourcesPerSecond = miningRate;
            u.Damage = With<DamageAmountsData>([&](auto& a) {
                a.Amounts.Add(DamageType::Blaster, blaster);
                a.Amounts.Add(DamageType::Torpedo, 0.0);
                a.Amounts.Add(DamageType::HeavyBeam, 0.0);
            });
        });
    });
}

void FTUEWorldFixture::Define(const String& name, const DataList& datas) {
    const auto definition = Make<EntityTemplate>(name);
    for (const auto& data : datas) definition->AddData(data);
    Definitions->AddDefinition(name, definition);
}

void FTUEWorldFixture::CreateWorld(const String& faction) {
    Host->World = Make<FTUEGalaxyContent>();
    Host->World->CreateNew(*Services, *Host, faction);
    Host->World->SetupUnsavedReferences(*Services, *Host);

    auto player = Make<FTUEPlayerContent>();
    player->Id = "player-1";
    player->Faction = faction;
    player->Alliance = "alliance-1";
    player->AllianceName = "DOMN";
    player->DisplayName = "Cadet";
    player->Avatar = "avatar_01";
    if (const auto home = Host->World->GetSpaceNodeByTemplate("node_home")) player->HomeSpaceNodeId = home->Id;
    player->Inventory = Make<FTUEInventory>();
    player->Inventory->CreateNew("player-1_inventory", player->Id);
    player->Operations = Make<FTUEOperations>();
    player->BattleLength = 5000;
    const auto props = With<CommanderPropertiesData>([](auto& p) {
        p.Name = "Kira";
        p.Race = "human";
        p.Avatar = "avatar_kira";
        p.Level = 5;
        p.Xp = 1234;
        p.Status = CommanderStatus::FLEET;
    });
    for (int i = 0; i < 3; ++i) {
        auto commander = Make<FTUECommander>();
        commander->CreateNew(*Services->EntityManager()->EntityTemplateProvider(), "commander_kira", player->Id,
                             props.Get());
        player->Commanders.push_back(commander);
    }
    Host->Player = player;
    player->SetupUnsavedReferences(*Services, *Host);
}

Ref<FTUEFleet> FTUEWorldFixture::CreatePlayerFleet(const Map<String, int64_t>& units, bool autoReturn) {
    const auto& player = Host->Player;
    Ref<FTUECommander> commander;
    for (const auto& candidate : player->Commanders) {
        if (candidate->FleetId.IsNull()) {
            commander = candidate;
            break;
        }
    }
    auto fleet = Make<FTUEFleet>();
    fleet->CreateNew(*Host, *Services->EntityManager()->EntityTemplateProvider(), *player, *commander, units,
                     autoReturn);
    Host->World->AddFleet(fleet);
    player->AddFleet(fleet);
    commander->SetFleetId(fleet->Id);
    return fleet;
}

Ref<FTUESpaceNodeContent> FTUEWorldFixture::Node(const String& nodeTemplate) const {
    return Host->World->GetSpaceNodeByTemplate(nodeTemplate);
}

void FTUEWorldFixture::Step(int64_t millis) {
    Host->Now += millis;
    Host->Frame();
}

bool FTUEWorldFixture::StepUntil(const std::function<bool()>& condition, int64_t limit, int64_t step) {
    for (int64_t waited = 0; waited <= limit; waited += step) {
        if (condition()) return true;
        Step(step);
    }
    return condition();
}

Ref<RuntimeEntity> FTUEWorldFixture::Entity(const String& id) const {
    return Store()->GetEntity(EntityId(id));
}

size_t FTUEWorldFixture::CountSent(MessageTypes type, const String& destination) const {
    return std::ranges::count_if(Host->Sent, [&](const SentRecord& record) {
        return record.Type == type && (destination.IsNull() || record.Destination == destination);
    });
}

}  // namespace Brask
