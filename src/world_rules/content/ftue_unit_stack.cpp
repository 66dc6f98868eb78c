/*
 * Keeps the ships of a fleet as stacks, one per unit template, and derives strength, cargo, mining
 * rate and missing hull from a stack's counts and hull. CreateNew copies what it needs from the
 * unit's definition once; later figures come from those copies, except in RateAsTheScreensDo,
 * which looks the definition up again. Strength is held per damage type, so several stacks can add
 * into one accumulator. A group sums the stacks of several fleets into clones, so the fleets' own
 * stacks stay untouched.
 */
#include "world_rules/content/ftue_unit_stack.h"

#include <cmath>

#include "components/definitions/items.h"
#include "components/instances/fleet_strength.h"
#include "core/numbers.h"
#include "foundation/entity/entity_template.h"

namespace Brask {

namespace {

// Creating, clearing and adding strengths walk these three types, while Total and Scale walk
// whatever the map holds. An amount under another type would count in Total but be skipped by Add
// and survive Clear.
constexpr DamageType DamageTypes[] = {DamageType::Blaster, DamageType::Torpedo, DamageType::HeavyBeam};

/// A number that the definition leaves out counts as none.
template <class T>
T OrZero(T value) {
    return IsSet(value) ? value : T{};
}

}  // namespace

void FTUEFleetStrength::Describe(Fields<FTUEFleetStrength>& fields) {
    fields.Add("DamageStrengths", &FTUEFleetStrength::DamageStrengths);
}

Ref<FTUEFleetStrength> FTUEFleetStrength::CreateNew() {
    auto strength = Make<FTUEFleetStrength>();
    for (DamageType type : DamageTypes) strength->DamageStrengths.Add(type, 0.0);
    return strength;
}

Ref<FTUEFleetStrength> FTUEFleetStrength::CalculateFromUnit(const UnitData& unit) {
    auto strength = Make<FTUEFleetStrength>();
    for (DamageType type : DamageTypes) {
        // A unit without damage data gets three zeros, which CalculateUnitStrength rates as 0.
        const double amount = unit.Damage ? unit.Damage->Amounts.GetOrDefault(type, 0.0) : 0.0;
        strength->DamageStrengths.Add(type, OrZero(amount));
    }
    return strength;
}

void FTUEFleetStrength::Clear() {
    for (DamageType type : DamageTypes) DamageStrengths.Set(type, 0.0);
}

void FTUEFleetStrength::Add(const FTUEFleetStrength& other) {
    for (DamageType type : DamageTypes) {
        DamageStrengths.GetOrAdd(type) += other.DamageStrengths.GetOrDefault(type, 0.0);
    }
}

double FTUEFleetStrength::Total() const {
    double total = 0;
    for (const auto& [type, value] : DamageStrengths) total += value;
    return total;
}

Ref<FTUEFleetStrength> FTUEFleetStrength::Scale(double scalar) const {
    auto scaled = Make<FTUEFleetStrength>();
    for (const auto& [type, value] : DamageStrengths) scaled->DamageStrengths.Add(type, value * scalar);
    return scaled;
}

void FTUEUnitStack::Describe(Fields<FTUEUnitStack>& fields) {
    fields.Add("Type", &FTUEUnitStack::Type)
        .Add("Faction", &FTUEUnitStack::Faction)
        .Add("ActiveCount", &FTUEUnitStack::ActiveCount)
        .Add("OriginalCount", &FTUEUnitStack::OriginalCount)
        .Add("CurrentHealth", &FTUEUnitStack::CurrentHealth)
        .Add("MaxHealth", &FTUEUnitStack::MaxHealth)
        .Add("HullAmount", &FTUEUnitStack::HullAmount)
        .Add("UnitCargoCapacity", &FTUEUnitStack::UnitCargoCapacity)
        .Add("UnitMiningRate", &FTUEUnitStack::UnitMiningRate)
        .Add("Damage", &FTUEUnitStack::Damage);
}

Ref<FTUEUnitStack> FTUEUnitStack::CreateNew(const UnitData& unit, const String& type, int32_t count) {
    auto stack = Make<FTUEUnitStack>();
    stack->Type = type;
    stack->ActiveCount = stack->OriginalCount = count;
    stack->Faction = unit.Faction;
    stack->HullAmount = OrZero(unit.Hull);
    stack->UnitCargoCapacity = OrZero(unit.CargoCapacity);
    stack->UnitMiningRate = OrZero(unit.ResourcesPerSecond);
    // Current and maximum health are totals for the whole stack, not per ship: 10 ships of 100
    // hull start at 1000.
    stack->CurrentHealth = stack->MaxHealth = static_cast<double>(WrappingMultiply(int64_t{count}, stack->HullAmount));
    stack->Damage = FTUEFleetStrength::CalculateFromUnit(unit);
    return stack;
}

void FTUEUnitStack::AddUnits(int32_t numToAdd) {
    ActiveCount = WrappingAdd(ActiveCount, numToAdd);
    OriginalCount = WrappingAdd(OriginalCount, numToAdd);
    const auto added = static_cast<double>(WrappingMultiply(int64_t{numToAdd}, HullAmount));
    // Both totals grow by the same amount, so hull that was already missing stays missing.
    CurrentHealth += added;
    MaxHealth += added;
}

// The result is the ship count times 2/15 times the square root of one ship's damage times its
// hull, shared out by damage type. Ten ships with 100 hull and 4 damage give 400 per ship, a root
// of 20, and 10 * 20 * 2/15, about 26.7. Hull comes from MaxHealth, so a loss of CurrentHealth
// does not lower the figure.
double FTUEUnitStack::CalculateUnitStrength(FTUEFleetStrength* strength) const {
    // Zero ships or zero damage would make the divisions below divide by zero.
    if (ActiveCount < 1 || !Damage || Damage->Total() <= 0) return 0;
    const auto perUnit = Damage->Scale(MaxHealth / ActiveCount);
    const double total = perUnit->Total();
    const auto result = perUnit->Scale(ActiveCount * STRENGTH_SCALAR * std::sqrt(total) / total);
    if (strength) strength->Add(*result);
    return result->Total();
}

double FTUEUnitStack::RateAsTheScreensDo(const IEntityTemplateProvider& templates, float scalar,
                                         FTUEFleetStrength* strength) const {
    if (ActiveCount < 1) return 0;
    const auto definition = templates.FindData<UnitDefinitionData>(Type);
    if (!definition || !definition->Unit) return 0;
    double total = 0;
    for (const auto& [shipClass, value] :
         FleetStrength::CalculateUnitStrength(*definition->Unit, static_cast<uint32_t>(ActiveCount), scalar)) {
        total += value;
        // Classes that share a damage type add up under it.
        if (strength)
            strength->DamageStrengths.GetOrAdd(FleetStrength::GetPrimaryDamageTypeForShipClass(shipClass)) += value;
    }
    return total;
}

int64_t FTUEUnitStack::GetTotalCargoCapacity() const {
    return WrappingMultiply(int64_t{ActiveCount}, UnitCargoCapacity);
}

double FTUEUnitStack::GetMiningRate() const {
    return UnitMiningRate * ActiveCount;
}

int64_t FTUEUnitStack::ShipsLackingHull() const {
    if (ActiveCount <= 0 || HullAmount <= 0) return 0;
    // Health below zero counts as zero, so the missing hull is at most that of the whole stack.
    const double missing =
        static_cast<double>(WrappingMultiply(int64_t{ActiveCount}, HullAmount)) - std::max(CurrentHealth, 0.0);
    // Less than a point of hull is rounding, not damage.
    if (!(missing >= 1)) return 0;
    // Rounds up to whole ships: 10 ships of 100 hull at 750 health lack 250, which is 2.5 ships
    // and counts as 3.
    return std::min<int64_t>(ActiveCount, static_cast<int64_t>(std::ceil(missing / static_cast<double>(HullAmount))));
}

Ref<FTUEUnitStack> FTUEUnitStack::Clone() const {
    auto copy = Make<FTUEUnitStack>();
    copy->Type = Type;
    copy->Faction = Faction;
    copy->ActiveCount = ActiveCount;
    copy->OriginalCount = OriginalCount;
    copy->CurrentHealth = CurrentHealth;
    copy->MaxHealth = MaxHealth;
    copy->HullAmount = HullAmount;
    copy->UnitCargoCapacity = UnitCargoCapacity;
    copy->UnitMiningRate = UnitMiningRate;
    // Scaling by 1 makes a new strength object; copying the reference would let both stacks share
    // one.
    copy->Damage = Damage ? Damage->Scale(1.0) : nullptr;
    return copy;
}

void FTUEUnitGroup::Describe(Fields<FTUEUnitGroup>& fields) {
    fields.Add("Units", &FTUEUnitGroup::Units);
}

Ref<FTUEUnitGroup> FTUEUnitGroup::CreateNew() {
    return Make<FTUEUnitGroup>();
}

void FTUEUnitGroup::AddUnits(const std::vector<Ref<FTUEUnitStack>>& stacks) {
    for (const auto& stack : stacks) {
        if (auto* entry = Units.Find(stack->Type)) {
            // The stack's ships come with the hull they have: a damaged fleet does not fight at full health.
            auto& sum = **entry;
            sum.ActiveCount = WrappingAdd(sum.ActiveCount, stack->ActiveCount);
            sum.OriginalCount = WrappingAdd(sum.OriginalCount, stack->ActiveCount);
            sum.CurrentHealth += stack->CurrentHealth;
            sum.MaxHealth += stack->MaxHealth;
        } else {
            // A clone, because later stacks of this type are added into the entry and would
            // otherwise change the fleet's own stack.
            Units.Add(stack->Type, stack->Clone());
        }
    }
}

std::vector<Ref<FTUEUnitStack>> FTUEUnitGroup::GetStackList() const {
    return Units.Values();
}

void FTUEUnitGroup::Clear() {
    Units = {};
}

}  // namespace Brask
