#pragma once

#include "components/enums.h"
#include "core/enum.h"
#include "foundation/entity/entity_id.h"
#include "foundation/util/url_util.h"
#include "network/http/i_http_request_service.h"
#include "server_api/callbacks.h"

namespace Brask {

/// Where a fake remote fleet starts or goes in its sector; the server picks the node.
BRASK_ENUM(FakeFleetPosition, AnyPlanet, AnySpaceNode, CapitalPlanet, ClosestToCapitalPlanet, ClosestToCapitalNode,
           FirstPlanet, AnyFirst2Planets, AnyFirst3Planets, AnyFirst4Planets);

/// Developer cheats.
class IDebugRequests : public virtual Object {
public:
    virtual void GrantItem(const String& item, int64_t count) = 0;
    virtual void RemoveItem(const String& item, int64_t count) = 0;
    virtual void AddSectorConflictContribution(const String& sectorId, int amount) = 0;
    /// A fleet of a new fake player that flies between two nodes of the sector; `finished` hears the answer, whose
    /// body is the fake player's id. The fake players belong to no alliance: `allianceId` must be empty.
    virtual void CreateRemoteFakeFleet(const String& sectorId, FakeFleetPosition from, FakeFleetPosition to,
                                       const String& allianceId, OnRequestFinishedDelegate finished,
                                       RequestCallback errorCallback) = 0;
    /// Takes out the fleets of these fake players.
    virtual void RemoveAllFakeFleets(const std::vector<String>& playerIds) = 0;
    virtual void FillBase() = 0;
    virtual void CreateBattleInPlace(const String& nodeId) = 0;
    virtual void SetSectorFaction(const String& sectorId, const String& faction) = 0;
    virtual void SetPOIFaction(const String& poiId, const String& faction) = 0;
    virtual void AddCommanderSkillPoints(const EntityId& player, const EntityId& commander, int amount) = 0;
    virtual void ModifyRelocateCooldown(int64_t relocateCooldownPeriod) = 0;
    virtual void UpdatePlayerBase() = 0;
    virtual void SetBuildingLevel(BuildingType buildingType, int level) = 0;
    virtual void TriggerConflict(const String& sectorId, const UrlParameters& urlParameters,
                                 const std::vector<std::vector<String>>& beachheadsForRound,
                                 const std::vector<std::vector<int>>& thresholdsForRounds) = 0;
};

}  // namespace Brask
