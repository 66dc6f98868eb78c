/*
 * Counts ships by visible condition, for a single stack or for status totals. Both
 * ComputeVisualCounts overloads go through CountShips, which uses the health state split of
 * FleetEntityUtil with a unit hull of 1, so that hull points become ship counts.
 */
#include "components/instances/unit_stack_extensions.h"

#include "components/instances/fleet_entity_util.h"

namespace Brask {
namespace {

void CountShips(int64_t original, int64_t active, double maxHealth, double currentHealth, int64_t& healthy,
                int64_t& damaged, int64_t& destroyed) {
    Map<HealthState, int64_t> counts;
    FleetEntityUtil::AddHealthStates(original, active, 1, (maxHealth - currentHealth) / maxHealth, counts);
    // At can be used because AddHealthStates enters all four states, even those with no ships.
    healthy = counts.At(HealthState::Healthy);
    // Critical ships are shown as damaged. With 10 ships, 8 active and 0.55 lost, the result is 1
    // healthy, 7 damaged and 2 destroyed.
    damaged = counts.At(HealthState::Damaged) + counts.At(HealthState::Critical);
    destroyed = counts.At(HealthState::Destroyed);
}

}  // namespace

void UnitStackDataExtension::ComputeVisualCounts(const UnitStackData& data, int64_t& healthy, int64_t& damaged,
                                                 int64_t& destroyed) {
    CountShips(data.OriginalCount, data.ActiveCount, data.MaxHealth, data.CurrentHealth, healthy, damaged, destroyed);
}

void UnitStatusDataExtension::ComputeVisualCounts(const UnitStatusData& data, int64_t& healthy, int64_t& damaged,
                                                  int64_t& destroyed) {
    CountShips(data.TotalOriginalCount, data.TotalActiveCount, data.TotalMaxHealth, data.TotalCurrentHealth, healthy,
               damaged, destroyed);
}

Ref<UnitStatusData> UnitStatusDataExtension::Clone(const UnitStatusData& data) {
    return Make<UnitStatusData>(data);
}

}  // namespace Brask
