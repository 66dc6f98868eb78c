/*
 * Checks the arithmetic of unit stacks and of the groups that sum them. A small factory makes unit
 * data with fixed cargo and mining figures, so each test varies just hull and damage. Strength
 * goes two ways, as a return value and as an addition to a running total split by damage type, and
 * the tests compare both. The group test also guards against aliasing: summing or scaling must
 * leave the source objects as they were.
 */
#include <gmock/gmock.h>

#include "components/common.h"
#include "components/definitions/items.h"
#include "world_rules/content/ftue_unit_stack.h"

namespace Brask {
namespace {

Ref<UnitData> Unit(int64_t hull, double blaster, double torpedo = 0) {
    auto unit = Make<UnitData>();
    unit->Hull = hull;
    unit->Faction = "Dominion";
    unit->CargoCapacity = 30;
    unit->ResourcesPerSecond = 1.5f;
    unit->Damage = Make<DamageAmountsData>();
    unit->Damage->Amounts = {{DamageType::Blaster, blaster}, {DamageType::Torpedo, torpedo}};
    return unit;
}

TEST(UnitStackTest, StrengthGrowsWithTheRootOfHealthTimesDamageAndKeepsTheDamageMix) {
    // Hull times damage is 100 * 6 = 600 per unit. The count multiplies outside the root, so ten
    // units give 10 * 0.1333 * 24.49 = 32.66.
    const auto stack = FTUEUnitStack::CreateNew(*Unit(100, 6), "frigate", 10);
    EXPECT_EQ(stack->MaxHealth, 1000);
    EXPECT_EQ(stack->Damage->DamageStrengths.Keys(),
              (std::vector<DamageType>{DamageType::Blaster, DamageType::Torpedo, DamageType::HeavyBeam}));
    auto total = FTUEFleetStrength::CreateNew();
    const double strength = stack->CalculateUnitStrength(total.Get());
    EXPECT_NEAR(strength, 10 * 0.13333333333333333 * std::sqrt(600.0), 1e-12);
    EXPECT_NEAR(strength, 32.66, 0.01);
    EXPECT_DOUBLE_EQ(total->DamageStrengths.At(DamageType::Blaster), strength);
    EXPECT_EQ(total->DamageStrengths.At(DamageType::Torpedo), 0);

    // Split by the damage mix: a quarter torpedo damage gets a quarter of the strength.
    const auto mixed = FTUEUnitStack::CreateNew(*Unit(100, 3, 1), "mixed", 4);
    auto split = FTUEFleetStrength::CreateNew();
    mixed->CalculateUnitStrength(split.Get());
    EXPECT_NEAR(split->DamageStrengths.At(DamageType::Torpedo) * 3, split->DamageStrengths.At(DamageType::Blaster),
                1e-9);

    // An empty stack and one without damage both yield 0, and the running total stays at its
    // earlier value.
    EXPECT_EQ(FTUEUnitStack::CreateNew(*Unit(100, 6), "none", 0)->CalculateUnitStrength(total.Get()), 0);
    EXPECT_EQ(FTUEUnitStack::CreateNew(*Unit(100, 0), "harmless", 5)->CalculateUnitStrength(nullptr), 0);
    EXPECT_DOUBLE_EQ(total->DamageStrengths.At(DamageType::Blaster), strength);

    const auto scaled = total->Scale(2);
    EXPECT_DOUBLE_EQ(scaled->Total(), 2 * strength);
    EXPECT_DOUBLE_EQ(total->Total(), strength);
}

TEST(UnitStackTest, AGroupSumsStacksByTypeWithoutChangingTheFleets) {
    const auto unit = Unit(50, 2);
    const auto first = FTUEUnitStack::CreateNew(*unit, "frigate", 3);
    const auto second = FTUEUnitStack::CreateNew(*unit, "frigate", 4);
    const auto miner = FTUEUnitStack::CreateNew(*unit, "miner", 2);
    EXPECT_EQ(miner->GetTotalCargoCapacity(), 60);
    EXPECT_DOUBLE_EQ(miner->GetMiningRate(), 3.0);

    const auto group = FTUEUnitGroup::CreateNew();
    group->AddUnits({first, miner});
    group->AddUnits({second});
    const auto stacks = group->GetStackList();
    ASSERT_EQ(stacks.size(), 2u);
    EXPECT_EQ(stacks[0]->Type, "frigate");
    // Two frigate stacks merge into one entry, 3 + 4 = 7, while their own counts stay put.
    EXPECT_EQ(stacks[0]->ActiveCount, 7);
    EXPECT_EQ(stacks[0]->MaxHealth, 7 * 50);
    EXPECT_EQ(first->ActiveCount, 3);
    EXPECT_EQ(second->ActiveCount, 4);
    EXPECT_EQ(first->MaxHealth, 150);

    group->Clear();
    EXPECT_TRUE(group->GetStackList().empty());

    // Reinforcements come whole: a damaged stack keeps its losses.
    miner->CurrentHealth = 40;
    miner->AddUnits(3);
    EXPECT_EQ(miner->ActiveCount, 5);
    EXPECT_EQ(miner->OriginalCount, 5);
    EXPECT_EQ(miner->MaxHealth, 250);
    // The two miners had 40 of 100 health; three more add 150 to both figures, so the missing 60
    // stays missing.
    EXPECT_EQ(miner->CurrentHealth, 190);
}

}  // namespace
}  // namespace Brask
