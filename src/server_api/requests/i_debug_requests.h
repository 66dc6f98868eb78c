#pragma once

#include "components/enums.h"
#include "foundation/entity/entity_id.h"
#include "foundation/util/url_util.h"
#include "server_api/callbacks.h"

namespace Brask {

/// Developer cheats.
class IDebugRequests : public virtual Object {
public:
    virtual void GrantItem(const String& item, int64_t count) = 0;
    virtual void RemoveItem(const String& item, int64_t count) = 0;
    virtual void AddSectorConflictContribution(const String& sectorId, int amount) = 0;
    virtual void CreateRemoteFakeFleet(const Ref<SectorPositionData>& from, const Ref<SectorPositionData>& to,
                                       const String& allianceId, Action callback) = 0;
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
