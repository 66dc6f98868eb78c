#pragma once

#include "server_api/endpoints/operation.h"

namespace Generated::Endpoint {

/// Developer cheats, which only a development server serves, and only when it was started to. Each acts for the
/// player of the session, answers nothing, and sends what it changed as pushed records, as the game's own orders do.
/// The dev server mounts its debug routes from these same paths.
struct DebugEndpoint {
    // Items.
    static constexpr Rest<void(String, int64_t)> GrantItem{Put, "/debug/item/{item}/grant/{count}"};
    static constexpr Rest<void(String, int64_t)> RemoveItem{Put, "/debug/item/{item}/remove/{count}"};

    // The base.
    static constexpr Rest<void()> FillBase{Put, "/debug/base/fill"};
    /// The building type's name, as `BuildingType` spells it.
    static constexpr Rest<void(String, int)> SetBuildingLevel{Put, "/debug/base/building/{buildingType}/level/{level}"};
    static constexpr Rest<void()> UpdatePlayerBase{Put, "/debug/base/update"};
    /// Seconds.
    static constexpr Rest<void(int64_t)> ModifyRelocateCooldown{Put, "/debug/relocation/cooldown/{period}"};

    // Commanders and fleets.
    static constexpr Rest<void(String, String, int)> AddCommanderSkillPoints{
        Put, "/debug/player/{playerId}/commander/{commanderId}/skillPoints/{amount}"};
    /// Lands the fleet at once wherever it is going; the path is relative, as `DevRushFleet` sends it.
    static constexpr Rest<void(String)> RushFleet{Put, "debug/rushFleet/{fleetId}"};

    // Nodes and sectors.
    static constexpr Rest<void(String)> CreateBattleInPlace{Put, "/debug/spacenode/{nodeId}/battle"};
    static constexpr Rest<void(String, String)> SetPOIFaction{Put, "/debug/spacenode/{poiId}/faction/{faction}"};
    static constexpr Rest<void(String, String)> SetSectorFaction{Put, "/debug/sector/{sectorId}/faction/{faction}"};
    /// Starts a conflict at once. The body holds "urlParameters" (an object of texts: the schedule), and per round
    /// "beachheadsForRound" (planet templates) and "thresholdsForRounds" (attacker points).
    static constexpr Rest<void(String, Body<Json>)> TriggerConflict{Put, "/debug/sector/{sectorId}/conflict"};
    static constexpr Rest<void(String, int)> AddSectorConflictContribution{
        Put, "/debug/sector/{sectorId}/conflictContribution/{amount}"};

    // Fake remote fleets.
    /// A fleet of a new fake player between two nodes of the sector, which the server picks by the positions' names
    /// (`FakeFleetPosition`). The answer's body is the fake player's id, as text.
    static constexpr Rest<void(String, String, String)> CreateRemoteFakeFleet{
        Put, "/debug/sector/{sectorId}/fakeFleet/{from}/{to}"};
    /// The body lists the fake players whose fleets go.
    static constexpr Rest<void(Body<std::vector<String>>)> RemoveAllFakeFleets{Put, "/debug/fakeFleets/remove"};
};

}  // namespace Generated::Endpoint

namespace Brask {
using Generated::Endpoint::DebugEndpoint;
}
