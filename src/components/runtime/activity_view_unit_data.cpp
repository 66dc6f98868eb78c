/*
 * Holds the counts and health of one unit type, taken from a stack, a status or a combat state,
 * and turns them into ship counts for display. Merge adds up the raw numbers and
 * ComputeVisualCounts derives the split from them on each call, so the split follows the combined
 * loss.
 */
#include "components/runtime/activity_view_unit_data.h"

#include "components/instances/combat_state.h"
#include "components/instances/fleet_entity_util.h"
#include "components/messages/unit_stacks.h"

namespace Brask {

ActivityViewUnitData::ActivityViewUnitData(String unit, int64_t activeCount, int64_t originalCount,
                                           double currentHealth, double maxHealth)
    : Unit(std::move(unit)),
      ActiveCount(activeCount),
      OriginalCount(originalCount),
      CurrentHealth(currentHealth),
      MaxHealth(maxHealth) {}

ActivityViewUnitData::ActivityViewUnitData(const UnitStackData& stack)
    : ActivityViewUnitData(stack.Type, stack.ActiveCount, stack.OriginalCount, stack.CurrentHealth, stack.MaxHealth) {}

ActivityViewUnitData::ActivityViewUnitData(const UnitStatusData& status)
    : ActivityViewUnitData(status.Unit, status.TotalActiveCount, status.TotalOriginalCount, status.TotalCurrentHealth,
                           status.TotalMaxHealth) {}

ActivityViewUnitData::ActivityViewUnitData(String unit, const UnitTypeCombatState& state)
    : ActivityViewUnitData(std::move(unit), state.ActiveCount, state.OriginalCount, state.CurrentHealth,
                           state.MaxHealth) {}

// The unit names are not compared and this one's name stays, so the caller has to pair up matching
// types.
void ActivityViewUnitData::Merge(const Ref<ActivityViewUnitData>& other) {
    if (!other) return;
    ActiveCount += other->ActiveCount;
    OriginalCount += other->OriginalCount;
    CurrentHealth += other->CurrentHealth;
    MaxHealth += other->MaxHealth;
}

void ActivityViewUnitData::ComputeVisualCounts(int64_t& healthy, int64_t& damaged, int64_t& destroyed) const {
    // After merging 50 of 100 with 300 of 300, the ratio is 50 / 400 = 0.125, not the mean of the
    // two ratios.
    const double damageTakenRatio = MaxHealth == 0 ? 0 : (MaxHealth - CurrentHealth) / MaxHealth;
    Map<HealthState, int64_t> counts;
    // A unit hull of 1 makes the totals plain ship counts.
    FleetEntityUtil::AddHealthStates(OriginalCount, ActiveCount, 1, damageTakenRatio, counts);
    healthy = counts.GetOrDefault(HealthState::Healthy);
    damaged = counts.GetOrDefault(HealthState::Damaged) + counts.GetOrDefault(HealthState::Critical);
    destroyed = counts.GetOrDefault(HealthState::Destroyed);
}

}  // namespace Brask
