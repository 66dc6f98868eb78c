#include <gmock/gmock.h>

#include "screens/base/base_fixture.h"
#include "screens/base/buildings/requirement_model.h"
#include "support/raise_action.h"

namespace Brask {
namespace {

using Kind = RequirementModel::UpgradeRequirementTypes;

// Gathers the rows' setup, so that a test states just an item and amount or a requirement id. Rows
// made through CostRow and RequirementRow share the one flip counter below.
class RequirementModels : public BaseScreensFixture {
protected:
    Ref<RequirementModel> CostRow(const String& item, int64_t amount) {
        auto row = Make<RequirementModel>("row", *Services);
        // The handler is added before UpdateData, so a change raised during the first fill is
        // counted as well. It holds a bare `this`, so the row must raise nothing once the fixture
        // is gone.
        row->Modified.Add([this] { ++Flips; });
        row->UpdateData({.requirementType = Kind::Cost, .localPlayerEntity = Player(), .itemData = Cost(item, amount)});
        return row;
    }
    Ref<RequirementModel> RequirementRow(const String& requirement) {
        auto row = Make<RequirementModel>("row", *Services);
        row->Modified.Add([this] { ++Flips; });
        row->UpdateData(
            {.requirementType = Kind::Requirement, .localPlayerEntity = Player(), .requirement = requirement});
        return row;
    }
    /// A building whose level entry L costs and requires what `levels[L]` says.
    void DefineBuilding(const String& name, const std::vector<Ref<BuildingLevelEntryData>>& levels) {
        Define(name + "_levels", {With<BuildingLevelTableData>([&](auto& d) { d.Levels = levels; })});
        Define(name, {With<BuildingDefinitionData>([&](auto& d) {
                   // The building finds its levels by name, so this string must match the one
                   // defined just above: "vault" leads to "vault_levels".
                   d.LevelTable = name + "_levels";
                   d.BuildingType = BuildingType::Vault;
               })});
    }
    // Both lists are taken by value and moved into the entry, so the lambda may run once per call
    // and no more; a second run would find them emptied.
    static Ref<BuildingLevelEntryData> Level(std::vector<Ref<ItemWithAmountData>> cost,
                                             std::vector<String> requirements) {
        return With<BuildingLevelEntryData>([&](auto& d) {
            d.Cost = std::move(cost);
            d.Requirements = std::move(requirements);
        });
    }
    // Writes a row as its name and affordability, such as "txt_credits false", so that one
    // comparison covers count, order, names and state. A row without a name gives a leading blank,
    // as in " false". The title is a RequirementModel too and appears like the others.
    static std::vector<std::string> Rows(const BuildingRequirementsModel& list) {
        std::vector<std::string> rows;
        for (const auto& item : list.GetIndexedModels()) {
            const auto row = item.CastTo<RequirementModel>();
            rows.push_back(fmt::format("{} {}", row->TryGetModel<PrimitiveModel>("Name")->AsString().View(),
                                       row->TryGetModel<PrimitiveModel>("CanAfford")->AsBool()));
        }
        return rows;
    }
    // The lookup's result is used without a check, so the key must name a primitive model that the
    // given model has.
    static bool Flag(ModelBase& model, std::string_view key) {
        return model.TryGetModel<PrimitiveModel>(key)->AsBool();
    }

    // Counts Modified over the rows of both helpers together. A test that has used earlier rows
    // sets it back to 0 before it counts.
    int Flips = 0;
};

TEST_F(RequirementModels, ACostRowIsAffordableFromTheFullAmountOnAndFlipsOnceEachWay) {
    struct Case {
        int64_t owned, cost;
        bool affordable;
    };
    // Both sides of the limit: 50 of 50 is enough, 49 of 50 is not, and a price of 0 is met by
    // holding nothing.
    for (const auto& [owned, cost, affordable] : {Case{0, 0, true}, Case{50, 50, true}, Case{49, 50, false}}) {
        Own("credits", owned);
        const auto row = CostRow("credits", cost);
        EXPECT_EQ(Flag(*row, "CanAfford"), affordable) << owned << " of " << cost;
        EXPECT_EQ(Flag(*row, "ShowButton"), !affordable);
        EXPECT_EQ(row->TryGetModel<LongModel>("Amount")->Get(), owned);
        // Disposed inside the loop, so that the amounts set for later cases and by the sequence
        // below do not reach this row.
        row->Dispose();
    }

    Own("credits", 10);
    // The rows of the loop may have raised Modified while they were filled, so counting starts
    // again here.
    Flips = 0;
    const auto row = CostRow("credits", 100);
    EXPECT_EQ(Flips, 0) << "starting unaffordable is no change";
    EXPECT_TRUE(Flag(*row, "ShowGetMore") && Flag(*row, "ShowCost") && !Flag(*row, "ShowGoto"));
    EXPECT_EQ(row->TryGetModel<PrimitiveModel>("Name")->AsString(), "txt_credits");
    // Against a price of 100, the step to 20 stays short, 100 crosses up, 150 stays covered, 99
    // crosses down and 0 stays short: five changes, two flips.
    for (int64_t count : {20, 100, 150, 99, 0}) Own("credits", count);
    EXPECT_EQ(Flips, 2) << "crossing up and crossing down, nothing in between";
    EXPECT_FALSE(row->RequirementMet());

    row->Dispose();
    Own("credits", 500);
    EXPECT_EQ(Flips, 2) << "a disposed row follows the inventory no longer";

    // An amount handed to the row counts as owned; a row let go of follows the inventory no longer.
    Own("credits", 0);
    const auto handed = CostRow("credits", 100);
    // The inventory still holds 0, so the row can become affordable only through the amount handed
    // to it.
    handed->UpdateAmount(100);
    EXPECT_TRUE(Flag(*handed, "CanAfford"));
    EXPECT_EQ(handed->TryGetModel<LongModel>("Amount")->Get(), 100);
    handed->UpdateAmount(99);
    EXPECT_FALSE(Flag(*handed, "CanAfford"));
    Flips = 0;
    // Deinitialize ends the subscription but leaves the models readable: Amount still says 99
    // after the inventory moves to 500.
    handed->Deinitialize();
    Own("credits", 500);
    EXPECT_EQ(Flips, 0);
    EXPECT_EQ(handed->TryGetModel<LongModel>("Amount")->Get(), 99);
    handed->Dispose();
}

// A cost row's own "GetMore" opens the store's resources for the row's target, asking for the whole price rather than
// what the player still lacks.
TEST_F(RequirementModels, GetMoreOpensTheResourceStoreOnTheWholePriceForTheRowsTarget) {
    Own("credits", 30);
    const auto target = Push("target", {});
    // Made directly, since CostRow passes no target and the store's selected entity is checked
    // below.
    auto row = Make<RequirementModel>("row", *Services);
    row->UpdateData({.requirementType = Kind::Cost,
                     .localPlayerEntity = Player(),
                     .itemData = Cost("credits", 100),
                     .targetEntity = target,
                     .targetEntityType = ConsumableTargetEntityType::Building});
    EXPECT_TRUE(RaiseAction(row, "GetMore"));
    EXPECT_THAT(Navigation->Requests, testing::ElementsAre("open_inventory"));
    const auto store = StoreData();
    ASSERT_TRUE(store);
    // With 30 held of 100, asking for the shortfall would give 70.
    EXPECT_EQ(store->RequiredResourceAmount, 100);
    EXPECT_EQ(store->RequiredResourceName, "credits");
    EXPECT_EQ(store->SelectedEntity, target);
    EXPECT_EQ(store->SelectedEntityType, ConsumableTargetEntityType::Building);
    EXPECT_EQ(store->DisplayContext, "required_resource");
    EXPECT_EQ(store->Category, "category_resources");
    EXPECT_THAT(store->Providers, testing::ElementsAre("required_resource"));
    row->Dispose();
}

TEST_F(RequirementModels, ACostItemWithoutATemplateIsAnErrorThatNamesIt) {
    auto row = Make<RequirementModel>("row", *Services);
    try {
        row->UpdateData(
            {.requirementType = Kind::Cost, .localPlayerEntity = Player(), .itemData = Cost("unobtainium", 5)});
        // FAIL leaves the test at once, so the check after the catch is reached only when the
        // error was thrown and caught.
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Failed to find item: unobtainium");
    }
    // The price is in place before the failing lookup throws, so it can still be read from the
    // half-filled row.
    EXPECT_EQ(row->TryGetModel<LongModel>("Cost")->Get(), 5);
}

TEST_F(RequirementModels, ARequirementRowFollowsItsOwnStatusAndReleasesItsWatchOnReuse) {
    Requirements->Status.Set("req_a", false);
    Requirements->Display.Set("req_a", With<UIDisplayData>([](auto& d) {
                                  d.UIDisplayFields = With<UIDisplayFieldsData>([](auto& f) {
                                      f.DisplayName = "txt_req_a";
                                      f.Description = "txt_req_a_desc";
                                  });
                              }));
    const auto row = RequirementRow("req_a");
    // Counts holds the watches per requirement id; making one row takes exactly one.
    EXPECT_EQ(Requirements->Counts.GetOrDefault("req_a", 0), 1);
    EXPECT_TRUE(Flag(*row, "ShowGoto") && Flag(*row, "ShowButton") && !Flag(*row, "ShowGetMore"));
    EXPECT_EQ(row->TryGetModel<PrimitiveModel>("Description")->AsString(), "txt_req_a_desc");

    Requirements->SetStatus("req_other", true);
    EXPECT_EQ(Flips, 0);
    EXPECT_FALSE(Flag(*row, "CanAfford"));
    Requirements->SetStatus("req_a", true);
    EXPECT_EQ(Flips, 1);
    EXPECT_TRUE(row->RequirementMet());
    EXPECT_FALSE(Flag(*row, "ShowButton"));

    // The same row is filled again for another requirement, as a list does when it reuses its
    // rows. It must swap its watch, or changes of the old id would still reach it.
    row->UpdateData({.requirementType = Kind::Requirement, .localPlayerEntity = Player(), .requirement = "req_b"});
    EXPECT_EQ(Requirements->Counts.GetOrDefault("req_a", 0), 0) << "the old id is released";
    EXPECT_EQ(Requirements->Counts.GetOrDefault("req_b", 0), 1);
    // Neither the refill for "req_b" nor the old id's fall back to false raises Modified, so the
    // count stays at 1.
    Requirements->SetStatus("req_a", false);
    EXPECT_EQ(Flips, 1);

    row->Dispose();
    EXPECT_EQ(Requirements->Watchers(), 0);
}

// A requirement row's icon is its own default image, or, when it names none, that of the requirement's rule.
TEST_F(RequirementModels, ARequirementRowShowsItsOwnIconOrElseItsRules) {
    const auto display = [](const char* name, const char* image) {
        return With<UIDisplayData>([&](auto& d) {
            d.UIDisplayFields = With<UIDisplayFieldsData>([&](auto& f) {
                f.DisplayName = name;
                // The image set is made even when no image is given, so "req_plain" covers an
                // empty set rather than an absent one.
                f.ImageSet = Make<UIImageSetData>();
                if (image) f.ImageSet->Images.Set(UIImageType::Default, image);
            });
        });
    };
    Requirements->Display.Set("req_own", display("txt_own", "icon_own"));
    Requirements->Display.Set("req_plain", display("txt_plain", nullptr));
    // Both requirements get a rule icon, so "req_own" also shows that its own image wins over the
    // rule's.
    for (const char* requirement : {"req_own", "req_plain"})
        Requirements->RuleDisplay.Set(requirement, display("txt_rule", "icon_rule"));
    for (const auto& [requirement, icon] : {std::pair{"req_own", "icon_own"}, std::pair{"req_plain", "icon_rule"}}) {
        const auto row = RequirementRow(requirement);
        EXPECT_EQ(row->TryGetModel<UIDisplayDataImageModel>("Image")->GetImageName(UIImageType::Default), icon)
            << requirement;
        row->Dispose();
    }
}

TEST_F(RequirementModels, TheListHasATitleThenCostsThenRequirementsAndReusesItsRows) {
    // The index is the level handed to Set: level 0 has costs and a requirement, level 1 a
    // requirement alone, level 2 neither.
    DefineBuilding(
        "vault", {Level({Cost("credits", 100), Cost("ferralloy", 5)}, {"req_a"}), Level({}, {"req_b"}), Level({}, {})});
    // Holding 5 of 5 makes the ferralloy row affordable from the start, while credits stay at
    // nothing until later.
    Own("ferralloy", 5);
    Requirements->Status.Set("req_b", true);
    const auto list = Make<BuildingRequirementsModel>("Requirements", "", -1, *Services);
    EXPECT_EQ(list->Count(), 0);
    int listFlips = 0;
    list->Modified.Add([&] { ++listFlips; });

    list->Set("vault", 0);
    EXPECT_THAT(Rows(*list), testing::ElementsAre("Upgrade Requirements false", "txt_credits false",
                                                  "txt_ferralloy true", " false"));
    EXPECT_TRUE(Flag(*list->Item(0), "IsTitle"));
    const auto reused = list->Item(3);
    Own("credits", 100);
    EXPECT_EQ(listFlips, 1) << "a row's flip reaches the list";

    list->Set("vault", 1);
    EXPECT_THAT(Rows(*list), testing::ElementsAre("Upgrade Requirements false", " true"));
    EXPECT_EQ(listFlips, 1) << "a rebuild raises nothing";
    // Credits fall from 100 to 0 here, which would flip a row that still watched them at a price
    // of 100.
    Own("credits", 0);
    EXPECT_EQ(listFlips, 1) << "the row that was a cost row no longer follows the credits";

    list->Set("vault", 2);
    EXPECT_EQ(list->Count(), 0) << "no costs and no requirements: not even a title";
    // With no building named, the rows come from the requirements of the slot.
    list->SetSlot(With<BuildingSlotData>([](auto& d) { d.Requirements = {"req_slot"}; }));
    list->Set("", -1);
    EXPECT_THAT(Rows(*list), testing::ElementsAre("Upgrade Requirements false", " false"));
    EXPECT_NE(reused, nullptr);

    list->Dispose();
    EXPECT_EQ(Requirements->Watchers(), 0);
}

TEST_F(RequirementModels, AnUnlockRowShowsATierOnlyForAUnit) {
    // The unit reaches its level through a name: "ship" holds the tier "tier_2", whose definition
    // says 2.
    Define("tier_2", {With<ShipTierDefinitionData>([](auto& d) { d.Level = 2; })});
    Define("ship",
           {With<UnitDefinitionData>([](auto& d) { d.Unit = With<UnitData>([](auto& u) { u.Tier = "tier_2"; }); })});
    const auto unit = Make<BuildingUnlockModel>("Unlock", "ship", *Services);
    EXPECT_TRUE(Flag(*unit, "HasTiers"));
    EXPECT_EQ(unit->TryGetModel<ModelBase>("Tier")->TryGetModel<IntModel>("Level")->Get(), 2);
    const auto item = Make<BuildingUnlockModel>("Unlock", "credits", *Services);
    EXPECT_FALSE(Flag(*item, "HasTiers"));
    EXPECT_FALSE(item->TryGetModel<ModelBase>("Tier"));
    // A name without a definition still gives a row that can be read.
    const auto missing = Make<BuildingUnlockModel>("Unlock", "nothing", *Services);
    EXPECT_EQ(missing->TryGetModel<PrimitiveModel>("TemplateType")->AsString(), "Unlock");
}

}  // namespace
}  // namespace Brask
