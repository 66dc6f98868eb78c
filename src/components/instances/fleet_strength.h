#pragma once

#include "components/enums.h"
#include "components/forward.h"
#include "core/containers.h"
#include "core/object.h"

namespace Brask {

/// How strong a group of ships is: one number for each damage type. A missing type counts as 0.
class FleetStrength final : public Object {
public:
    using Strengths = Map<DamageType, double>;
    using ClassStrengths = Map<ShipClass, double>;

    FleetStrength() = default;
    explicit FleetStrength(const FleetStrengthData& strengthData);
    explicit FleetStrength(Strengths strengthData) : DamageStrengths(std::move(strengthData)) {}

    /// Summed at most once between changes.
    double TotalStrength() const;
    void CalculateTotalStrength() const;
    /// Due after writing to `DamageStrengths` directly.
    void ResetTotalStrength() { m_totalStrength.reset(); }
    int64_t GetRoundedTotalStrength() const;

    void Clear();
    void Add(const Strengths& damageStrengths) { Accumulate(damageStrengths, 1); }
    void Add(const FleetStrength& other) { Add(other.DamageStrengths); }
    void Add(const FleetStrengthData& other);
    void Subtract(const Strengths& damageStrengths) { Accumulate(damageStrengths, -1); }
    void Subtract(const FleetStrength& other) { Subtract(other.DamageStrengths); }
    void Subtract(const FleetStrengthData& other);
    /// Returns this same object.
    Ref<FleetStrength> Scale(float scalar);

    /// `other` minus this, with all three damage types.
    Ref<FleetStrength> GetDifference(const FleetStrength& other) const;
    Ref<FleetStrength> Clone() const { return Make<FleetStrength>(*this); }
    Ref<FleetStrength> operator+(const FleetStrength& other) const;
    Ref<FleetStrength> operator-(const FleetStrength& other) const;
    /// The same types with the same values, in any order.
    bool Equals(const Object& other) const override;

    /// The first of the largest; `Blaster` when none is above 0.
    DamageType GetHighestDamageStrength() const;
    ShipClass GetHighestShipClassStrength() const;
    int64_t GetShipStrength(ShipClass shipClass) const;

    static DamageType GetPrimaryDamageTypeForShipClass(ShipClass shipClass);
    static ShipClass GetPrimaryShipClassForDamageType(DamageType damageType);
    static double GetTotalStrength(const FleetStrengthData& strengthData);
    static int64_t GetRoundedTotalStrength(const FleetStrengthData& strengthData);
    static int64_t GetRoundedTotalStrength(const Strengths& strengthData);
    /// Halves go to the even neighbour.
    static double RoundStrength(double strength);
    static float RoundStrength(float strength);
    static ClassStrengths CalculateUnitStrength(const UnitData& unit, uint32_t numUnits, float strengthScalar);
    static ClassStrengths CalculateUnitStrength(const DamageAmountsData& unitStrengthInDamageAmounts);
    static ClassStrengths CalculateUnitStrength(const Strengths& strengths);
    static double AverageDamageAmount(const DamageAmountsData& damageAmounts);
    static Ref<DamageAmountsData> ScaleDamageAmounts(const DamageAmountsData& damageAmountsToScale, double scale);

    Strengths DamageStrengths;

private:
    void Accumulate(const Strengths& damageStrengths, double sign);

    mutable std::optional<double> m_totalStrength;
};

}  // namespace Brask
