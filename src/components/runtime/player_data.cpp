/*
 * Overwrites the runtime component's five fields with those of the player's project data, so
 * nothing from an earlier update is left behind or merged.
 */
#include "components/runtime/player_data.h"

#include "components/messages/jobs.h"

namespace Brask {

void PlayerSpecialProjectRuntimeData::UpdateFromPlayerData(const PlayerSpecialProjectData& playerProjectData) {
    PlayerPointsEarned = playerProjectData.PointsEarned;
    IsActive = playerProjectData.IsActive;
    DialogViewed = playerProjectData.DialogViewed;
    Missions = playerProjectData.Missions;
    CachedDynamicRules = playerProjectData.CachedDynamicRules;
}

}  // namespace Brask
