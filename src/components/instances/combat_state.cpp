/*
 * Copies and compares snapshots of a combat round, and sums a faction's strengths. Clone and
 * Equals run down the same levels, from the round through its factions to their unit types, with
 * the two map helpers leading from one level to the next. The summed strength is worked out on
 * demand and kept until SetUnits marks it as outdated.
 */
#include "components/instances/combat_state.h"

#include "components/instances/fleet_strength.h"

namespace Brask {

namespace {

constexpr double HealthTolerance = 0.001;

template <class T>
Map<String, Ref<T>> CloneValues(Map<String, Ref<T>> map) {
    // The map came by value, so replacing its pointers leaves the caller's map as it was.
    for (auto& [key, value] : map) value = value->Clone();
    return map;
}

template <class T>
bool HaveEqualValues(const Map<String, Ref<T>>& left, const Map<String, Ref<T>>& right) {
    // Equal sizes, plus every left key found on the right, mean the same keys, so checking one
    // direction is enough.
    return left.size() == right.size() && std::ranges::all_of(left, [&](const auto& entry) {
               const auto other = right.GetOrDefault(entry.first);
               return other && entry.second->Equals(*other);
           });
}

}  // namespace

bool UnitTypeCombatState::Equals(const Object& other) const {
    const auto* unit = dynamic_cast<const UnitTypeCombatState*>(&other);
    // Health of 100 and 100.0005 counts as equal, 100 and 100.002 does not. Strengths and damage
    // are not compared.
    return unit && ToArrive == unit->ToArrive && ToDepart == unit->ToDepart && ActiveCount == unit->ActiveCount &&
           OriginalCount == unit->OriginalCount && std::abs(MaxHealth - unit->MaxHealth) < HealthTolerance &&
           std::abs(CurrentHealth - unit->CurrentHealth) < HealthTolerance;
}

void FactionCombatState::SetUnits(UnitMap units) {
    m_units = std::move(units);
    m_isShipStrenghtsDirty = true;
}

const Ref<FleetStrength>& FactionCombatState::GetShipStrengths() {
    if (m_isShipStrenghtsDirty) {
        // Cleared and refilled, not replaced, so a reference handed out earlier sees the new sum.
        m_shipStrengths->Clear();
        for (const auto& [name, unit] : m_units) m_shipStrengths->Add(*unit->ActiveStrength);
        m_isShipStrenghtsDirty = false;
    }
    return m_shipStrengths;
}

Ref<FactionCombatState> FactionCombatState::Clone() const {
    auto clone = Make<FactionCombatState>();
    // The summed strength is not copied: the clone builds its own when first asked.
    clone->SetUnits(CloneValues(m_units));
    return clone;
}

bool FactionCombatState::Equals(const Object& other) const {
    const auto* faction = dynamic_cast<const FactionCombatState*>(&other);
    return faction && HaveEqualValues(m_units, faction->m_units);
}

Ref<CombatState> CombatState::Clone() const {
    auto clone = Make<CombatState>();
    clone->FactionCombatStates = CloneValues(FactionCombatStates);
    return clone;
}

bool CombatState::Equals(const Object& other) const {
    const auto* state = dynamic_cast<const CombatState*>(&other);
    return state && HaveEqualValues(FactionCombatStates, state->FactionCombatStates);
}

Ref<CombatStateMilestone> CombatStateMilestone::Clone() const {
    auto clone = Make<CombatStateMilestone>();
    clone->Time = Time;
    clone->State = State->Clone();
    return clone;
}

}  // namespace Brask
