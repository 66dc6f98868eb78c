/*
 * Drives the building screens from end to end: the upgrade card, the selected building's and the
 * empty slot's HUD, the information rows, the build menu and its requirement panel, and a
 * tutorial's way to a building. A test pushes entities into the store, selects one, opens a
 * screen, raises an action and checks the models together with the recorded requests, notes,
 * popups and navigation. Data added straight to an entity reaches the screens with
 * Store()->Update(), and some reactions need further frames. Time moves when a test moves it.
 * Screens and models that are still watching are disposed at the end, and several tests then check
 * that no watch is left.
 */
#include <gmock/gmock.h>

#include "components/definitions/research.h"
#include "components/definitions/shared.h"
#include "components/definitions/units.h"
#include "components/messages/commanders.h"
#include "definitions/building_definition.h"
#include "definitions/faction_config_provider_service.h"
#include "foundation/binding/action_context.h"
#include "foundation/entity/framework_data.h"
#include "processors/player/player_service_processors.h"
#include "screens/base/buildings/build_menu_providers.h"
#include "screens/base/buildings/building_info_providers.h"
#include "screens/base/buildings/building_model.h"
#include "screens/base/buildings/building_screens_fixture.h"
#include "screens/base/buildings/building_upgrade_data_provider.h"
#include "screens/base/buildings/requirement_model.h"
#include "screens/base/buildings/selected_building_providers.h"
#include "screens/tasks/tutorial_action_helpers.h"
#include "services/game/player/commander_service.h"
#include "support/raise_action.h"

namespace Brask {
namespace {

using testing::ElementsAre;

class BuildingScreens : public BuildingScreensFixture {
protected:
    BuildingScreens() {
        // A vault of three steps: construction costs 100 credits, the next step also needs "req_hq_2".
        auto levels = Levels(3);
        // An entry is the step that leads on from the level of the same number: entry 0 is the
        // construction and entry 1 takes a level 1 vault to level 2. With three entries, level 3
        // is the top.
        levels->Levels[0]->Cost = {Cost("credits", 100)};
        levels->Levels[0]->UpgradePoints = 60;
        levels->Levels[1]->Cost = {Cost("credits", 200)};
        levels->Levels[1]->Requirements = {"req_hq_2"};
        // Of the three steps this is the one with an instant price, so tests of Instant use a
        // vault at level 1.
        levels->Levels[1]->InstantCost = Cost("crystals", 30);
        DefineBuilding("vault", BuildingType::Vault, {levels});
    }

    // Gives the kinds of the rows in the order in which the card shows them, which lets a test
    // compare the whole layout at once.
    static std::vector<std::string> TemplateTypes(const Ref<ModelBase>& list) {
        std::vector<std::string> types;
        for (const auto& item : list.CastTo<ListModelCollection>()->GetIndexedModels())
            types.push_back(item->TryGetModel<PrimitiveModel>("TemplateType")->AsString().Str());
        return types;
    }
    static String Text(const Ref<ModelBase>& model, std::string_view key) { return Sub(model, key)->AsString(); }
    /// The names of the special actions that the selected building's HUD lists, in order.
    static std::vector<std::string> SpecialActions(const Ref<ModelBase>& model) {
        std::vector<std::string> names;
        for (const auto& item : Sub<ListModelCollection>(model, "SpecialActions")->GetIndexedModels())
            names.push_back(item->TryGetModel<StringModel>("Name")->AsString().Str());
        return names;
    }
};

TEST_F(BuildingScreens, AnEmptySlotShowsTheBuildingItWouldHoldAndAnUnfitSlotOffersNothing) {
    const auto model = Make<BuildingModel>(*Services, "BuildingUpgrade");
    // Nothing stands on the slot. The model takes the building from the slot's definition and
    // shows it as one to construct.
    model->SetEntity(Slot("s3", 3, {"vault"}));
    EXPECT_FALSE(Sub(model, "Exists")->AsBool());
    EXPECT_EQ(model->BuildingTemplateName(), "vault");
    EXPECT_EQ(Text(model, "ButtonText"), BuildingModel::BUTTON_CONSTRUCT_LABEL);
    EXPECT_TRUE(Sub(model, "Upgrade")->AsBool());
    EXPECT_EQ(Context(*model, "Upgrade"), ActionContextValue::Invalid) << "no credits yet";
    // The single "Requirement" row is the price of 100 credits; the construction step names no
    // requirement.
    EXPECT_THAT(TemplateTypes(Sub<ModelBase>(model, "Items")),
                ElementsAre("DetailsHeader", "ResourceVault", "RequirementHeader", "Requirement"));
    // The credits come after the model was bound, and no update is called by hand: the row of the
    // price has to pass the change on.
    Own("credits", 100);
    EXPECT_EQ(Context(*model, "Upgrade"), ActionContextValue::Valid) << "the cost line tells the model";

    // With no building to offer, the card keeps its headings and a default row, has no requirement
    // lines, and Upgrade is refused although 100 credits are held.
    model->SetEntity(Slot("s4", 4, {}));
    EXPECT_TRUE(model->BuildingTemplateName().IsNullOrEmpty());
    EXPECT_EQ(Context(*model, "Upgrade"), ActionContextValue::Invalid);
    EXPECT_THAT(TemplateTypes(Sub<ModelBase>(model, "Items")),
                ElementsAre("DetailsHeader", "Default", "RequirementHeader"));
    // Disposing has to end the watches on the requirements. One left behind would keep calling
    // into a model that is gone.
    model->Dispose();
    EXPECT_EQ(Requirements->Watchers(), 0);
}

// A building's own "Info" opens and closes its information, whatever the building shows, and keeps it across a new
// entity.
TEST_F(BuildingScreens, ABuildingsOwnInfoOpensAndClosesItsInformation) {
    const auto model = Make<BuildingModel>(*Services, "BuildingUpgrade");
    EXPECT_FALSE(Sub(model, "ShowInfo")->AsBool());
    // Raised before any entity is set, so the switch cannot depend on a building being shown.
    EXPECT_TRUE(RaiseAction(model, "Info"));
    EXPECT_TRUE(Sub(model, "ShowInfo")->AsBool());
    model->SetEntity(Slot("s3", 3, {"vault"}));
    EXPECT_TRUE(Sub(model, "ShowInfo")->AsBool()) << "a new entity leaves it open";
    EXPECT_TRUE(RaiseAction(model, "Info"));
    EXPECT_FALSE(Sub(model, "ShowInfo")->AsBool());
    model->Dispose();
}

TEST_F(BuildingScreens, ARunningUpgradeShowsItsTimerAndRushCostAndAnotherUpgradeMakesTheBuildersBusy) {
    // The clock stands where the vault's own upgrade will start, so its full length is still ahead
    // when it is added.
    Time->Millis = 10'000;
    const auto vault = Building("v", "vault", 1);
    const auto model = Make<BuildingModel>(*Services, "BuildingUpgrade");
    model->SetEntity(vault);
    // A level 1 vault shows the step of entry 1, the one with the instant price of 30 crystals.
    EXPECT_EQ(Sub<IntModel>(model, "NextLevel")->Get(), 2);
    EXPECT_TRUE(Sub(model, "HasInstantCost")->AsBool());

    const auto other = Building("o", "vault", 0, 2);
    other->AddData(Upgrading(0, 100'000));
    // Data added to an entity becomes visible to its watchers with this update.
    Store()->Update();
    // Brings the model up to date by hand, since the upgrade was added to a different building
    // than the one it shows.
    model->UpdateModel();
    EXPECT_EQ(Text(model, "ButtonText"), BuildingModel::BUTTON_BUSY_LABEL);
    EXPECT_EQ(Context(*model, "Instant"), ActionContextValue::Invalid);

    // The vault's own upgrade now takes over the card. 70,200 - 10,000 leaves 60.2 seconds, at one
    // crystal a second.
    vault->AddData(Upgrading(10'000, 70'200));
    Store()->Update();
    EXPECT_TRUE(Sub(model, "IsUpgrading")->AsBool());
    EXPECT_EQ(Sub<BoundedTimerModel>(model, "Timer")->EndTimestamp(), 70'200);
    EXPECT_EQ(Sub<LongModel>(model, "RushCost")->Get(), 61) << "60.2 seconds left round up";
    EXPECT_EQ(Context(*model, "Rush"), ActionContextValue::Invalid) << "no crystals";
    // Exactly the price shown just before. By the next check 0.2 seconds are left, which still
    // cost a whole crystal.
    Own("crystals", 61);
    AdvanceTo(70'000);
    EXPECT_EQ(Sub<LongModel>(model, "RushCost")->Get(), 1);
    EXPECT_EQ(Context(*model, "Rush"), ActionContextValue::Valid);
    model->Dispose();
}

// While another building upgrades, a building's card says so first. Let go of its building, the card shows nothing,
// and the next building it is given is a change of level again.
TEST_F(BuildingScreens, ACardNamesTheOtherUpgradeFirstAndUnboundShowsNothing) {
    Time->Millis = 10'000;
    const auto other = Building("o", "vault", 0, 2);
    // The other building and the vault are both upgrading before the model exists, so the card
    // must find a running upgrade when it binds and not just follow later ones.
    other->AddData(Upgrading(0, 100'000));
    const auto vault = Building("v", "vault", 1);
    vault->AddData(Upgrading(10'000, 70'200));
    Store()->Update();
    const auto model = Make<BuildingModel>(*Services, "BuildingUpgrade");
    int levelChanges = 0;
    model->LevelChanged.Add([&] { ++levelChanges; });
    model->SetEntity(other);
    // This building is idle and its level differs from the last one shown, so it counts as a
    // second change: from nothing to 0, then from 0 to 1.
    model->SetEntity(Building("w", "vault", 1, 3));
    const auto items = Sub<ListModelCollection>(model, "Items");
    ASSERT_GT(items->Count(), 0);
    // The first row belongs to the upgrade that keeps the builders busy, and its name is the
    // template of the building being upgraded.
    EXPECT_EQ(items->Item(0)->TryGetModel<PrimitiveModel>("TemplateType")->AsString(), "Upgrade");
    EXPECT_EQ(items->Item(0)->Name(), "vault");
    EXPECT_EQ(levelChanges, 2);

    model->SetEntity(vault);
    EXPECT_TRUE(Sub(model, "IsUpgrading")->AsBool());
    // Letting go has to reset each value, not merely stop following. The vault was upgrading, so a
    // timer, a price and rows were there to clear.
    model->SetEntity(nullptr);
    EXPECT_FALSE(Sub(model, "IsUpgrading")->AsBool());
    EXPECT_FALSE(Sub(model, "Exists")->AsBool());
    // -1 stands for no level. 0 would not do, since it is a level a building can have.
    EXPECT_EQ(Sub<IntModel>(model, "Level")->Get(), -1);
    EXPECT_EQ(Sub<IntModel>(model, "NextLevel")->Get(), -1);
    EXPECT_EQ(Sub<LongModel>(model, "RushCost")->Get(), 0);
    EXPECT_EQ(items->Count(), 0);
    // Taken after the model let go, so a change reported for the unbinding itself does not count
    // here.
    const int before = levelChanges;
    // The same vault at the same level as before. Had the model remembered level 1, it would see
    // no change and report none.
    model->SetEntity(vault);
    EXPECT_EQ(levelChanges, before + 1) << "the level last seen was forgotten";
    model->Dispose();
}

// Every building's card lists its level information under its heading, even where the next level changes nothing, and a
// building at its top level offers no upgrade.
TEST_F(BuildingScreens, TheUpgradeCardListsTheLevelInformationAndATopLevelBuildingOffersNoUpgrade) {
    // A cantina holds one commander at its first two levels and two at its third.
    DefineBuilding("cantina", BuildingType::Cantina,
                   {Levels(3), With<BuildingItemCapacityTableData>([](auto& d) {
                        // The first two amounts are equal, so a cantina at level 0 gains nothing
                        // from its next level. Its row must be listed all the same.
                        for (const int64_t amount : {1, 1, 2}) {
                            d.Levels.push_back(With<BuildingItemCapacityEntryData>([&](auto& e) {
                                e.Capacities = {With<CapacityData>([&](auto& c) {
                                    c.ItemCategory = "commanders";
                                    c.Amount = amount;
                                })};
                            }));
                        }
                    })});
    const auto model = Make<BuildingModel>(*Services, "BuildingUpgrade");
    // Reads the list afresh at each call, because every SetEntity below changes the rows.
    const auto rows = [&] { return TemplateTypes(Sub<ModelBase>(model, "Items")); };
    model->SetEntity(Building("c", "cantina", 0));
    EXPECT_THAT(rows(), ElementsAre("DetailsHeader", "Cantina", "RequirementHeader"))
        << "one commander before, one after";
    // Here the capacity does change, from 1 to 2, and the layout stays the same.
    model->SetEntity(Building("d", "cantina", 1, 2));
    EXPECT_THAT(rows(), ElementsAre("DetailsHeader", "Cantina", "RequirementHeader"));

    // Three steps are done and the table has no entry 3. The model then names its own level as the
    // next and gives no duration and no instant price.
    model->SetEntity(Building("e", "cantina", 3, 3));
    EXPECT_EQ(Sub<IntModel>(model, "Level")->Get(), 3);
    EXPECT_EQ(Sub<IntModel>(model, "NextLevel")->Get(), 3);
    EXPECT_EQ(Sub<LongModel>(model, "Duration")->Get(), 0);
    EXPECT_FALSE(Sub(model, "Upgrade")->AsBool());
    EXPECT_FALSE(Sub(model, "HasInstantCost")->AsBool());
    EXPECT_EQ(Text(model, "ButtonText"), BuildingModel::BUTTON_CONSTRUCT_LABEL);
    model->Dispose();
}

// A locked slot lists its own requirements first, in their order, and each requirement once.
TEST_F(BuildingScreens, ALockedSlotListsItsRequirementsBeforeTheBuildingsAndEachOnce) {
    auto levels = Levels(1);
    // "req_b" is asked for by the slot as well and must appear once, in the slot's place.
    levels->Levels[0]->Requirements = {"req_b", "req_c"};
    DefineBuilding("dock", BuildingType::Vault, {levels});
    const auto requirementNames = [](const Ref<ModelBase>& model) {
        std::vector<std::string> names;
        const auto items = Sub<ListModelCollection>(model, "Items");
        for (int i = 0; i < items->Count(); ++i) {
            // Prices are requirement lines too and are told apart by the item they carry; they are
            // left out here. Headings are of another type and give null.
            if (const auto line = items->Item(i).As<RequirementModel>(); line && !line->ItemWithAmountData())
                names.push_back(line->RequirementName().Str());
        }
        return names;
    };
    // The entries carry no slot id, so a slot's state is found by its place in the list. Slots 0
    // to 5 are filled in to put slot 6 at index 6.
    const auto lockSlot = [&](BuildingSlotLockState state) {
        Push("me", {With<BuildingSlotUpdateData>([&](auto& d) {
                 for (int slot = 0; slot <= 6; ++slot) {
                     d.LockStatus.push_back(With<BuildingSlotLockStatusData>(
                         [&](auto& l) { l.SlotState = slot == 6 ? state : BuildingSlotLockState::Unlocked; }));
                 }
             })});
    };
    const auto model = Make<BuildingModel>(*Services, "BuildingUpgrade");
    // The lock has to be known before the slot is bound, as the rows are built at that point.
    lockSlot(BuildingSlotLockState::Locked);
    model->SetEntity(Slot("s6", 6, {"dock"}, {"req_a", "req_b"}));
    EXPECT_THAT(requirementNames(model), ElementsAre("req_a", "req_b", "req_c"));
    lockSlot(BuildingSlotLockState::Unlocked);
    // Unbinding first makes the second SetEntity a fresh bind, which reads the slot's new state.
    // The entity itself is the same one.
    model->SetEntity(nullptr);
    model->SetEntity(Store()->GetEntity(EntityId("s6")));
    EXPECT_THAT(requirementNames(model), ElementsAre("req_b", "req_c")) << "an open slot asks only the building's";
    model->Dispose();
}

TEST_F(BuildingScreens, TheUpgradeScreenBuildsOnASlotAndFollowsTheNewBuilding) {
    // The construction takes 590 points at 10 a second, counted from the next whole rate period 0.9 seconds away:
    // 59.9 seconds, which its note tells in whole seconds cut down.
    Definitions->TryGetDefinition("vault_tables")->Current<BuildingLevelTableData>()->Levels[0]->UpgradePoints = 590;
    Services->GetProvider<IProgressPointsService>().CastTo<ProgressPointsService>()->UpdateProgressPointsRate(
        With<ProgressPointsRateStateData>([](auto& d) {
            d.ProgressType = ProgressType::BuildingConstruction;
            // Both rate entries give 10 points a second, one from 0 and one from 900 milliseconds.
            // With the clock at 0 the estimate is 0.9 + 590 / 10 = 59.9 seconds.
            for (const int64_t start : {0, 900})
                d.Timeline.push_back(With<ProgressPointsRateTimelineData>([&](auto& t) {
                    t.UniverseTime = start;
                    t.Rate = 10;
                }));
        }));
    const auto slot = Slot("s3", 3, {"vault"});
    // Selected before the screen opens, since the screen shows what is selected.
    Selection->SetSelectedEntity(slot);
    const auto screen = Open<BuildingUpgradeDataProvider>();
    const auto model = screen->Model();
    ASSERT_TRUE(screen->HandleDataAction(UIDataKey("BuildingUpgrade"), "Upgrade"));
    EXPECT_THAT(Requests->Sent, ElementsAre("create vault 3"));
    // The button spins from the tap until the server's answer arrives, so the player sees that the
    // request is under way.
    EXPECT_EQ(Context(*model, "Upgrade"), ActionContextValue::Spinning);
    EXPECT_FLOAT_EQ(model->UpgradeDurationSeconds(), 59.9f);
    // The note of a construction is named after its slot, as no building exists yet. The default
    // of -1 would mean that no note was scheduled.
    EXPECT_EQ(Notes->Delays.GetOrDefault("build_3", -1), 59);

    // The server places the building; the screen moves to it once its view stands.
    const auto vault = Building("v", "vault", 0, 3);
    Store()->Update();
    // The building is in the store but has nothing to show in the scene yet, so the card stays on
    // the slot.
    EXPECT_EQ(model->Entity(), slot);
    vault->AddData(Make<SceneObjectData>());
    Store()->Update();
    // The switch follows the view by some frames, so they have to pass before the entity is read.
    StepFrames(2);
    EXPECT_EQ(model->Entity(), vault);
    // The selection moves along with the card; otherwise the other screens would go on treating
    // the slot as chosen.
    EXPECT_EQ(Selection->SelectedEntity(), vault);
    screen->Dispose();
}

TEST_F(BuildingScreens, APaidRushAsksFirstAndCancelsTheNoteOnlyWhenItIsSent) {
    Time->Millis = 0;
    const auto vault = Building("v", "vault", 1);
    vault->AddData(Upgrading(0, 100'000));
    Store()->Update();
    // A note of a running upgrade is named after the building and the level it had, here "v" at
    // level 1. It is put in by hand because the upgrade was not started through the screen.
    Notes->Delays.Set("upgrade_v_1", 100);
    Selection->SetSelectedEntity(vault);
    // More than the 100 crystals that 100 seconds cost, so the rush can be paid for.
    Own("crystals", 1000);
    const auto screen = Open<BuildingUpgradeDataProvider>();

    // The first tap just opens the question; nothing is sent until a button of the popup is
    // pressed.
    screen->HandleDataAction(UIDataKey("BuildingUpgrade"), "Rush");
    ASSERT_EQ(Popups->Open.Count(), 1);
    EXPECT_TRUE(screen->IsRushPromptOpen());
    Popups->Press(1);  // "no"
    EXPECT_TRUE(Requests->Sent.empty());
    EXPECT_TRUE(Notes->Delays.Contains("upgrade_v_1")) << "saying no keeps the note";
    EXPECT_FALSE(screen->IsRushPromptOpen());

    screen->HandleDataAction(UIDataKey("BuildingUpgrade"), "Rush");
    // The toggles of both questions are still listed, so the second question's is at index 1. Its
    // callback is what a tick of the box would call.
    Popups->Toggles.At(At(Popups->Toggles.Keys(), 1)).StateChangedCallback(true);
    Popups->Press(0);  // "yes", and do not ask again
    EXPECT_THAT(Requests->Sent, ElementsAre("rush v"));
    EXPECT_FALSE(Notes->Delays.Contains("upgrade_v_1"));
    // One "back" after two questions: saying no left the screen where it was.
    EXPECT_THAT(Navigation->Requests, ElementsAre("back"));
    EXPECT_TRUE(Preferences->DisablePromptOnPremiumCurrencySpend());
    EXPECT_EQ(Context(*screen->Model(), "Rush"), ActionContextValue::Spinning);

    screen->HandleDataAction(UIDataKey("BuildingUpgrade"), "Instant");
    // The stored choice covers each way of spending crystals on this screen, the instant upgrade
    // as well as the rush.
    EXPECT_EQ(Requests->Sent.back(), "upgrade v instant") << "no question once the player said so";
    // The first rush removed the note, so it is put back to see that the way without a question
    // cancels it too.
    Notes->Delays.Set("upgrade_v_1", 100);
    screen->HandleDataAction(UIDataKey("BuildingUpgrade"), "Rush");
    EXPECT_EQ(Popups->Open.Count(), 0) << "a paid rush is not asked about either";
    EXPECT_EQ(Requests->Sent.back(), "rush v");
    EXPECT_FALSE(Notes->Delays.Contains("upgrade_v_1"));
    screen->Dispose();
}

TEST_F(BuildingScreens, ARushThatCostsNothingGoesWithoutAQuestionAndTheStoreRushesNothingElse) {
    Time->Millis = 0;
    const auto vault = Building("v", "vault", 1);
    vault->AddData(Upgrading(0, 100'000));
    Store()->Update();
    Selection->SetSelectedEntity(vault);
    const auto screen = Open<BuildingUpgradeDataProvider>();
    // 100 seconds are left and cost 100 crystals, so this way refuses and sends nothing.
    EXPECT_FALSE(screen->Model()->TryInstantRush()) << "the store's instant rush is only for a free one";
    EXPECT_TRUE(Requests->Sent.empty());

    // With no time left the price is 0. The player holds no crystals at all, and the rush must go
    // out nevertheless.
    AdvanceTo(100'000);  // The time is up before the server has said so: nothing is left to pay for.
    screen->HandleDataAction(UIDataKey("BuildingUpgrade"), "Rush");
    EXPECT_TRUE(Popups->Open.IsEmpty());
    EXPECT_FALSE(screen->IsRushPromptOpen());
    // The entity still carries its upgrade, so the rush is what tells the server to finish it.
    EXPECT_THAT(Requests->Sent, ElementsAre("rush v"));
    EXPECT_EQ(Context(*screen->Model(), "Rush"), ActionContextValue::Spinning);
    EXPECT_THAT(Navigation->Requests, ElementsAre("back"));
    screen->Dispose();
}

TEST_F(BuildingScreens, ARushPromptLeftOpenClosesWhenTheTimeRunsOut) {
    Time->Millis = 0;
    const auto vault = Building("v", "vault", 1);
    // A short upgrade, so that the clock can run past its end while the question is still open.
    vault->AddData(Upgrading(0, 5'000));
    Store()->Update();
    Selection->SetSelectedEntity(vault);
    Own("crystals", 1000);
    const auto screen = Open<BuildingUpgradeDataProvider>();
    screen->HandleDataAction(UIDataKey("BuildingUpgrade"), "Rush");
    EXPECT_TRUE(screen->IsRushPromptOpen());
    // Nobody answers the question. The end of the time alone has to close the popup and reset the
    // flag.
    AdvanceTo(5'000);
    EXPECT_FALSE(screen->IsRushPromptOpen());
    EXPECT_TRUE(Popups->Open.IsEmpty());
    screen->Dispose();
}

// While the question is open it asks for what a yes is charged: the price of the time left, as the button shows it.
// An upgrade that ends while it is open, by its time or by the server, takes the question with it, and a yes tapped
// in the frame of that end sends nothing.
TEST_F(BuildingScreens, TheRushPromptsPriceFallsWithTheTimeLeftAndAnUpgradeThatEndsTakesItAway) {
    // The message carries the price in its placeholder, so the text of the question tells which
    // price the player is asked for.
    Localization->LocalizedTextTable().AddTable(
        {{BuildingUpgradeDataProvider::RUSH_UPGRADE_MESSAGE, "Finish for {0} crystals?"}});
    Time->Millis = 0;
    const auto vault = Building("v", "vault", 1);
    vault->AddData(Upgrading(0, 100'000));
    Store()->Update();
    Selection->SetSelectedEntity(vault);
    Own("crystals", 1000);
    const auto screen = Open<BuildingUpgradeDataProvider>();
    // A popup can have a message that changes while it is open; without one its fixed message is
    // read. The text is looked up at each call, so the same helper shows the price before and
    // after time has passed.
    const auto asked = [&] {
        const auto& live = Popups->Front().LiveMessage;
        return live ? live->Text().Text : Popups->Front().Message.Text;
    };

    screen->HandleDataAction(UIDataKey("BuildingUpgrade"), "Rush");
    ASSERT_EQ(Popups->Open.Count(), 1);
    EXPECT_EQ(asked(), "Finish for 100 crystals?");
    // 60 of the 100 seconds are left. The open question has to follow the button, or the player
    // would agree to a price that is no longer the one charged.
    AdvanceTo(40'000);
    StepFrames(2);
    EXPECT_EQ(asked(), "Finish for 60 crystals?") << "the price the button shows now";
    EXPECT_EQ(Sub<LongModel>(screen->Model(), "RushCost")->Get(), 60);

    // The server finishes the upgrade before the client's clock gets there.
    vault->RemoveData<BuildingUpgradeInProgressData>();
    Store()->Update();
    StepFrames(2);
    EXPECT_TRUE(Popups->Open.IsEmpty()) << "the question of a finished upgrade stays open";
    EXPECT_FALSE(screen->IsRushPromptOpen());

    // A yes that comes as the time runs out finds nothing left to rush.
    vault->AddData(Upgrading(40'000, 50'000));
    Store()->Update();
    screen->HandleDataAction(UIDataKey("BuildingUpgrade"), "Rush");
    ASSERT_EQ(Popups->Open.Count(), 1);
    // The clock is set directly and no frame runs, so the popup is still there when yes is
    // pressed. The price must therefore be checked again at the press.
    Time->Millis = 50'000;
    Popups->Press(0);
    EXPECT_TRUE(Requests->Sent.empty()) << "a rush of an upgrade whose time is up went out";
    screen->Dispose();
}

// An instant upgrade asks first: ticking "do not ask" and saying no changes nothing; yes sends it and goes back.
// Upgrade on what is neither a building nor a slot only spins its button; the speed-up items are the building's.
TEST_F(BuildingScreens, AnInstantUpgradeAsksFirstAndTheSpeedUpsAreTheShownBuildings) {
    const auto vault = Building("v", "vault", 1);
    Selection->SetSelectedEntity(vault);
    // Covers the instant price of 30 crystals, so the question is about spending and not about a
    // shortage.
    Own("crystals", 1000);
    const auto screen = Open<BuildingUpgradeDataProvider>();
    const auto act = [&](const char* action) { return screen->HandleDataAction(UIDataKey("BuildingUpgrade"), action); };
    EXPECT_TRUE(act("Instant"));
    ASSERT_EQ(Popups->Open.Count(), 1);
    // The box is ticked before the no. The tick must be stored with a yes alone, or a player who
    // declined would never be asked again.
    Popups->Toggles.At(At(Popups->Toggles.Keys(), 0)).StateChangedCallback(true);
    Popups->Press(1);  // "no"
    EXPECT_TRUE(Requests->Sent.empty());
    EXPECT_FALSE(Preferences->DisablePromptOnPremiumCurrencySpend()) << "a no stores nothing";
    EXPECT_TRUE(act("Instant"));
    Popups->Press(0);  // "yes"
    // Goes out as an upgrade marked instant, not as a rush, because no upgrade is running.
    EXPECT_THAT(Requests->Sent, ElementsAre("upgrade v instant"));
    EXPECT_THAT(Navigation->Requests, ElementsAre("back"));
    EXPECT_FALSE(Preferences->DisablePromptOnPremiumCurrencySpend()) << "the box was not ticked this time";

    // Speed-up items are chosen in the inventory. The screen hands over the target building and
    // the category to show, and sends no request of its own.
    EXPECT_TRUE(act("RushConsumable"));
    EXPECT_EQ(Navigation->Requests.back(), "open_inventory");
    auto store = StoreData();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->SelectedEntity, vault);
    EXPECT_EQ(store->SelectedEntityType, ConsumableTargetEntityType::Building);
    EXPECT_EQ(store->DisplayContext, "building_upgrade_rush");
    EXPECT_EQ(store->Category, "category_time");
    EXPECT_THAT(store->Providers, ElementsAre("building_upgrade_rush"));
    screen->Dispose();

    // Emptied so that the check below sees just what the second screen sends.
    Requests->Sent.clear();
    // An entity with no data at all, thus neither a building nor a slot. The action counts as
    // handled, but there is nothing to build on and nothing to schedule.
    Selection->SetSelectedEntity(Push("rock", {}));
    const auto elsewhere = Open<BuildingUpgradeDataProvider>();
    EXPECT_TRUE(elsewhere->HandleDataAction(UIDataKey("BuildingUpgrade"), "Upgrade"));
    EXPECT_TRUE(Requests->Sent.empty());
    EXPECT_TRUE(Notes->Delays.IsEmpty());
    EXPECT_EQ(Context(*elsewhere->Model(), "Upgrade"), ActionContextValue::Spinning);
    elsewhere->Dispose();
}

TEST_F(BuildingScreens, AGotoWithoutALinkAsksForOneAndSpinsUntilItComes) {
    const auto vault = Building("v", "vault", 1);
    Selection->SetSelectedEntity(vault);
    const auto screen = Open<BuildingUpgradeDataProvider>();
    // Looks the row up by its requirement, so the checks on its button do not rest on the position
    // that the keys below use.
    Ref<RequirementModel> row;
    for (const auto& item : Sub<ListModelCollection>(screen->Model(), "Items")->GetIndexedModels())
        if (const auto line = item.As<RequirementModel>(); line && line->RequirementName() == "req_hq_2") row = line;
    ASSERT_TRUE(row);
    // Index 3 is the first line after the details heading, the level row and the requirement
    // heading.
    screen->HandleDataAction(*UIDataKey::CreateDataKey("BuildingUpgrade.Items[3]"), "Goto");
    // No link is known for the requirement, so the screen asks for one and the answer stays
    // pending until the test gives it.
    ASSERT_EQ(Requirements->PendingLinks.size(), 1u);
    EXPECT_EQ(Context(*row, "Goto"), ActionContextValue::Spinning);
    // A failed request still leads somewhere, to the galaxy, and frees the button so that it can
    // be tapped again.
    Requirements->PendingLinks[0].Fail();
    EXPECT_THAT(Flows->Links, ElementsAre("goto://galaxy"));
    EXPECT_EQ(Context(*row, "Goto"), ActionContextValue::Valid);

    // An answer leads where it says; a link known at once is followed without asking.
    screen->HandleDataAction(*UIDataKey::CreateDataKey("BuildingUpgrade.Items[3]"), "Goto");
    ASSERT_EQ(Requirements->PendingLinks.size(), 2u);
    EXPECT_EQ(Context(*row, "Goto"), ActionContextValue::Spinning);
    Requirements->PendingLinks[1].Answer("goto://base/hq");
    EXPECT_EQ(Context(*row, "Goto"), ActionContextValue::Valid);
    // Now the link is known beforehand. The number of requests stays at 2 and the link is followed
    // in the same call.
    Requirements->Links.Set("req_hq_2", "goto://research");
    screen->HandleDataAction(*UIDataKey::CreateDataKey("BuildingUpgrade.Items[3]"), "Goto");
    EXPECT_EQ(Requirements->PendingLinks.size(), 2u);
    EXPECT_THAT(Flows->Links, ElementsAre("goto://galaxy", "goto://base/hq", "goto://research"));
    screen->Dispose();
}

TEST_F(BuildingScreens, TheSelectedBuildingCanBeDestroyedOnlyWithASecondOfItsKindAndStaysUntilTheServerRemovesIt) {
    // The only vault of the base, at level 1 in slot 1.
    const auto first = Building("a", "vault", 1, 1);
    Selection->SetSelectedEntity(first);
    const auto hud = Open<SelectedBuildingDataProvider>();
    const auto model = hud->GetModel("SelectedBuilding");
    EXPECT_TRUE(Sub(model, "IsBuildingSelected")->AsBool());
    EXPECT_FALSE(Sub(model, "CanDestroy")->AsBool());
    EXPECT_EQ(Context(*model, "Delete"), ActionContextValue::Invalid);
    // -1 marks that there is no resource to count, which differs from a count of 0.
    EXPECT_EQ(Sub<LongModel>(model, "ResourceCount")->Get(), -1) << "a vault produces nothing";

    // What an upgrade adds shows on the upgrade card: a producer's gain stays 0 and its next capacity is today's.
    DefineBuilding("mint", BuildingType::Credits,
                   {Levels(2), With<BuildingResourceGeneratorTableData>([](auto& d) {
                        for (const float rate : {1.0f, 2.0f}) {
                            d.Levels.push_back(With<BuildingResourceGeneratorEntryData>([&](auto& e) {
                                e.Resource = "credits";
                                e.Rate = rate;
                            }));
                        }
                    })});
    // The mint has a next level with twice the rate, so a gain that showed here would not be 0 by
    // chance.
    Selection->SetSelectedEntity(Building("m", "mint", 0, 3));
    ASSERT_TRUE(Sub(model, "ShowProduces")->AsBool());
    EXPECT_EQ(Sub<LongModel>(model, "NextCapacity")->Get(), Sub<LongModel>(model, "Capacity")->Get());
    EXPECT_EQ(Sub<IntModel>(model, "IncreasingCapacity")->Get(), 0);
    Selection->SetSelectedEntity(first);

    Building("b", "vault", 1, 2);
    // Selecting nothing and then the vault again makes the HUD count the vaults anew, now that a
    // second one stands.
    Selection->SetSelectedEntity(nullptr);
    Selection->SetSelectedEntity(first);
    EXPECT_TRUE(Sub(model, "CanDestroy")->AsBool());
    EXPECT_EQ(Context(*model, "Delete"), ActionContextValue::Valid);
    // While it upgrades it stays: Delete is offered again once the upgrade is over.
    Time->Millis = 0;
    first->AddData(Upgrading(0, 100'000));
    Store()->Update();
    EXPECT_EQ(Context(*model, "Delete"), ActionContextValue::Invalid);
    // Once the upgrade's data is gone, Delete comes back without a new selection.
    Remove<BuildingUpgradeInProgressData>(first);
    EXPECT_EQ(Context(*model, "Delete"), ActionContextValue::Valid);
    // A note for the building about to go, under its id and level. It has to be cancelled, as it
    // would announce an upgrade of something destroyed.
    Notes->Delays.Set("upgrade_a_1", 10);
    hud->HandleDataAction(UIDataKey("SelectedBuilding"), "Delete");
    ASSERT_EQ(Popups->Open.Count(), 1);
    // Destroying asks first, and button 0 is the yes.
    Popups->Press(0);
    EXPECT_THAT(Requests->Sent, ElementsAre("delete a"));
    EXPECT_TRUE(Store()->GetEntity(EntityId("a"))) << "a refused destroy would leave it standing";
    EXPECT_FALSE(Notes->Delays.Contains("upgrade_a_1"));
    // The HUD lets the building go at once, although its entity stays in the store.
    EXPECT_FALSE(Sub(model, "IsBuildingSelected")->AsBool());

    // Each of these buttons opens a different screen through a transition of its own and sends no
    // request. The last transition is compared each time.
    for (const auto& [action, transition] : std::vector<std::pair<const char*, const char*>>{
             {"Move", "enter_move_building"}, {"Upgrade", "enter_upgrade_building"}, {"View", "enter_building_info"}}) {
        hud->HandleDataAction(UIDataKey("SelectedBuilding"), action);
        EXPECT_EQ(Navigation->Requests.back(), transition);
    }
    hud->Dispose();
}

// A cantina's HUD offers its commanders, and its badge counts the room left plus the commanders with skill points to
// spend, following each change of the player's commanders and the room that an upgrade's end brings.
TEST_F(BuildingScreens, TheCantinasHudCountsItsCommandersThatCanBeActedOn) {
    // The badge needs the player's commanders. These processors gather them from the store, so
    // they have to run before the first commander is pushed.
    Services->Register<ICommanderService>(Make<CommanderService>());
    Start<PlayerCommandersProcessor>();
    Start<LocalPlayerCommanderProcessor>();
    // Room for three commanders at the first level and five at the second.
    Define("bld_capacity_cantina", {With<BuildingItemCapacityTableData>([](auto& d) {
               for (const int64_t room : {3, 5}) {
                   d.Levels.push_back(With<BuildingItemCapacityEntryData>([&](auto& e) {
                       e.Capacities = {With<CapacityData>([&](auto& c) {
                           c.ItemCategory = "commanders";
                           c.Amount = room;
                       })};
                   }));
               }
           })});
    // The cantina finds its room through the capacity table that its definition names.
    DefineBuilding("cantina", BuildingType::Cantina, {Levels(2)},
                   [](BuildingDefinitionData& d) { d.ItemCapacity = "bld_capacity_cantina"; });
    Define("cmdr", {With<CommanderDefinitionData>([](auto&) {})});
    // Pushing an id a second time updates that commander. This is how "cmdr_1" gets its skill
    // points below.
    const auto commander = [&](const String& id, int64_t skillPoints) {
        Push(id,
             {With<CommanderSummaryData>([](auto& d) {
                  d.Owner = RefTo("me");
                  d.CommanderProperties = Make<CommanderPropertiesData>();
              }),
              With<CommanderExpertiseData>([&](auto& d) { d.AvailableSkillPoints = skillPoints; })},
             "cmdr");
    };
    commander("cmdr_1", 0);
    Selection->SetSelectedEntity(Building("c", "cantina", 0, 3));
    const auto hud = Open<SelectedBuildingDataProvider>();
    const auto model = hud->GetModel("SelectedBuilding");
    // The badge is the free room plus the number of commanders with points to spend. Room for 3
    // with one commander gives 2.
    const auto badge = [&] { return Sub<LongModel>(model, "NumActionableCommanders")->Get(); };
    EXPECT_TRUE(Sub(model, "HasCommanders")->AsBool());
    EXPECT_EQ(badge(), 2) << "room for two more";
    commander("cmdr_2", 0);
    // The second commander takes one of the two free places: 3 - 2 = 1.
    EXPECT_EQ(badge(), 1);
    commander("cmdr_1", 2);
    // The free place stays 1 and "cmdr_1" now counts once, whatever the number of its points: 1 +
    // 1 = 2.
    EXPECT_EQ(badge(), 2) << "and one with skill points to spend";

    // The end of an upgrade gives the cantina its next level and more room: the badge follows, though no commander
    // changed.
    Time->Millis = 0;
    const auto cantina = Store()->GetEntity(EntityId("c"));
    cantina->AddData(Upgrading(0, 100'000));
    Store()->Update();
    // The new level arrives while the upgrade's data is still on the entity. The badge keeps the
    // old room until that data is removed.
    Building("c", "cantina", 1, 3);
    EXPECT_EQ(badge(), 2) << "still upgrading";
    Remove<BuildingUpgradeInProgressData>(cantina);
    // 5 - 2 = 3 free places and one commander with points make 4.
    EXPECT_EQ(badge(), 4) << "room for five";
    // Chosen while it upgrades again, it counts at once, long before that upgrade's end.
    Selection->SetSelectedEntity(nullptr);
    EXPECT_EQ(badge(), 0);
    // Level 1 stands already and another upgrade runs. A fresh selection must use the room of the
    // level reached, without waiting for the end.
    cantina->AddData(Upgrading(0, 100'000));
    Store()->Update();
    Selection->SetSelectedEntity(cantina);
    EXPECT_EQ(badge(), 4);

    Selection->SetSelectedEntity(Building("v", "vault", 1, 4));
    // A vault has no commanders to offer, so the HUD must drop what it showed for the cantina.
    EXPECT_FALSE(Sub(model, "HasCommanders")->AsBool());
    hud->Dispose();
}

TEST_F(BuildingScreens, AProducerThatHidesItsBoostShowsNoProductionOnItsUpgradeCard) {
    // The two mints differ in the hiding flag alone and stand in different slots, so a difference
    // between the cards comes from that flag.
    for (const bool hide : {false, true}) {
        const String name = hide ? "quiet_mint" : "mint";
        DefineBuilding(name, BuildingType::Credits,
                       {Levels(2), With<BuildingResourceGeneratorTableData>([](auto& d) {
                            d.Levels.push_back(With<BuildingResourceGeneratorEntryData>([](auto& e) {
                                e.Resource = "credits";
                                e.Rate = 1;
                            }));
                        })},
                       [&](BuildingDefinitionData& d) { d.HideProductionBoost = hide; });
        const auto model = Make<BuildingModel>(*Services, "BuildingUpgrade");
        model->SetEntity(Building(name, name, 1, hide ? 3 : 4));
        EXPECT_EQ(Sub(model, "ShowProduces")->AsBool(), !hide) << name;
    }
}

// The selected building's HUD: a producer's rate per hour, the definition's tags each with a space after, a
// building at the top of its table, and a level that the server raises while it is selected.
TEST_F(BuildingScreens, TheSelectedBuildingsHudShowsItsRatePerHourTagsAndLevel) {
    DefineBuilding(
        "mint", BuildingType::Credits,
        {Levels(2), With<BuildingResourceGeneratorTableData>([](auto& d) {
             // Two production entries against two upgrade steps: the mint can reach level 2, but
             // the production table ends at level 1.
             for (const float rate : {0.5f, 1.0f}) {
                 d.Levels.push_back(With<BuildingResourceGeneratorEntryData>([&](auto& e) {
                     e.Resource = "credits";
                     e.Rate = rate;
                 }));
             }
         })},
        [](BuildingDefinitionData& d) {
            d.Tags = {"alpha", "beta"};
            for (const char* name : {"txt_collect", "txt_boost"}) {
                d.SpecialActionFields.push_back(With<UIDisplayFieldsData>([&](auto& f) { f.DisplayName = name; }));
            }
        });
    // The HUD's count of the resource is what the player holds, not what the mint has made.
    Own("credits", 70);
    const auto mint = Building("m", "mint", 0, 3);
    Selection->SetSelectedEntity(mint);
    const auto hud = Open<SelectedBuildingDataProvider>();
    const auto model = hud->GetModel("SelectedBuilding");
    // 0.5 a second is 1800 an hour now, and 1.0 a second is 3600 at the next level.
    EXPECT_FLOAT_EQ(Sub(model, "CurrentProductionRate")->AsFloat(), 1800);
    EXPECT_FLOAT_EQ(Sub(model, "NextProductionRate")->AsFloat(), 3600);
    EXPECT_FLOAT_EQ(Sub(model, "IncreasingProductionRate")->AsFloat(), 1800);
    EXPECT_FLOAT_EQ(Sub(model, "TotalProductionRate")->AsFloat(), 1800) << "what the level makes now";
    EXPECT_EQ(Text(model, "RateUnit"), "txt_rate_hour");
    EXPECT_EQ(Text(model, "ResourceName"), "credits");
    EXPECT_EQ(Sub<LongModel>(model, "ResourceCount")->Get(), 70);
    // Each tag is followed by a space, the last one too.
    EXPECT_EQ(Text(model, "Tags"), "alpha beta ");
    EXPECT_EQ(SpecialActions(model), (std::vector<std::string>{"txt_collect", "txt_boost"}));
    EXPECT_FALSE(Sub(model, "IsMaxLevel")->AsBool());
    EXPECT_EQ(Sub<IntModel>(model, "NextLevel")->Get(), 1);

    // The server finishes an upgrade of the selected mint: the rates follow the new level, whose next one its
    // production table does not reach.
    Push("m", {With<BuildingInstanceData>([](auto& d) {
             d.Owner = RefTo("me");
             d.SlotId = 3;
             d.Level = 1;
         })});
    // The HUD takes over the new level with the next frame.
    StepFrames(1);
    EXPECT_EQ(Sub<IntModel>(model, "Level")->Get(), 1);
    // Level 1 reads entry 1 of the production table. There is no entry 2, so the next rate repeats
    // 3600 and the gain is 0.
    EXPECT_FLOAT_EQ(Sub(model, "CurrentProductionRate")->AsFloat(), 3600);
    EXPECT_FLOAT_EQ(Sub(model, "NextProductionRate")->AsFloat(), 3600);
    EXPECT_FLOAT_EQ(Sub(model, "IncreasingProductionRate")->AsFloat(), 0);
    EXPECT_FLOAT_EQ(Sub(model, "TotalProductionRate")->AsFloat(), 3600) << "what the new level makes";

    // Another upgrade takes the HUD to the top of the table.
    Push("m", {With<BuildingInstanceData>([](auto& d) {
             d.Owner = RefTo("me");
             d.SlotId = 3;
             d.Level = 2;
         })});
    StepFrames(1);
    EXPECT_EQ(Sub<IntModel>(model, "Level")->Get(), 2);
    // Level 2 equals the number of steps, so the next level is the level itself and the mint is at
    // its top.
    EXPECT_EQ(Sub<IntModel>(model, "NextLevel")->Get(), 2);
    EXPECT_TRUE(Sub(model, "IsMaxLevel")->AsBool());

    // A mint whose next level its production table does not reach makes as much there as now.
    Selection->SetSelectedEntity(Building("m2", "mint", 1, 6));
    EXPECT_EQ(Sub<IntModel>(model, "NextLevel")->Get(), 2);
    EXPECT_FLOAT_EQ(Sub(model, "CurrentProductionRate")->AsFloat(), 3600);
    EXPECT_FLOAT_EQ(Sub(model, "NextProductionRate")->AsFloat(), 3600);
    EXPECT_FLOAT_EQ(Sub(model, "IncreasingProductionRate")->AsFloat(), 0);

    // A vault produces nothing, so it has no count, no room and no move, and no tags.
    Selection->SetSelectedEntity(Building("v", "vault", 3, 4));
    EXPECT_TRUE(Sub(model, "IsMaxLevel")->AsBool()) << "three steps in its table, at level 3";
    EXPECT_EQ(Sub<IntModel>(model, "NextLevel")->Get(), 3);
    // The values of the mint shown before must not remain: count and capacity go to -1, and the
    // tags and special actions are empty.
    EXPECT_EQ(Sub<LongModel>(model, "ResourceCount")->Get(), -1);
    EXPECT_EQ(Sub<LongModel>(model, "Capacity")->Get(), -1);
    EXPECT_FALSE(Sub(model, "IsMovable")->AsBool());
    EXPECT_EQ(Text(model, "RateUnit"), "txt_rate_second");
    EXPECT_EQ(Text(model, "Tags"), "");
    EXPECT_TRUE(SpecialActions(model).empty());

    // What is no building clears the HUD.
    Selection->SetSelectedEntity(Slot("s5", 5, {"vault"}));
    EXPECT_FALSE(Sub(model, "IsBuildingSelected")->AsBool());
    EXPECT_EQ(Sub<IntModel>(model, "Level")->Get(), -1);
    hud->Dispose();
}

// The empty slot's HUD lists what unlocks the slot while a slot is selected, and nothing once a building is; each
// requirement's Goto follows its row's link.
TEST_F(BuildingScreens, TheSlotsHudListsItsRequirementsWhileASlotIsSelectedAndGoesToEach) {
    Requirements->Links.Set("req_slot", "goto://base/hq");
    Selection->SetSelectedEntity(Building("v", "vault", 1));
    const auto hud = Open<SelectedBuildingSlotDataProvider>();
    // The list is fetched once and read after each selection, so the rows change within this same
    // list.
    const auto items = Sub<ListModelCollection>(hud->GetModel("BuildingSlotUpgrade"), "Items");
    EXPECT_EQ(items->Count(), 0);
    Selection->SetSelectedEntity(Slot("s5", 5, {"vault"}, {"req_slot"}));
    EXPECT_THAT(TemplateTypes(items), ElementsAre("RequirementHeader", "Requirement"));
    // Index 1 is the requirement below its heading, and its link is known, so it is followed at
    // once.
    EXPECT_TRUE(hud->HandleDataAction(*UIDataKey::CreateDataKey("BuildingSlotUpgrade.Items[1]"), "Goto"));
    // The heading has no requirement to go to. The action is still reported as handled, and the
    // single link below proves that nothing was followed.
    EXPECT_TRUE(hud->HandleDataAction(*UIDataKey::CreateDataKey("BuildingSlotUpgrade.Items[0]"), "Goto"))
        << "taken, and nothing done, on the header";
    EXPECT_THAT(Flows->Links, ElementsAre("goto://base/hq"));
    Selection->SetSelectedEntity(Building("w", "vault", 1, 2));
    EXPECT_EQ(items->Count(), 0) << "a building unbinds the slot's rows";
    // Rows that were removed are released after the frame, so a frame and an update of the
    // dispatcher pass before the watches are counted.
    StepFrames(1);
    UIDataProviderDispatcher::Update();
    EXPECT_EQ(Requirements->Watchers(), 0) << "the rows that went let go of their requirement after the frame";
    hud->Dispose();
}

// A slot model's requirements are met when its entity's requirements hold and its cost is held, and never while any
// building of the base is upgrading.
TEST_F(BuildingScreens, ASlotModelsRequirementsAreMetOnlyWhenAffordedAndNoBuildingIsUpgrading) {
    // The conditions are fulfilled one at a time, so each check differs from the one before by a
    // single cause.
    const auto model = Make<BuildingSlotModel>(*Services, "BuildingSlotUpgrade");
    EXPECT_FALSE(model->RequirementsMet()) << "unbound";
    // The step from level 1 asks for "req_hq_2" and 200 credits.
    model->SetEntity(Building("v", "vault", 1));
    EXPECT_FALSE(model->RequirementsMet()) << "\"req_hq_2\" unmet, no credits";
    Requirements->SetStatus("req_hq_2", true);
    EXPECT_FALSE(model->RequirementsMet()) << "the 200 credits are not held";
    Own("credits", 200);
    EXPECT_TRUE(model->RequirementsMet());
    // The other vault's upgrade undoes the result although requirement and credits still hold.
    Building("w", "vault", 1, 2)->AddData(Upgrading(0, 100'000));
    Store()->Update();
    EXPECT_FALSE(model->RequirementsMet()) << "another building is upgrading";
    model->Dispose();
}

TEST_F(BuildingScreens, TheInfoScreenHasARowForEachLevelFromTheFirst) {
    // A vault at level 2 of 3 has a row below and a row above its own.
    const auto vault = Building("v", "vault", 2);
    Selection->SetSelectedEntity(vault);
    const auto info = Open<BuildingInfoDataProvider>();
    const auto model = info->GetModel("BuildingInfo");
    const auto levels = Sub<TreeModelCollection>(model, "Levels");
    // One row for each step of the table. Row 0 stands for level 1, so level 2 is marked at index
    // 1.
    ASSERT_EQ(levels->Count(), 3);
    std::vector<bool> current;
    for (int i = 0; i < 3; ++i)
        current.push_back(levels->Item(i)->TryGetModel<PrimitiveModel>("IsCurrentLevel")->AsBool());
    EXPECT_THAT(current, ElementsAre(false, true, false));
    EXPECT_FALSE(Sub(model, "IsMaxLevel")->AsBool());
    EXPECT_EQ(Sub<IntModel>(model, "Level")->Get(), 2);
    info->Dispose();

    // At its highest level: the last row is the current one, and there is nothing above it.
    Selection->SetSelectedEntity(Building("top", "vault", 3, 2));
    const auto top = Open<BuildingInfoDataProvider>();
    const auto topLevels = Sub<TreeModelCollection>(top->GetModel("BuildingInfo"), "Levels");
    ASSERT_EQ(topLevels->Count(), 3);
    EXPECT_TRUE(topLevels->Item(2)->TryGetModel<PrimitiveModel>("IsCurrentLevel")->AsBool());
    EXPECT_TRUE(Sub(top->GetModel("BuildingInfo"), "IsMaxLevel")->AsBool());
    top->Dispose();

    // Leaving the placement screen just goes back. No move may be requested.
    const auto move = Open<BuildingMoveDataProvider>();
    EXPECT_TRUE(move->HandleDataAction(UIDataKey("BuildingPlacement"), "Cancel"));
    EXPECT_THAT(Navigation->Requests, ElementsAre("back"));
    EXPECT_TRUE(Requests->Sent.empty());
    move->Dispose();
}

TEST_F(BuildingScreens, FlagshipSlotsAreShownAsTheGainOfEachLevel) {
    // The input holds the total slots at each level: armament 1, 1, 2 and hull 0, 1, 1.
    std::vector<ModSlotCounts> slots(3);
    for (int i = 0; i < 3; ++i) {
        slots[i].Set(UnitModificationType::Armament, std::vector{1, 1, 2}[i]);
        slots[i].Set(UnitModificationType::Hull, std::vector{0, 1, 1}[i]);
    }
    // The last level has no hull entry at all, which is not the same as an entry of 0.
    slots[2].Remove(UnitModificationType::Hull);
    // Turns the totals into gains within the same list. Armament 1, 1, 2 becomes 1, 0, 1, and hull
    // 0, 1 becomes 0, 1.
    FlagshipDockDataProviderUtils::ConvertModSlotsPerLevelToSlotsGainedPerLevel(slots);
    std::vector<std::pair<int, int>> gains;
    // -9 marks a missing type. None of the gains here can reach it, so it cannot be mistaken for
    // one.
    for (const auto& level : slots)
        gains.emplace_back(level.GetOrDefault(UnitModificationType::Armament, -9),
                           level.GetOrDefault(UnitModificationType::Hull, -9));
    EXPECT_THAT(gains, ElementsAre(std::pair(1, 0), std::pair(0, 1), std::pair(1, -9)))
        << "a type that a level lacks stays missing";
}

// The slots that a commander's flagship gains, level by level: the first level's in full, then each level's gain over
// the one before, a type that gains nothing (or loses) showing none; the commander's level is marked and named. A
// commander that is not there shows no levels.
TEST_F(BuildingScreens, TheFlagshipSlotScreenShowsEachLevelsGainAndMarksTheCommandersLevel) {
    Localization->LocalizedTextTable().AddTable({{"txt_ui_commander_lvl", "Level {0}"}});
    // Armament and hull slots at each level. The fourth level repeats the third and the fifth has
    // one armament slot fewer, to cover no gain and a loss.
    const std::vector<std::pair<int, int>> slots = {{1, 0}, {1, 1}, {2, 1}, {2, 1}, {1, 1}, {1, 2}};
    auto table = Make<CommanderLevelTableData>();
    // Each level names a flagship of its own, so the slots are reached from the commander through
    // its level table to the flagship's definition.
    for (int i = 0; i < CountOf(slots); ++i) {
        const String flagship = Format("flagship_{0}", i);
        Define(flagship, {With<FlagshipDefinitionData>([&](auto& d) {
                   d.Slots = With<FlagshipSlotsData>([&](auto& s) {
                       s.ModSlots.Set(UnitModificationType::Armament, slots[i].first);
                       s.ModSlots.Set(UnitModificationType::Hull, slots[i].second);
                   });
               })});
        table->Levels.push_back(With<CommanderLevelEntryData>([&](auto& e) {
            e.Level = i;
            e.Flagship = flagship;
        }));
    }
    Define("cmdr_levels", {table});
    Define("cmdr", {With<CommanderDefinitionData>([](auto& d) { d.LevelTable = "cmdr_levels"; })});
    Push("cmdr_1", {With<CommanderSummaryData>([](auto& d) {
             // Level 4 is the fifth row, the one with the loss. It has to be marked even though it
             // has no slots to show.
             d.CommanderProperties = With<CommanderPropertiesData>([](auto& p) { p.Level = 4; });
         })},
         "cmdr");
    const auto open = [&](const char* commander) {
        // Open is not used here because the commander must be set before Initialize, where the
        // screen builds its levels.
        auto provider = Make<FlagshipSlotsGainedDataProvider>();
        provider->CommanderId = commander;
        provider->Initialize(*Services);
        return provider;
    };
    const auto screen = open("cmdr_1");
    const auto info = screen->GetModel("BuildingInfo");
    const auto levels = Sub<TreeModelCollection>(info, "Levels");
    std::vector<std::string> rows;
    for (int i = 0; i < levels->Count(); ++i) {
        // Writes a row as text: a star for the commander's level, then each slot type with the
        // amount gained.
        std::string row = levels->Item(i)->TryGetModel<PrimitiveModel>("IsCurrentLevel")->AsBool() ? "*" : "";
        const auto unlocked = levels->Item(i)->TryGetModel<ListModelCollection>("SlotsUnlocked");
        for (int j = 0; j < unlocked->Count(); ++j) {
            row += fmt::format("{}{} ", unlocked->Item(j)->Name().Str(),
                               unlocked->Item(j)->TryGetModel<IntModel>("Amount")->Get());
        }
        rows.push_back(row);
    }
    // From (2, 1) to (2, 1) gives an empty row, from (2, 1) to (1, 1) just the star, and from (1,
    // 1) to (1, 2) one hull slot.
    EXPECT_THAT(rows, ElementsAre("Armament1 ", "Hull1 ", "Armament1 ", "", "*", "Hull1 "));
    // The commander's definition leads to the same gains through the level table that it names.
    std::vector<ModSlotCounts> gained;
    // Unlike the screen, this keeps gains of 0 and losses, so the fifth level gives -1 for
    // armament.
    FlagshipDockDataProviderUtils::CalculateFlagshipModSlotsGainedPerLevel(
        *Store()->EntityTemplateProvider(), *Store()->GetEntity(EntityId("cmdr_1"))->Current<CommanderDefinitionData>(),
        gained);
    std::vector<std::pair<int, int>> gains;
    for (const auto& level : gained)
        gains.emplace_back(level.GetOrDefault(UnitModificationType::Armament, -9),
                           level.GetOrDefault(UnitModificationType::Hull, -9));
    EXPECT_THAT(gains, ElementsAre(std::pair(1, 0), std::pair(0, 1), std::pair(1, 0), std::pair(0, 0), std::pair(-1, 0),
                                   std::pair(0, 1)));
    // Levels count from 0 in the data and from 1 in the text, so level 4 reads "Level 5".
    EXPECT_EQ(Sub<ModelBase>(info, "DisplayData")->TryGetModel<StringModel>("Description")->AsString(), "Level 5");
    EXPECT_FALSE(Sub(info, "IsMaxLevel")->AsBool());
    EXPECT_TRUE(Sub(info, "UseTwoPartTitle")->AsBool());
    screen->Dispose();

    // No entity has this id. The screen has to open with an empty list instead of failing.
    const auto nobody = open("cmdr_gone");
    EXPECT_EQ(Sub<TreeModelCollection>(nobody->GetModel("BuildingInfo"), "Levels")->Count(), 0);
    EXPECT_TRUE(Sub(nobody->GetModel("BuildingInfo"), "IsMaxLevel")->AsBool()) << "no levels: the first is the last";
    nobody->Dispose();
}

TEST_F(BuildingScreens, EveryScreenLetsGoOfWhatItWatchedWhenItCloses) {
    const auto vault = Building("v", "vault", 1);
    vault->AddData(Upgrading(0, 100'000));
    Store()->Update();
    const auto slot = Slot("s3", 3, {"vault"}, {"req_slot"});
    // Counted before a screen is open. Closing must bring the store back to this number of
    // processors.
    const size_t processors = Store()->Processors().size();
    // An upgrading building and a slot with a requirement make the screens watch different things,
    // so both are tried.
    for (const auto& selected : {vault, slot}) {
        Selection->SetSelectedEntity(selected);
        // All four are open together, so they share the selection, the store and the requirement
        // watches.
        std::vector<Ref<BraskUIDataProviderBase>> screens = {
            Open<BuildingUpgradeDataProvider>(), Open<SelectedBuildingDataProvider>(),
            Open<SelectedBuildingSlotDataProvider>(), Open<BuildingInfoDataProvider>()};
        // Starts a rush, so that closing also has to let go of whatever this action began.
        screens[0]->HandleDataAction(UIDataKey("BuildingUpgrade"), "Rush");
        for (const auto& screen : screens) screen->Dispose();
        // Some of the release happens after the frame, as with removed rows, so one frame passes
        // before the counts are read.
        StepFrames(1);
        EXPECT_EQ(Store()->Processors().size(), processors);
        EXPECT_EQ(Requirements->Watchers(), 0);
        EXPECT_FALSE(Store()->IsWatched(selected->UniqueId()));
        EXPECT_EQ(Selection->EntitySelectionChanged.Count(), 0u);
        EXPECT_EQ(Construction->OnNumberOfBuildingsUnderConstructionChanged.Count(), 0u);
        // Emptied so that the second round starts without the popups of the first.
        Popups->Open.Clear();
    }
}

// A build menu's entry: a slot item that is no building says so; an unmet requirement keeps the information open; a
// building whose room is used up counts its requirements met but cannot be bought; busy builders relabel the button;
// the cost rows follow the level's cost; the time is the construction's estimate in whole seconds.
TEST_F(BuildingScreens, ABuildMenusEntryShowsWhyAndWhenItCanBeBuiltAndFollowsItsCost) {
    // A definition that carries just a name; everything else has to be looked up by it.
    const auto definition = [](const char* name) {
        auto made = Make<BuildingDefinition>();
        made->Name = name;
        return made;
    };
    // No building is defined under this name. The entry shows a plain description that stays open,
    // and no button to close it.
    const auto slab = Make<PurchasableBuildingModel>("", definition("slab_only"), *Services);
    EXPECT_EQ(Text(slab, "Description"), "Building slab.");
    EXPECT_TRUE(Sub(slab, "ShowInfo")->AsBool());
    EXPECT_FALSE(Sub(slab, "ShowInfoButton")->AsBool());

    // A lab needs "req_lab" and costs three items; construction earns 2 points a second.
    auto rate = Make<ProgressPointsRateStateData>();
    rate->ProgressType = ProgressType::BuildingConstruction;
    rate->Timeline = {With<ProgressPointsRateTimelineData>([](auto& d) {
        d.UniverseTime = 0;
        d.Rate = 2;
    })};
    Services->GetProvider<IProgressPointsService>().CastTo<ProgressPointsService>()->UpdateProgressPointsRate(rate);
    auto levels = Levels(1);
    levels->Levels[0]->Cost = {Cost("credits", 10), Cost("ferralloy", 20), Cost("crystals", 30)};
    levels->Levels[0]->Requirements = {"req_lab"};
    // 7451 points at 2 a second take 3725.5 seconds, which shows as 3725.
    levels->Levels[0]->UpgradePoints = 7'451;
    DefineBuilding("lab", BuildingType::Vault, {levels});
    const auto lab = Make<PurchasableBuildingModel>("", definition("lab"), *Services);
    EXPECT_FALSE(Sub(lab, "RequirementMet")->AsBool());
    EXPECT_TRUE(Sub(lab, "ShowInfo")->AsBool());
    // The information is what tells the player why the building cannot be bought, so it stays open
    // while a requirement is unmet.
    lab->ToggleInfo();
    EXPECT_TRUE(Sub(lab, "ShowInfo")->AsBool()) << "Info does not close an unmet requirement's information";
    EXPECT_EQ(Context(*lab, "Purchase"), ActionContextValue::Invalid);
    EXPECT_EQ(Text(lab, "Time"), Time->TimeString(3'725)) << "the estimate in whole seconds";
    const auto costs = Sub<ListModelCollection>(lab, "Cost");
    ASSERT_EQ(costs->Count(), 3);
    // Both rows are kept to see below that they are used again and not rebuilt when the list gets
    // shorter.
    const auto first = costs->Item(0), second = costs->Item(1);

    // Met, and with no room for a lab in the base: counted as met, yet not to be bought; then the builders are busy.
    Requirements->SetStatus("req_lab", true);
    // Takes the crystals out of the definition's cost. The entry picks this up with the next
    // UpdateModel.
    levels->Levels[0]->Cost.pop_back();
    lab->UpdateModel();
    EXPECT_TRUE(Sub(lab, "RequirementMet")->AsBool());
    EXPECT_FALSE(Sub(lab, "HasCapacityFor")->AsBool());
    // The base has been given no room for a lab. That alone refuses the purchase, while the label
    // stays that of a normal one.
    EXPECT_EQ(Sub(lab, "Capacity")->AsLong(), 0);
    EXPECT_EQ(Context(*lab, "Purchase"), ActionContextValue::Invalid);
    EXPECT_EQ(Text(lab, "ButtonText"), PurchasableBuildingModel::BUTTON_PURCHASE_LABEL);
    ASSERT_EQ(costs->Count(), 2) << "the third cost row goes";
    // The same objects as before, so whatever is bound to the remaining rows stays valid.
    EXPECT_EQ(costs->Item(0), first);
    EXPECT_EQ(costs->Item(1), second);
    lab->ToggleInfo();
    EXPECT_FALSE(Sub(lab, "ShowInfo")->AsBool()) << "a met requirement's information toggles";

    // The builders become busy through a different building. This changes the label, whereas
    // missing room does not.
    Building("v", "vault", 1)->AddData(Upgrading(0, 100'000));
    Store()->Update();
    lab->UpdateModel();
    EXPECT_EQ(Text(lab, "ButtonText"), PurchasableBuildingModel::BUTTON_BUSY_LABEL);
    EXPECT_EQ(Context(*lab, "Purchase"), ActionContextValue::Invalid);
    for (const auto& entry : {slab, lab}) entry->Dispose();
}

// The build menu counts the player's buildings against the open slots, and its entries follow every construction that
// starts or ends elsewhere.
TEST_F(BuildingScreens, TheBuildMenuCountsBuildingsAgainstOpenSlotsAndItsEntriesFollowOtherConstructions) {
    Define(FactionConfigProviderService::BUILDINGSLOT_CONFIG, {With<BuildingSlotConfigurationData>([](auto& d) {
               d.BuildingSlots = With<BuildingSlotsDefinitionData>([](auto& slots) {
                   for (int id = 0; id < 3; ++id) {
                       // Three slots, each taking a vault, make up the 3 of the count.
                       slots.BuildingSlots.push_back(With<BuildingSlotData>([&](auto& slot) {
                           slot.Id = id;
                           slot.DominionBuildings = slot.NewCommonwealthBuildings = {"vault"};
                       }));
                   }
               });
           })});
    Definitions->TryGetDefinition("vault")->AddData<StreamedPrefabData>()->PrefabName = "vault";
    const auto factions = Make<FactionConfigProviderService>(*Services, Definitions);
    factions->Initialize();
    Services->Register<IFactionConfigProviderService>(factions);
    // The faction decides which of a slot's two lists applies. Both are filled with the same
    // building above.
    Push("me", {With<PlayerSummaryData>([](auto& d) {
             d.Contents = With<PlayerSummaryContentsData>([](auto& c) { c.Faction = "Dominion"; });
         })});
    // Slots 0 and 1 are taken and slot 2 is free, so the menu opens for a slot that can be built
    // on.
    const auto first = Building("a", "vault", 1, 0);
    Building("b", "vault", 1, 1);
    // Room for three vaults with two standing leaves one, and the credits cover the construction.
    // The entry would otherwise start out refused.
    Capacity->AddCapacity(EntityId("inv"), "vault", 3);
    Own("credits", 1000);
    Selection->SetSelectedEntity(Slot("s2", 2, {"vault"}));
    const auto menu = Open<PurchaseBuildingsMenuDataProvider>();
    const auto root = menu->GetModel("PurchasableBuildings");
    EXPECT_EQ(Text(root, "BuildingCount"), "2/3");
    const auto entries = Sub<ListModelCollection>(root, "Building");
    ASSERT_EQ(entries->Count(), 1);
    // Held over the changes below, so the entry itself has to follow them without the menu being
    // opened again.
    const auto entry = entries->Item(0);
    EXPECT_EQ(Context(*entry, "Purchase"), ActionContextValue::Valid);
    EXPECT_EQ(Text(entry, "ButtonText"), PurchasableBuildingModel::BUTTON_PURCHASE_LABEL);

    // Another building's upgrade busies the builders, and its end frees them.
    first->AddData(Upgrading(0, 100'000));
    Store()->Update();
    EXPECT_EQ(Text(entry, "ButtonText"), PurchasableBuildingModel::BUTTON_BUSY_LABEL);
    EXPECT_EQ(Context(*entry, "Purchase"), ActionContextValue::Invalid);
    // The end of the upgrade must restore the label as well as the permission to buy.
    Remove<BuildingUpgradeInProgressData>(first);
    EXPECT_EQ(Text(entry, "ButtonText"), PurchasableBuildingModel::BUTTON_PURCHASE_LABEL);
    EXPECT_EQ(Context(*entry, "Purchase"), ActionContextValue::Valid);
    menu->Dispose();
}

/// Writes down what it would offer to get.
class GetMoreLog final : public IGetMoreService {
public:
    // Writes the item and the amount, as in "credits 150".
    void ShowGetMoreItem(const String& item, int64_t cost) override {
        Offered.push_back(fmt::format("{} {}", item.View(), cost));
    }
    std::vector<std::string> Offered;
};

// The requirement panel of a building: Purchase is offered once its lines are met, a cost line offers to get more of
// its item, a requirement line goes where its link leads, and Purchase builds on the selected slot, or, with no slot
// selected, only closes the panel.
TEST_F(BuildingScreens, TheRequirementPanelGetsMoreGoesToARequirementAndBuildsOnTheSelectedSlot) {
    const auto getMore = Make<GetMoreLog>();
    // Registered before the panel opens, so that the panel reaches this recorder and not the
    // fixture's own service.
    Services->Register<IGetMoreService>(getMore);
    const auto factions = Make<FactionConfigProviderService>(*Services, Definitions);
    factions->Initialize();
    Services->Register<IFactionConfigProviderService>(factions);
    auto levels = Levels(1);
    levels->Levels[0]->Cost = {Cost("credits", 150)};
    levels->Levels[0]->Requirements = {"req_lab"};
    DefineBuilding("lab", BuildingType::Vault, {levels});
    Requirements->Links.Set("req_lab", "goto://research");
    // Just the name is set; the cost and the requirement come from the building defined above.
    auto lab = Make<BuildingDefinition>();
    lab->Name = "lab";
    const auto panel = Open<PurchaseBuildingRequirementsDataProvider>();
    panel->SetBuildingDefinition(lab);
    // Takes the key of the row or model as text, the way a view names the part of the panel that
    // was tapped.
    const auto act = [&](const String& key, const char* action) {
        return panel->HandleDataAction(*UIDataKey::CreateDataKey(key.View()), action);
    };
    const auto lines =
        panel->TryGetModel<ListModelCollection>(*UIDataKey::CreateDataKey("BuildingRequirements.Requirements"));
    ASSERT_TRUE(lines);
    // -1 means not found. The rows are searched so that the test does not depend on their order.
    int cost = -1, requirement = -1;
    for (int i = 0; i < lines->Count(); ++i) {
        const auto line = lines->Item(i).As<RequirementModel>();
        if (line && line->ItemWithAmountData()) cost = i;
        if (line && line->RequirementName() == "req_lab") requirement = i;
    }
    ASSERT_GE(cost, 0);
    ASSERT_GE(requirement, 0);
    // Purchase is offered once the cost and the requirement are both met, as each comes to be.
    const auto building = panel->TryGetModel<ModelBase>(*UIDataKey::CreateDataKey("BuildingRequirements.Building"));
    const auto purchase = [&] { return building->TryGetOwnActionContext("Purchase")->Context(); };
    EXPECT_EQ(purchase(), ActionContextValue::Invalid);
    // Room for a lab and the credits are there now. One unmet requirement is enough to keep the
    // purchase refused.
    Capacity->AddCapacity(EntityId("inv"), "lab", 1);
    Own("credits", 150);
    EXPECT_EQ(purchase(), ActionContextValue::Invalid) << "the requirement is still unmet";
    Requirements->SetStatus("req_lab", true);
    EXPECT_EQ(purchase(), ActionContextValue::Valid);
    EXPECT_TRUE(act(Format("BuildingRequirements.Requirements[{0}]", cost), "GetMore"));
    // The full cost is offered, not what is missing: the player already holds 150 credits at this
    // point.
    EXPECT_THAT(getMore->Offered, ElementsAre("credits 150"));
    EXPECT_TRUE(act(Format("BuildingRequirements.Requirements[{0}]", requirement), "Goto"));
    EXPECT_THAT(Flows->Links, ElementsAre("goto://research"));

    // The action is handled and the panel closes, but no request goes out because there is no slot
    // to build on.
    EXPECT_TRUE(act("BuildingRequirements.Building", "Purchase"));
    EXPECT_TRUE(Requests->Sent.empty()) << "no slot is selected";
    Selection->SetSelectedEntity(Slot("s5", 5, {"lab"}));
    EXPECT_TRUE(act("BuildingRequirements.Building", "Purchase"));
    EXPECT_THAT(Requests->Sent, ElementsAre("create lab 5"));
    // One "close" for each of the two purchases; GetMore and Goto leave the panel open.
    EXPECT_THAT(Navigation->Requests, ElementsAre("close", "close"));
    EXPECT_FALSE(act("BuildingRequirements.Building", "Sell")) << "an action of no meaning here";
    panel->Dispose();
}

// The requirement panel handed a slot lists the slot's requirements, until it is handed a building, whose own lines
// then hold.
TEST_F(BuildingScreens, TheRequirementPanelListsASlotsRequirementsUntilItIsHandedABuilding) {
    const auto factions = Make<FactionConfigProviderService>(*Services, Definitions);
    factions->Initialize();
    Services->Register<IFactionConfigProviderService>(factions);
    const auto panel = Open<PurchaseBuildingRequirementsDataProvider>();
    const auto lines =
        panel->TryGetModel<ListModelCollection>(*UIDataKey::CreateDataKey("BuildingRequirements.Requirements"));
    ASSERT_TRUE(lines);
    // Names each line by what it asks for, with "cost" before the item of a price. Headings and
    // lines without a name are skipped.
    const auto names = [&] {
        std::vector<std::string> found;
        for (int i = 0; i < lines->Count(); ++i) {
            const auto line = lines->Item(i).As<RequirementModel>();
            if (line && line->ItemWithAmountData())
                found.push_back("cost " + line->ItemWithAmountData()->Item.Str());
            else if (line && !line->RequirementName().IsNullOrEmpty())
                found.push_back(line->RequirementName().Str());
        }
        return found;
    };
    // A panel that has been handed nothing shows no requirement.
    EXPECT_TRUE(names().empty());
    // The slot's data is handed over directly, so no entity or selection is involved.
    panel->SetBuildingSlotData(With<BuildingSlotData>([](auto& d) {
        d.Id = 5;
        d.Requirements = {"req_slot"};
    }));
    EXPECT_THAT(names(), ElementsAre("req_slot"));
    auto vault = Make<BuildingDefinition>();
    vault->Name = "vault";
    // Handing over a building replaces the slot's lines. The vault's construction costs credits
    // and has no requirement, which leaves one line.
    panel->SetBuildingDefinition(vault);
    EXPECT_THAT(names(), ElementsAre("cost credits")) << "the building's construction cost, and no slot requirement";
    panel->Dispose();
}

}  // namespace
}  // namespace Brask

namespace Brask {
namespace {

// A tutorial's step that goes to a building: to its screen by its type, or to where the first one of the type stands
// in the base, in whole units.
TEST_F(BuildingScreens, ATutorialGoesToABuildingByItsTypeOrToWhereItStands) {
    DefineBuilding("yard", BuildingType::Shipyard, {Levels(1)});
    DefineBuilding("mine", BuildingType::Headquarters, {Levels(1)});
    // Builds a trigger as a tutorial would carry it: a target that says how to go there and the
    // name of a building type.
    const auto trigger = [](const char* target, const char* type) {
        return With<TaskFtueTriggerData>([&](auto& d) {
            d.Type = "gotoBuilding";
            d.Parameters = {{"target", target}, {"buildingType", type}};
        });
    };
    // Gives a building a view at a position in the scene. This is what makes it count as standing
    // in the base.
    const auto placed = [](const Ref<RuntimeEntity>& building, Vector3 position) {
        const auto view = Engine::SceneObject::Create(building->UniqueId().Id());
        view->GetTransform()->SetPosition(position);
        building->AddData(With<SceneObjectData>([&](auto& d) { d.SceneObject = view; }));
    };
    // A building of another type is placed first, so that taking the first view regardless of type
    // would give the wrong place.
    placed(Building("m", "mine", 1, 1), {40, 0, 40});
    Building("y1", "yard", 1, 2);  // Not standing in the base yet.
    // The first yard has no view, so this second one is used. 12.9 becomes 12 and -3.7 becomes -3,
    // both cut towards zero, and the scene's z goes into the link's Y.
    placed(Building("y2", "yard", 1, 3), {12.9f, 0, -3.7f});
    Store()->Update();

    TutorialActionHelpers::ResolveTrigger(*Services, trigger("selected", "Shipyard"));
    TutorialActionHelpers::ResolveTrigger(*Services, trigger("moveTo", "Shipyard"));
    // A valid type of which none stands in the base: no link is followed and nothing is thrown.
    TutorialActionHelpers::ResolveTrigger(*Services, trigger("moveTo", "Cantina"));
    // A target that is not known is passed over in the same quiet way.
    TutorialActionHelpers::ResolveTrigger(*Services, trigger("elsewhere", "Shipyard"));
    EXPECT_THAT(Flows->Links, ElementsAre("goto://base/DefaultBase/SelectedBuilding/buildingType=Shipyard",
                                          "goto://base/DefaultBase/moveTo_X=12/moveTo_Y=-3"));
    // "Stable" is not the name of a building type, and unlike a missing building this raises an
    // error.
    EXPECT_THROW(TutorialActionHelpers::ResolveTrigger(*Services, trigger("moveTo", "Stable")), Error);
}

}  // namespace
}  // namespace Brask
