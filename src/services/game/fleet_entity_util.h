#pragma once

#include "core/containers.h"
#include "core/enum.h"

namespace Brask {

BRASK_ENUM(HealthState, Healthy, Damaged, Critical, Destroyed);

/// How a fleet's ships are counted for display.
namespace FleetEntityUtil {

/// Adds the hull of a stack's ships to the total of each health state.
void AddHealthStates(int64_t originalCount, int64_t activeCount, int64_t unitHull, double damageTakenRatio,
                     Map<HealthState, int64_t>& outStatesCounts);

/// Splits the ships of a stack that are not destroyed into whole numbers.
void RoundHealthStateCounts(double atLeastCriticalPortion, int64_t destroyedCount, int64_t originalCount,
                            int64_t& damagedCount, int64_t& criticalCount, int64_t& healthyCount);

}  // namespace FleetEntityUtil
}  // namespace Brask
