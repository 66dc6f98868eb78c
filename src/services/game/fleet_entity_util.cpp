/*
 * Estimates how many ships of a stack are healthy, damaged, critical or destroyed from its losses
 * and its share of damage, and adds their hull to running totals. The map is added to, not reset,
 * so several stacks can be summed with one call each.
 */
#include "services/game/fleet_entity_util.h"

#include "core/numbers.h"

namespace Brask::FleetEntityUtil {

void AddHealthStates(int64_t originalCount, int64_t activeCount, int64_t unitHull, double damageTakenRatio,
                     Map<HealthState, int64_t>& outStatesCounts) {
    const int64_t destroyed = WrappingSubtract(originalCount, activeCount);
    int64_t damaged = 0, critical = 0, healthy = 0;
    RoundHealthStateCounts(damageTakenRatio, destroyed, originalCount, damaged, critical, healthy);

    const auto add = [&](HealthState state, int64_t count) {
        int64_t& total = outStatesCounts.GetOrAdd(state);
        total = WrappingAdd(total, WrappingMultiply(count, unitHull));
    };
    add(HealthState::Healthy, healthy);
    add(HealthState::Damaged, damaged);
    add(HealthState::Critical, critical);
    add(HealthState::Destroyed, destroyed);
}

void RoundHealthStateCounts(double atLeastCriticalPortion, int64_t destroyedCount, int64_t originalCount,
                            int64_t& damagedCount, int64_t& criticalCount, int64_t& healthyCount) {
    constexpr double lightDamage = 0.333, heavyDamage = 0.667;
    const int64_t survivors = WrappingSubtract(originalCount, destroyedCount);
    const double original = static_cast<double>(originalCount);
    // With no original ships this floating-point division gives NaN or infinity, which the count
    // test below keeps out of use.
    const double destroyedPortion = static_cast<double>(destroyedCount) / original;

    damagedCount = criticalCount = 0;
    // When the destroyed ships already account for the damage, the survivors are left healthy.
    if (originalCount != 0 && destroyedPortion < atLeastCriticalPortion) {
        // The damage beyond the destroyed ships, in ships. With 10 ships, 2 destroyed and a
        // portion of 0.45 it is 2.5: 2 critical, 3 damaged and 3 healthy.
        const double ships = original * (atLeastCriticalPortion - destroyedPortion);
        const bool isHeavy = atLeastCriticalPortion >= heavyDamage;
        criticalCount = isHeavy ? CeilToInt(ships) : FloorToInt(ships);
        if (atLeastCriticalPortion < lightDamage) {
            damagedCount = RoundToInt(ships);
        } else {
            const int64_t wanted = isHeavy ? FloorToInt(ships) : CeilToInt(ships);
            // The critical ships are served first. With 10 ships, 2 destroyed and 0.75, the 5.5
            // ships give 6 critical, and only 2 of the 5 wanted damaged ones remain.
            damagedCount = std::min(wanted, WrappingSubtract(survivors, criticalCount));
        }
    }
    // Healthy is the remainder, so the three counts add up to the survivors despite the rounding.
    healthyCount = WrappingSubtract(WrappingSubtract(survivors, criticalCount), damagedCount);
}

}  // namespace Brask::FleetEntityUtil
