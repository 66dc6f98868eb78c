/*
 * Checks the figures the game gives ahead of an event: how long work still takes, what a rush
 * costs, how likely loot is and where a rarity ranks in its set. The tests build their data in
 * memory and compare results with sums small enough to work out by hand. Those on EstimatesTest
 * write definitions with Define and register the services they need in Services, because the
 * utilities find both through that context. Timelines hold milliseconds, while rates are points
 * per second and rushes are given in seconds.
 */
#include <gtest/gtest.h>

#include "components/common.h"
#include "components/definitions/constants.h"
#include "components/definitions/items.h"
#include "components/definitions/loot.h"
#include "components/definitions/objectives.h"
#include "components/definitions/store.h"
#include "components/definitions/units.h"
#include "components/enums.h"
#include "components/messages/jobs.h"
#include "components/messages/progress.h"
#include "foundation/operation.h"
#include "foundation/time/time_provider.h"
#include "screens/base/rarity_service.h"
#include "screens/shared/base/rarity.h"
#include "services/game/game_services_fixture.h"
#include "services/game/inventory/loot_util.h"
#include "services/game/progress/operation_utils.h"
#include "services/game/progress/progress_points_service.h"
#include "services/game/progress/rush.h"
#include "support/game/service_stand_ins.h"
#include "ui/presentation/localization/brask_localization_manager.h"

namespace Brask {
namespace {

// Builds a timeline out of pairs of time and value. The member pointer says which field takes the
// value, so one helper fills both the Rate of a rate timeline and the CompletedValue of a progress
// timeline. The pairs stay in the order given and are not sorted, so a caller lists them by rising
// time.
template <class Entry>
std::vector<Ref<Entry>> Timeline(int64_t Entry::* field, std::vector<std::pair<int64_t, int64_t>> points) {
    std::vector<Ref<Entry>> timeline;
    for (const auto& [time, value] : points) {
        Entry& entry = *timeline.emplace_back(Make<Entry>());
        entry.UniverseTime = time;
        entry.*field = value;
    }
    return timeline;
}

// Pairs an item's name with an amount, the form that custom prices and loot both take.
Ref<ItemWithAmountData> Item(String name, int64_t amount) {
    const auto item = Make<ItemWithAmountData>();
    item->Item = std::move(name);
    item->Amount = amount;
    return item;
}

// The estimate goes period by period: a rate holds from its entry's time until the next entry's,
// and the points made in one period are taken off before the next begins.
TEST(ProgressPoints, EstimatesAcrossChangesOfRate) {
    const auto service = Make<ProgressPointsService>();
    // 0 has three meanings in this test: no rates are known for the type, the end is already past,
    // or the work cannot finish at the rates given.
    EXPECT_EQ(service->GetEstimatedDuration(900, ProgressType::Research, 30'000), 0);
    const auto rates = Make<ProgressPointsRateStateData>();
    rates->ProgressType = ProgressType::Research;
    rates->Timeline = Timeline(&ProgressPointsRateTimelineData::Rate, {{0, 10}, {60'000, 20}});
    service->UpdateProgressPointsRate(rates);
    // From 30 to 60 seconds the rate of 10 yields 300 points. The other 600 take 30 seconds at 20,
    // which makes 60 seconds in all.
    EXPECT_EQ(service->GetEstimatedDuration(900, ProgressType::Research, 30'000), 60'000);
    // 25 points at 10 a second are 2.5 seconds, and the result is cut to whole seconds.
    EXPECT_EQ(service->GetEstimatedDuration(25, ProgressType::Research, 0), 2'000);
    // The service holds the object it was given, so a change made here, or a new Timeline put into
    // it further down, counts without another update.
    rates->Timeline[0]->Rate = 0;
    // Nothing is made in the first 60 seconds; then 20 points take 1 second at the rate of 20.
    EXPECT_EQ(service->GetEstimatedDuration(20, ProgressType::Research, 0), 61'000);
    // At 20 a second, -400 points lie 20 seconds back, and a negative duration comes back as 0.
    EXPECT_EQ(service->GetEstimatedDuration(-400, ProgressType::Research, 90'000), 0) << "an end already past";
    // The estimate starts in the period that holds the present; a rate that ends at nothing never finishes.
    rates->Timeline = Timeline(&ProgressPointsRateTimelineData::Rate, {{0, 10}, {60'000, 20}, {120'000, 0}});
    // The 30 seconds left at rate 20 are worth 600 points. 500 fit in and take 25 seconds; 900 do
    // not, and after that period the rate is 0.
    EXPECT_EQ(service->GetEstimatedDuration(500, ProgressType::Research, 90'000), 25'000);
    EXPECT_EQ(service->GetEstimatedDuration(900, ProgressType::Research, 90'000), 0) << "300 points left at no rate";
}

// A state carries two timelines, points completed by time and items completed by time. Together
// they place the items of a batch, here four items that share 400 points.
TEST(ProgressPoints, PlacesTheItemsOfABatch) {
    const auto service = Make<ProgressPointsService>();
    const auto state = Make<ProgressPointsStateData>();
    state->ProgressTimeline = Timeline(&ProgressTimelineData::CompletedValue, {{1000, 250}, {1150, 400}});
    state->ItemCompletionTimeLine = Timeline(&ProgressTimelineData::CompletedValue, {{1050, 3}, {1150, 4}});
    // Between the two entries 150 points pass in 150 milliseconds, one a millisecond. At that pace
    // all 400 points take 400 milliseconds.
    EXPECT_EQ(service->GetExtrapolatedDuration(state), 400);
    // 400 milliseconds over four items are 100 each, so item 3, which ends at 1050, starts at 950,
    // and item 4 starts as item 3 ends.
    EXPECT_EQ(service->GetEstimatedItemStartTime(state, 3), 950);
    EXPECT_EQ(service->GetEstimatedItemStartTime(state, 4), 1050);
    // One millisecond before 1150 only the entry at 1050 has passed, so three items count as done.
    EXPECT_EQ(service->GetCompletedItemAmount(state, 1149), 3);
    // There is no item 9; a number past the last entry gets the last entry's time.
    EXPECT_EQ(service->GetEstimatedItemCompletionTime(state, 9), 1150);
    EXPECT_EQ(service->GetTotalItemCount(Make<ProgressPointsStateData>()), 1) << "work that is no batch is one item";
}

using EstimatesTest = GameServicesFixture;

// A rush gets its price in one of three ways: nothing if its type is eligible and its time under
// the threshold, else the custom amount times its factor, else the seconds times the constant.
// Fractions are rounded up to whole items.
TEST_F(EstimatesTest, ARushIsFreeOnlyBelowTheThreshold) {
    Services->Register<IVipService>(Make<VipService>(*Services));
    const auto rush = Define<RushConstantsData>("shared_constants");
    rush->RushCostPerSecond = 0.02f;
    rush->RushItem = "crystals";
    EXPECT_EQ(RushUtils::GetRushCost(*Services, 100.5f, RushType::Operation), 3) << "2.01, rounded up";
    EXPECT_EQ(RushUtils::GetRushCost(*Services, 0.1f, RushType::Operation), 1)
        << "without VIP settings nothing is free";
    // The settings are defined only now, after the VIP service was made, and the calls below find
    // them all the same.
    const auto vip = Define<VIPSettingsDefinitionData>(VipService::VIP_SETTINGS_DEFINITION);
    vip->RushTypesEligibleForFreeRush = {RushType::Operation};
    // Key 1 goes in first and with the larger limit. If it were used, 300 seconds would still be
    // free and the check at the exact limit would fail.
    vip->FreeRushThreshold.Add(1, 900);
    vip->FreeRushThreshold.Add(0, 300);  // the entry in force
    const auto custom = Item("ore", 1001);
    // 299.9 is under the limit of 300, so the rush is free even though a custom price is given.
    EXPECT_EQ(RushUtils::GetRushCost(*Services, 299.9f, RushType::Operation, custom, 0.25f), 0);
    // The limit itself is no longer free. The price is 1001 * 0.25 = 250.25, rounded up to 251,
    // and the seconds play no part in it.
    EXPECT_EQ(RushUtils::GetRushCost(*Services, 300, RushType::Operation, custom, 0.25f), 251);
    // Ten seconds are far below the limit, but ShipRepair is not among the eligible types, so the
    // custom price stands.
    EXPECT_EQ(RushUtils::GetRushCost(*Services, 10, RushType::ShipRepair, custom, 0.25f), 251);
    // A factor of 0 takes the custom amount out, and the price goes by time: 400 * 0.02 = 8.
    const auto perSecond = RushUtils::GetRushItemWithAmountData(*Services, 400, RushType::Operation, custom, 0);
    EXPECT_EQ(perSecond->Item, "ore") << "the custom item is named even when its amount is not used";
    EXPECT_EQ(perSecond->Amount, 8);
    EXPECT_EQ(RushUtils::GetRushItemWithAmountData(*Services, 400, RushType::Operation)->Item, "crystals");
}

// The box that says a price cannot be paid names the price and the item in the player's words, over the screen it
// came from, and only closes.
TEST_F(EstimatesTest, TheGetMoreBoxNamesThePriceAndTheItemInThePlayersWords) {
    const auto localization = Make<BraskLocalizationManager>(*Services);
    Services->Register<ILocalizationService>(localization);
    // Neither the title nor crystals has an entry here, and the checks rely on it: the title is
    // expected as its key and crystals as its plain id.
    localization->LocalizedTextTable().AddTable(
        {{"txt_crystals_insufficient_body", "You need {0} {1} for this."}, {"ore", "Lattice ore"}});
    const auto popups = Services->Register<IUIPopupService>(Make<RecordingPopups>());
    const Ref<IGetMoreService> getMore = Make<GetMoreService>(*Services);

    // The price is beyond the range of 32 bits, so a narrower integer anywhere on the way to the
    // text would show.
    getMore->ShowGetMoreItem("ore", 3000000000);
    ASSERT_EQ(popups->Open.Count(), 1);
    const auto& box = popups->Front();
    EXPECT_EQ(box.Layer, UILayerId::LocalPopupLayer);
    // The title is handed over as a key that is still to be looked up. The message is finished
    // beforehand, since the price and the item's name have to go into {0} and {1}.
    EXPECT_EQ(box.Title.Text.Str(), "txt_crystals_insufficient_title");
    EXPECT_TRUE(box.Title.Localize);
    EXPECT_EQ(box.Message.Text.Str(), "You need 3000000000 Lattice ore for this.");
    EXPECT_FALSE(box.Message.Localize) << "finished text";
    ASSERT_EQ(box.Options.size(), 1u);
    EXPECT_EQ(box.Options[0].ButtonText.Text.Str(), "txt_btn_close");
    EXPECT_FALSE(box.Options[0].IsDefaultAction);
    // Answers the first box, so that Front() gives the second one below. The reference box belongs
    // to the first and is not read after this.
    popups->Press(0);

    getMore->ShowGetMore(50);
    EXPECT_EQ(popups->Front().Message.Text.Str(), "You need 50 crystals for this.");
}

// An operation's progress is the share of its estimated duration that is behind it, by the end time its progress
// state gives; one not started has made none, a finished one is whole, and one without a definition has none.
TEST_F(EstimatesTest, AnOperationsProgressIsTheShareOfItsDurationBehindIt) {
    const auto clock = Services->Register<ITimeProvider>(Make<LocalTimeProvider>());
    const auto points = Services->Register<IProgressPointsService>(Make<ProgressPointsService>());
    const auto rates = Make<ProgressPointsRateStateData>();
    rates->ProgressType = ProgressType::Operations;
    // One rate that holds from time 0 covers the present whatever the clock says, so 1000 points
    // take 1000 / 10 = 100 seconds.
    rates->Timeline = Timeline(&ProgressPointsRateTimelineData::Rate, {{0, 10}});
    points->UpdateProgressPointsRate(rates);
    Define<OperationDefinitionData>("patrol")->PointsToComplete = 1000;  // 100 seconds
    const int64_t now = clock->NowMillis();
    // Makes an operation that ends 25 seconds after now and returns its entity's id. The timeline
    // is the same each time, so differences in progress come from the flags and the definition
    // alone.
    const auto operation = [&](bool inProgress, bool isComplete, const char* definition = "patrol") {
        const auto update = Make<OperationUpdateData>();
        update->UpdateData = Make<OperationSummaryData>();
        update->UpdateData->InProgress = inProgress;
        update->UpdateData->IsComplete = isComplete;
        update->UpdateData->ProgressState = Make<ProgressPointsStateData>();
        update->UpdateData->ProgressState->ProgressTimeline =
            Timeline(&ProgressTimelineData::CompletedValue, {{now + 25'000, 1000}});
        // An unknown name gets a template that holds only display data, so the entity can be
        // created. It has no points to complete, which leaves no duration to take a share of.
        if (!Definitions->TryGetDefinition(definition)) Define<UIDisplayData>(definition);
        return Entities()->CreateEntity(Definitions->TryGetDefinition(definition), {update})->UniqueId();
    };
    // 25 of the 100 seconds are left, so three quarters are done.
    EXPECT_FLOAT_EQ(OperationUtils::GetProgress(*Services, operation(true, false)), 0.75f);
    // The flags come before the times: this operation and the finished one end at the same future
    // moment, yet give 0 and 1.
    EXPECT_FLOAT_EQ(OperationUtils::GetProgress(*Services, operation(false, false)), 0) << "not started";
    EXPECT_FLOAT_EQ(OperationUtils::GetProgress(*Services, operation(false, true)), 1) << "finished";
    EXPECT_FLOAT_EQ(OperationUtils::GetProgress(*Services, operation(true, false, "unknown")), 0) << "no duration";
}

// A table entry names packs, a pack holds loot entries and a loot entry holds items. The chance
// shown for an item is the product of the chances along that way.
TEST_F(EstimatesTest, LootMultipliesChancesAndFallsBackToTheLowestRarity) {
    const auto rarities = Services->Register<IRarityService>(Make<RarityService>(*Services));
    // The order of the list is the rank, lowest first, so common is what an item without a known
    // rarity falls back to.
    Define<OrderedRaritySetDefinitionData>(OrderedRaritySets::ORDERED_RARITY_SET_MATERIALS)->Rarities = {"common",
                                                                                                         "rare"};
    const auto& loot = Define<LootPackData>("pack")->Loot.emplace_back(Make<LootPackEntryData>());
    loot->Chance = 0.2f;
    // This name has no definition, so there is no tier to read for the item.
    loot->LootItem = {Item("undefined", 10)};
    const auto entry = Make<LootTableEntryData>();
    entry->Chance = 0.5f;
    // A pack name without a definition is passed over. That leaves one row, at 0.5 * 0.2 = 0.1.
    entry->LootPack = {"missing", "pack"};
    const auto entries =
        LootUtil::GetLootTableDisplayInfo(*Services, std::vector{entry}).LootTableDisplayInfoEntries().value();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_FLOAT_EQ(entries[0].ItemChance, 0.1f);
    EXPECT_EQ(entries[0].ItemRarity, "common");

    // Models can be looked up only after this call; the loot list above was worked out without
    // them.
    rarities->Initialize();
    const auto rare = rarities->GetRarityModel("ORDERED_RARITY_SET_MATERIALS", "rare");
    EXPECT_EQ(rare->TryGetModel<IntModel>("Index")->AsString(), "1");
    // This lookup by two strings misses when both are written in another case, unlike the lookup
    // by RarityIdentifier, which ignores case.
    EXPECT_FALSE(rarities->GetRarityModel("ordered_rarity_set_materials", "RARE"));
    // CleanUp disposes the models themselves, so one that a caller still holds is disposed too and
    // not just forgotten by the service.
    rarities->CleanUp();
    EXPECT_TRUE(rare->IsDisposed());
}

TEST_F(EstimatesTest, WeightedPacksShareTheChanceByWeightAndNothingGivenIsNoListAtAll) {
    Services->Register<IRarityService>(Make<RarityService>(*Services));
    auto ore = Define<ItemDefinitionData>("ore_t2");
    ore->MaterialInfo = Make<MaterialInfoData>();
    ore->MaterialInfo->Tier = "tier_2";
    const auto pack = [&](const char* name, const char* item, int64_t amount) {
        const auto& loot = Define<LootPackData>(name)->Loot.emplace_back(Make<LootPackEntryData>());
        // A chance of 1 leaves the share by weight unchanged, so the chances checked below are the
        // shares themselves.
        loot->Chance = 1;
        loot->LootItem = {Item(item, amount)};
    };
    pack("light", "ore_t2", 5);
    pack("heavy", "ore_t2", 50);
    const auto weighted = [](const char* name, float weight) {
        auto entry = Make<WeightedLootPackData>();
        entry->LootPack = name;
        entry->Weight = weight;
        return entry;
    };
    // The weights add up to 1 + 0 + 3 = 4, which gives 1/4 and 3/4. The undefined pack adds no
    // row, so heavy comes second.
    const auto entries = LootUtil::GetLootTableDisplayInfo(
                             *Services, std::vector{weighted("light", 1), weighted("gone", 0), weighted("heavy", 3)})
                             .LootTableDisplayInfoEntries()
                             .value();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_FLOAT_EQ(entries[0].ItemChance, 0.25f);
    EXPECT_FLOAT_EQ(entries[1].ItemChance, 0.75f);
    EXPECT_EQ(entries[1].ItemAmount, 50);
    // The tier in the item's definition is passed on as its rarity, although this test defines no
    // rarity set.
    EXPECT_EQ(entries[1].ItemRarity, "tier_2");
    // Packs that all weigh nothing are shown, each at no chance, never at a division by nothing.
    const auto weightless =
        LootUtil::GetLootTableDisplayInfo(*Services, std::vector{weighted("light", 0), weighted("heavy", 0)})
            .LootTableDisplayInfoEntries()
            .value();
    ASSERT_EQ(weightless.size(), 2u);
    EXPECT_EQ(weightless[0].ItemChance, 0.0f);
    EXPECT_EQ(weightless[1].ItemChance, 0.0f);

    // With nothing passed in there is no list at all, while an entry whose pack is not found gives
    // a list without rows. Callers have to check that there is a list before they read it.
    EXPECT_FALSE(LootUtil::GetLootTableDisplayInfo(*Services, std::vector<Ref<WeightedLootPackData>>{})
                     .LootTableDisplayInfoEntries());
    EXPECT_FALSE(LootUtil::GetLootTableDisplayInfo(*Services, std::vector<Ref<LootTableEntryData>>{})
                     .LootTableDisplayInfoEntries());
    const auto empty = Make<LootTableEntryData>();
    empty->LootPack = {"gone"};
    const auto nothing = LootUtil::GetLootTableDisplayInfo(*Services, std::vector{empty}).LootTableDisplayInfoEntries();
    ASSERT_TRUE(nothing) << "a table that gives nothing has an empty list";
    EXPECT_TRUE(nothing->empty());
}

TEST_F(EstimatesTest, AModificationTypeIsNamedInThePlayersWordsAndAnUnknownOneIsRefused) {
    const auto localization = Make<BraskLocalizationManager>(*Services);
    Services->Register<ILocalizationService>(localization);
    localization->LocalizedTextTable().AddTable({{"txt_ui_unit_mod_type_hull", "Hull"}});
    EXPECT_EQ(UnitModificationUtil::GetLocalizedName(*Services, UnitModificationType::Hull), "Hull");
    // The message is checked as well as the type, which EXPECT_THROW would not do, hence the try
    // block. ADD_FAILURE covers the case that nothing is thrown.
    try {
        UnitModificationUtil::GetLocalizedName(*Services, static_cast<UnitModificationType>(7));
        ADD_FAILURE() << "no error";
    } catch (const ArgumentError& error) {
        EXPECT_STREQ(error.what(), "Unknown UnitModificationType value 7");
    }
}

// A rarity's index is its place in the set's list, counted from 0, and the last place is the
// highest. RarityIdentifier joins set and rarity in one value and compares both without regard to
// case.
TEST_F(EstimatesTest, ASetsLastRarityIsItsHighestAndIdentifiersIgnoreCase) {
    const auto rarities = Make<RarityService>(*Services);
    // The service is made before these sets exist, and reads them when Initialize runs.
    Define<OrderedRaritySetDefinitionData>(OrderedRaritySets::ORDERED_RARITY_SET_MATERIALS)->Rarities = {"common"};
    Define<OrderedRaritySetDefinitionData>(OrderedRaritySets::ORDERED_RARITY_SET_MODIFICATIONS)->Rarities = {
        "basic", "fine", "exotic"};
    // The set is named here by its id, which says upgrades where the constant's name says
    // modifications. It has to lead to the three rarities just defined.
    const RarityIdentifier exotic{"Ordered_Rarity_Set_Upgrades", "exotic"};
    EXPECT_FALSE(rarities->GetRarityModel(exotic)) << "no models before the game state starts";
    rarities->Initialize();
    struct Case {
        RarityIdentifier rarity;
        const char* index;
        bool highest;
    };
    // The set with a single rarity is the edge case: common is at place 0 and is the highest as
    // well.
    const std::vector<Case> cases = {{exotic, "2", true},
                                     {{OrderedRaritySets::ORDERED_RARITY_SET_MODIFICATIONS, "fine"}, "1", false},
                                     {{OrderedRaritySets::ORDERED_RARITY_SET_MATERIALS, "common"}, "0", true}};
    for (const auto& [rarity, index, highest] : cases) {
        const auto model = rarities->GetRarityModel(rarity);
        ASSERT_TRUE(model) << rarity.Rarity;
        EXPECT_EQ(model->TryGetModel<IntModel>("Index")->AsString(), index) << rarity.Rarity;
        EXPECT_EQ(model->TryGetModel<BoolModel>("IsHighestRarity")->AsBool(), highest) << rarity.Rarity;
    }
    // A set without a rarity leads to no model.
    EXPECT_FALSE(rarities->GetRarityModel(RarityIdentifier{OrderedRaritySets::ORDERED_RARITY_SET_MATERIALS, {}}));
    EXPECT_EQ(exotic, (RarityIdentifier{"ordered_rarity_set_upgrades", "EXOTIC"}));
    EXPECT_NE(exotic, (RarityIdentifier{"ordered_rarity_set_upgrades", "basic"}));
    EXPECT_EQ(RarityIdentifier::None, RarityIdentifier{});
    EXPECT_NE(RarityIdentifier::None, (RarityIdentifier{"", ""})) << "an empty name is not an absent one";

    // A material is ranked by its tier, a modification by its rarity, and anything else by neither.
    ItemDefinitionData item;
    EXPECT_EQ(RarityIdentifier::Of(item), RarityIdentifier::None);
    item.UnitModification = Make<UnitModificationData>();
    item.UnitModification->Rarity = "fine";
    using namespace OrderedRaritySets;
    EXPECT_EQ(RarityIdentifier::Of(item), (RarityIdentifier{ORDERED_RARITY_SET_MODIFICATIONS, "fine"}));
    // The item now has both parts, and the tier wins, so Of has to look at the material before the
    // modification.
    item.MaterialInfo = Make<MaterialInfoData>();
    item.MaterialInfo->Tier = "common";
    EXPECT_EQ(RarityIdentifier::Of(item), (RarityIdentifier{ORDERED_RARITY_SET_MATERIALS, "common"}))
        << "a material first";
    rarities->CleanUp();
    EXPECT_FALSE(rarities->GetRarityModel(exotic));
}

// An OrderedRaritySet works on its list alone. A comparison gives the first place less the second,
// so epic at 2 against common at 0 is 2, and the sign turns with the order of the arguments.
TEST_F(EstimatesTest, ARaritySetComparesByDistanceAndNamesTheFirstRarityOutsideIt) {
    const OrderedRaritySet set({"common", "rare", "epic"});
    EXPECT_EQ(set.CompareRarities("epic", "common"), 2);
    EXPECT_EQ(set.CompareRarities("common", "epic"), -2);
    EXPECT_EQ(set.CompareRarities("rare", "rare"), 0);
    // GetRarityIndex answers a name outside the set with -1, where CompareRarities throws.
    EXPECT_EQ(set.GetRarityIndex("Rare"), -1) << "names are compared as they are written";
    EXPECT_EQ(set.GetHighestRarityIndex(), 2);
    EXPECT_EQ(set.GetLowestRarity() + "/" + set.GetHighestRarity(), "common/epic");
    // The first argument is looked up before the second: if both are unknown the error names
    // mythic, otherwise the one that is missing.
    for (const auto& [a, b, named] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"mythic", "legend", "mythic"}, {"rare", "legend", "legend"}, {"legend", "rare", "legend"}}) {
        try {
            set.CompareRarities(a, b);
            ADD_FAILURE() << a << " against " << b;
        } catch (const OutOfRangeError& error) {
            EXPECT_EQ(std::string(error.what()), std::string("Not a valid rarity: ") + named) << a << " against " << b;
        }
    }
    // An empty set has no name to give at either end, so both are null, and its highest index is
    // one less than its size, -1.
    const OrderedRaritySet none({});
    EXPECT_TRUE(none.GetLowestRarity().IsNull());
    EXPECT_TRUE(none.GetHighestRarity().IsNull());
    EXPECT_EQ(none.GetHighestRarityIndex(), -1);

    // A rarity model shows its definition and place, and empties again.
    auto fields = Make<UIDisplayFieldsData>();
    fields->DisplayName = "txt_rarity_epic";
    auto epic = Make<RarityDefinitionData>();
    epic->UIDisplayFields = fields;
    const auto model = Make<MutableRarityModel>("epic", epic, 2, true);
    EXPECT_EQ(model->TryGetModel<UIDisplayDataModel>("DisplayData")->DisplayName(), "txt_rarity_epic");
    EXPECT_TRUE(model->TryGetModel<BoolModel>("IsHighestRarity")->AsBool());
    // The model stays in use after this: its inner models are still found, but hold an empty name,
    // 0 and false.
    model->SetEmpty();
    EXPECT_EQ(model->TryGetModel<UIDisplayDataModel>("DisplayData")->DisplayName(), "");
    EXPECT_EQ(model->TryGetModel<IntModel>("Index")->Get(), 0);
    EXPECT_FALSE(model->TryGetModel<BoolModel>("IsHighestRarity")->AsBool());
}

}  // namespace
}  // namespace Brask
