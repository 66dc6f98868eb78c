#include <gtest/gtest.h>

#include "components/definitions/items.h"
#include "components/instances/combat_state.h"
#include "components/instances/fleet_strength.h"

namespace Brask {

namespace {

Ref<DamageAmountsData> Amounts(FleetStrength::Strengths amounts) {
    auto data = Make<DamageAmountsData>();
    data->Amounts = std::move(amounts);
    return data;
}

TEST(FleetStrengthTest, TheTotalFollowsArithmeticAndRoundsHalvesToEven) {
    const auto strength =
        Make<FleetStrength>(FleetStrength::Strengths{{DamageType::Torpedo, 7.5}, {DamageType::HeavyBeam, 7.5}});
    EXPECT_EQ(strength->TotalStrength(), 15);
    EXPECT_EQ(strength->GetHighestShipClassStrength(), ShipClass::Bomber);
    strength->Subtract(FleetStrength::Strengths{{DamageType::Blaster, 2.5}});
    EXPECT_EQ(strength->GetRoundedTotalStrength(), 12);
    EXPECT_EQ(strength->GetShipStrength(ShipClass::Frigate), -2);
    EXPECT_EQ(strength->GetDifference(FleetStrength())->TotalStrength(), -12.5);
    // Scaling a strength whose total was read sums it again.
    EXPECT_EQ(strength->Scale(2)->TotalStrength(), 25);
}

TEST(FleetStrengthTest, AUnitsStrengthIsSplitByItsDamage) {
    UnitData unit;
    unit.Hull = 50;
    unit.Damage = Amounts({{DamageType::Blaster, 3}, {DamageType::Torpedo, 1}});
    unit.Vulnerability = Amounts({{DamageType::Blaster, 1}, {DamageType::Torpedo, 3}});
    const auto byClass = FleetStrength::CalculateUnitStrength(unit, 4, 0.5f);
    EXPECT_DOUBLE_EQ(byClass.At(ShipClass::Starfighter), 15);
    EXPECT_DOUBLE_EQ(byClass.At(ShipClass::Bomber), 5);
}

TEST(CombatStateTest, AClonedStateHasUnitsOfItsOwnButSharesTheirStrength) {
    const auto unit = Make<UnitTypeCombatState>();
    unit->ActiveStrength = Make<FleetStrength>();
    const auto state = Make<CombatState>();
    state->FactionCombatStates.Add("Dominion", Make<FactionCombatState>())->SetUnits({{"fighter", unit}});

    const auto clone = state->Clone();
    EXPECT_EQ(clone->FactionCombatStates.At("Dominion")->Units().At("fighter")->ActiveStrength, unit->ActiveStrength);
    unit->CurrentHealth = 0.0005;
    EXPECT_TRUE(state->Equals(*clone));
    unit->CurrentHealth = 0.002;
    EXPECT_FALSE(state->Equals(*clone));
}

}  // namespace

}  // namespace Brask
