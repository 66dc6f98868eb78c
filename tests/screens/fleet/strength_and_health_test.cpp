/*
 * Checks the models that show a fleet's strength per ship class, its health and its ship tier.
 * Each test feeds a model raw values and reads the results back by key, as a bound screen would.
 * The strength tests need no services and use plain TEST; the health and tier tests take their
 * texts and templates from the shared fixture. Much of what they pin down is rounding, limits at
 * zero and what remains after a rejected or cleared input.
 */
#include "components/definitions/units.h"
#include "components/messages/unit_stacks.h"
#include "screens/fleet/fleet_test_fixture.h"
#include "screens/shared/fleet/fleet_health_model.h"
#include "screens/shared/fleet/ship_tier_model.h"
#include "screens/shared/fleet/unit_class_strength_model.h"
#include "screens/shared/profile/models/ui_display_data_model.h"

namespace Brask {
namespace {

using Strengths = UnitClassStrengthModel::StrengthMap;

// The lookup is not checked for null, so the key must name an existing IntModel.
int Shown(UnitClassStrengthModel& model, const String& key) {
    return model.TryGetModel<IntModel>(key)->Get();
}

// Strengths and percentages round differently. A percentage rounds up for every class but the
// last, which gets what is left of 100: three equal shares of 33.3 show as 34, 34 and 100 - 68 =
// 32.
TEST(UnitClassStrength, SharesRoundUpButTheLastNeverFallsBelowZero) {
    struct Case {
        std::vector<std::pair<ShipClass, double>> Strengths;
        std::vector<int> Shown;
        std::vector<int> Percents;
        int Total;
    };
    // The two single-class cases show that strengths round halves to the even neighbour: 2.5
    // becomes 2 and 3.5 becomes 4. In the last case 49.5 becomes 50 and 50.4 becomes 51, so the
    // percentages add up to 101 and not 100.
    const std::vector<Case> cases{
        {{{ShipClass::Starfighter, 1}, {ShipClass::Bomber, 1}, {ShipClass::CapitalShip, 1}},
         {1, 1, 1},
         {34, 34, 32},
         3},
        {{{ShipClass::Bomber, 2.5}}, {2}, {100}, 2},
        {{{ShipClass::Bomber, 3.5}}, {4}, {100}, 4},
        // Rounding the first two up leaves -1 for the last.
        {{{ShipClass::Starfighter, 495}, {ShipClass::Bomber, 504}, {ShipClass::CapitalShip, 1}},
         {495, 504, 1},
         {50, 51, 0},
         1000},
    };
    // Every case gets its own map and model, so no strength carries over to the next.
    for (const auto& test : cases) {
        auto map = std::make_shared<Strengths>();
        for (const auto& [shipClass, strength] : test.Strengths) map->Set(shipClass, strength);
        auto model = Make<UnitClassStrengthModel>("Strength");
        model->SetValue(map);
        for (size_t i = 0; i < test.Strengths.size(); ++i) {
            const auto shipClass = test.Strengths[i].first;
            EXPECT_EQ(Shown(*model, EnumName(shipClass)), test.Shown[i]);
            EXPECT_EQ(Shown(*model, UnitClassStrengthModel::CreatePctModelName(shipClass)), test.Percents[i]);
        }
        EXPECT_EQ(Shown(*model, "Total"), test.Total);
        model->Dispose();
    }
}

TEST(UnitClassStrength, DamageTypesCountForTheirShipClassAndTheCallersMapIsShownLive) {
    auto model = Make<UnitClassStrengthModel>("Strength");
    // Blaster counts for Starfighter, HeavyBeam for CapitalShip and Torpedo for Bomber.
    model->SetValue(UnitClassStrengthModel::DamageStrengths{{DamageType::Blaster, 10}, {DamageType::HeavyBeam, 5}});
    EXPECT_EQ(model->GetTotalStrength(), 15);  // Before the first lookup: the sum of the map.
    EXPECT_FALSE(model->HasBeenLazilyInitialized());
    EXPECT_EQ(Shown(*model, "Starfighter"), 10);
    EXPECT_EQ(Shown(*model, "CapitalShip"), 5);
    // A class without strength still has its models, and they read 0.
    EXPECT_EQ(Shown(*model, "Bomber_wholePct"), 0);
    auto added = Make<FleetStrengthData>();
    added->DamageStrengths = {{DamageType::Torpedo, 2}, {DamageType::Blaster, 1}};
    // Adds to what is there: Starfighter goes from 10 to 11, Bomber appears with 2, and with the 5
    // of CapitalShip the total is 18.
    model->AddValues(*added);
    EXPECT_EQ(Shown(*model, "Bomber"), 2);
    EXPECT_EQ(Shown(*model, "Starfighter"), 11);
    EXPECT_EQ(model->GetTotalStrength(), 18);

    auto shared = std::make_shared<Strengths>(Strengths{{ShipClass::Frigate, 7}});
    model->SetStrengthMap(shared);
    // The model holds the same map as the test, so this write reaches it, but the shown numbers
    // are only expected to follow after UpdateModels.
    shared->Set(ShipClass::Frigate, 9);
    model->UpdateModels();
    EXPECT_EQ(Shown(*model, "Frigate"), 9);
    EXPECT_EQ(Shown(*model, "Starfighter"), 0);
    // Clearing empties the shared map itself, so whoever handed it over loses the entries too.
    model->ClearValue();
    EXPECT_EQ(Shown(*model, "Total"), 0);
    EXPECT_TRUE(shared->IsEmpty());
    model->Dispose();
}

// The shortfall stops at zero: 50 - 30 gives 20, while 60 against 50 gives 0 and not -10. It
// follows a change on either side, so raising the reference to 100 gives 40.
TEST(UnitClassStrength, ShortfallIsWhatTheTotalLacksOfTheReference) {
    auto model = Make<UnitClassStrengthModel>("Strength");
    model->SetReferenceStrengthValue(50);
    model->SetValue(std::make_shared<Strengths>(Strengths{{ShipClass::Bomber, 30}}));
    EXPECT_EQ(model->GetReferenceStrength(), 50);
    EXPECT_EQ(Shown(*model, "Reference"), 50);
    EXPECT_EQ(Shown(*model, "Shortfall"), 20);
    model->SetValue(std::make_shared<Strengths>(Strengths{{ShipClass::Bomber, 60}}));
    EXPECT_EQ(Shown(*model, "Shortfall"), 0);
    model->SetReferenceStrengthValue(100);
    EXPECT_EQ(Shown(*model, "Shortfall"), 40);
    model->Dispose();
}

class FleetHealth : public FleetModelsFixture {};

// Both thresholds belong to the better state: 33 % is Damaged and 66 % is Healthy. Percentages are
// cut, so 32.9 shows as 32, except that a fleet with any health left shows at least 1 %.
TEST_F(FleetHealth, PercentAndStateFollowTheThresholds) {
    struct Case {
        double Current, Original;
        const char* Percent;
        HealthState State;
        const char* Status;
    };
    // An original health of zero must not be divided by; it counts as destroyed with 0 %.
    const std::vector<Case> cases{
        {1, 1000, "1 %", HealthState::Critical, "Critical"},  {0, 1000, "0 %", HealthState::Destroyed, "Destroyed"},
        {330, 1000, "33 %", HealthState::Damaged, "Damaged"}, {329, 1000, "32 %", HealthState::Critical, "Critical"},
        {660, 1000, "66 %", HealthState::Healthy, "Healthy"}, {0, 0, "0 %", HealthState::Destroyed, "Destroyed"},
    };
    auto model = Make<FleetHealthModel>(*m_services, "Health");
    for (const auto& test : cases) {
        model->SetHealthValues(test.Current, test.Original);
        EXPECT_EQ(model->TryGetModel<StringModel>("Percent")->AsString(), test.Percent) << test.Current;
        EXPECT_EQ(model->FleetHealthState(), test.State) << test.Current;
        EXPECT_EQ(model->TryGetModel<StringModel>("Status")->AsString(), test.Status);
        // A destroyed fleet is past being near death, so the flag holds for Critical alone.
        EXPECT_EQ(model->IsNearDeath(), test.State == HealthState::Critical);
    }
    model->SetHealthStateCounts(Map<HealthState, int64_t>{{HealthState::Damaged, 3}, {HealthState::Healthy, 2}});
    EXPECT_EQ(model->TryGetModel<LongModel>("Healthy")->Get(), 2);
    EXPECT_EQ(model->TryGetModel<LongModel>("Damaged")->Get(), 3);
    // No counts at all resets the four numbers instead of leaving the last ones on show.
    model->SetHealthStateCounts(std::nullopt);
    for (auto key : {"Healthy", "Damaged", "Critical", "Destroyed"})
        EXPECT_EQ(model->TryGetModel<LongModel>(key)->Get(), 0);
    model->Dispose();
}

TEST_F(FleetHealth, AShipTierShowsItsDefinitionAndIgnoresUnknownNames) {
    auto tier = AddTemplate("tier_3");
    tier->AddData<ShipTierDefinitionData>()->Level = 3;
    auto display = tier->AddData<UIDisplayData>();
    display->UIDisplayFields = Make<UIDisplayFieldsData>();
    display->UIDisplayFields->DisplayName = "txt_tier_3";
    // A template without tier data: the lookup succeeds, but there is no level to take.
    AddTemplate("not_a_tier");

    auto model = Make<ShipTierModel>("Tier", *m_services);
    model->SetDataFromTierName("tier_3");
    EXPECT_EQ(model->TryGetModel<IntModel>("Level")->Get(), 3);
    EXPECT_EQ(model->TryGetModel<UIDisplayDataModel>("DisplayData")->DisplayName(), "txt_tier_3");
    // A name that yields no tier leaves the previous one standing; only ClearData brings the level
    // back to 0.
    for (const char* name : {"", "tier_9", "not_a_tier"}) {
        model->SetDataFromTierName(name);
        EXPECT_EQ(model->Level(), 3) << name;
    }
    model->ClearData();
    EXPECT_EQ(model->Level(), 0);
    EXPECT_EQ(model->DisplayData()->DisplayName(), "");
    model->Dispose();
}

}  // namespace
}  // namespace Brask
