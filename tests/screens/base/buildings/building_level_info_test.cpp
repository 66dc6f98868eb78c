/*
 * Checks the figures that a building's level rows show. Each test first puts its tables into the
 * definitions, then asks BuildingLevelInfoModelUtils for the row at a level, so the tables must be
 * defined before the row is read. Most rate checks go through Row, which flattens a row's models
 * into one string that can be compared whole. The remaining tests read models directly: the second
 * action of a building, the rounding of rates and the capacities of a vault. Levels count from 0
 * and index the table entries.
 */
#include <gmock/gmock.h>

#include "screens/base/base_fixture.h"
#include "screens/base/buildings/building_level_info_models.h"

namespace Brask {
namespace {

class BuildingLevelInfo : public BaseScreensFixture {
protected:
    /// "TemplateType", unit, current, next and increase of the row for the template at the level.
    std::string Row(const String& buildingTemplate, int level, const Ref<RuntimeEntity>& entity = nullptr) {
        // With an entity the template name is ignored, because the building names its own template
        // and also tells which level is its current one. Without one the row is built from the
        // template alone.
        const auto row = entity ? BuildingLevelInfoModelUtils::GetLevelInfoModel(entity, level, *Services)
                                : BuildingLevelInfoModelUtils::GetLevelInfoModel(buildingTemplate, level, *Services);
        auto text = [&](const char* key) { return row->TryGetModel<PrimitiveModel>(key)->AsString().Str(); };
        // Rates are read as floats and printed in their shortest form, so 1800 and 12.5 appear as
        // such. The expected strings depend on this.
        auto number = [&](const char* key) { return row->TryGetModel<FloatModel>(key)->Get(); };
        return fmt::format("{} '{}' {} {} {}{}", text("TemplateType"), text("RateUnit"),
                           number("CurrentProductionRate"), number("NextProductionRate"),
                           number("IncreasingProductionRate"),
                           row->TryGetModel<BoolModel>("IsCurrentLevel")->AsBool() ? " current" : "");
    }
    // Builds a table with one entry for each amount, and the position of the entry is the level.
    // With {1, 2, 4}, level 1 holds 2 and its next level holds 4.
    static Ref<BuildingItemCapacityTableData> Capacities(const char* category, std::vector<int64_t> amounts) {
        return With<BuildingItemCapacityTableData>([&](auto& d) {
            for (int64_t amount : amounts) {
                d.Levels.push_back(With<BuildingItemCapacityEntryData>([&](auto& e) {
                    e.Capacities = {With<CapacityData>([&](auto& c) {
                        c.ItemCategory = category;
                        c.Amount = amount;
                    })};
                }));
            }
        });
    }
};

// The expected rows also fix what happens where the table ends. A cantina at its last entry shows
// 0 as its next and its gain, while a generator repeats its current rate and gains 0.
TEST_F(BuildingLevelInfo, EachKindOfBuildingShowsItsOwnRateAtThisLevelAndTheNext) {
    DefineBuilding("cantina", BuildingType::Cantina, {Capacities("commanders", {1, 2, 4})});
    DefineBuilding("generator", BuildingType::Credits, {With<BuildingResourceGeneratorTableData>([](auto& d) {
                       // The table gives rates per second and the row shows them per hour: 0.5 *
                       // 3600 = 1800, then 1.0 * 3600 = 3600, a gain of 1800.
                       for (float rate : {0.5f, 1.0f}) {
                           d.Levels.push_back(With<BuildingResourceGeneratorEntryData>([&](auto& e) {
                               e.Resource = "credits";
                               e.Rate = rate;
                           }));
                       }
                   })});
    DefineBuilding(
        "repair", BuildingType::ShipRepair, {With<BuildingUnitRepairTableData>([](auto& d) {
            // Bonuses are fractions in the table and percentages in the row: 0.125 shows as 12.5
            // and 0.25 as 25.
            for (float bonus : {0.125f, 0.25f})
                d.Levels.push_back(With<BuildingUnitRepairEntryData>([&](auto& e) { e.RepairTimeBonus = bonus; }));
        })});
    DefineBuilding("shipyard", BuildingType::Shipyard, {With<BuildingUnitTrainerTableData>([](auto& d) {
                       // With a single entry there is no level above, so the row expects 12.5 now,
                       // and 0 for both the next level and the gain.
                       d.Levels.push_back(With<BuildingUnitTrainerEntryData>([](auto& e) { e.SpeedBonus = 0.125f; }));
                   })});
    auto rewards = Levels(4);
    // Entry i gets i + 1 rewards, so every level adds a different number and a sum over the wrong
    // entries would show. At level 3 the row has 6 and the next level adds the 4 of entry 3,
    // making 10.
    for (int i = 0; i < 4; ++i) rewards->Levels[i]->RewardsForAchievingLevel.resize(i + 1);
    DefineBuilding("techshop", BuildingType::Materials, {rewards});
    // This kind has no rate of its own, so it falls back to the default row with zeros.
    DefineBuilding("market", BuildingType::TradingPost, {Levels(2)});
    // Each kind that counts room reads its own category, and no other.
    DefineBuilding("tower", BuildingType::CommandTower, {Capacities("fleets", {1, 3})});
    DefineBuilding("lab", BuildingType::ResearchLab, {Capacities("researchItems", {1, 2})});
    DefineBuilding("hangar", BuildingType::Hangar, {Capacities("units", {50, 80})});
    // A hangar whose table counts commanders instead of units finds no matching category and shows
    // 0, not the 50 and 80 of the other category.
    DefineBuilding("wrongbay", BuildingType::Hangar, {Capacities("commanders", {50, 80})});
    DefineBuilding(
        "platform", BuildingType::FlagshipPlatform, {With<BuildingUnitRepairTableData>([](auto& d) {
            // Neither 0.1f nor 0.3f is exact in binary, yet the row has to print 10, 30 and a gain
            // of 20 without stray digits.
            for (float bonus : {0.1f, 0.3f})
                d.Levels.push_back(With<BuildingUnitRepairEntryData>([&](auto& e) { e.RepairTimeBonus = bonus; }));
        })});

    struct Case {
        const char* buildingTemplate;
        int level;
        const char* row;
    };
    // The template "nothing" is never defined. It has to give the default row rather than fail.
    for (const auto& [buildingTemplate, level, row] : {
             Case{"cantina", 1, "Cantina '' 2 4 2"},
             Case{"cantina", 2, "Cantina '' 4 0 0"},  // the highest level has no next
             Case{"generator", 0, "ResourceGenerator 'txt_rate_hour' 1800 3600 1800"},
             Case{"generator", 1, "ResourceGenerator 'txt_rate_hour' 3600 3600 0"},  // no entry above
             Case{"repair", 0, "Repair 'txt_rate_percent' 12.5 25 12.5"},
             Case{"shipyard", 0, "Shipyard '' 12.5 0 0"},
             Case{"techshop", 3, "TechShop '' 6 10 4"},  // entries 0, 1 and 2 give 1 + 2 + 3
             Case{"market", 0, "Default '' 0 0 0"},
             Case{"tower", 0, "CommandTower '' 1 3 2"},
             Case{"lab", 0, "ResearchLab '' 1 2 1"},
             Case{"hangar", 0, "Hanger '' 50 80 30"},
             Case{"wrongbay", 0, "Hanger '' 0 0 0"},
             Case{"platform", 0, "Repair 'txt_rate_percent' 10 30 20"},
             Case{"nothing", 0, "Default '' 0 0 0"},
         }) {
        EXPECT_EQ(Row(buildingTemplate, level), row) << buildingTemplate << " " << level;
    }
}

// A building's second action shows only where its definition names one, and goes as the definition changes.
TEST_F(BuildingLevelInfo, TheSecondActionShowsOnlyWhereTheDefinitionNamesOne) {
    const auto action = [](const char* secondary) {
        return With<BuildingActionInfoData>([&](auto& d) {
            d.PrimaryAction = "txt_collect";
            d.SecondaryAction = secondary;
        });
    };
    // One model serves all the cases, and the case with a second action comes first. The later
    // ones therefore also prove that an empty name or null data clears what was shown before.
    const auto model = Make<BuildingActionInfoModel>("ActionData", nullptr);
    const struct {
        Ref<BuildingActionInfoData> Data;
        const char* Shown;
        bool HasSecond;
    } cases[] = {{action("txt_boost"), "txt_boost", true}, {action(""), "", false}, {nullptr, "", false}};
    for (const auto& [data, shown, hasSecond] : cases) {
        model->SetActionData(data);
        EXPECT_EQ(model->TryGetModel<StringModel>("SecondaryAction")->AsString(), shown) << shown;
        EXPECT_EQ(model->TryGetModel<BoolModel>("HasSecondayAction")->AsBool(), hasSecond) << shown;
    }
}

// Being current is a matter of the entity: its level is compared with the level asked for, so a
// row built from a bare template cannot be current.
TEST_F(BuildingLevelInfo, OnlyTheRowOfTheBuildingsOwnLevelIsCurrent) {
    DefineBuilding("cantina", BuildingType::Cantina, {Capacities("commanders", {1, 2, 4})});
    // The building stands at level 1, the middle of the three entries, so the row above it can be
    // asked for too.
    const auto cantina = Building("c", "cantina", 1);
    EXPECT_EQ(Row("", 1, cantina), "Cantina '' 2 4 2 current");
    EXPECT_EQ(Row("", 2, cantina), "Cantina '' 4 0 0");
    EXPECT_EQ(Row("cantina", 1), "Cantina '' 2 4 2") << "without the building no row is current";
}

TEST_F(BuildingLevelInfo, RatesRoundToFourPlacesHalvesToEven) {
    for (const auto& [value, rounded] : std::vector<std::pair<float, float>>{
             {1.23456f, 1.2346f},
             {0.00005f, 0.0f},
             {0.00015f, 0.0002f},
             {-2.5f, -2.5f},
             // Exact halves: an even place stays, an odd one goes to the even one away from zero.
             {0.00045f, 0.0004f},
             {0.00055f, 0.0006f},
             {-0.00055f, -0.0006f}}) {
        // The comparison allows a few units in the last place, since the rounded result and the
        // literal need not have the same bits.
        EXPECT_FLOAT_EQ(BuildingLevelInfoModelUtils::Round(value), rounded) << value;
    }
}

TEST_F(BuildingLevelInfo, AVaultListsEachCapacityWithTheNextLevels) {
    auto table = With<BuildingItemCapacityTableData>([](auto& d) {
        // Both categories hold 100 at the first level and 250 at the second. The row must keep
        // them apart as two models, each under its category's name.
        for (int64_t amount : {100, 250}) {
            d.Levels.push_back(With<BuildingItemCapacityEntryData>([&](auto& e) {
                for (const char* category : {"credits_capacity", "ferralloy_capacity"}) {
                    e.Capacities.push_back(With<CapacityData>([&](auto& c) {
                        c.ItemCategory = category;
                        c.Amount = amount;
                    }));
                }
            }));
        }
    });
    DefineBuilding("vault", BuildingType::Vault, {table});
    // The upgrade card's vault row shows what a category holds, what it holds a level up and the gain; at the top
    // level the next is the same.
    const struct {
        // Level 1 is the last entry. The vault then repeats 250 as its next capacity, which leaves
        // a gain of 0.
        int Level;
        const char *Capacity, *Next, *Delta;
    } cases[] = {{0, "100", "250", "150"}, {1, "250", "250", "0"}};
    for (const auto& c : cases) {
        const auto row = BuildingLevelInfoModelUtils::GetLevelInfoModel(String("vault"), c.Level, *Services);
        // The capacities hang under "Resources", one model for each category, with the category as
        // the key.
        const auto credits =
            row->TryGetModel<ModelBase>("Resources")->TryGetModel<ResourceCapacityModel>("credits_capacity");
        // Stops the test here if the category is not listed, because the lines below use the model
        // without checking it.
        ASSERT_TRUE(credits) << c.Level;
        // The three numbers are read as text through the common base model.
        for (const auto& [key, expected] :
             {std::pair{"Capacity", c.Capacity}, {"NextCapacity", c.Next}, {"Delta", c.Delta}})
            EXPECT_EQ(credits->TryGetModel<PrimitiveModel>(key)->AsString(), String(expected))
                << key << " at " << c.Level;
        // A capacity or a next capacity set again recomputes the gain.
        credits->SetCapacity(40);
        // The next capacity is still 250 in both cases, so the gain becomes 250 - 40 = 210.
        EXPECT_EQ(credits->TryGetModel<PrimitiveModel>("Delta")->AsString(),
                  String(std::to_string(credits->NextCapacity() - 40)));
        EXPECT_EQ(credits->TryGetModel<PrimitiveModel>("Capacity")->AsString(), "40");
        // Now the other side changes while the capacity stays 40: 300 - 40 = 260.
        credits->SetNextCapacity(300);
        EXPECT_EQ(credits->TryGetModel<PrimitiveModel>("NextCapacity")->AsString(), "300");
        EXPECT_EQ(credits->TryGetModel<PrimitiveModel>("Delta")->AsString(), "260");
        // The row names no item until it is handed the item's display data.
        const auto name = credits->TryGetModel<ModelBase>("DisplayData")->TryGetModel<PrimitiveModel>("Name");
        // The name model is fetched before the display data is set and read again afterwards, so
        // the text has to change in that same model. A replaced model would leave a bound view
        // with the old text.
        EXPECT_EQ(name->AsString(), "");
        credits->SetDisplayData(With<UIDisplayData>([](auto& d) {
            d.UIDisplayFields = With<UIDisplayFieldsData>([](auto& f) { f.DisplayName = "txt_credits"; });
        }));
        EXPECT_EQ(name->AsString(), "txt_credits");
    }

    // Capacities beyond what a float holds exactly stay whole.
    DefineBuilding("bigvault", BuildingType::Vault, {Capacities("credits_capacity", {16'777'217, 33'554'433})});
    const auto big = BuildingLevelInfoModelUtils::GetLevelInfoModel(String("bigvault"), 0, *Services)
                         ->TryGetModel<ModelBase>("Resources")
                         ->TryGetModel<ResourceCapacityModel>("credits_capacity");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->Capacity(), 16'777'217);
    EXPECT_EQ(big->NextCapacity(), 33'554'433);
    EXPECT_EQ(big->Delta(), 16'777'216);
}

}  // namespace
}  // namespace Brask
