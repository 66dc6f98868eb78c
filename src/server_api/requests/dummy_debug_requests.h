#pragma once

#include "foundation/service_context.h"
#include "server_api/requests/i_debug_requests.h"

namespace Brask {

/// The cheats of a client that has none: each throws `NotSupportedError`.
class DummyDebugRequests final : public IDebugRequests {
public:
    void GrantItem(const String& item, int64_t count) override;
    void RemoveItem(const String& item, int64_t count) override;
    void AddSectorConflictContribution(const String& sectorId, int amount) override;
    void CreateRemoteFakeFleet(const String& sectorId, FakeFleetPosition from, FakeFleetPosition to,
                               const String& allianceId, OnRequestFinishedDelegate finished,
                               RequestCallback errorCallback) override;
    void RemoveAllFakeFleets(const std::vector<String>& playerIds) override;
    void FillBase() override;
    void CreateBattleInPlace(const String& nodeId) override;
    void SetSectorFaction(const String& sectorId, const String& faction) override;
    void SetPOIFaction(const String& poiId, const String& faction) override;
    void AddCommanderSkillPoints(const EntityId& player, const EntityId& commander, int amount) override;
    void ModifyRelocateCooldown(int64_t relocateCooldownPeriod) override;
    void UpdatePlayerBase() override;
    void SetBuildingLevel(BuildingType buildingType, int level) override;
    void TriggerConflict(const String& sectorId, const UrlParameters& urlParameters,
                         const std::vector<std::vector<String>>& beachheadsForRound,
                         const std::vector<std::vector<int>>& thresholdsForRounds) override;
};

/// Chooses the cheats that this client offers: the real ones (`DebugRequests`) in a build with the in-game test
/// automation, which is a development build, and none in one without it.
struct DebugRequestCreator {
    static Ref<IDebugRequests> CreateDebugRequests(IServiceContext& services);
};

}  // namespace Brask
