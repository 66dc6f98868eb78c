#pragma once

#include "components/instances/fleet_strength.h"
#include "core/containers.h"

namespace Brask {

/// One unit type of one faction at one moment of a round. In a difference of two states it holds signed changes.
class UnitTypeCombatState final : public Object {
public:
    /// The copy shares `ActiveStrength`.
    Ref<UnitTypeCombatState> Clone() const { return Make<UnitTypeCombatState>(*this); }
    /// Compares the counts and, to 0.001, the health.
    bool Equals(const Object& other) const override;

    int ToArrive = 0;
    int ToDepart = 0;
    int64_t ActiveCount = 0;
    int OriginalCount = 0;
    double MaxHealth = 0;
    double CurrentHealth = 0;
    Ref<FleetStrength> ActiveStrength;
    FleetStrength::Strengths DamageToOutput;
    FleetStrength::Strengths DamageToReceive;
};

/// One faction at one moment of a round, by unit template name.
class FactionCombatState final : public Object {
public:
    using UnitMap = Map<String, Ref<UnitTypeCombatState>>;

    /// Changes made through this map do not refresh `GetShipStrengths`.
    UnitMap& Units() { return m_units; }
    const UnitMap& Units() const { return m_units; }
    void SetUnits(UnitMap units);
    /// The sum of the active strengths: always the same object.
    const Ref<FleetStrength>& GetShipStrengths();

    Ref<FactionCombatState> Clone() const;
    bool Equals(const Object& other) const override;

private:
    Ref<FleetStrength> m_shipStrengths = Make<FleetStrength>();
    UnitMap m_units;
    bool m_isShipStrenghtsDirty = true;
};

/// A snapshot of a combat round, by faction.
class CombatState final : public Object {
public:
    Ref<CombatState> Clone() const;
    bool Equals(const Object& other) const override;

    Map<String, Ref<FactionCombatState>> FactionCombatStates;
};

/// A snapshot and when it holds.
class CombatStateMilestone final : public Object {
public:
    Ref<CombatStateMilestone> Clone() const;

    int64_t Time = 0;  ///< Milliseconds into the round.
    Ref<CombatState> State;
};

}  // namespace Brask
