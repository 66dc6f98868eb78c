/*
 * Keeps one strength per damage type and derives totals, differences, the strongest type and
 * figures per ship class from them. The total is cached: TotalStrength fills it on first use,
 * Accumulate and Scale drop it, and Clear sets it to 0. The static methods work on plain data
 * without that cache. For a unit, CalculateUnitStrength combines damage, hull and vulnerability
 * into strengths by damage type, then regroups them by ship class.
 */
#include "components/instances/fleet_strength.h"

#include "components/definitions/items.h"
#include "components/messages/unit_stacks.h"
#include "core/numbers.h"
#include "foundation/collections/dictionary_utils.h"

namespace Brask {

namespace {

double Sum(const FleetStrength::Strengths& strengths) {
    double sum = 0;
    for (const auto& [type, value] : strengths) sum += value;
    return sum;
}

}  // namespace

FleetStrength::FleetStrength(const FleetStrengthData& strengthData) : DamageStrengths(strengthData.DamageStrengths) {}

double FleetStrength::TotalStrength() const {
    if (!m_totalStrength) CalculateTotalStrength();
    return *m_totalStrength;
}

// Sums again even when a total is already cached. It can be const because the cache is mutable.
void FleetStrength::CalculateTotalStrength() const {
    m_totalStrength = Sum(DamageStrengths);
}

int64_t FleetStrength::GetRoundedTotalStrength() const {
    return ToLong(RoundStrength(TotalStrength()));
}

void FleetStrength::Clear() {
    DamageStrengths.Clear();
    // An empty map sums to 0, so the new total is known without a reset.
    m_totalStrength = 0;
}

void FleetStrength::Add(const FleetStrengthData& other) {
    Add(other.DamageStrengths);
}

void FleetStrength::Subtract(const FleetStrengthData& other) {
    Subtract(other.DamageStrengths);
}

// The Add and Subtract overloads all end here, so the cached total is dropped in one place.
void FleetStrength::Accumulate(const Strengths& damageStrengths, double sign) {
    DictionaryUtils::MergeByAddingScaledValues(DamageStrengths, damageStrengths, sign);
    ResetTotalStrength();
}

// Changes this object in place, unlike + and -, which work on a clone.
Ref<FleetStrength> FleetStrength::Scale(float scalar) {
    for (auto& [type, value] : DamageStrengths) value *= static_cast<double>(scalar);
    ResetTotalStrength();
    return this;
}

Ref<FleetStrength> FleetStrength::GetDifference(const FleetStrength& other) const {
    auto difference = Make<FleetStrength>();
    for (DamageType type : {DamageType::Blaster, DamageType::Torpedo, DamageType::HeavyBeam}) {
        // A type missing on either side counts as 0. With Blaster at 5 here and 8 in the other,
        // the result is 3.
        difference->DamageStrengths.Add(type,
                                        other.DamageStrengths.GetOrDefault(type) - DamageStrengths.GetOrDefault(type));
    }
    return difference;
}

Ref<FleetStrength> FleetStrength::operator+(const FleetStrength& other) const {
    auto result = Clone();
    // The clone brings the cached total with it, and Add then drops it.
    result->Add(other);
    return result;
}

Ref<FleetStrength> FleetStrength::operator-(const FleetStrength& other) const {
    auto result = Clone();
    result->Subtract(other);
    return result;
}

bool FleetStrength::Equals(const Object& other) const {
    const auto* strength = dynamic_cast<const FleetStrength*>(&other);
    // Equal sizes plus a match for each type here rule out extra types on the other side. A stored
    // 0 is not equal to a missing type.
    if (!strength || strength->DamageStrengths.size() != DamageStrengths.size()) return false;
    for (const auto& [type, value] : DamageStrengths) {
        const double* theirs = strength->DamageStrengths.Find(type);
        // NaN never compares equal to itself, so two NaN values have to be matched explicitly.
        if (!theirs || (*theirs != value && !(std::isnan(*theirs) && std::isnan(value)))) return false;
    }
    return true;
}

DamageType FleetStrength::GetHighestDamageStrength() const {
    std::pair best{DamageType::Blaster, 0.0};
    for (const auto& entry : DamageStrengths) {
        if (entry.second > best.second) best = entry;
    }
    return best.first;
}

ShipClass FleetStrength::GetHighestShipClassStrength() const {
    return GetPrimaryShipClassForDamageType(GetHighestDamageStrength());
}

int64_t FleetStrength::GetShipStrength(ShipClass shipClass) const {
    return ToLong(DamageStrengths.GetOrDefault(GetPrimaryDamageTypeForShipClass(shipClass)));
}

// Any class other than Bomber and CapitalShip falls to Blaster.
DamageType FleetStrength::GetPrimaryDamageTypeForShipClass(ShipClass shipClass) {
    if (shipClass == ShipClass::Bomber) return DamageType::Torpedo;
    return shipClass == ShipClass::CapitalShip ? DamageType::HeavyBeam : DamageType::Blaster;
}

ShipClass FleetStrength::GetPrimaryShipClassForDamageType(DamageType damageType) {
    if (damageType == DamageType::Torpedo) return ShipClass::Bomber;
    return damageType == DamageType::HeavyBeam ? ShipClass::CapitalShip : ShipClass::Starfighter;
}

double FleetStrength::GetTotalStrength(const FleetStrengthData& strengthData) {
    return Sum(strengthData.DamageStrengths);
}

int64_t FleetStrength::GetRoundedTotalStrength(const FleetStrengthData& strengthData) {
    return GetRoundedTotalStrength(strengthData.DamageStrengths);
}

int64_t FleetStrength::GetRoundedTotalStrength(const Strengths& strengthData) {
    return ToLong(RoundStrength(Sum(strengthData)));
}

double FleetStrength::RoundStrength(double strength) {
    return RoundHalfEven(strength);
}

float FleetStrength::RoundStrength(float strength) {
    return RoundHalfEven(strength);
}

// Strength grows in step with the number of units, but with the square root of damage times hull.
// Take Blaster 30 and Torpedo 10, hull 20 and average vulnerability 2: the factor 10 gives 300 and
// 100, the sum is 400 and its root 20. Five units at scalar 1 then total 100, split into
// Starfighter 75 and Bomber 25.
FleetStrength::ClassStrengths FleetStrength::CalculateUnitStrength(const UnitData& unit, uint32_t numUnits,
                                                                   float strengthScalar) {
    const bool dealsDamage = unit.Damage && Sum(unit.Damage->Amounts) > 0;
    // Leaving early avoids averaging an empty vulnerability and dividing by a damage sum of 0.
    // This result lists all three classes, while the normal path lists only those its damage types
    // map to.
    if (!dealsDamage || !unit.Vulnerability || unit.Vulnerability->Amounts.IsEmpty()) {
        return {{ShipClass::Starfighter, 0}, {ShipClass::Bomber, 0}, {ShipClass::CapitalShip, 0}};
    }
    const auto effective =
        ScaleDamageAmounts(*unit.Damage, static_cast<double>(unit.Hull) / AverageDamageAmount(*unit.Vulnerability));
    const double sum = Sum(effective->Amounts);
    const float total = static_cast<float>(numUnits) * strengthScalar * std::sqrt(static_cast<float>(sum));
    // Scaling by total / sum keeps the proportions between the types and makes the amounts add up
    // to the total.
    return CalculateUnitStrength(*ScaleDamageAmounts(*effective, static_cast<double>(total) / sum));
}

FleetStrength::ClassStrengths FleetStrength::CalculateUnitStrength(
    const DamageAmountsData& unitStrengthInDamageAmounts) {
    return CalculateUnitStrength(unitStrengthInDamageAmounts.Amounts);
}

// Types that map to the same class are added together.
FleetStrength::ClassStrengths FleetStrength::CalculateUnitStrength(const Strengths& strengths) {
    ClassStrengths byClass;
    for (const auto& [type, value] : strengths)
        DictionaryUtils::SetOrIncrement(byClass, GetPrimaryShipClassForDamageType(type), value);
    return byClass;
}

// Divides by the number of listed entries, so a listed 0 lowers the average. The map must not be
// empty.
double FleetStrength::AverageDamageAmount(const DamageAmountsData& damageAmounts) {
    return Sum(damageAmounts.Amounts) / damageAmounts.Amounts.Count();
}

Ref<DamageAmountsData> FleetStrength::ScaleDamageAmounts(const DamageAmountsData& damageAmountsToScale, double scale) {
    auto scaled = Make<DamageAmountsData>();
    for (const auto& [type, value] : damageAmountsToScale.Amounts) scaled->Amounts.Add(type, value * scale);
    return scaled;
}

}  // namespace Brask
