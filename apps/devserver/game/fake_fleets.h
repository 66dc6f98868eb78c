#pragma once

// Fleets of made-up remote players, which the client's stress tests pour into a sector to see how it copes. Each
// fleet is one of a fake player who exists only as the fleet's owner: it starts at a node of the sector that a position
// names and flies to another, and the sector's views show it as they show any other player's fleet under way. A
// sector shows another player's fleet only as it nears its node, and the fakes fly for ten minutes; so the player who
// asks for them also hears of each as of a fleet of its alliance, with its path, for the whole trip, and a client that
// takes every fleet as its alliance's, as the sector flood does, shows them all in flight.
//
//     FakeFleets fakes(world);
//     std::string owner = fakes.Create(sectorId, FakeFleetPosition::AnyPlanet, FakeFleetPosition::CapitalPlanet,
//                                      "Dominion", playerId);
//     fakes.RemoveAll({owner});
//
// Use it on the server's thread, as the world.

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/object.h"
#include "server_api/requests/i_debug_requests.h"

namespace Brask {
class FTUESectorContent;
class FTUESpaceNodeContent;
}  // namespace Brask

namespace Brask::DevServer {

class LiveWorld;

/// A request for a fake fleet that cannot be met: no such sector or position, or a sector without such a node.
BRASK_ERROR(FakeFleetError, Error);

class FakeFleets {
public:
    /// The ids of fake players begin so, and no real player's do.
    static constexpr const char* OwnerPrefix = "fake_";
    /// The ships of each fake fleet: its faction's first trainable ship.
    static constexpr int64_t FleetSize = 10;

    explicit FakeFleets(LiveWorld& world);

    /// A fake fleet's trip takes about this long, however far it goes, so that the fleets that a test pours in stay
    /// in flight while it measures them, even when it takes minutes to pour in a thousand, and yet are seen to move
    /// and leave their planets behind within the minute it measures.
    static constexpr float TripSeconds = 600;

    /// A fleet of a new fake player of `faction`, sent from one node of the sector to another; its id is the fake
    /// player's. When both positions name the same single node, it stays there. The player `shownTo` hears of the
    /// fleet as of its own fleets; no one does where it is empty or names no player.
    std::string Create(const std::string& sectorId, FakeFleetPosition from, FakeFleetPosition to,
                       const std::string& faction, const std::string& shownTo = {});
    /// Disbands the fleets of these fake players. Ids of real players, and of none, are passed over.
    /// Returns how many fleets went.
    size_t RemoveAll(const std::vector<std::string>& playerIds);

private:
    /// The node that the position names, other than `avoid` where the position leaves a choice.
    Ref<FTUESpaceNodeContent> Pick(const FTUESectorContent& sector, FakeFleetPosition position,
                                   const FTUESpaceNodeContent* avoid);

    LiveWorld& m_world;
    std::mt19937 m_random{std::random_device{}()};
};

}  // namespace Brask::DevServer
