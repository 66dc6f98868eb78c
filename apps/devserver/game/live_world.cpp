#include "devserver/game/live_world.h"

#include "boot/content/definition_data_loader.h"
#include "components/definitions.h"
#include "components/definitions/faction.h"
#include "components/definitions/factions.h"
#include "components/definitions/galaxy.h"
#include "components/instances/fleet_strength.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/numbers.h"
#include "core/zip.h"
#include "definitions/definition_database.h"
#include "definitions/entity_template_provider.h"
#include "devserver/game/views.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/time/i_time_provider.h"
#include "schema/messages/envelope_generated.h"
#include "schema/messages/inventory_generated.h"
#include "server_api/endpoints/alliance_endpoint.h"
#include "server_api/endpoints/galaxy_endpoint.h"
#include "server_api/endpoints/player_endpoint.h"
#include "server_api/endpoints/sector_endpoint.h"
#include "server_api/endpoints/space_node_endpoint.h"
#include "services/game/progress/rush.h"
#include "services/game/settings/shared_constants_service.h"
#include "services/game/world/space_node_data_service.h"
#include "ui/presentation/localization/binary_loc_file_serializer.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_combat.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_definitions.h"
#include "world_rules/content/ftue_faction_fleets.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_fleet_travel.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_inventory.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/content/ftue_unit_stack.h"
#include "world_rules/wire/galaxy_fb_builder.h"
#include "world_rules/wire/inventory_fb_builder.h"
#include "world_rules/wire/player_fb_builder.h"
#include "world_rules/wire/sector_fb_builder.h"
#include "world_rules/wire/space_node_fb_builder.h"

namespace Brask::DevServer {
namespace {

// The names of the world's parts in the store.
constexpr std::string_view SavePrefix = "world/";
const std::string StatePart = "world/state";
const std::string GalaxyPart = "world/galaxy";
const std::string SectorListPart = "world/sectors";
const std::string SectorPart = "world/sector/";
const std::string NodePart = "world/node/";
/// Where an older store kept the fleets' ids in order, in one record.
const std::string FleetListPart = "world/fleets";
/// A fleet's place in the galaxy's order: a number, which grows with each fleet stored.
const std::string FleetOrderPart = "world/fleet_order/";
const std::string FleetPart = "world/fleet/";
const std::string RulePart = "world/rule/";
const std::string EntryPart = "world/entry/";
/// An entry of a list of a node's fleets or their owners ("world/node_fleet/<node>/<list>/<id>", `Store::TakeLists`):
/// its place in the list.
const std::string NodeFleetPart = "world/node_fleet/";
constexpr std::string_view NodeLists = "FleetsByFaction";
const std::string PlayerPart = "world/player/";
/// A part of a player's world that changes apart from the rest ("world/player_part/<id>/<member>"): its inventory, its
/// buildings, its commanders, ...; the player's own record keeps the rest.
const std::string PlayerPiece = "world/player_part/";

/// The records that a fleet sends of itself to its owner.
bool IsFleetRecordType(MessageTypes type) {
    switch (type) {
        case MessageTypes::FleetActivitySummary:
        case MessageTypes::FleetSummary:
        case MessageTypes::FleetUnitStacks:
        case MessageTypes::FleetStationed:
        case MessageTypes::FleetTravel:
        case MessageTypes::MiningActivityDetail:
        case MessageTypes::Cargo: return true;
        default: return false;
    }
}

/// A fleet's record, or the removal of one.
bool IsFleetRecord(const FinishedBuffer& message, MessageTypes type) {
    if (type != MessageTypes::RemoveUpdateMessage) return IsFleetRecordType(type);
    const auto removal = flatbuffers::GetRoot<Generated::FlatBufferData::RemoveUpdateMessage>(message.data());
    return removal && IsFleetRecordType(static_cast<MessageTypes>(removal->message_type_to_delete()));
}

/// A part of the world as the world wrote it, or `StoreSpoiled` naming the record.
template <class T>
T ReadPart(const Store& store, std::string_view name, const Json& content) {
    try {
        if (T part = FromJson<T>(content)) return part;
    } catch (const std::exception&) {
        // Refused below, in the server's words.
    }
    throw StoreSpoiled(fmt::format("The store {} holds a spoiled record \"{}\": it is not what the world wrote there",
                                   store.File().string(), name));
}

int64_t RealTimeMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

/// The universe clock of the rules, read from the world's.
class WorldTime final : public ITimeProvider {
public:
    explicit WorldTime(const LiveWorld& world) : m_world(&world) {}
    int64_t NowMillis() const override { return m_world->CurrentTime(); }

private:
    const LiveWorld* m_world;
};

/// Takes a list out of its owner while the owner is written without it, and puts it back, also after an exception.
template <class List>
class SetAside {
public:
    explicit SetAside(List& list) : m_list(list) { std::swap(m_list, m_kept); }
    ~SetAside() { std::swap(m_list, m_kept); }
    SetAside(const SetAside&) = delete;
    SetAside& operator=(const SetAside&) = delete;

private:
    List& m_list;
    List m_kept;
};

template <class Build>
Bytes Stream(MessageTypes type, Build&& build) {
    return FBWriter::ToBytes(BuildMessage(4096, std::forward<Build>(build)), type);
}

/// The share of their hull that winners lose to losers of the given strengths: half the ratio of the losers' to
/// theirs, so at most half of it.
double WinnerHullLoss(double winner, double loser) {
    return winner > 0 ? std::clamp(0.5 * loser / winner, 0.0, 0.5) : 0.0;
}

double StationedPower(const FTUESpaceNodeContent& node, const String& faction) {
    double total = 0;
    if (const auto entry = node.GetFactionFleets(faction)) {
        for (const auto& fleet : entry->StationedFleets) {
            if (fleet->Strength) total += fleet->Strength->Total();
        }
    }
    return total;
}

}  // namespace

/// The host of one player's content and fleets: the world, seen by that player.
class LiveWorld::PlayerHost final : public IFTUEWorldHost {
public:
    explicit PlayerHost(LiveWorld& world) : m_world(&world) {}

    int64_t CurrentTime() const override { return m_world->CurrentTime(); }
    Ref<FTUEPlayerContent> FtuePlayer() const override { return Player; }
    Ref<FTUEGalaxyContent> Galaxy() const override { return m_world->Galaxy(); }
    void AddPlayerMessage(FinishedBuffer message, MessageTypes type) override {
        if (!Player) return;
        // An item added to was granted now; the player's client hears so, and shows it as new until the player has
        // looked at it.
        String granted;
        if (type == MessageTypes::ItemStack && Player->Inventory) {
            const auto stack = flatbuffers::GetRoot<Generated::FlatBufferData::ItemStack>(message.data());
            const auto envelope = stack ? stack->message_template() : nullptr;
            const String item =
                envelope && envelope->template_() ? String(envelope->template_()->string_view()) : String();
            if (!item.IsNullOrEmpty() && Player->Inventory->TakeGrant(item, m_world->CurrentTime() / 1000))
                granted = item;
        }
        // A record of one of the player's fleets tells of the fleet, whose own row each step writes as it changed.
        if (IsFleetRecord(message, type)) {
            m_world->QueueUnchanged(Player->Id, std::move(message), type);
        } else {
            m_world->Queue(Player->Id, std::move(message), type);
        }
        if (!granted.IsNullOrEmpty()) {
            m_world->Queue(Player->Id,
                           BuildMessage(256,
                                        [&](auto& fbb) {
                                            return InventoryFBBuilder::BuildMetaInfoSummary(fbb, *Player->Inventory,
                                                                                            {granted});
                                        }),
                           MessageTypes::InventoryMetaInfoSummary);
        }
    }
    void AddAllianceMessage(FinishedBuffer message, MessageTypes type) override {
        if (Player && !Player->Alliance.IsNullOrEmpty()) m_world->Queue(Player->Alliance, std::move(message), type);
    }
    void ComposeAndSend(const Bytes& stream, const String& destination) override {
        m_world->ComposeAndSend(stream, destination);
    }
    void ComposeAndSendOfNode(const Bytes& stream, const String& destination,
                              const FTUESpaceNodeContent& node) override {
        m_world->ComposeAndSendOfNode(stream, destination, node);
    }
    void Dispatch(Action action) override { m_world->Dispatch(std::move(action)); }
    void SetCheckRequirements() override { m_world->SetCheckRequirements(); }
    std::optional<int32_t> TutorialTargetSlotId() const override { return std::nullopt; }
    bool SlotsUnlockThroughTheTutorial() const override { return false; }
    bool LogsTaskMilestones() const override { return false; }
    std::optional<FTUEBattleOutcome> DecideBattle(const FTUESpaceNodeContent& node,
                                                  const std::vector<Ref<FTUEFleet>>& arriving) const override {
        return m_world->DecideBattle(node, arriving);
    }
    bool MiningMeansFleetsMining() const override { return true; }
    double UnitStrength(const FTUEUnitStack& stack, FTUEFleetStrength* strength) const override {
        return m_world->UnitStrength(stack, strength);
    }
    void FleetMined(const FTUEFleet& fleet, const String& resource, int64_t amount) override {
        m_world->FleetMined(fleet, resource, amount);
    }
    void BuildingUpgraded(const FTUEBuilding& building) override { m_world->BuildingUpgraded(building); }

    Ref<FTUEPlayerContent> Player;

private:
    LiveWorld* m_world;
};

namespace {

/// The English texts of the content: the language bundle that the asset manifest of the content's platform folder
/// lists. None where the content has no such bundle.
Map<String, String> EnglishTexts(const Path& content) {
    constexpr const char* Bundle = "texts_en-US";
    const Path listing = content / "asset_manifest.json";
    if (!std::filesystem::exists(listing)) return {};
    const std::string manifest = ParseJson(ReadTextFile(listing)).value("AssetManifest", "");
    for (const auto& folder : std::filesystem::directory_iterator(content)) {
        if (manifest.empty() || !std::filesystem::exists(folder.path() / manifest)) continue;
        for (const Json& bundle : ParseJson(ReadTextFile(folder.path() / manifest)).value("AssetBundles", Json())) {
            if (bundle.value("Name", "") != Bundle || bundle.value("Variants", Json()).empty()) continue;
            const ZipArchive archive(ReadFile(folder.path() / bundle["Variants"][0].value("Name", "")));
            for (const String& name : archive.Names()) {
                if (name.EndsWith("_Texts.bytes"))
                    return BinaryLocFileSerializer::DeserializeDictionary(archive.Read(name));
            }
        }
    }
    return {};
}

}  // namespace

LiveWorld::LiveWorld(const Path& content, Store& store, const Path& legacyFile, Deliver deliver)
    : m_store(store),
      m_deliver(std::move(deliver)),
      m_definitions(Make<DefinitionDatabase>()),
      m_texts(EnglishTexts(content)) {
    const Json location = ParseJson(ReadTextFile(content / "client_data_location.json"));
    const Path folder = content / location.at("DataLocation").get<std::string>();
    for (const Json& package : location.at("Packages")) {
        const Path file = folder / package.at("FileName").get<std::string>();
        if (!DefinitionDataLoader::LoadDefinitions(file, *m_definitions, nullptr)) {
            throw FormatError(fmt::format("The definition package {} does not load", file.string()));
        }
    }
    const auto templates = Make<EntityTemplateProvider>(m_definitions);
    m_services->Register<IEntityManagerService>(Make<EntityManagerService>(templates));
    m_services->Register<IEntityTemplateProvider>(templates);
    m_services->Register<IDefinitionDatabase>(m_definitions);
    m_services->Register<ISpaceNodeDataService>(Make<SpaceNodeDataService>(m_definitions));
    m_services->Register<ISharedConstantsService>(Make<SharedConstantsService>(*m_services));
    // Rushes are priced by the rules that the client shows them by.
    m_services->Register<IVipService>(Make<VipService>(*m_services));
    m_services->Register<ITimeProvider>(Make<WorldTime>(*this));

    auto saved = m_store.All(SavePrefix);
    if (saved.empty() && std::filesystem::exists(legacyFile)) {
        Import(legacyFile);
        saved = m_store.All(SavePrefix);
    }
    if (!saved.empty()) {
        try {
            Load(saved);
        } catch (const StoreSpoiled&) {
            throw;
        } catch (const std::exception& error) {
            throw StoreSpoiled(fmt::format("The store {} holds a world that cannot be read: {}",
                                           m_store.File().string(), error.what()));
        }
    } else {
        // Saved at once, since an order saves only the sectors that it changed.
        CreateGalaxy();
        Commit([&] {
            SaveShared(true);
            SaveNodes(true);
        });
    }
}

void LiveWorld::FleetMined(const FTUEFleet& fleet, const String& resource, int64_t amount) {
    if (MiningStopped && FindPlayer(fleet.OwnerId.Str())) MiningStopped(fleet.OwnerId.Str(), fleet, resource, amount);
}

void LiveWorld::BuildingUpgraded(const FTUEBuilding& building) {
    if (BuildingFinished && FindPlayer(building.OwnerId.Str())) BuildingFinished(building.OwnerId.Str(), building);
}

String LiveWorld::Text(const String& id) const {
    const String text = m_texts.GetOrDefault(id);
    return text.IsNullOrEmpty() ? id : text;
}

LiveWorld::~LiveWorld() {
    m_actions.clear();
    for (const auto& [id, host] : m_players) host->Player = nullptr;
    m_players.clear();
    m_galaxy = nullptr;
    m_services->ClearServiceProviders();
}

int64_t LiveWorld::RealNow() const {
    return m_followsProcessClock ? Clock::UtcNow().ToUnixMilliseconds() : RealTimeMillis();
}

int64_t LiveWorld::CurrentTime() const {
    return m_heldAt.value_or(RealNow()) + m_clockOffset;
}

void LiveWorld::HoldClock() {
    if (!m_heldAt) m_heldAt = RealNow();
}

// A held clock is saved as the offset that gives its time now, so that a restart goes on from where it stood.
int64_t LiveWorld::SavedClockOffset() const {
    return m_heldAt ? *m_heldAt + m_clockOffset - RealNow() : m_clockOffset;
}

void LiveWorld::CreateGalaxy() {
    const auto galaxy = RequireDefinition<GalaxyDefinitionData>(*m_services, GalaxyTemplate);
    m_galaxy = Make<FTUEGalaxyContent>();
    // Every faction's sectors: the galaxy is shared by both. A sector's id is its template's name.
    for (const auto& entry : galaxy->Sectors) {
        auto sector = Make<FTUESectorContent>();
        sector->CreateNew(*m_services, *this, entry->Template, entry->Template, entry->Position.x, entry->Position.y);
        m_galaxy->Sectors.push_back(sector);
    }
    m_galaxy->SetupUnsavedReferences(*m_services, *this);
    ChooseHeldNodes();
    SpawnComputerFleets();
    // What the making reported goes nowhere: a subscription starts with the whole view.
    m_actions.clear();
}

void LiveWorld::ChooseHeldNodes() {
    std::vector<std::pair<std::string, String>> capitals;  // Faction, capital sector.
    for (const char* faction : {Brask::Faction::Dominion, Brask::Faction::Commonwealth}) {
        const auto configuration =
            m_definitions->FindData<FactionConfigurationData>(String(std::string("factionconfig_") + faction));
        if (configuration) capitals.emplace_back(faction, configuration->CapitalSector);
    }
    if (capitals.size() != 2) return;
    for (const auto& sector : m_galaxy->Sectors) {
        if (!sector->SectorDef) continue;
        const auto& pois = sector->SectorDef->Pois;
        if (sector->Faction != Brask::Faction::None) {
            // A faction's own sector: its capital and the new players' planet hold bases, and the sector's corsairs
            // lie in wait at the third.
            const auto node = pois.size() > 2 ? sector->GetSpaceNodeByTemplate(pois[2]->Template) : nullptr;
            if (node) m_heldNodes[node->Id.Str()] = {Brask::Faction::None, CurrentTime()};
            continue;
        }
        if (pois.size() < 2) continue;
        const auto node = sector->GetSpaceNodeByTemplate(pois[1]->Template);
        if (!node) continue;
        const auto distance = [&](const String& capital) {
            for (const auto& entry : sector->SectorDef->HyperspaceTimes) {
                if (entry->Sector == capital) return entry->Seconds;
            }
            return int64_t{0};
        };
        const bool firstIsFarther = distance(capitals[0].second) > distance(capitals[1].second);
        // The first fleet comes at once.
        m_heldNodes[node->Id.Str()] = {firstIsFarther ? capitals[0].first : capitals[1].first, CurrentTime()};
    }
}

void LiveWorld::SpawnComputerFleets() {
    const int64_t now = CurrentTime();
    for (auto& [nodeId, held] : m_heldNodes) {
        const auto node = m_galaxy->GetSpaceNode(String(nodeId));
        const auto entry = node ? node->GetFactionFleets(String(held.Faction)) : nullptr;
        if (!entry || node->Combat) continue;
        // A new computer fleet takes a moment to settle at its node.
        const auto isComputer = [](const auto& fleet) { return !fleet->IsPlayerFleet; };
        const auto present = [&] {
            return std::ranges::any_of(entry->StationedFleets, isComputer) ||
                   std::ranges::any_of(entry->LaunchedFleets, isComputer) ||
                   std::ranges::any_of(entry->EnrouteFleets, isComputer);
        };
        if (present()) {
            held.ReturnsAt = 0;
            continue;
        }
        if (held.ReturnsAt == 0) {
            // The last one was just destroyed: the next comes after the sector's delay.
            const auto sector = node->Sector();
            const int64_t delay = sector && sector->SectorDef ? sector->SectorDef->PveRespawnDelaySeconds : 0;
            held.ReturnsAt =
                WrappingAdd(now, WrappingMultiply(IsSet(delay) ? std::max<int64_t>(delay, 0) : 0, int64_t{1000}));
        }
        if (now < held.ReturnsAt || !entry->StationedFleets.empty()) continue;
        if (held.Faction == Brask::Faction::None) {
            // It comes only to a node where nothing is stationed; until then it is tried again.
            node->CreatePriorityTargetFleet(TemplatesOf(*m_services), ComputerFleetSize);
            if (present()) held.ReturnsAt = 0;
            continue;
        }
        const auto configuration =
            m_definitions->FindData<FactionConfigurationData>(String("factionconfig_" + held.Faction));
        if (!configuration || !configuration->TrainableUnits || configuration->TrainableUnits->Units.empty()) continue;
        Map<String, int64_t> units;
        units.Add(configuration->TrainableUnits->Units.front()->Unit, ComputerFleetSize);
        if (node->CreateNPCFleet(String(held.Faction), TemplatesOf(*m_services), units)) held.ReturnsAt = 0;
    }
}

std::optional<FTUEBattleOutcome> LiveWorld::DecideBattle(const FTUESpaceNodeContent& node,
                                                         const std::vector<Ref<FTUEFleet>>& arriving) const {
    const String attacker = arriving.empty() ? String(Brask::Faction::Dominion) : arriving.front()->Faction;
    const String defender = Brask::Faction::GetOpposingFaction(attacker);
    int64_t round = m_services->GetProvider<ISharedConstantsService>()->FTUEBattleTickMS();
    if (!IsSet(round) || round <= 0) round = DefaultRoundMillis;
    const double attack = StationedPower(node, attacker), defence = StationedPower(node, defender);
    const bool attackerWins = attack > defence;
    const double winner = attackerWins ? attack : defence, loser = attackerWins ? defence : attack;
    return FTUEBattleOutcome{attackerWins ? attacker : defender, round, WinnerHullLoss(winner, loser)};
}

double LiveWorld::PriorityTargetHullLoss(const FTUESpaceNodeContent& node,
                                         const std::vector<Ref<FTUEFleet>>& arriving) const {
    double attack = 0;
    for (const auto& fleet : arriving) {
        if (fleet->Strength) attack += fleet->Strength->Total();
    }
    return WinnerHullLoss(attack, StationedPower(node, Brask::Faction::None));
}

double LiveWorld::UnitStrength(const FTUEUnitStack& stack, FTUEFleetStrength* strength) const {
    return stack.RateAsTheScreensDo(*m_services->GetProvider<IEntityTemplateProvider>(),
                                    m_services->GetProvider<ISharedConstantsService>()->GetFleetStrengthScalar(),
                                    strength);
}

void LiveWorld::ShowFleetsOf(FTUESectorContent& sector) const {
    sector.FleetGroups.clear();
    sector.FleetOwners.clear();
    std::set<std::string> owners;
    for (const auto& node : sector.SpaceNodes) {
        for (const auto& entry : node->FleetsByFaction) {
            if (entry->InboundFleetGroup && entry->InboundGroupWithinRange) {
                sector.FleetGroups.push_back(entry->InboundFleetGroup);
                for (const auto& fleet : entry->InboundFleetGroup->Fleets) owners.insert(fleet->OwnerId.Str());
            }
            for (const auto& fleet : entry->StationedFleets) owners.insert(fleet->OwnerId.Str());
        }
    }
    for (const auto& id : owners) {
        if (const auto player = FindPlayer(id)) sector.FleetOwners.push_back(player);
    }
}

Ref<FTUEPlayerContent> LiveWorld::FindPlayer(const std::string& playerId) const {
    const auto found = m_players.find(playerId);
    if (found == m_players.end()) return nullptr;
    Wake(playerId);
    return found->second->Player;
}

Ref<IFTUEWorldHost> LiveWorld::HostOf(const std::string& playerId) const {
    const auto found = m_players.find(playerId);
    if (found == m_players.end()) return nullptr;
    Wake(playerId);
    return Ref<IFTUEWorldHost>(found->second);
}

void LiveWorld::Wake(const std::string& playerId) const {
    if (!m_resting.erase(playerId)) return;
    // Whoever looks sees the base as the step would have kept it; what it reports is queued as a step's is.
    auto& world = const_cast<LiveWorld&>(*this);
    world.m_active.insert(playerId);
    world.StepBase(playerId, *m_players.at(playerId));
}

std::vector<std::string> LiveWorld::PlayerIds() const {
    std::vector<std::string> ids;
    for (const auto& [id, host] : m_players) ids.push_back(id);
    return ids;
}

std::vector<std::string> LiveWorld::PlayersToStep(std::string_view rule) {
    auto found = m_ruleVisits.find(rule);
    if (found == m_ruleVisits.end()) found = m_ruleVisits.emplace(std::string(rule), RuleVisits()).first;
    RuleVisits& visits = found->second;
    std::set<std::string> players = std::exchange(visits.Stirred, {});
    if (!std::exchange(visits.HasStepped, true)) {
        for (const auto& [id, host] : m_players) players.insert(id);
    }
    const int64_t now = CurrentTime();
    while (!visits.Due.empty() && visits.Due.begin()->first <= now) {
        players.insert(visits.Due.begin()->second);
        visits.Due.erase(visits.Due.begin());
    }
    std::vector<std::string> ids;
    ids.reserve(players.size());
    for (const std::string& id : players) {
        if (const auto due = visits.DueOf.find(id); due != visits.DueOf.end()) {
            visits.Due.erase({due->second, id});
            visits.DueOf.erase(due);
        }
        if (m_players.contains(id)) ids.push_back(id);
    }
    visits.LastStepped = ids.size();
    return ids;
}

void LiveWorld::Stir(const std::string& playerId) {
    if (!m_players.contains(playerId)) return;
    for (auto& [rule, visits] : m_ruleVisits) visits.Stirred.insert(playerId);
}

void LiveWorld::StirAll(std::string_view rule) {
    const auto found = m_ruleVisits.find(rule);
    if (found == m_ruleVisits.end()) return;  // Its first step looks at everyone.
    for (const auto& [id, host] : m_players) found->second.Stirred.insert(id);
}

void LiveWorld::WakeAt(std::string_view rule, const std::string& playerId, int64_t time) {
    auto found = m_ruleVisits.find(rule);
    if (found == m_ruleVisits.end()) found = m_ruleVisits.emplace(std::string(rule), RuleVisits()).first;
    RuleVisits& visits = found->second;
    const auto [due, isNew] = visits.DueOf.try_emplace(playerId, time);
    if (!isNew) {
        if (due->second <= time) return;
        visits.Due.erase({due->second, playerId});
        due->second = time;
    }
    visits.Due.emplace(time, playerId);
}

size_t LiveWorld::PlayersLastStepped(std::string_view rule) const {
    const auto found = m_ruleVisits.find(rule);
    return found == m_ruleVisits.end() ? 0 : found->second.LastStepped;
}

Ref<FTUESpaceNodeContent> LiveWorld::StartingHome(const std::string& faction) const {
    const auto configuration = m_definitions->FindData<FactionConfigurationData>(String("factionconfig_" + faction));
    const auto sector = configuration ? m_galaxy->GetSectorByTemplate(configuration->CapitalSector) : nullptr;
    if (!sector || !sector->SectorDef || sector->SectorDef->Pois.empty()) return nullptr;
    // New players settle on the second planet of their faction's capital sector: the first is the capital.
    const auto& pois = sector->SectorDef->Pois;
    return sector->GetSpaceNodeByTemplate((pois.size() > 1 ? pois[1] : pois[0])->Template);
}

/// As the first session makes its player, from the live state of the faction, and without the first session's tasks.
Ref<FTUEPlayerContent> LiveWorld::AddPlayer(const std::string& playerId, const std::string& faction,
                                            const std::string& displayName, const std::string& avatar) {
    if (auto existing = FindPlayer(playerId)) return existing;
    const auto configuration = m_definitions->FindData<FactionConfigurationData>(String("factionconfig_" + faction));
    if (!configuration) throw ArgumentError(fmt::format("There is no faction \"{}\"", faction));

    const auto host = Make<PlayerHost>(*this);
    auto player = Make<FTUEPlayerContent>();
    host->Player = player;
    player->Id = playerId;
    player->Faction = faction;
    player->DisplayName = displayName;
    player->Avatar = avatar;
    player->Alliance = "";
    player->Operations = Make<FTUEOperations>();
    player->Inventory = Make<FTUEInventory>();
    player->Inventory->CreateNew(playerId + "_inventory", playerId);

    if (const auto home = StartingHome(faction)) player->HomeSpaceNodeId = home->Id;

    player->AddMissingBuildingSlots(
        *RequireDefinition<BuildingSlotConfigurationData>(*m_services, "BuildingSlotConfig"));
    m_players.emplace(playerId, host);
    m_active.insert(playerId);
    if (!player->Faction.IsNullOrEmpty()) m_playerFactions.insert(player->Faction);
    Stir(playerId);
    player->SetupUnsavedReferences(*m_services, *host);
    if (const auto& start = configuration->NewPlayerState) {
        for (const auto& item : start->Items) {
            player->Inventory->Items.push_back(
                FTUEItemStack::CreateNew(item->Item, item->Amount, player->Inventory->Id));
        }
        for (const auto& building : start->Buildings) {
            player->Buildings.push_back(FTUEBuilding::CreateNew(*m_services, *host, building->Building, playerId,
                                                                building->Level, building->SlotId));
        }
        for (const auto& entry : start->Commanders) {
            auto commander = Make<FTUECommander>();
            commander->CreateNew(TemplatesOf(*m_services), entry->CommanderDefinition, playerId,
                                 entry->CommanderProperties.Get());
            player->Commanders.push_back(commander);
        }
    }
    // What the making reported goes nowhere: the player's subscription starts with the whole player.
    m_queued.erase(playerId);
    if (player->Inventory) player->Inventory->ForgetGrants();
    return player;
}

void LiveWorld::RefuseSaved(const std::string& name, const Json& loaded,
                            const std::function<bool(const Json& entries)>& reads) const {
    std::string record = RulePart + name;
    if (const auto entries = m_storedEntries.find(name); entries != m_storedEntries.end() && loaded.is_object()) {
        for (const std::string& key : entries->second) {
            if (const auto entry = loaded.find(key); entry != loaded.end() && !reads(Json{{key, *entry}})) {
                record = EntryPart + name + "/" + key;
                break;
            }
        }
    }
    throw StoreSpoiled(fmt::format("The store {} holds a spoiled record \"{}\": it is not what the world wrote there",
                                   m_store.File().string(), record));
}

void LiveWorld::TakeBackPlayer(const std::string& playerId) {
    const auto host = m_players.find(playerId);
    if (host == m_players.end()) return;
    host->second->Player = nullptr;
    m_players.erase(host);
    m_active.erase(playerId);
    m_resting.erase(playerId);
    m_queued.erase(playerId);
    m_reportedPlayers.erase(playerId);
    m_ownersToSave.erase(playerId);
    m_storedPlayerPieces.erase(playerId);
    m_nodesOf.erase(playerId);
}

void LiveWorld::AddPlayerMessage(FinishedBuffer, MessageTypes) {
    // Only a player's content reports to a player, and it runs on that player's host.
}

void LiveWorld::AddAllianceMessage(FinishedBuffer, MessageTypes) {}

void LiveWorld::Queue(const String& destination, FinishedBuffer message, MessageTypes type) {
    if (m_players.contains(destination.Str())) {
        m_reportedPlayers.insert(destination.Str());
        Stir(destination.Str());
    }
    QueueUnchanged(destination, std::move(message), type);
}

void LiveWorld::QueueUnchanged(const String& destination, FinishedBuffer message, MessageTypes type) {
    auto& [buffers, types] = m_queued[destination.Str()];
    buffers.push_back(std::move(message));
    types.push_back(type);
}

void LiveWorld::ComposeAndSend(const Bytes& stream, const String& destination) {
    NoteReport(destination);
    Send(stream, destination);
}

void LiveWorld::ComposeAndSendOfNode(const Bytes& stream, const String& destination, const FTUESpaceNodeContent& node) {
    // Only that node changed, whether the report goes to it or to its sector.
    m_reportedNodes.insert(node.Id.Str());
    if (const auto sector = node.Sector()) m_reportedSectors.insert(sector->Id.Str());
    Send(stream, destination);
}

void LiveWorld::NoteReport(const String& destination) {
    if (m_players.contains(destination.Str())) {
        m_reportedPlayers.insert(destination.Str());
        Stir(destination.Str());
    } else if (m_galaxy) {
        if (const auto sector = m_galaxy->GetSector(destination)) {
            // A report of the sector's own may follow from a change at any of its nodes.
            m_reportedSectors.insert(destination.Str());
            for (const auto& node : sector->SpaceNodes) m_reportedNodes.insert(node->Id.Str());
        } else if (const auto node = m_galaxy->GetSpaceNode(destination); node && node->Sector()) {
            m_reportedNodes.insert(node->Id.Str());
            m_reportedSectors.insert(node->Sector()->Id.Str());
        }
    }
}

void LiveWorld::Send(const Bytes& stream, const String& destination) {
    if (stream.empty() || !m_deliver) return;
    const std::string push = PushDestination(destination);
    m_deliver(push, stream);
    // A sector's overview follows the sector's summaries.
    if (MatchView(SectorEndpoint::SubscribeToSector, push)) {
        m_deliver(ViewOf(SectorEndpoint::SubscribeToSectorOverview, destination), stream);
    }
}

std::string LiveWorld::PushDestination(const String& destination) const {
    const std::string id = destination.Str();
    if (id == FTUEGalaxyContent::GALAXY_SUBSCRIPTION) return ViewOf(GalaxyEndpoint::SubscribeToGalaxy);
    if (m_players.contains(id)) return ViewOf(PlayerEndpoint::SubscribeToPlayer, id);
    if (m_galaxy && m_galaxy->GetSector(destination)) return ViewOf(SectorEndpoint::SubscribeToSector, id);
    if (m_galaxy && m_galaxy->GetSpaceNode(destination))
        return ViewOf(SpaceNodeEndpoint::SubscribeToSpaceNodeDetail, id);
    return ViewOf(AllianceEndpoint::SubscribeToAlliance, id);
}

void LiveWorld::Flush() {
    // An action may queue more actions and records; those go out on the next flush.
    for (const auto& action : std::exchange(m_actions, {})) action();
    for (auto& [destination, queued] : std::exchange(m_queued, {})) {
        if (queued.first.empty()) continue;
        // What they report was noted as they were queued.
        Send(FBWriter::ToBytes(queued.first, queued.second), String(destination));
    }
}

/// A fleet's units come out of its owner's inventory when it is launched, so what is left of them goes back there when
/// the fleet lands at home. A destroyed fleet has none left, and frees its commander. The commander's flagship is not
/// an item.
void LiveWorld::ReturnUnitsOfLeavingFleets(const std::vector<std::pair<Ref<PlayerHost>, Ref<FTUEFleet>>>& fleets) {
    for (const auto& [host, fleet] : fleets) {
        if (m_galaxy->GetFleet(fleet->Id) || !host->Player) continue;
        const auto& player = *host->Player;
        if (Contains(player.ActiveFleets, fleet)) host->Player->FleetDestroyed(fleet);
        const auto commander = player.GetCommanderWithId(fleet->CommanderId);
        const String flagship = commander && commander->Flagship ? commander->Flagship->UnitTemplate : String();
        for (const auto& stack : fleet->Units) {
            if (stack->Type == flagship) {
                // One flagship: a destroyed one lacks all of its hull.
                const double missing = static_cast<double>(stack->HullAmount) - std::max(stack->CurrentHealth, 0.0);
                if (FlagshipReturned && missing >= 1) {
                    FlagshipReturned(player.Id.Str(), commander->Id, static_cast<int64_t>(missing));
                }
                continue;
            }
            if (stack->ActiveCount <= 0) continue;
            int64_t healthy = stack->ActiveCount;
            // The ships that lack hull go to repair, where the base has a repair dock: the ships that the report of
            // the battle that cost the hull counted as lost.
            if (const int64_t damaged = stack->ShipsLackingHull(); DamagedUnitsLanded && damaged > 0) {
                const double missing =
                    static_cast<double>(WrappingMultiply(int64_t{stack->ActiveCount}, stack->HullAmount)) -
                    std::max(stack->CurrentHealth, 0.0);
                if (DamagedUnitsLanded(player.Id.Str(), stack->Type, damaged, static_cast<int64_t>(missing))) {
                    healthy -= damaged;
                }
            }
            if (healthy > 0) player.Inventory->AddItemForPlayer(stack->Type, healthy, *host);
        }
    }
}

void LiveWorld::Step() {
    MessageBuffers bytes;
    MessageTypeList types;
    // The players' fleets as the step begins, found from the galaxy's fleets rather than by walking every player: those
    // that leave the galaxy in this step bring their ships home.
    std::vector<std::pair<Ref<PlayerHost>, Ref<FTUEFleet>>> fleets;
    for (const auto& fleet : m_galaxy->Fleets) {
        const auto owner = m_players.find(fleet->OwnerId.Str());
        if (owner != m_players.end() && owner->second->Player && Contains(owner->second->Player->ActiveFleets, fleet))
            fleets.emplace_back(owner->second, fleet);
    }
    std::vector<std::pair<Ref<FTUESpaceNodeContent>, Ref<FTUECombat>>> battles;
    for (const auto& sector : m_galaxy->Sectors) {
        for (const auto& node : sector->SpaceNodes) {
            if (node->Combat) battles.emplace_back(node, node->Combat);
        }
    }
    // A round's ships change only as it ends, so what they are before this step is what they brought to the battle.
    FleetUnits unitsBefore;
    for (const auto& [node, combat] : battles) {
        AddFitUnits(combat->DominionFleets, unitsBefore);
        AddFitUnits(combat->CommonwealthFleets, unitsBefore);
    }
    SpawnComputerFleets();
    StepFactionLeadershipEvent();
    m_galaxy->Update(*m_services, *this, bytes, types);
    // A battle's rounds cost its fleets ships without a record to their owners: the rules look at them again.
    const auto stirOwners = [&](const FTUECombat& combat) {
        for (const auto* side : {&combat.DominionFleets, &combat.CommonwealthFleets}) {
            for (const auto& fleet : *side) {
                if (fleet) Stir(fleet->OwnerId.Str());
            }
        }
    };
    for (const auto& [node, combat] : battles) stirOwners(*combat);
    for (const auto& sector : m_galaxy->Sectors) {
        for (const auto& node : sector->SpaceNodes) {
            if (node->Combat) stirOwners(*node->Combat);
        }
    }
    ReturnUnitsOfLeavingFleets(fleets);
    for (const auto& [node, combat] : battles) {
        // A battle that more arrivals started afresh goes on as the new one, which reports it.
        if (!node->Combat && BattleEnded) BattleEnded(*node, *combat, unitsBefore);
    }
    // A check of the slots looks at every base, the resting ones too.
    std::vector<std::string> bases;
    if (m_checkRequirements) {
        for (const auto& [id, host] : m_players) bases.push_back(id);
    } else {
        bases.assign(m_active.begin(), m_active.end());
    }
    for (const std::string& id : bases) {
        m_resting.erase(id);
        m_active.insert(id);
        const auto& host = m_players.at(id);
        StepBase(id, *host);
        // A base where nothing runs but the generators, which nobody watches, rests.
        const bool isBusy = std::ranges::any_of(host->Player->Buildings, [](const auto& building) {
            return (building->PointProgress && !building->PointProgress->Timeline.empty()) ||
                   (building->UnitTrainer && building->UnitTrainer->PointProgress);
        });
        if (IsWatched && !isBusy && !IsWatched(id)) {
            m_active.erase(id);
            m_resting.insert(id);
        }
    }
    m_checkRequirements = false;
    Flush();
}

void LiveWorld::StepBase(const std::string& id, PlayerHost& host) {
    MessageBuffers bytes;
    MessageTypeList types;
    for (const auto& building : host.Player->Buildings) building->Update(*m_services, host, bytes, types);
    // A finished upgrade, say, may meet the requirements of a locked slot.
    if (m_checkRequirements) host.Player->CheckBuildingSlots(*m_services, bytes, types);
    // What the generators made (item stacks and nothing else) follows from the clock, and a restart makes it
    // again from the player's last save: the player need not be written for it.
    const bool isProduce =
        std::ranges::all_of(types, [](MessageTypes type) { return type == MessageTypes::ItemStack; });
    for (size_t i = 0; i < bytes.size(); ++i) {
        isProduce ? QueueUnchanged(id, std::move(bytes[i]), types[i]) : Queue(id, std::move(bytes[i]), types[i]);
    }
}

int64_t LiveWorld::FactionLeadershipEventEnd() const {
    const auto constants = m_definitions->FindData<FactionLeadershipEventConstantsData>("shared_constants");
    if (!constants || !IsSet(constants->FactionLeadershipEventInterval) ||
        constants->FactionLeadershipEventInterval <= 0) {
        return 0;
    }
    const int64_t interval = WrappingMultiply(constants->FactionLeadershipEventInterval, int64_t{1000});
    const int64_t now = std::max<int64_t>(CurrentTime(), 0);
    return WrappingAdd(WrappingMultiply(Divide(now, interval), interval), interval);
}

void LiveWorld::StepFactionLeadershipEvent() {
    const int64_t shown = std::exchange(m_galaxy->FactionLeadershipEventEndTime, FactionLeadershipEventEnd());
    if (shown == 0 || shown == m_galaxy->FactionLeadershipEventEndTime) return;
    ComposeAndSend(Stream(MessageTypes::GalaxyOnSubscribe,
                          [&](auto& fbb) { return GalaxyFBBuilder::BuildGalaxyOnSubscribe(fbb, *m_galaxy); }),
                   FTUEGalaxyContent::GALAXY_SUBSCRIPTION);
}

std::optional<Bytes> LiveWorld::Snapshot(const std::string& playerId, const std::string& destination) const {
    const auto host = m_players.find(playerId);
    if (host == m_players.end()) return std::nullopt;
    Wake(playerId);
    const auto& player = *host->second->Player;
    if (IsView(destination, GalaxyEndpoint::SubscribeToGalaxy)) {
        m_galaxy->FactionLeadershipEventEndTime = FactionLeadershipEventEnd();
        return Stream(MessageTypes::GalaxyOnSubscribe,
                      [&](auto& fbb) { return GalaxyFBBuilder::BuildGalaxyOnSubscribe(fbb, *m_galaxy); });
    }
    if (IsView(destination, PlayerEndpoint::SubscribeToPlayer, playerId)) {
        return Stream(MessageTypes::PlayerOnSubscribe,
                      [&](auto& fbb) { return PlayerFBBuilder::BuildPlayerOnSubscribe(fbb, player); });
    }
    if (const auto view = MatchView(SectorEndpoint::SubscribeToSector, destination)) {
        const auto sector = m_galaxy->GetSector(String(view->at("sectorId")));
        if (!sector) return std::nullopt;
        ShowFleetsOf(*sector);
        auto stream = Stream(MessageTypes::SectorOnSubscribe,
                             [&](auto& fbb) { return SectorFBBuilder::BuildSectorOnSubscribe(fbb, *sector); });
        // The lists are a view of the moment, not part of the saved world.
        sector->FleetGroups.clear();
        sector->FleetOwners.clear();
        return stream;
    }
    if (const auto view = MatchView(SpaceNodeEndpoint::SubscribeToSpaceNodeDetail, destination)) {
        const auto node = m_galaxy->GetSpaceNode(String(view->at("id")));
        if (!node) return std::nullopt;
        return Stream(MessageTypes::SpaceNodeActivities, [&](auto& fbb) {
            return SpaceNodeFBBuilder::BuildSpaceNodeActivities(fbb, *node, CurrentTime());
        });
    }
    return std::nullopt;
}

// The world is kept as parts, so that an order writes only what it may have changed: "world/state" (the clock and the
// held nodes), "world/galaxy" (the galaxy without its sectors and fleets), "world/sectors" (the sectors' ids in order),
// "world/sector/<id>" (a sector whose "SpaceNodes" are its nodes' ids in order), "world/node/<id>" (a node, where the
// fleets are listed), "world/fleet/<id>" with "world/fleet_order/<id>" (the fleet's place in the fleets' order),
// "world/rule/<name>" or "world/entry/<name>/<key>" for a rule kept by entry, and "world/player/<id>". Older stores
// kept the nodes inside their sector's part, the sectors inside "world/galaxy", or the fleets' ids in order in
// "world/fleets".

bool LiveWorld::SaveFleet(const FTUEFleet& fleet) const {
    StoredFleet& stored = m_storedFleets[fleet.Id.Str()];
    stored.Owner = fleet.OwnerId.Str();
    std::set<std::string> nodes = NodesOf(fleet);
    const bool changed = m_store.Put(FleetPart + fleet.Id.Str(), ToJson(fleet));
    if (changed) {
        m_reportedNodes.insert(stored.Nodes.begin(), stored.Nodes.end());
        m_reportedNodes.insert(nodes.begin(), nodes.end());
    }
    stored.Nodes = std::move(nodes);
    return changed;
}

void LiveWorld::SaveFleetList() const {
    // Most orders move fleets and make or end none.
    const auto& fleets = m_galaxy->Fleets;
    if (std::ranges::equal(fleets, m_storedFleetOrder,
                           [](const auto& fleet, const String& id) { return fleet->Id == id; }))
        return;
    // Each fleet keeps the place it was given when it was first stored: a new one is added at the end, so a fleet that
    // comes or goes writes only its own place.
    std::set<std::string> present;
    m_storedFleetOrder.clear();
    for (const auto& fleet : fleets) {
        const std::string id = fleet->Id.Str();
        present.insert(id);
        m_storedFleetOrder.push_back(fleet->Id);
        const auto [place, isNew] = m_fleetPlaces.try_emplace(id, m_nextFleetPlace);
        if (isNew) ++m_nextFleetPlace;
        m_store.Put(FleetOrderPart + id, place->second);
    }
    if (std::exchange(m_isFleetListKept, false)) {
        m_store.Remove(FleetListPart);
        m_undo.emplace_back([this] { m_isFleetListKept = true; });
    }
    for (auto stored = m_storedFleets.begin(); stored != m_storedFleets.end();) {
        if (present.contains(stored->first)) {
            ++stored;
            continue;
        }
        m_store.Remove(FleetPart + stored->first);
        m_store.Remove(FleetOrderPart + stored->first);
        const auto place = m_fleetPlaces.find(stored->first);
        m_undo.emplace_back([this, fleet = *stored,
                             place = place == m_fleetPlaces.end() ? std::nullopt : std::optional(place->second)] {
            m_storedFleets.insert(fleet);
            if (place) m_fleetPlaces.emplace(fleet.first, *place);
        });
        if (place != m_fleetPlaces.end()) m_fleetPlaces.erase(place);
        // The owner's content and the nodes no longer list it, and the owner may have taken back its units.
        if (m_players.contains(stored->second.Owner)) m_ownersToSave.insert(stored->second.Owner);
        m_reportedNodes.insert(stored->second.Nodes.begin(), stored->second.Nodes.end());
        stored = m_storedFleets.erase(stored);
    }
}

void LiveWorld::SaveRuleEntry(const std::string& rule, const SavedState& slot, const std::string& key) const {
    const std::string part = EntryPart + rule + "/" + key;
    if (auto content = slot.WriteEntry(key)) {
        m_store.Put(part, std::move(*content));
        m_storedEntries[rule].insert(key);
    } else if (m_storedEntries[rule].erase(key)) {
        m_store.Remove(part);
        m_undo.emplace_back([this, rule, key] { m_storedEntries[rule].insert(key); });
    }
}

void LiveWorld::SaveShared(bool all) const {
    Json held = Json::object();
    for (const auto& [node, entry] : m_heldNodes)
        held[node] = {{"faction", entry.Faction}, {"returns_at", entry.ReturnsAt}};
    m_store.Put(StatePart, {{"clock_offset", SavedClockOffset()}, {"held_nodes", held}});
    // The galaxy without the sectors and the fleets, and each sector without its nodes: they have parts of their own.
    {
        SetAside fleets(m_galaxy->Fleets);
        SetAside sectors(m_galaxy->Sectors);
        m_store.Put(GalaxyPart, ToJson(m_galaxy));
    }
    Json sectorIds = Json::array();
    for (const auto& sector : m_galaxy->Sectors) {
        const std::string id = sector->Id.Str();
        sectorIds.push_back(id);
        if (all || !m_storedSectors.contains(id) || m_reportedSectors.contains(id)) {
            Json part;
            {
                SetAside nodes(sector->SpaceNodes);
                part = ToJson(sector);
            }
            part["SpaceNodes"] = Json::array();
            for (const auto& node : sector->SpaceNodes) part["SpaceNodes"].push_back(node->Id.Str());
            m_store.Put(SectorPart + id, std::move(part));
            m_storedSectors.insert(id);
        }
    }
    m_store.Put(SectorListPart, std::move(sectorIds));
    SaveFleetList();
    // The fleets of no player change in the world's steps, each of which writes them all; an order may only add some
    // (the debug operations' fake fleets), which the fleet list names from then on.
    for (const auto& fleet : m_galaxy->Fleets) {
        if (!m_players.contains(fleet->OwnerId.Str()) && (all || !m_storedFleets.contains(fleet->Id.Str()))) {
            SaveFleet(*fleet);
        }
    }
    for (const auto& [name, slot] : m_saved) {
        if (!slot.Write) continue;
        if (!slot.Entries) {
            m_store.Put(RulePart + name, slot.Write());
            continue;
        }
        if (m_wholeRules.erase(name)) {
            m_store.Remove(RulePart + name);
            m_undo.emplace_back([this, name] { m_wholeRules.insert(name); });
        }
        // A player's entries are written with the player; a map of players' entries alone is not looked through.
        if (slot.IsOfPlayers) continue;
        std::set<std::string> keys;
        for (std::string& key : slot.Entries()) {
            if (!m_players.contains(key)) keys.insert(std::move(key));
        }
        for (const std::string& key : m_storedEntries[name]) {
            if (!m_players.contains(key)) keys.insert(key);
        }
        for (const std::string& key : keys) SaveRuleEntry(name, slot, key);
    }
}

void LiveWorld::SaveNodes(bool all) const {
    for (const auto& sector : m_galaxy->Sectors) {
        for (const auto& node : sector->SpaceNodes) {
            const std::string id = node->Id.Str();
            const size_t lists = ListsOf(*node);
            const auto stored = m_storedLists.find(id);
            if (all || m_reportedNodes.contains(id) || !m_storedNodes.contains(id) || stored == m_storedLists.end() ||
                stored->second != lists) {
                SaveNode(id, ToJson(node));
                m_storedNodes.insert(id);
                m_storedLists.insert_or_assign(id, lists);
            }
        }
    }
}

void LiveWorld::SaveNode(const std::string& id, Json node) const {
    // Each entry keeps the place it was given while the entries before it stay: a fleet that comes or goes writes
    // its own entry, not the list.
    if (m_isNodeListsUnknown && !m_storedNodeLists.contains(id)) {
        // What a rolled-back transaction held of the entries is not known: they are read as the store holds them.
        NodeWithItsLists(id, Json::object(), m_store.All(NodeFleetPart + id + "/"), false);
    }
    auto& stored = m_storedNodeLists[id];
    std::map<std::string, std::map<std::string, std::vector<int64_t>>> now;
    for (const auto& [path, texts] : Store::TakeLists(node, NodeLists)) {
        const auto before = stored.find(path);
        auto& places = now[path];
        int64_t last = -1;
        for (const std::string& text : texts) {
            // The text's next place: where it stood before, as long as that is still after the entry before it.
            auto& at = places[text];
            const std::vector<int64_t>* was = nullptr;
            if (before != stored.end()) {
                if (const auto kept = before->second.find(text); kept != before->second.end()) was = &kept->second;
            }
            const bool isKept = was && at.size() < was->size() && (*was)[at.size()] > last;
            last = isKept ? (*was)[at.size()] : last + 1;
            at.push_back(last);
        }
        for (const auto& [text, at] : places)
            m_store.Put(fmt::format("{}{}/{}/{}", NodeFleetPart, id, path, text), Store::EntryOf(at));
    }
    for (const auto& [path, places] : stored) {
        const auto kept = now.find(path);
        for (const auto& [text, place] : places) {
            if (kept == now.end() || !kept->second.contains(text))
                m_store.Remove(fmt::format("{}{}/{}/{}", NodeFleetPart, id, path, text));
        }
    }
    stored = std::move(now);
    m_store.Put(NodePart + id, std::move(node));
}

Json LiveWorld::NodeWithItsLists(const std::string& id, Json node, const std::map<std::string, Json>& saved,
                                 bool putBack) const {
    const std::string prefix = NodeFleetPart + id + "/";
    std::map<std::string, std::vector<std::pair<int64_t, std::string>>> entries;
    for (auto entry = saved.lower_bound(prefix); entry != saved.end() && entry->first.starts_with(prefix); ++entry) {
        const std::string rest = entry->first.substr(prefix.size());
        // "<index>/<list>/<text>": the text may hold anything.
        const size_t first = rest.find('/'), second = first == std::string::npos ? first : rest.find('/', first + 1);
        const auto places = Store::PlacesOf(entry->second);
        if (second == std::string::npos || !places) {
            throw StoreSpoiled(fmt::format("The store {} holds a spoiled record \"{}\": it is not an entry of a list",
                                           m_store.File().string(), entry->first));
        }
        for (const int64_t place : *places)
            entries[rest.substr(0, second)].emplace_back(place, rest.substr(second + 1));
    }
    Store::Lists lists;
    auto& stored = m_storedNodeLists[id];
    stored.clear();
    for (auto& [path, placed] : entries) {
        std::ranges::sort(placed);
        for (const auto& [place, text] : placed) {
            lists[path].push_back(text);
            stored[path][text].push_back(place);
        }
    }
    if (!putBack) return node;
    try {
        Store::PutBackLists(node, NodeLists, lists);
    } catch (const JsonError& error) {
        throw StoreSpoiled(fmt::format("The store {} holds a spoiled record \"{}{}\": {}", m_store.File().string(),
                                       NodePart, id, error.Message()));
    }
    return node;
}

// A fleet that leaves the galaxy is forgotten by every node, also by one that lists it from an order it no longer
// follows; this finds those without writing every node.
size_t LiveWorld::ListsOf(const FTUESpaceNodeContent& node) {
    size_t mark = 0;
    const auto add = [&](std::string_view text) { mark = mark * 1'000'003 + std::hash<std::string_view>()(text); };
    for (const auto& entry : node.FleetsByFaction) {
        add(entry->Faction.Str());
        for (const auto* ids : {&entry->StationedFleetIds, &entry->LaunchedFleetIds, &entry->EnrouteFleetIds,
                                &entry->ReturningFleetIds, &entry->RecentlyDepartedFleetIds}) {
            add("|");
            for (const String& id : *ids) add(id.Str());
        }
    }
    return mark;
}

void LiveWorld::SavePlayer(const std::string& playerId) const {
    const auto host = m_players.find(playerId);
    if (host == m_players.end()) return;
    Json world = ToJson(host->second->Player);
    std::set<std::string>& stored = m_storedPlayerPieces[playerId];
    std::set<std::string> gone = std::exchange(stored, {});
    for (auto& [member, piece] : Store::TakeParts(world)) {
        gone.erase(member);
        stored.insert(member);
        m_store.Put(PlayerPiece + playerId + "/" + member, std::move(piece));
    }
    // A member that holds no object or list now is kept in the player's record.
    for (const std::string& member : gone) m_store.Remove(PlayerPiece + playerId + "/" + member);
    if (!gone.empty())
        m_undo.emplace_back(
            [this, playerId, gone] { m_storedPlayerPieces[playerId].insert(gone.begin(), gone.end()); });
    m_store.Put(PlayerPart + playerId, std::move(world));
    for (const auto& fleet : m_galaxy->Fleets) {
        if (fleet->OwnerId == playerId) SaveFleet(*fleet);
    }
    for (const auto& [name, slot] : m_saved) {
        if (slot.Entries) SaveRuleEntry(name, slot, playerId);
    }
}

void LiveWorld::SaveOwners(const std::set<std::string>& players) const {
    for (const std::string& id : players) SavePlayer(id);
    for (const std::string& id : std::exchange(m_ownersToSave, {})) {
        if (!players.contains(id)) SavePlayer(id);
    }
}

void LiveWorld::SaveChangedFleets() const {
    // A fleet's move is the fleet's row: what it changes of its owner (units home, a fleet gone from the owner's list)
    // reports to the owner or leaves the fleets' list, either of which writes the owner.
    for (const auto& fleet : m_galaxy->Fleets) {
        if (m_players.contains(fleet->OwnerId.Str())) SaveFleet(*fleet);
    }
}

void LiveWorld::Commit(const std::function<void()>& write) const {
    Store::Transaction transaction(m_store);
    // What this writes is stored once the outermost transaction commits, which this one may only join (a tick's save,
    // a sign-up): the caches of what is stored follow that one. The store outlives the transaction, and so does this.
    auto written = std::make_shared<Reports>();
    m_store.WhenEnded([this, written](bool committed) {
        if (committed) {
            m_undo.clear();
        } else {
            Forget(*written);
        }
    });
    write();
    *written = {std::exchange(m_reportedPlayers, {}), std::exchange(m_reportedSectors, {}),
                std::exchange(m_reportedNodes, {})};
    transaction.Commit();
}

void LiveWorld::Forget(Reports& written) const {
    // What the rolled-back writes removed is still stored, and is removed again by the next save.
    for (auto undo = m_undo.rbegin(); undo != m_undo.rend(); ++undo) (*undo)();
    m_undo.clear();
    // What they wrote is written again next time, and the changes they wrote are reported still.
    m_storedFleetOrder.clear();
    m_storedSectors.clear();
    m_storedNodes.clear();
    m_storedNodeLists.clear();
    m_isNodeListsUnknown = true;
    m_ownersToSave.clear();
    m_reportedPlayers.merge(written.Players);
    m_reportedSectors.merge(written.Sectors);
    m_reportedNodes.merge(written.Nodes);
}

void LiveWorld::Save() const {
    // The whole world is written as it is now, the resting bases too.
    for (const std::string& id : std::set(m_resting)) Wake(id);
    Commit([&] {
        SaveShared(true);
        for (const auto& [id, host] : m_players) SavePlayer(id);
        SaveNodes(true);
    });
}

std::set<std::string> LiveWorld::NodesOf(const FTUEFleet& fleet) {
    std::set<std::string> nodes;
    const auto add = [&](const Ref<FTUESpaceNodeContent>& node) {
        if (node) nodes.insert(node->Id.Str());
    };
    add(fleet.StationedLocation());
    if (fleet.TravelInfo) {
        add(fleet.TravelInfo->Source());
        add(fleet.TravelInfo->Destination());
    }
    for (const auto& order : fleet.MoveOrders) add(order->Destination());
    return nodes;
}

// A node lists fleets, not bases: the base's node is the player's to keep.
std::set<std::string> LiveWorld::NodesOf(const std::string& playerId) const {
    std::set<std::string> nodes;
    for (const auto& fleet : m_galaxy->Fleets) {
        if (fleet->OwnerId == playerId) nodes.merge(NodesOf(*fleet));
    }
    return nodes;
}

void LiveWorld::SaveFleetsOf(const std::string& playerId) const {
    for (const auto& fleet : m_galaxy->Fleets) {
        if (fleet->OwnerId == playerId) SaveFleet(*fleet);
    }
    for (const auto& [name, slot] : m_saved) {
        if (slot.Entries) SaveRuleEntry(name, slot, playerId);
    }
}

void LiveWorld::Save(const std::set<std::string>& players, const std::set<std::string>& fleetsOnly) const {
    // The nodes where each player's fleets were at the last order, and are now: what an order of the player may have
    // changed of the nodes' lists.
    std::map<std::string, std::set<std::string>> nodes;
    for (const std::string& id : players) {
        nodes[id] = NodesOf(id);
        const auto& before = m_nodesOf[id];
        m_reportedNodes.insert(before.begin(), before.end());
        m_reportedNodes.insert(nodes[id].begin(), nodes[id].end());
    }
    Commit([&] {
        SaveShared(false);
        std::set<std::string> owners = m_reportedPlayers;
        for (const std::string& id : players) {
            if (!fleetsOnly.contains(id)) owners.insert(id);
        }
        SaveOwners(owners);
        for (const std::string& id : fleetsOnly) {
            if (!owners.contains(id)) SaveFleetsOf(id);
        }
        SaveNodes(false);
    });
    for (auto& [id, now] : nodes) m_nodesOf[id] = std::move(now);
}

void LiveWorld::SaveStep() {
    Commit([&] {
        SaveShared(true);
        SaveChangedFleets();
        // The players whose content the tick reported changed, such as ships back from the repair dock.
        SaveOwners(std::set<std::string>(m_reportedPlayers));
        // The nodes that the tick changed: those that reported a change, and those that list or listed a fleet whose
        // part changed. A battle's rounds go on with the clock; the next nodes in turn are written as well.
        std::vector<std::string> nodes;
        for (const auto& sector : m_galaxy->Sectors) {
            for (const auto& node : sector->SpaceNodes) {
                nodes.push_back(node->Id.Str());
                if (node->Combat) m_reportedNodes.insert(node->Id.Str());
            }
        }
        for (size_t i = 0, turn = std::max(NodesPerStep, nodes.size() / 40 + 1); i < turn && !nodes.empty(); ++i)
            m_reportedNodes.insert(nodes.at(m_nextNodeToSave++ % nodes.size()));
        SaveNodes(false);
    });
}

void LiveWorld::Import(const Path& legacyFile) {
    const Json document = ParseJson(ReadTextFile(legacyFile));
    Store::Transaction transaction(m_store);
    m_store.Put(StatePart, {{"clock_offset", document.value("clock_offset", int64_t(0))},
                            {"held_nodes", document.value("held_nodes", Json())}});
    Json galaxy = document.at("galaxy");
    Json ids = Json::array();
    if (galaxy.is_object() && galaxy.contains("Fleets")) {
        for (const Json& fleet : galaxy.at("Fleets")) {
            const std::string id = fleet.at("Id").get<std::string>();
            ids.push_back(id);
            m_store.Put(FleetPart + id, fleet);
        }
        galaxy["Fleets"] = Json::array();
    }
    m_store.Put(GalaxyPart, galaxy);
    for (size_t place = 0; place < ids.size(); ++place)
        m_store.Put(FleetOrderPart + ids[place].get<std::string>(), static_cast<int64_t>(place));
    // The rules' state is read back as one document each, and kept by entry from the first save on.
    if (const auto rules = document.find("rules"); rules != document.end()) {
        for (const auto& [name, saved] : rules->items()) m_store.Put(RulePart + name, saved);
    }
    for (const auto& [id, saved] : document.at("players").items()) m_store.Put(PlayerPart + id, saved);
    transaction.Commit();
    Path imported = legacyFile;
    imported += ".imported";
    std::filesystem::rename(legacyFile, imported);
}

void LiveWorld::Load(const std::map<std::string, Json>& saved) {
    const auto spoiled = [&](std::string_view name, std::string_view what) {
        return StoreSpoiled(
            fmt::format("The store {} holds a spoiled record \"{}\": {}", m_store.File().string(), name, what));
    };
    const auto found = saved.find(StatePart);
    if (found == saved.end()) throw spoiled(StatePart, "it is missing");
    const Json& state = found->second;
    if (!state.is_object()) throw spoiled(StatePart, fmt::format("it is {}, not the world's state", state.type_name()));
    const Json offset = state.value("clock_offset", Json(0));
    if (!offset.is_number_integer())
        throw spoiled(StatePart, fmt::format("its clock_offset is {}, not milliseconds", offset.type_name()));
    m_clockOffset = offset.get<int64_t>();
    for (const auto& [name, content] : saved) {
        if (!name.starts_with(RulePart)) continue;
        m_saved[name.substr(RulePart.size())].Loaded = content;
        m_wholeRules.insert(name.substr(RulePart.size()));
    }
    // A rule's entries go over what an older save kept of it as one document.
    for (const auto& [name, content] : saved) {
        if (!name.starts_with(EntryPart)) continue;
        const std::string rest = name.substr(EntryPart.size());
        const size_t slash = rest.find('/');
        if (slash == std::string::npos) throw FormatError(fmt::format("The world's part {} names no entry", name));
        const std::string rule = rest.substr(0, slash), key = rest.substr(slash + 1);
        Json& loaded = m_saved[rule].Loaded;
        if (!loaded.is_object()) loaded = Json::object();
        loaded[key] = content;
        m_storedEntries[rule].insert(key);
    }
    // The fleets go back into the galaxy in their order before it is set up.
    Json galaxy = saved.at(GalaxyPart);
    if (const auto ids = saved.find(SectorListPart); ids != saved.end() && galaxy.is_object()) {
        // A galaxy has sectors: one of none is not what the world wrote.
        if (!ids->second.is_array() || ids->second.empty() ||
            !std::ranges::all_of(ids->second, [](const Json& id) { return id.is_string(); }))
            throw spoiled(SectorListPart, ids->second.is_array() && ids->second.empty()
                                              ? "it names no sector"
                                              : "it is not a list of the sectors' ids");
        Json sectors = Json::array();
        for (const Json& id : ids->second) {
            const auto sector = saved.find(SectorPart + id.get<std::string>());
            if (sector == saved.end()) throw FormatError(fmt::format("The world lacks the sector {}", id.dump()));
            // Each part holds its own id, as the world wrote it.
            const auto requirePart = [&](const std::string& name, const Json& part, const Json& partId,
                                         const char* kind) {
                if (!part.is_object()) throw spoiled(name, fmt::format("it is {}, not a {}", part.type_name(), kind));
                if (part.value("Id", Json()) != partId)
                    throw spoiled(name, fmt::format("its \"Id\" is not {}", partId.dump()));
            };
            requirePart(sector->first, sector->second, id, "sector");
            Json content = sector->second;
            const Json nodeIds = content.value("SpaceNodes", Json::array());
            if (std::ranges::all_of(nodeIds, [](const Json& node) { return node.is_string(); })) {
                Json nodes = Json::array();
                for (const Json& nodeId : nodeIds) {
                    const auto node = saved.find(NodePart + nodeId.get<std::string>());
                    if (node == saved.end())
                        throw FormatError(fmt::format("The world lacks the node {}", nodeId.dump()));
                    requirePart(node->first, node->second, nodeId, "node");
                    nodes.push_back(NodeWithItsLists(nodeId.get<std::string>(), node->second, saved));
                    m_storedNodes.insert(nodeId.get<std::string>());
                }
                content["SpaceNodes"] = std::move(nodes);
                m_storedSectors.insert(id.get<std::string>());
            }
            // Otherwise the sector holds its nodes, as an older store kept them: its next save splits it.
            sectors.push_back(std::move(content));
        }
        galaxy["Sectors"] = std::move(sectors);
    }
    // The fleets in their order: by their places, or as the list of an older store names them.
    std::vector<std::pair<int64_t, std::string>> places;
    for (auto place = saved.lower_bound(FleetOrderPart);
         place != saved.end() && place->first.starts_with(FleetOrderPart); ++place) {
        if (!place->second.is_number_integer())
            throw spoiled(place->first,
                          fmt::format("it is {}, not a place in the fleets' order", place->second.type_name()));
        places.emplace_back(place->second.get<int64_t>(), place->first.substr(FleetOrderPart.size()));
        m_fleetPlaces[places.back().second] = places.back().first;
        m_nextFleetPlace = std::max(m_nextFleetPlace, places.back().first + 1);
    }
    std::ranges::sort(places);
    std::optional<Json> order;
    if (!places.empty()) {
        order = Json::array();
        for (const auto& [place, id] : places) order->push_back(id);
    } else if (const auto list = saved.find(FleetListPart); list != saved.end()) {
        if (!list->second.is_array())
            throw spoiled(FleetListPart, fmt::format("it is {}, not a list", list->second.type_name()));
        order = list->second;
        m_isFleetListKept = true;
    }
    std::vector<std::string> fleetParts;
    if (order && galaxy.is_object()) {
        Json fleets = Json::array();
        for (const Json& id : *order) {
            if (!id.is_string()) throw spoiled(FleetListPart, fmt::format("it names a fleet by {}", id.type_name()));
            const auto fleet = saved.find(FleetPart + id.get<std::string>());
            if (fleet == saved.end()) throw FormatError(fmt::format("The world lacks the fleet {}", id.dump()));
            if (!fleet->second.is_object()) {
                throw spoiled(fleet->first, fmt::format("it is {}, not a fleet", fleet->second.type_name()));
            }
            const Json owner = fleet->second.value("OwnerId", Json(""));
            fleets.push_back(fleet->second);
            fleetParts.push_back(fleet->first);
            m_storedFleets[id.get<std::string>()].Owner = owner.is_string() ? owner.get<std::string>() : "";
        }
        galaxy["Fleets"] = std::move(fleets);
    }
    try {
        m_galaxy = ReadPart<Ref<FTUEGalaxyContent>>(m_store, GalaxyPart, galaxy);
    } catch (const StoreSpoiled&) {
        // The galaxy is read with its fleets: one that does not read is named by its own record.
        for (const std::string& part : fleetParts) ReadPart<Ref<FTUEFleet>>(m_store, part, saved.at(part));
        throw;
    }
    m_galaxy->SetupUnsavedReferences(*m_services, *this);
    if (!state.contains("held_nodes")) throw spoiled(StatePart, "it names no held nodes");
    if (const Json& held = state.at("held_nodes"); held.is_object()) {
        for (const auto& [node, entry] : held.items()) {
            if (!entry.is_object() || !entry.value("faction", Json()).is_string() ||
                !entry.value("returns_at", Json()).is_number_integer())
                throw spoiled(StatePart, fmt::format("its held node \"{}\" is not a faction and a time", node));
            m_heldNodes[node] = {entry.at("faction").get<std::string>(), entry.at("returns_at").get<int64_t>()};
        }
    } else {
        ChooseHeldNodes();
    }
    for (const auto& [name, content] : saved) {
        if (!name.starts_with(PlayerPart)) continue;
        const std::string id = name.substr(PlayerPart.size());
        const auto host = Make<PlayerHost>(*this);
        Json world = content;
        const std::string pieces = PlayerPiece + id + "/";
        for (auto piece = saved.lower_bound(pieces); piece != saved.end() && piece->first.starts_with(pieces);
             ++piece) {
            const std::string member = piece->first.substr(pieces.size());
            // The player's record names what an older save kept in it.
            if (world.is_object() && !world.contains(member)) world[member] = piece->second;
            m_storedPlayerPieces[id].insert(member);
        }
        if (world.is_object()) {
            // Every player has these from its making on: without its row, the player would start without them.
            for (const char* member : {"Inventory", "BuildingSlots", "Buildings", "Commanders"}) {
                if (!world.contains(member))
                    throw spoiled(pieces + member, "it is missing, though every player has it");
            }
        }
        try {
            host->Player = ReadPart<Ref<FTUEPlayerContent>>(m_store, name, world);
        } catch (const StoreSpoiled&) {
            // A part of its own that does not read is named by its row.
            for (auto piece = saved.lower_bound(pieces); piece != saved.end() && piece->first.starts_with(pieces);
                 ++piece) {
                Json alone = content;
                if (!alone.is_object()) break;
                alone[piece->first.substr(pieces.size())] = piece->second;
                try {
                    if (FromJson<Ref<FTUEPlayerContent>>(alone)) continue;
                } catch (const std::exception&) {
                }
                throw spoiled(piece->first, "it is not what the world wrote there");
            }
            throw;
        }
        m_players.emplace(id, host);
        m_active.insert(id);
        if (!host->Player->Faction.IsNullOrEmpty()) m_playerFactions.insert(host->Player->Faction);
        host->Player->SetupUnsavedReferences(*m_services, *host);
    }
    // A player's fleets report to their owner; the nodes that list a stored fleet are known from then on.
    for (const auto& fleet : m_galaxy->Fleets) {
        if (const auto owner = m_players.find(fleet->OwnerId.Str()); owner != m_players.end()) {
            fleet->SetupUnsavedReferences(*owner->second);
        }
        if (const auto stored = m_storedFleets.find(fleet->Id.Str()); stored != m_storedFleets.end())
            stored->second.Nodes = NodesOf(*fleet);
    }
}

}  // namespace Brask::DevServer
