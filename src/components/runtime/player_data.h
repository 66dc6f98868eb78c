#pragma once

#include "components/forward.h"
#include "core/containers.h"
#include "foundation/entity/data.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/entity/runtime_entity_ref.h"

namespace Brask {

/// The local player's commanders, sorted by status and then by name.
class LocalPlayerCommandersData final : public RuntimeOnlyData<LocalPlayerCommandersData> {
public:
    EntityList AllCommanders;
    EntityList DeployedCommanders;
    int FleetCountInCombat = 0;
};

/// Whose side a fleet is on.
class PlayerOwnershipData final : public RuntimeOnlyData<PlayerOwnershipData> {
public:
    bool IsFriendly() const { return BelongsToLocalPlayer || BelongsToLocalPlayerAlliance; }

    bool BelongsToLocalPlayer = false;
    bool BelongsToLocalPlayerAlliance = false;
};

/// On the local player while its alliance's entity exists.
class PlayerAlliancePermissionsData final : public RuntimeOnlyData<PlayerAlliancePermissionsData> {
public:
    bool IsLeader = false;
};

/// The local player's share in a special project.
class PlayerSpecialProjectRuntimeData final : public RuntimeOnlyData<PlayerSpecialProjectRuntimeData> {
public:
    void UpdateFromPlayerData(const PlayerSpecialProjectData& playerProjectData);

    int64_t PlayerPointsEarned = 0;
    bool IsActive = false;
    bool DialogViewed = false;
    Map<RuntimeEntityRef, Ref<PlayerSpecialProjectMissionInfoData>> Missions;
    Map<String, float> CachedDynamicRules;
};

}  // namespace Brask
