/*
 * Puts made-up fleets into a running sector and takes them out again, on request over two debug
 * routes. Creating one runs in a line: Pick turns each position into a node, the faction's first
 * trainable ship fills the fleet, and the fleet gets an owner id and a speed fitted to its
 * distance before it joins the galaxy and is sent off. Whatever can be refused is refused before
 * the galaxy is touched. Removal finds the fleets by owner id alone, so no list of fakes is kept
 * and each request can work with a new FakeFleets.
 */
#include "devserver/game/fake_fleets.h"

#include "components/definitions/factions.h"
#include "components/definitions/galaxy.h"
#include "core/crypto.h"
#include "devserver/game/debug_orders.h"
#include "devserver/game/live_world.h"
#include "devserver/game_backend.h"
#include "engine/net/http.h"
#include "server_api/endpoints/debug_endpoint.h"
#include "world_rules/content/ftue_definitions.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"

namespace Brask::DevServer {
namespace {

// Left squared because Pick only compares distances; Create takes the root where it needs the
// length itself.
float DistanceSquared(const FTUESpaceNodeContent& a, const FTUESpaceNodeContent& b) {
    const float x = a.PosX - b.PosX, y = a.PosY - b.PosY;
    return x * x + y * y;
}

}  // namespace

FakeFleets::FakeFleets(LiveWorld& world) : m_world(world) {}

// Collects the nodes in one pass and keeps the sector's order, on which the First positions rest.
// Only the positions that draw at random heed `avoid`; the others name one fixed node and may give
// back the start itself. Null means that the sector has no such node.
Ref<FTUESpaceNodeContent> FakeFleets::Pick(const FTUESectorContent& sector, FakeFleetPosition position,
                                           const FTUESpaceNodeContent* avoid) {
    std::vector<Ref<FTUESpaceNodeContent>> planets, nodes;
    Ref<FTUESpaceNodeContent> capital;
    for (const auto& node : sector.SpaceNodes) {
        nodes.push_back(node);
        if (!node->IsPlanet) continue;
        planets.push_back(node);
        // Only a planet can become the capital here. A sector without a definition has none, and
        // then all three capital positions find no node.
        if (sector.SectorDef && node->Template == sector.SectorDef->CapitalSpaceNode) capital = node;
    }
    // One of the candidates at random, other than `avoid` while there is another.
    const auto any = [&](std::vector<Ref<FTUESpaceNodeContent>> candidates) -> Ref<FTUESpaceNodeContent> {
        // The list is a copy, so erasing leaves `planets` and `nodes` whole. Of A and B with A
        // avoided, B is left; a lone A stays, and the fleet is then stationed there.
        if (candidates.size() > 1) std::erase_if(candidates, [&](const auto& node) { return node.Get() == avoid; });
        // Has to come before the draw: on an empty list, size() - 1 would wrap round to the
        // largest size_t.
        if (candidates.empty()) return nullptr;
        return candidates[std::uniform_int_distribution<size_t>(0, candidates.size() - 1)(m_random)];
    };
    // Dereferences the capital, so the switch below checks that there is one first. The capital
    // itself is passed over, as its distance of 0 would always win; of equally near nodes the
    // earliest stays.
    const auto closestToCapital = [&](const std::vector<Ref<FTUESpaceNodeContent>>& candidates) {
        Ref<FTUESpaceNodeContent> best;
        for (const auto& node : candidates) {
            if (node == capital) continue;
            if (!best || DistanceSquared(*node, *capital) < DistanceSquared(*best, *capital)) best = node;
        }
        return best;
    };
    // The count is capped at the planets there are: the first 4 of 3 planets are those 3, where an
    // uncapped range would run past the end.
    const auto first = [&](size_t count) {
        return std::vector(planets.begin(), planets.begin() + static_cast<ptrdiff_t>(std::min(count, planets.size())));
    };
    switch (position) {
        case FakeFleetPosition::AnyPlanet: return any(planets);
        case FakeFleetPosition::AnySpaceNode: return any(nodes);
        case FakeFleetPosition::CapitalPlanet: return capital;
        case FakeFleetPosition::ClosestToCapitalPlanet: return capital ? closestToCapital(planets) : nullptr;
        case FakeFleetPosition::ClosestToCapitalNode: return capital ? closestToCapital(nodes) : nullptr;
        case FakeFleetPosition::FirstPlanet: return planets.empty() ? nullptr : planets.front();
        case FakeFleetPosition::AnyFirst2Planets: return any(first(2));
        case FakeFleetPosition::AnyFirst3Planets: return any(first(3));
        case FakeFleetPosition::AnyFirst4Planets: return any(first(4));
    }
    return nullptr;
}

std::string FakeFleets::Create(const std::string& sectorId, FakeFleetPosition from, FakeFleetPosition to,
                               const std::string& faction, const std::string& shownTo) {
    const auto sector = m_world.Galaxy()->GetSector(String(sectorId));
    if (!sector) throw FakeFleetError(fmt::format("There is no sector \"{}\"", sectorId));
    const auto start = Pick(*sector, from, nullptr);
    // The start is what the second pick avoids, so a random destination differs from it wherever
    // the sector allows.
    const auto destination = start ? Pick(*sector, to, start.Get()) : nullptr;
    if (!start || !destination) {
        throw FakeFleetError(
            fmt::format("The sector \"{}\" has no node for {} to {}", sectorId, EnumName(from), EnumName(to)));
    }
    const auto& templates = TemplatesOf(m_world.Services());
    const auto configuration = templates.FindData<FactionConfigurationData>(String("factionconfig_" + faction));
    // The list must hold at least one unit, since its front is taken below.
    if (!configuration || !configuration->TrainableUnits || configuration->TrainableUnits->Units.empty()) {
        throw FakeFleetError(fmt::format("The faction \"{}\" has no ship to fly", faction));
    }
    Map<String, int64_t> units;
    units.Add(configuration->TrainableUnits->Units.front()->Unit, FleetSize);

    auto fleet = Make<FTUEFleet>();
    // A fleet reports through the host it was made with: the world's tells no one.
    const Ref<IFTUEWorldHost> host = shownTo.empty() ? nullptr : m_world.HostOf(shownTo);
    fleet->CreateNewNPCFleet(host ? *host : static_cast<IFTUEWorldHost&>(m_world), templates, String(faction), units,
                             start, nullptr);
    // The prefix is what RemoveAll knows a fake by, and the new GUID gives each fleet a fake
    // player of its own.
    const std::string owner = OwnerPrefix + NewGuid().Str();
    fleet->OwnerId = String(owner);
    // A fleet that stays only comes in from the edge of its node's hyperspace, within seconds.
    fleet->FleetSpeed = start == destination
                            ? std::max(start->HyperspaceRadius, 1.0f) / 5
                            : std::max(std::sqrt(DistanceSquared(*start, *destination)) / TripSeconds, 0.01f);
    m_world.Galaxy()->AddFleet(fleet);
    // From its start, as a computer fleet comes to its node: a fleet that stays is stationed there.
    fleet->StopActivityAndMove(start == destination ? start : destination, false);
    return owner;
}

size_t FakeFleets::RemoveAll(const std::vector<std::string>& playerIds) {
    const std::set<std::string> owners(playerIds.begin(), playerIds.end());
    // Gathered first and disbanded after, so that the walk over the galaxy's fleets does not
    // depend on what Disband does to that list.
    std::vector<Ref<FTUEFleet>> leaving;
    for (const auto& fleet : m_world.Galaxy()->Fleets) {
        const std::string owner = fleet->OwnerId.Str();
        // The prefix is tested as well as the list, so a real player's id in the request costs
        // that player no fleet.
        if (owner.starts_with(OwnerPrefix) && owners.contains(owner)) leaving.push_back(fleet);
    }
    for (const auto& fleet : leaving) fleet->Disband();
    return leaving.size();
}

void GameBackend::MountFakeFleets(Router& router) {
    // Both act for a player of a session, while the debug operations are served.
    const auto playerOf = [this](const Request& request) {
        // Comes before the session is looked up, so with debug operations off both routes refuse
        // alike, whoever asks.
        if (!ServesDebugOperations) throw DebugOperationsOff(DebugOperationsOffReason);
        return m_players.FindBySession(request.Header("Authorization"));
    };
    const auto& create = DebugEndpoint::CreateRemoteFakeFleet;
    // `playerOf` is captured by copy because the handler outlives this function, whose local it
    // is.
    Add(router, HttpMethodName(create.Verb).Str(), create.Path, [this, playerOf](const Request& request) {
        const auto player = playerOf(request);
        if (!player) return Response::Text("The session is not valid.", 401);
        const auto position = [&](const char* name) {
            const std::string& text = request.Parameters.at(name);
            const auto parsed = ParseEnum<FakeFleetPosition>(text);
            if (!parsed) throw RefusedOrder(fmt::format("\"{}\" is no fake fleet position", text));
            return *parsed;
        };
        std::string owner;
        try {
            // Of the player's own faction, so that the player's fleets do not fight them.
            owner = FakeFleets(m_live).Create(request.Parameters.at("sectorId"), position("from"), position("to"),
                                              player->Faction, player->Id);
        } catch (const FakeFleetError& error) {
            // Passes the reason on as a refused order, the same error that an unknown position
            // name raises.
            throw RefusedOrder(error.what());
        }
        m_live.Flush();
        return Response::Text(owner);
    });
    const auto& remove = DebugEndpoint::RemoveAllFakeFleets;
    Add(router, HttpMethodName(remove.Verb).Str(), remove.Path, [this, playerOf](const Request& request) {
        if (!playerOf(request)) return Response::Text("The session is not valid.", 401);
        const Json body = ParseJson(request.Body);
        // One entry that is not a string refuses the whole body before any fleet goes. An empty
        // list passes and removes nothing.
        if (!body.is_array() || !std::ranges::all_of(body, [](const Json& id) { return id.is_string(); })) {
            throw RefusedOrder("The body lists the fake players' ids");
        }
        FakeFleets(m_live).RemoveAll(body.get<std::vector<std::string>>());
        m_live.Flush();
        return Response::Json("{}");
    });
}

}  // namespace Brask::DevServer
