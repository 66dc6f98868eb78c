/*
 * Stands in for the debug request interface in tests: the overrides format their calls through one
 * private template, which appends the text to a public list, so a test can compare plain strings
 * in call order. Delegates and callbacks passed in are dropped uncalled, so code that waits for an
 * answer gets none from here.
 */
#pragma once

#include <fmt/format.h>

#include <functional>
#include <vector>

#include "server_api/requests/i_debug_requests.h"

namespace Brask {

/// Keeps each cheat asked for as a line, its name and its arguments ("GrantItem gold 5"), and sends nothing. A grant
/// is also handed to `OnGrant`, through which a test makes the items arrive.
class RecordingDebugRequests final : public IDebugRequests {
public:
    void GrantItem(const String& item, int64_t count) override {
        Keep("GrantItem {} {}", item, count);
        // The line is already in `Sent` when the hook runs, so a hook that looks there finds this
        // grant. The test for an empty hook matters because calling an empty std::function throws.
        if (OnGrant) OnGrant(item, count);
    }
    void RemoveItem(const String& item, int64_t count) override { Keep("RemoveItem {} {}", item, count); }
    void AddSectorConflictContribution(const String& sectorId, int amount) override {
        Keep("AddSectorConflictContribution {} {}", sectorId, amount);
    }
    void CreateRemoteFakeFleet(const String& sectorId, FakeFleetPosition from, FakeFleetPosition to, const String&,
                               OnRequestFinishedDelegate, RequestCallback) override {
        Keep("CreateRemoteFakeFleet {} {} {}", sectorId, EnumName(from), EnumName(to));
    }
    void RemoveAllFakeFleets(const std::vector<String>& playerIds) override {
        Keep("RemoveAllFakeFleets {}", CountOf(playerIds));
    }
    void FillBase() override { Keep("FillBase"); }
    void CreateBattleInPlace(const String& nodeId) override { Keep("CreateBattleInPlace {}", nodeId); }
    void SetSectorFaction(const String& sectorId, const String& faction) override {
        Keep("SetSectorFaction {} {}", sectorId, faction);
    }
    void SetPOIFaction(const String& poiId, const String& faction) override {
        Keep("SetPOIFaction {} {}", poiId, faction);
    }
    void AddCommanderSkillPoints(const EntityId&, const EntityId& commander, int amount) override {
        // The first id is left out of the line; a commander "c1" given 5 points reads
        // "AddCommanderSkillPoints c1 5".
        Keep("AddCommanderSkillPoints {} {}", commander.Id(), amount);
    }
    void ModifyRelocateCooldown(int64_t period) override { Keep("ModifyRelocateCooldown {}", period); }
    void UpdatePlayerBase() override { Keep("UpdatePlayerBase"); }
    void SetBuildingLevel(BuildingType buildingType, int level) override {
        Keep("SetBuildingLevel {} {}", EnumName(buildingType), level);
    }
    void TriggerConflict(const String& sectorId, const UrlParameters&, const std::vector<std::vector<String>>&,
                         const std::vector<std::vector<int>>&) override {
        Keep("TriggerConflict {}", sectorId);
    }

    // Grows in call order and is never emptied here, so a test that checks one step clears it
    // first or compares the tail.
    std::vector<String> Sent;
    std::function<void(const String& item, int64_t count)> OnGrant;

private:
    template <class... Args>
    void Keep(fmt::format_string<Args...> line, Args&&... arguments) {
        Sent.push_back(fmt::format(line, std::forward<Args>(arguments)...));
    }
};

}  // namespace Brask
