/*
 * Decides whether a player's home planet, remote deployment or faction may change, and carries the
 * change out. The times, cooldown and deployment behind those decisions live in one record per
 * player, in a map saved with the world; the home and faction themselves sit on the player's
 * content object. Each successful move follows the same path: check, write the record or the
 * player, then send the player a message built from the state just written. Ordinary refusals of a
 * move come back as a text key, while unknown planets and impossible requests throw
 * `RefusedOrder`. The snapshot uses the same two message builders, so a new subscriber and a
 * connected player are told of the state in the same form.
 */
#include "devserver/game/relocation_orders.h"

#include "components/definitions/constants.h"
#include "components/definitions/faction.h"
#include "components/definitions/space_nodes.h"
#include "core/fields.h"
#include "core/numbers.h"
#include "devserver/game/alliance_orders.h"
#include "devserver/game/views.h"
#include "devserver/game_backend.h"
#include "schema/messages/player_base_generated.h"
#include "schema/messages/stationed_fleets_generated.h"
#include "server_api/endpoints/player_endpoint.h"
#include "world_rules/content/ftue_conflict.h"
#include "world_rules/content/ftue_definitions.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/wire/fb_builder_helpers.h"
#include "world_rules/wire/fb_writer.h"

namespace Brask::DevServer {
namespace Tables = Generated::FlatBufferData;
namespace {

/// Every player's placement, by player id, saved with the world.
Map<String, Ref<PlayerPlacement>>& AllPlacements(LiveWorld& world) {
    return world.SavedExtension<Map<String, Ref<PlayerPlacement>>>("placements", LiveWorld::Entries::OfPlayers);
}

// Looks without adding, unlike `Placement()`, so that reading a player's state leaves the saved
// map as it was. Null means that the player has no record yet, which both builders below accept.
const PlayerPlacement* FindPlacement(LiveWorld& world, const std::string& playerId) {
    const auto* found = AllPlacements(world).Find(String(playerId));
    return found ? found->Get() : nullptr;
}

FinishedBuffer BuildBase(const FTUEPlayerContent& player, const PlayerPlacement* placement) {
    return BuildMessage(256, [&](auto& fbb) {
        // FlatBuffers allows no string or table to be built while another table is open, so the
        // envelope and the home come before the table's builder.
        const auto envelope = FBBuilderHelpers::BuildMessageTemplate(fbb, player.Id, "");
        const auto home = FBBuilderHelpers::CreateRequiredString(fbb, player.HomeSpaceNodeId);
        Tables::PlayerBaseUpdateBuilder table(fbb);
        table.add_message_template(envelope);
        table.add_home_poi(home);
        table.add_last_relocate_time(placement ? placement->LastRelocateTime : 0);
        // The same choice as in `RelocateCooldown()`, which the order itself checks; the two have
        // to stay in step, or the player is shown another wait than the one enforced.
        table.add_relocate_cooldown(placement && IsSet(placement->RelocateCooldown)
                                        ? placement->RelocateCooldown
                                        : RelocationOrders::RelocateCooldownMillis);
        return table.Finish();
    });
}

FinishedBuffer BuildDeployment(const String& playerId, const PlayerPlacement* placement) {
    return BuildMessage(256, [&](auto& fbb) {
        // An empty node is what marks a player as not deployed; the sector is not looked at.
        const bool deployed = placement && !placement->DeploymentNode.IsNullOrEmpty();
        flatbuffers::Offset<Tables::RemoteDeployment> deployment;
        // The nested table must be finished before the outer one is opened further down.
        if (deployed) {
            const auto sector = FBBuilderHelpers::CreateRequiredString(fbb, placement->DeploymentSector);
            const auto node = FBBuilderHelpers::CreateRequiredString(fbb, placement->DeploymentNode);
            Tables::RemoteDeploymentBuilder where(fbb);
            where.add_sector(sector);
            where.add_space_node(node);
            deployment = where.Finish();
        }
        const auto envelope = FBBuilderHelpers::BuildMessageTemplate(fbb, playerId, "");
        Tables::RemoteDeploymentUpdateBuilder table(fbb);
        table.add_message_template(envelope);
        // Without a deployment the field is left out, and that is the message sent after a
        // deployment is removed.
        if (deployed) table.add_remote_deployment(deployment);
        return table.Finish();
    });
}

// No sector, or a sector without a conflict, counts as being at peace. A true result therefore
// also proves that the sector is not null.
bool ConflictRunsIn(const FTUESectorContent* sector) {
    return sector && sector->Conflict && sector->Conflict->Active;
}

}  // namespace

// The map is dropped here; the call is made for the fetching of the saved extension alone.
void RelocationOrders::ReadSaved(LiveWorld& world) {
    AllPlacements(world);
}

void PlayerPlacement::Describe(Fields<PlayerPlacement>& fields) {
    fields.Add("LastRelocateTime", &PlayerPlacement::LastRelocateTime)
        .Add("LastFactionSwitchTime", &PlayerPlacement::LastFactionSwitchTime)
        .Add("DeploymentSector", &PlayerPlacement::DeploymentSector)
        .Add("DeploymentNode", &PlayerPlacement::DeploymentNode)
        .Add("RelocateCooldown", &PlayerPlacement::RelocateCooldown);
}

// The lookups use `m_playerId` because the parameter has been moved from by then, so that member
// must be declared before `m_player` and `m_host`.
RelocationOrders::RelocationOrders(LiveWorld& world, std::string playerId)
    : m_world(world),
      m_playerId(std::move(playerId)),
      m_player(world.FindPlayer(m_playerId)),
      m_host(world.HostOf(m_playerId)) {
    // The other methods use both pointers without checking them again.
    if (!m_player || !m_host) throw RefusedOrder(fmt::format("There is no player \"{}\"", m_playerId));
}

// Adds an empty record at a player's first use, so callers always get one to write to.
PlayerPlacement& RelocationOrders::Placement() {
    auto& placement = AllPlacements(m_world).GetOrAdd(String(m_playerId));
    if (!placement) placement = Make<PlayerPlacement>();
    return *placement;
}

Ref<FTUESpaceNodeContent> RelocationOrders::Planet(const std::string& nodeId) const {
    const auto galaxy = m_world.Galaxy();
    auto node = galaxy ? galaxy->GetSpaceNode(String(nodeId)) : nullptr;
    if (!node || !node->IsPlanet) throw RefusedOrder(fmt::format("There is no planet \"{}\"", nodeId));
    return node;
}

// Has to name the same functions as the branches of `Move`, which throws for others.
bool RelocationOrders::Moves(FunctionalConsumableType function) {
    return function == FunctionalConsumableType::PlayerRelocateBase ||
           function == FunctionalConsumableType::RemoteDeployment;
}

// An empty result means that the move was made; a string is the key of the refusal's text.
std::optional<String> RelocationOrders::Move(FunctionalConsumableType function, const std::string& nodeId) {
    if (function == FunctionalConsumableType::PlayerRelocateBase) return RelocateBase(nodeId);
    if (function == FunctionalConsumableType::RemoteDeployment) return DeployRemotely(nodeId);
    throw RefusedOrder("That item moves nothing");
}

// The checks run from the planet to the player's own wait, and the first that fails picks the
// text. Nothing about the home or the last move is written until all have passed.
std::optional<String> RelocationOrders::RelocateBase(const std::string& nodeId) {
    const auto planet = Planet(nodeId);
    const auto sector = planet->Sector();
    const auto& templates = TemplatesOf(m_world.Services());
    const auto definition = templates.FindData<SpaceNodeDefinitionData>(planet->Template);
    const auto kind = definition ? templates.FindData<SpaceNodeTemplateData>(definition->SpaceNodeTemplate) : nullptr;
    if (planet->Id == m_player->HomeSpaceNodeId) return String("txt_relocation_refused_same_planet");
    if (!kind || !kind->PlayerBaseAllowed) return String("txt_relocation_refused_no_bases");
    if (!sector || sector->Faction != m_player->Faction) return String("txt_relocation_refused_faction");
    if (ConflictRunsIn(sector.Get())) return String("txt_relocation_refused_conflict");
    auto& placement = Placement();
    const int64_t now = m_world.CurrentTime();
    // Zero means never moved, so a first move has no wait. With a last move at 1,000 and a
    // cooldown of 500, a move at 1,499 is refused and one at 1,500 goes through.
    if (placement.LastRelocateTime != 0 && now < WrappingAdd(placement.LastRelocateTime, RelocateCooldown())) {
        return String("txt_relocation_refused_cooldown");
    }
    placement.LastRelocateTime = now;
    // The first session's move: the new home, the summaries that show it, and the old planet let go.
    m_player->Relocate(planet);
    // Sent last, since the message reads both the new home and the new time.
    SendBase();
    return std::nullopt;
}

// A forced move: it neither checks the relocation cooldown nor writes `LastRelocateTime`. False
// means that no planet was found, or that the player had no home, and that the player stays put.
bool RelocationOrders::MoveOffTakenPlanet() {
    // Held in its own reference, as the hook at the end still needs the old planet after the
    // player's home has changed.
    const Ref<FTUESpaceNodeContent> from = m_player->HomeSpaceNode;
    const auto& templates = TemplatesOf(m_world.Services());
    const auto admits = [&](const Ref<FTUESpaceNodeContent>& planet) {
        const auto definition = templates.FindData<SpaceNodeDefinitionData>(planet->Template);
        const auto kind =
            definition ? templates.FindData<SpaceNodeTemplateData>(definition->SpaceNodeTemplate) : nullptr;
        const auto sector = planet->Sector();
        return planet != from && planet->IsPlanet && kind && kind->PlayerBaseAllowed && sector &&
               sector->Faction == m_player->Faction &&
               planet->Faction != Brask::Faction::GetOpposingFaction(m_player->Faction);
    };
    // Where the faction's new players settle, unless that is the planet taken: then the first planet of the faction
    // that admits bases, one of a sector at peace before one in conflict.
    Ref<FTUESpaceNodeContent> home = m_world.StartingHome(m_player->Faction.Str());
    // The first pass takes the starting home if it admits bases and is at peace, else the first
    // fitting planet of a peaceful sector. If that finds none, `home` is null when the second pass
    // starts, which then searches all sectors in galaxy order, giving the starting home no
    // precedence.
    for (const bool atPeace : {true, false}) {
        if (home && admits(home) && (!atPeace || !ConflictRunsIn(home->Sector().Get()))) break;
        home = nullptr;
        for (const auto& sector : m_world.Galaxy()->Sectors) {
            if (!sector || (atPeace && ConflictRunsIn(sector.Get()))) continue;
            for (const auto& planet : sector->SpaceNodes) {
                // The loops run on after a match; `!home` is what keeps the first one.
                if (!home && planet && admits(planet)) home = planet;
            }
        }
        if (home) break;
    }
    if (!from || !home) return false;
    m_player->Relocate(home);
    SendBase();
    if (m_world.BaseForcedToMove) m_world.BaseForcedToMove(m_playerId, *from, *home);
    return true;
}

std::optional<String> RelocationOrders::DeployRemotely(const std::string& nodeId) {
    const auto planet = Planet(nodeId);
    const auto sector = planet->Sector();
    // Also guards the use of `sector->Id` below.
    if (!ConflictRunsIn(sector.Get())) return String("txt_remote_deployment_refused_no_conflict");
    if (planet->Id == m_player->HomeSpaceNodeId) return String("txt_remote_deployment_refused_home");
    auto& placement = Placement();
    if (placement.DeploymentNode == planet->Id) return String("txt_remote_deployment_refused_already_there");
    // Overwrites an earlier deployment, so a player moves from one node to another without
    // removing the first.
    placement.DeploymentSector = sector->Id;
    placement.DeploymentNode = planet->Id;
    SendDeployment();
    return std::nullopt;
}

void RelocationOrders::RemoveRemoteDeployment() {
    auto& placement = Placement();
    if (placement.DeploymentNode.IsNullOrEmpty()) throw RefusedOrder("The player is not deployed remotely");
    placement.DeploymentSector = String();
    placement.DeploymentNode = String();
    SendDeployment();
}

// Every refusal here throws. `keep` is called once all checks have passed and before the player or
// the times change, so an exception from it stops the switch.
void RelocationOrders::SwitchFaction(const std::string& faction, const AllianceBook& alliances,
                                     const std::function<void()>& keep) {
    if (faction == m_player->Faction.Str()) throw RefusedOrder(fmt::format("The player is already in {}", faction));
    // Doubles as the check that the faction exists, and gives the planet the player moves to.
    const auto home = m_world.StartingHome(faction);
    if (!home) throw RefusedOrder(fmt::format("There is no faction \"{}\"", faction));
    for (const auto& [id, alliance] : alliances.All()) {
        if (std::ranges::find(alliance.Members, m_playerId) != alliance.Members.end()) {
            throw RefusedOrder("A player in an alliance cannot switch factions");
        }
    }
    const auto galaxy = m_world.Galaxy();
    for (const auto& fleet : galaxy ? galaxy->Fleets : std::vector<Ref<FTUEFleet>>()) {
        if (fleet && fleet->OwnerId == m_player->Id) {
            throw RefusedOrder("A player with a fleet out in space cannot switch factions");
        }
    }
    auto& placement = Placement();
    const int64_t now = m_world.CurrentTime();
    // Read from the first constants template; without one, or without a value in it, the cooldown
    // is zero and a switch need not wait.
    const int64_t cooldown = [&] {
        const auto constants = TemplatesOf(m_world.Services()).GetTemplatesWithData<ConstantsData>();
        const auto data = constants.empty() ? nullptr : constants.front()->Current<ConstantsData>();
        return data && IsSet(data->FactionSwitchCooldownInMillis) ? data->FactionSwitchCooldownInMillis : int64_t{0};
    }();
    if (placement.LastFactionSwitchTime != 0 && now < placement.LastFactionSwitchTime + cooldown) {
        throw RefusedOrder("The player switched factions too recently");
    }
    keep();
    placement.LastFactionSwitchTime = now;
    // A remote deployment belongs to the faction that was left.
    placement.DeploymentSector = String();
    placement.DeploymentNode = String();
    m_player->Faction = String(faction);
    m_player->Relocate(home);
    SendBase();
    SendDeployment();
}

int64_t RelocationOrders::RelocateCooldown() {
    const int64_t changed = Placement().RelocateCooldown;
    return IsSet(changed) ? changed : RelocateCooldownMillis;
}

// Only the time of the last move is stored, not the end of the wait, so a change also affects a
// wait already running: after a move at 1,000, raising 500 to 2,000 shifts its end from 1,500 to
// 3,000. Nothing is sent here; the next base message carries the new value.
void RelocationOrders::SetRelocateCooldown(int64_t millis) {
    if (millis < 0) throw RefusedOrder("A cooldown is not negative");
    Placement().RelocateCooldown = millis;
}

void RelocationOrders::SendBase() {
    m_host->AddPlayerMessage(BuildBase(*m_player, &Placement()), MessageTypes::PlayerBaseUpdate);
}

void RelocationOrders::SendDeployment() {
    m_host->AddPlayerMessage(BuildDeployment(m_player->Id, &Placement()), MessageTypes::RemoteDeploymentUpdate);
}

// Empty for another destination or an unknown player. The two lists run in parallel, so each
// buffer needs its type pushed at the same position.
Bytes RelocationOrders::Snapshot(LiveWorld& world, const std::string& playerId, const std::string& destination) {
    if (!IsView(destination, PlayerEndpoint::SubscribeToPlayer, playerId)) return {};
    const auto player = world.FindPlayer(playerId);
    if (!player) return {};
    const auto* placement = FindPlacement(world, playerId);
    MessageBuffers bytes;
    MessageTypeList types;
    bytes.push_back(BuildBase(*player, placement));
    types.push_back(MessageTypes::PlayerBaseUpdate);
    bytes.push_back(BuildDeployment(player->Id, placement));
    types.push_back(MessageTypes::RemoteDeploymentUpdate);
    return FBWriter::ToBytes(bytes, types);
}

}  // namespace Brask::DevServer

namespace Brask::DevServer {

void GameBackend::MountRelocation(Router& router) {
    // The player comes from the session's `Player` and the request is ignored, so the order can
    // only touch the caller's own deployment. The reply is an empty object; the change itself
    // travels in the deployment message.
    AddOrder(router, PlayerEndpoint::RemoveRemoteDeployment, [this](Player& player, const Request&) {
        RelocationOrders(m_live, player.Id).RemoveRemoteDeployment();
        return Json::object();
    });
}

}  // namespace Brask::DevServer
