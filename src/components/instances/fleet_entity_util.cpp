/*
 * Totals a fleet's unit stacks and expresses the hull a stack has lost as whole ships that are
 * healthy, damaged, critical or destroyed. The AddHealthStates overloads for stacks and combat
 * states work out the damage ratio and hand it to the general one, which lets
 * RoundHealthStateCounts split the survivors and then weights each count by the hull of one unit.
 * GetFleetUnitInfo repeats this for each stack with a known definition, so the health map builds
 * up over the fleet.
 */
#include "components/instances/fleet_entity_util.h"

#include "components/common.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/items.h"
#include "components/instances/combat_state.h"
#include "components/messages/fleets.h"
#include "components/messages/unit_stacks.h"
#include "core/numbers.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"

namespace Brask::FleetEntityUtil {
namespace {

// A stack with no maximum health counts as undamaged, which avoids dividing by zero. With 150 of
// 200 left, the ratio is 0.25.
double DamageTakenRatio(double currentHealth, double maxHealth) {
    return maxHealth == 0 ? 0 : (maxHealth - currentHealth) / maxHealth;
}

}  // namespace

void AddHealthStates(int64_t originalCount, int64_t activeCount, int64_t unitHull, double damageTakenRatio,
                     Map<HealthState, int64_t>& outStatesCounts) {
    const int64_t destroyed = WrappingSubtract(originalCount, activeCount);
    int64_t damaged = 0, critical = 0, healthy = 0;
    RoundHealthStateCounts(damageTakenRatio, destroyed, originalCount, damaged, critical, healthy);

    // The entry is created even for a count of 0, so all four states are present afterwards and
    // can be read with At. Existing totals are added to, not replaced.
    const auto add = [&](HealthState state, int64_t count) {
        int64_t& total = outStatesCounts.GetOrAdd(state);
        total = WrappingAdd(total, WrappingMultiply(count, unitHull));
    };
    add(HealthState::Healthy, healthy);
    add(HealthState::Damaged, damaged);
    add(HealthState::Critical, critical);
    add(HealthState::Destroyed, destroyed);
}

// The portion is the share of the whole stack's hull that is lost, destroyed ships included. Only
// the loss that the destroyed ships do not explain is spread over the survivors.
void RoundHealthStateCounts(double atLeastCriticalPortion, int64_t destroyedCount, int64_t originalCount,
                            int64_t& damagedCount, int64_t& criticalCount, int64_t& healthyCount) {
    constexpr double lightDamage = 0.333, heavyDamage = 0.667;
    const int64_t survivors = WrappingSubtract(originalCount, destroyedCount);
    const double original = static_cast<double>(originalCount);
    const double destroyedPortion = static_cast<double>(destroyedCount) / original;

    damagedCount = criticalCount = 0;
    // When the destroyed ships account for the entire loss, both counts stay 0 and all survivors
    // are healthy.
    if (originalCount != 0 && destroyedPortion < atLeastCriticalPortion) {
        // The remaining loss, measured in ships. With 10 ships, 2 destroyed and 0.55 lost, this is
        // 10 * (0.55 - 0.2) = 3.5, which gives 3 critical, 4 damaged and 1 healthy.
        const double ships = original * (atLeastCriticalPortion - destroyedPortion);
        const bool isHeavy = atLeastCriticalPortion >= heavyDamage;
        criticalCount = isHeavy ? CeilToInt(ships) : FloorToInt(ships);
        if (atLeastCriticalPortion < lightDamage) {
            damagedCount = RoundToInt(ships);
        } else {
            const int64_t wanted = isHeavy ? FloorToInt(ships) : CeilToInt(ships);
            // The cap keeps the healthy count from going negative. With 10 ships, 4 destroyed and
            // 0.75 lost, 3.5 ships become 4 critical, and only 2 of the 3 wanted damaged ships are
            // left among the 6 survivors.
            damagedCount = std::min(wanted, WrappingSubtract(survivors, criticalCount));
        }
    }
    // Taking the remainder makes the three counts add up to the survivors, whatever the rounding
    // did.
    healthyCount = WrappingSubtract(WrappingSubtract(survivors, criticalCount), damagedCount);
}

void AddHealthStates(const UnitStackData& unitStack, int64_t unitHull, Map<HealthState, int64_t>& outStatesCounts) {
    AddHealthStates(unitStack.OriginalCount, unitStack.ActiveCount, unitHull,
                    DamageTakenRatio(unitStack.CurrentHealth, unitStack.MaxHealth), outStatesCounts);
}

void AddHealthStates(const UnitTypeCombatState& combatState, int64_t unitHull,
                     Map<HealthState, int64_t>& outStatesCounts) {
    AddHealthStates(combatState.OriginalCount, combatState.ActiveCount, unitHull,
                    DamageTakenRatio(combatState.CurrentHealth, combatState.MaxHealth), outStatesCounts);
}

FleetUnitInfo GetFleetUnitInfo(const RuntimeEntity& fleet, IServiceContext& services, FleetUnitInfo* aggregatedValues,
                               std::vector<Ref<ItemWithAmountData>>* outAssignedUnits) {
    FleetUnitInfo info;
    const auto stacks = fleet.Current<FleetUnitStacksData>();
    if (!stacks) return info;
    const auto definitions = services.GetProvider<IDefinitionDatabase>();
    for (const auto& stack : stacks->Stacks) {
        const auto unitTemplate = definitions->TryGetDefinition(stack->Type);
        // A stack of unknown type is left out of the totals and of the assigned list alike.
        if (!unitTemplate) continue;
        const auto unit = unitTemplate->Current<UnitDefinitionData>()->Unit;
        const int count = stack->ActiveCount;
        info.Size = WrappingAdd(
            info.Size, WrappingMultiply(count, unitTemplate->Current<ItemDefinitionData>()->SizeInfo->ItemSize));
        info.Ships = WrappingAdd(info.Ships, count);
        info.Hull = WrappingAdd(info.Hull, WrappingMultiply(count, unit->Hull));
        info.MiningRate += static_cast<float>(count) * unit->ResourcesPerSecond;
        // The states include destroyed ships, so together they grow by the original count times
        // the hull, while Hull above covers active ships only.
        AddHealthStates(*stack, unit->Hull, info.FleetHealth);
        info.CurrentHealth += stack->CurrentHealth;
        info.OriginalHealth += stack->MaxHealth;
        if (!outAssignedUnits) continue;
        const auto& assigned = outAssignedUnits->emplace_back(Make<ItemWithAmountData>());
        assigned->Item = stack->Type;
        assigned->Amount = count;
    }
    if (aggregatedValues) aggregatedValues->AddInfo(info);
    return info;
}

}  // namespace Brask::FleetEntityUtil

void Brask::FleetUnitInfo::AddInfo(const FleetUnitInfo& other) {
    Size = WrappingAdd(Size, other.Size);
    Ships = WrappingAdd(Ships, other.Ships);
    Hull = WrappingAdd(Hull, other.Hull);
    MiningRate += other.MiningRate;
    CurrentHealth += other.CurrentHealth;
    OriginalHealth += other.OriginalHealth;
    for (const auto& [state, hull] : other.FleetHealth)
        FleetHealth.Set(state, WrappingAdd(FleetHealth.GetOrDefault(state), hull));
}
