/*
 * Checks the arithmetic of damage strengths per type and the combat states that hold them. A
 * strength keeps its total once it has been summed, so several tests read the total first and then
 * change the amounts, to show that no stale sum survives. The state tests cover which parts a
 * clone shares with its source and when a faction's summed strength is renewed. Rounding, ties,
 * empty input and negative amounts are pinned to exact values, since the combat code depends on
 * them.
 */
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

// One strength is carried through the whole test, so the order of the checks matters: the
// subtraction adds a blaster entry of -2.5 and turns the total of 15 into 12.5.
TEST(FleetStrengthTest, TheTotalFollowsArithmeticAndRoundsHalvesToEven) {
    const auto strength =
        Make<FleetStrength>(FleetStrength::Strengths{{DamageType::Torpedo, 7.5}, {DamageType::HeavyBeam, 7.5}});
    EXPECT_EQ(strength->TotalStrength(), 15);
    // Torpedo and heavy beam are tied at 7.5, and the tie goes to the bomber, the class of the
    // torpedo.
    EXPECT_EQ(strength->GetHighestShipClassStrength(), ShipClass::Bomber);
    strength->Subtract(FleetStrength::Strengths{{DamageType::Blaster, 2.5}});
    EXPECT_EQ(strength->GetRoundedTotalStrength(), 12);
    EXPECT_EQ(strength->GetShipStrength(ShipClass::Frigate), -2);
    // The difference is the argument minus the object: 0 - 12.5. Swapping the two would flip the
    // sign.
    EXPECT_EQ(strength->GetDifference(FleetStrength())->TotalStrength(), -12.5);
    // Scaling a strength whose total was read sums it again.
    EXPECT_EQ(strength->Scale(2)->TotalStrength(), 25);
}

// The results add up to 20 and are split 3 to 1, like the damage. The vulnerabilities are 1 to 3
// on purpose, so a split by them would give 5 and 15 instead.
TEST(FleetStrengthTest, AUnitsStrengthIsSplitByItsDamage) {
    UnitData unit;
    unit.Hull = 50;
    unit.Damage = Amounts({{DamageType::Blaster, 3}, {DamageType::Torpedo, 1}});
    unit.Vulnerability = Amounts({{DamageType::Blaster, 1}, {DamageType::Torpedo, 3}});
    const auto byClass = FleetStrength::CalculateUnitStrength(unit, 4, 0.5f);
    EXPECT_DOUBLE_EQ(byClass.At(ShipClass::Starfighter), 15);
    EXPECT_DOUBLE_EQ(byClass.At(ShipClass::Bomber), 5);
}

TEST(FleetStrengthTest, TotalsRoundHalvesToTheEvenNeighbourOnBothSidesOfZero) {
    const struct {
        double total;
        int64_t rounded;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {2.4, 2}, {2.6, 3}, {12.5, 12}, {13.5, 14}, {-0.5, 0}};
    for (const auto& c : cases) {
        // Split over two types, so that the sum is what is rounded.
        const FleetStrength::Strengths strengths{{DamageType::Blaster, c.total - 1}, {DamageType::Torpedo, 1}};
        EXPECT_EQ(FleetStrength::GetRoundedTotalStrength(strengths), c.rounded) << c.total;
        EXPECT_EQ(FleetStrength(strengths).GetRoundedTotalStrength(), c.rounded) << c.total;
    }
    EXPECT_EQ(FleetStrength::RoundStrength(2.5F), 2.0F);
    EXPECT_EQ(FleetStrength::RoundStrength(-3.5F), -4.0F);
}

TEST(FleetStrengthTest, EmptyNegativeAndClearedStrengthsAndTheirDifference) {
    FleetStrength empty;
    EXPECT_EQ(empty.TotalStrength(), 0);
    EXPECT_EQ(empty.GetHighestDamageStrength(), DamageType::Blaster);
    // Negative amounts never win. Neither -1 nor -2 is chosen, and the answer is the same blaster
    // as for an empty strength, though it has no entry here.
    EXPECT_EQ(FleetStrength({{DamageType::Torpedo, -1}, {DamageType::HeavyBeam, -2}}).GetHighestDamageStrength(),
              DamageType::Blaster);
    const auto difference = empty.GetDifference(FleetStrength());
    std::vector<DamageType> types;
    // The difference lists all three types even when both sides are empty, so callers can look up
    // any of them without checking first.
    for (const auto& [type, value] : difference->DamageStrengths) {
        types.push_back(type);
        EXPECT_EQ(value, 0);
    }
    EXPECT_EQ(types, (std::vector{DamageType::Blaster, DamageType::Torpedo, DamageType::HeavyBeam}));

    FleetStrength strength({{DamageType::Blaster, 4}});
    // Reading the total here makes the strength keep it, so the check after Clear would fail if
    // the 4 were still held.
    EXPECT_EQ(strength.TotalStrength(), 4);
    strength.Clear();
    EXPECT_EQ(strength.TotalStrength(), 0);
    strength.Add(FleetStrength::Strengths{{DamageType::HeavyBeam, 3}});
    EXPECT_EQ(strength.TotalStrength(), 3);
    EXPECT_EQ(strength.GetShipStrength(ShipClass::CapitalShip), 3);
    // A single class's strength is cut toward zero and not rounded: -7.9 gives -7, where rounding
    // would give -8.
    EXPECT_EQ(FleetStrength({{DamageType::Blaster, -7.9}}).GetShipStrength(ShipClass::Miner), -7);
}

TEST(FleetStrengthTest, EqualStrengthsHaveTheSameTypesAndValuesInAnyOrder) {
    const FleetStrength strength({{DamageType::Blaster, 1}, {DamageType::Torpedo, 2}});
    const struct {
        const char* what;
        FleetStrength::Strengths other;
        bool equal;
    } cases[] = {
        {"in another order", {{DamageType::Torpedo, 2}, {DamageType::Blaster, 1}}, true},
        {"another value", {{DamageType::Blaster, 1}, {DamageType::Torpedo, 2.5}}, false},
        {"another type", {{DamageType::Blaster, 1}, {DamageType::HeavyBeam, 2}}, false},
        {"a type more, at 0", {{DamageType::Blaster, 1}, {DamageType::Torpedo, 2}, {DamageType::HeavyBeam, 0}}, false}};
    (void)strength.TotalStrength();  // a summed total plays no part
    for (const auto& c : cases) EXPECT_EQ(strength.Equals(FleetStrength(c.other)), c.equal) << c.what;
    // NaN is unequal to itself under ==, so the values must be compared in a way that treats two
    // NaNs as the same.
    EXPECT_TRUE(FleetStrength({{DamageType::Blaster, NAN}}).Equals(FleetStrength({{DamageType::Blaster, NAN}})));
}

// Covers both inputs that could lead to a division by zero: no damage with a vulnerability, and
// damage with none. The result has to be 0, as a NaN would fail the comparison, and all three
// classes must still be listed.
TEST(FleetStrengthTest, AUnitThatDealsNoDamageOrHasNoVulnerabilityHasNoStrength) {
    for (const bool damage : {false, true}) {
        UnitData unit;
        unit.Hull = 50;
        unit.Damage = Amounts({{DamageType::Blaster, damage ? 3.0 : 0.0}});
        unit.Vulnerability =
            Amounts(damage ? FleetStrength::Strengths() : FleetStrength::Strengths{{DamageType::Blaster, 1}});
        const auto byClass = FleetStrength::CalculateUnitStrength(unit, 10, 1);
        ASSERT_EQ(byClass.Count(), 3u) << damage;
        for (const auto shipClass : {ShipClass::Starfighter, ShipClass::Bomber, ShipClass::CapitalShip}) {
            EXPECT_EQ(byClass.At(shipClass), 0) << damage;
        }
    }
}

// The state holds the very unit that the test keeps, so changes made through it reach the state
// but not the clone.
TEST(CombatStateTest, AClonedStateHasUnitsOfItsOwnButSharesTheirStrength) {
    const auto unit = Make<UnitTypeCombatState>();
    unit->ActiveStrength = Make<FleetStrength>();
    const auto state = Make<CombatState>();
    state->FactionCombatStates.Add("Dominion", Make<FactionCombatState>())->SetUnits({{"fighter", unit}});

    const auto clone = state->Clone();
    EXPECT_EQ(clone->FactionCombatStates.At("Dominion")->Units().At("fighter")->ActiveStrength, unit->ActiveStrength);
    // The clone's health is still 0, so this difference of 0.0005 is within the tolerance of
    // Equals, while 0.002 below is beyond it.
    unit->CurrentHealth = 0.0005;
    EXPECT_TRUE(state->Equals(*clone));
    unit->CurrentHealth = 0.002;
    EXPECT_FALSE(state->Equals(*clone));
    unit->DamageToOutput.Add(DamageType::Blaster, 3);
    EXPECT_TRUE(clone->FactionCombatStates.At("Dominion")->Units().At("fighter")->DamageToOutput.empty());

    // A milestone's copy keeps its time and has a state of its own; a milestone without a state has nothing to copy.
    const auto milestone = Make<CombatStateMilestone>();
    milestone->Time = 1500;
    milestone->State = state;
    const auto copied = milestone->Clone();
    EXPECT_EQ(copied->Time, 1500);
    // Compares the references, not the contents: the copy must hold another state object. The next
    // line then checks that the contents came along.
    ASSERT_NE(copied->State, state);
    EXPECT_TRUE(copied->State->FactionCombatStates.Contains("Dominion"));
    EXPECT_ANY_THROW(Make<CombatStateMilestone>()->Clone());
}

TEST(CombatStateTest, AFactionsSummedStrengthIsKeptUntilItsUnitsAreSetAgain) {
    const auto unit = [](double blaster) {
        auto state = Make<UnitTypeCombatState>();
        state->ActiveStrength = Make<FleetStrength>(FleetStrength::Strengths{{DamageType::Blaster, blaster}});
        return state;
    };
    FactionCombatState faction;
    // This reference is kept through the test to show that the same object is refilled with each
    // new sum, so earlier holders see the new values.
    const auto summed = faction.GetShipStrengths();
    EXPECT_EQ(summed->TotalStrength(), 0);

    faction.SetUnits({{"fighter", unit(2)}, {"bomber", unit(3)}});
    EXPECT_EQ(faction.GetShipStrengths(), summed);
    EXPECT_EQ(summed->TotalStrength(), 5);

    // Adding through Units() goes past the renewal, so the sum stays 5 although the units now add
    // up to 15. Code that changes the units has to call SetUnits for the strength to follow.
    faction.Units().Add("frigate", unit(10));
    EXPECT_EQ(faction.GetShipStrengths()->TotalStrength(), 5);
    // SetUnits replaces the earlier units as well, which is why the sum is 10 and not 15.
    faction.SetUnits({{"frigate", unit(10)}});
    EXPECT_EQ(faction.GetShipStrengths()->TotalStrength(), 10);
    EXPECT_EQ(faction.GetShipStrengths(), summed);
}

}  // namespace

}  // namespace Brask
