#include "devserver/game/rally_orders.h"

#include "core/crypto.h"
#include "devserver/game_backend.h"
#include "first_session/content/ftue_fleet.h"
#include "first_session/content/ftue_galaxy_content.h"
#include "first_session/content/ftue_player_content.h"
#include "first_session/content/ftue_rally.h"
#include "first_session/content/ftue_sector_content.h"
#include "first_session/content/ftue_space_node_content.h"
#include "first_session/content/ftue_unit_stack.h"
#include "first_session/wire/alliance_fb_builder.h"
#include "first_session/wire/fb_builder_helpers.h"
#include "first_session/wire/fb_writer.h"
#include "first_session/wire/fleet_fb_builder.h"
#include "foundation/persistence/serializer.h"

namespace Brask::DevServer {
namespace {

template <class Result>
Ref<Result> Outcome(RallyOperationOutcome outcome) {
    auto result = Make<Result>();
    result->Outcome = outcome;
    return result;
}

/// The fleets that a rally takes, as its record tells the clients.
constexpr size_t MaxRallySlots = 5;

bool InAllianceOf(const FTUEPlayerContent& player, const FTUERally& rally) {
    return !rally.AllianceId.IsNullOrEmpty() && !player.Alliance.IsNull() && player.Alliance == rally.AllianceId;
}

/// Who hears of a rally: its leader, each player with a fleet in it, the members of its alliance, who may join it, and
/// its gathering sector.
std::vector<String> Audience(LiveWorld& world, const FTUERally& rally) {
    std::vector<String> audience{rally.OwnerId};
    for (const auto& fleet : rally.Fleets) {
        if (fleet && !Contains(audience, fleet->OwnerId)) audience.push_back(fleet->OwnerId);
    }
    for (const auto& id : world.PlayerIds()) {
        const auto player = world.FindPlayer(id);
        if (player && InAllianceOf(*player, rally) && !Contains(audience, player->Id)) audience.push_back(player->Id);
    }
    if (rally.GatheringNode && rally.GatheringNode->Sector()) audience.push_back(rally.GatheringNode->Sector()->Id);
    return audience;
}

/// Takes the rally out of the galaxy and off the views of those who heard of it.
void Remove(LiveWorld& world, const Ref<FTUERally>& rally, const std::vector<String>& audience) {
    world.Galaxy()->RemoveRally(rally);
    for (const auto& destination : audience) {
        world.Queue(destination,
                    BuildMessage(128, [&](auto& fbb) { return FBBuilderHelpers::BuildDeleteMessage(fbb, rally->Id); }),
                    MessageTypes::DeleteMessage);
    }
}

}  // namespace

RallyOrders::RallyOrders(LiveWorld& world, std::string playerId)
    : m_world(world),
      m_playerId(std::move(playerId)),
      m_player(world.FindPlayer(m_playerId)),
      m_host(world.HostOf(m_playerId)) {
    if (!m_player || !m_host) throw RefusedOrder("The player has no place in the galaxy");
}

Ref<FTUEFleet> RallyOrders::OwnFleet(const std::string& fleetId) const {
    const auto fleet = m_world.Galaxy()->GetFleet(String(fleetId));
    if (!fleet) throw RefusedOrder(fmt::format("There is no fleet \"{}\"", fleetId));
    if (fleet->OwnerId != m_player->Id) throw ForeignEntityOrder(fmt::format("The fleet \"{}\" is not yours", fleetId));
    return fleet;
}

Ref<FTUERally> RallyOrders::Rally(const std::string& rallyId) const {
    const auto rally = m_world.Galaxy()->GetRally(String(rallyId));
    if (!rally) throw RefusedOrder(fmt::format("There is no rally \"{}\"", rallyId));
    return rally;
}

bool RallyOrders::TakesPart(const FTUERally& rally) const {
    if (rally.OwnerId == m_player->Id) return true;
    return std::ranges::any_of(rally.Fleets,
                               [&](const auto& fleet) { return fleet && fleet->OwnerId == m_player->Id; });
}

void RallyOrders::Publish(LiveWorld& world, const FTUERally& rally) {
    for (const auto& destination : Audience(world, rally)) {
        Describe(rally, [&](FinishedBuffer message, MessageTypes type) {
            world.Queue(destination, std::move(message), type);
        });
    }
}

void RallyOrders::Describe(const FTUERally& rally, const std::function<void(FinishedBuffer, MessageTypes)>& add) {
    add(BuildMessage(512, [&](auto& fbb) { return AllianceFBBuilder::BuildRally(fbb, rally); }),
        MessageTypes::RallySummary);
    // Whoever sees the rally sees what each of its fleets brings.
    for (const auto& fleet : rally.Fleets) {
        if (!fleet) continue;
        add(BuildMessage(1024, [&](auto& fbb) { return FleetFBBuilder::BuildActiveFleet(fbb, *fleet); }),
            MessageTypes::FleetSummary);
        add(BuildMessage(1024, [&](auto& fbb) { return FleetFBBuilder::BuildActiveFleetUnit(fbb, *fleet); }),
            MessageTypes::FleetUnitStacks);
    }
}

void RallyOrders::StepAll(LiveWorld& world) {
    if (!world.Galaxy()) return;
    const auto rallies = world.Galaxy()->RallyList;
    for (const auto& rally : rallies) {
        if (!rally || rally->CurrentPhase == RallyPhase::Gathering) continue;
        std::vector<Ref<FTUEFleet>> fleets;
        for (const auto& fleet : rally->Fleets) {
            if (fleet && world.Galaxy()->GetFleet(fleet->Id)) fleets.push_back(fleet);
        }
        if (rally->CurrentPhase == RallyPhase::Launched) {
            // Arrived once every fleet that is left is at the destination, fighting or not.
            const bool arrived = std::ranges::all_of(fleets, [&](const auto& fleet) {
                return fleet->StationedLocation() == rally->TargetNode && fleet->Activity != FleetActivity::Moving;
            });
            if (!arrived) continue;
            rally->CurrentPhase = RallyPhase::Arrived;
            // Its fleets are their players' own again.
            for (const auto& fleet : fleets) fleet->IsRallyFleet = false;
            Publish(world, *rally);
        } else if (std::ranges::none_of(fleets, [](const auto& f) { return f->Activity == FleetActivity::Combat; })) {
            // Its fight over, the rally is done.
            Remove(world, rally, Audience(world, *rally));
        }
    }
}

Bytes RallyOrders::Snapshot(LiveWorld& world, const std::string& playerId, const std::string& destination) {
    const auto player = world.FindPlayer(playerId);
    if (!player || destination != "/brask/player/" + playerId || !world.Galaxy()) return {};
    MessageBuffers bytes;
    MessageTypeList types;
    for (const auto& rally : world.Galaxy()->RallyList) {
        if (!rally) continue;
        const bool concerns =
            rally->OwnerId == player->Id || InAllianceOf(*player, *rally) ||
            std::ranges::any_of(rally->Fleets, [&](const auto& f) { return f && f->OwnerId == player->Id; });
        if (!concerns) continue;
        Describe(*rally, [&](FinishedBuffer message, MessageTypes type) {
            bytes.push_back(std::move(message));
            types.push_back(type);
        });
    }
    return bytes.empty() ? Bytes() : FBWriter::ToBytes(bytes, types);
}

Ref<RallyCreateResultData> RallyOrders::Create(const std::string& fleetId, const std::string& destinationNodeId,
                                               RallyType type) {
    const auto fleet = OwnFleet(fleetId);
    const auto destination = m_world.Galaxy()->GetSpaceNode(String(destinationNodeId));
    if (!destination) return Outcome<RallyCreateResultData>(RallyOperationOutcome::InvalidDestination);
    // The server carries alliance rallies; a faction rally needs an item that it does not hand out.
    if (type != RallyType::Alliance)
        return Outcome<RallyCreateResultData>(RallyOperationOutcome::FactionRallyConsumableError);
    const auto gathering = fleet->StationedLocation();
    if (!gathering || fleet->Activity != FleetActivity::Idle || fleet->IsRallyFleet) {
        return Outcome<RallyCreateResultData>(RallyOperationOutcome::InvalidFleet);
    }
    if (gathering == destination) return Outcome<RallyCreateResultData>(RallyOperationOutcome::InvalidDestination);

    auto rally = Make<FTUERally>();
    rally->Id = NewGuid();
    rally->OwnerId = m_player->Id;
    // A player without an alliance leads a rally of no alliance.
    rally->AllianceId = m_player->Alliance.IsNull() ? String("") : m_player->Alliance;
    rally->GatheringNodeId = gathering->Id;
    rally->TargetNodeId = destination->Id;
    // The rally runs on the world, which has no alliance views: the rally tells its own audience (`Publish`).
    rally->SetupUnsavedReferences(m_world);
    m_world.Galaxy()->AddRally(rally);
    fleet->IsRallyFleet = true;
    rally->AddFleet(fleet);
    Publish(m_world, *rally);
    auto result = Outcome<RallyCreateResultData>(RallyOperationOutcome::Success);
    result->RallyId = RuntimeEntityRef(EntityId(rally->Id));
    return result;
}

Ref<RallyJoinResultData> RallyOrders::Join(const std::string& rallyId, const std::string& fleetId) {
    const auto rally = Rally(rallyId);
    const auto fleet = OwnFleet(fleetId);
    if (fleet->IsRallyFleet || fleet->Activity == FleetActivity::Combat || Contains(rally->FleetIds, fleet->Id)) {
        return Outcome<RallyJoinResultData>(RallyOperationOutcome::InvalidFleet);
    }
    if (const auto refused = RefusesJoining(*rally)) return Outcome<RallyJoinResultData>(*refused);
    fleet->IsRallyFleet = true;
    fleet->SendFleet(rally->GatheringNode);
    rally->AddFleet(fleet);
    Publish(m_world, *rally);
    return Outcome<RallyJoinResultData>(RallyOperationOutcome::Success);
}

Ref<RallyJoinResultData> RallyOrders::JoinWithNewFleet(const std::string& rallyId,
                                                       const FleetCreateParamsData& params) {
    const auto rally = Rally(rallyId);
    // Refused before the fleet is built, so that a refusal builds nothing.
    if (const auto refused = RefusesJoining(*rally)) return Outcome<RallyJoinResultData>(*refused);
    const auto launched = FleetOrders(m_world, m_playerId).Launch(rally->GatheringNodeId.Str(), params);
    return Join(rallyId, launched->FleetId.ToString().Str());
}

std::optional<RallyOperationOutcome> RallyOrders::RefusesJoining(const FTUERally& rally) const {
    if (rally.CurrentPhase != RallyPhase::Gathering) return RallyOperationOutcome::InvalidPhase;
    // An alliance's rally takes the fleets of its members only, and no more than its slots.
    if (!rally.AllianceId.IsNullOrEmpty() && !InAllianceOf(*m_player, rally))
        return RallyOperationOutcome::NotInAlliance;
    if (rally.FleetIds.size() >= MaxRallySlots) return RallyOperationOutcome::InvalidPhase;
    return std::nullopt;
}

Ref<RallyLaunchResultData> RallyOrders::Launch(const std::string& rallyId) {
    const auto rally = Rally(rallyId);
    if (rally->OwnerId != m_player->Id) return Outcome<RallyLaunchResultData>(RallyOperationOutcome::NotRallyLeader);
    if (rally->CurrentPhase != RallyPhase::Gathering)
        return Outcome<RallyLaunchResultData>(RallyOperationOutcome::InvalidPhase);
    rally->LaunchRally();
    Publish(m_world, *rally);
    return Outcome<RallyLaunchResultData>(RallyOperationOutcome::Success);
}

Ref<RallyCancelResultData> RallyOrders::Cancel(const std::string& rallyId) {
    const auto rally = Rally(rallyId);
    if (rally->OwnerId != m_player->Id) return Outcome<RallyCancelResultData>(RallyOperationOutcome::NotRallyLeader);
    const auto audience = Audience(m_world, *rally);
    for (const auto& fleet : rally->Fleets) {
        if (fleet) fleet->IsRallyFleet = false;
    }
    Remove(m_world, rally, audience);
    return Outcome<RallyCancelResultData>(RallyOperationOutcome::Success);
}

Ref<UnitStackListData> RallyOrders::FleetDetails(const GetFleetUnitStacksParamData& params) const {
    auto answer = Make<UnitStackListData>();
    for (const auto& ref : params.FleetIds) {
        const auto fleet = m_world.Galaxy()->GetFleet(ref.EntityId().Id());
        if (!fleet) continue;
        bool visible = fleet->OwnerId == m_player->Id;
        for (const auto& rally : m_world.Galaxy()->RallyList) {
            if (rally && Contains(rally->FleetIds, fleet->Id) && TakesPart(*rally)) visible = true;
        }
        if (!visible) continue;
        for (const auto& stack : fleet->Units) {
            if (!stack) continue;
            auto status = Make<UnitStatusData>();
            status->Unit = stack->Type;
            status->TotalActiveCount = stack->ActiveCount;
            answer->FleetStacks.push_back(status);
        }
    }
    return answer;
}

}  // namespace Brask::DevServer

namespace Brask::DevServer {

// The routes of the rally orders, beside the rules they call.
void GameBackend::MountRallies(Router& router) {
    const auto answer = [](const auto& record) { return ParseJson(Serializer::Serialize(record).Str()); };
    AddOrder(router, "PUT", "/rally/create/{fleet}/{node}/{type}",
             [this, answer](Player& player, const Request& request) {
                 const auto type = ParseEnum<RallyType>(request.Parameters.at("type"));
                 if (!type)
                     throw RefusedOrder(fmt::format("There is no rally type \"{}\"", request.Parameters.at("type")));
                 return answer(RallyOrders(m_live, player.Id)
                                   .Create(request.Parameters.at("fleet"), request.Parameters.at("node"), *type));
             });
    AddOrder(router, "PUT", "/rally/join/{rally}/{fleet}", [this, answer](Player& player, const Request& request) {
        return answer(
            RallyOrders(m_live, player.Id).Join(request.Parameters.at("rally"), request.Parameters.at("fleet")));
    });
    AddOrder(router, "PUT", "/rally/join/{rally}", [this, answer](Player& player, const Request& request) {
        const auto params = Serializer::Deserialize<Ref<FleetCreateParamsData>>(request.Body);
        if (!params) throw RefusedOrder("A new fleet for the rally needs its commander and ships");
        return answer(RallyOrders(m_live, player.Id).JoinWithNewFleet(request.Parameters.at("rally"), *params));
    });
    AddOrder(router, "PUT", "/rally/launch/{rally}", [this, answer](Player& player, const Request& request) {
        return answer(RallyOrders(m_live, player.Id).Launch(request.Parameters.at("rally")));
    });
    AddOrder(router, "PUT", "/rally/cancel/{rally}", [this, answer](Player& player, const Request& request) {
        return answer(RallyOrders(m_live, player.Id).Cancel(request.Parameters.at("rally")));
    });
    AddOrder(router, "POST", "/rally/getRallyFleetDetails", [this, answer](Player& player, const Request& request) {
        const auto params = Serializer::Deserialize<Ref<GetFleetUnitStacksParamData>>(request.Body);
        if (!params) throw RefusedOrder("The fleet details need the fleets asked about");
        return answer(RallyOrders(m_live, player.Id).FleetDetails(*params));
    });
}

}  // namespace Brask::DevServer
