#pragma once

#include "components/forward.h"
#include "core/containers.h"
#include "core/enum.h"
#include "core/object.h"

namespace Brask {

class IServiceContext;
class RuntimeEntity;
class UnitTypeCombatState;

BRASK_ENUM(HealthState, Healthy, Damaged, Critical, Destroyed);

/// Totals over the active ships of one or more fleets.
struct FleetUnitInfo {
    void AddInfo(const FleetUnitInfo& other);

    /// Hangar space taken: each ship counted by its size.
    int Size = 0;
    /// Ships, each counted once.
    int Ships = 0;
    int64_t Hull = 0;
    float MiningRate = 0;  ///< Per second.
    double CurrentHealth = 0;
    double OriginalHealth = 0;
    Map<HealthState, int64_t> FleetHealth;  ///< Hull points.
};

/// How a fleet's ships are counted for display.
namespace FleetEntityUtil {

/// Where given, adds the totals to `aggregatedValues` and appends each stack's type and active count to the list.
FleetUnitInfo GetFleetUnitInfo(const RuntimeEntity& fleet, IServiceContext& services,
                               FleetUnitInfo* aggregatedValues = nullptr,
                               std::vector<Ref<ItemWithAmountData>>* outAssignedUnits = nullptr);

void AddHealthStates(const UnitStackData& unitStack, int64_t unitHull, Map<HealthState, int64_t>& outStatesCounts);
void AddHealthStates(const UnitTypeCombatState& combatState, int64_t unitHull,
                     Map<HealthState, int64_t>& outStatesCounts);
/// Adds the hull of a stack's ships to the total of each health state.
void AddHealthStates(int64_t originalCount, int64_t activeCount, int64_t unitHull, double damageTakenRatio,
                     Map<HealthState, int64_t>& outStatesCounts);

/// Splits the ships of a stack that are not destroyed into whole numbers.
void RoundHealthStateCounts(double atLeastCriticalPortion, int64_t destroyedCount, int64_t originalCount,
                            int64_t& damagedCount, int64_t& criticalCount, int64_t& healthyCount);

}  // namespace FleetEntityUtil
}  // namespace Brask
