/*
 * Drives the research screen, its details panel, the running-research model and the HUD queue
 * entry from outside: a test pushes server state, runs a frame, and reads the bound models and
 * action contexts. The fixture registers the services first, then defines two nodes in one tree,
 * one table and one lab. Requests are recorded and not answered, so whatever follows a press stays
 * pending until a test pushes the next state itself. The clock is separate from the frame: running
 * a frame moves no time, and moving the clock refreshes no model. Prices and durations in the
 * assertions all follow from the fixture's points, rate and rush cost.
 */
#include <gmock/gmock.h>

#include "components/definitions/research.h"
#include "components/messages/player_base.h"
#include "components/messages/skills.h"
#include "contracts/navigation/i_navigation_flow_service.h"
#include "foundation/property_block.h"
#include "processors/player_base/research_processors.h"
#include "processors/shared_processor_service.h"
#include "screens/base/base_fixture.h"
#include "screens/base/buildings/requirement_model.h"
#include "screens/base/research/building_research_data_provider.h"
#include "screens/base/timers/research_operation_timers.h"
#include "screens/shared/fleet/skill_tree_model.h"
#include "screens/shared/profile/shared_model_service.h"
#include "server_api/requests/i_player_request_service.h"
#include "services/game/preferences/dummy_user_preference_service.h"
#include "services/game/progress/progress_points_service.h"
#include "services/game/progress/rush.h"
#include "services/game/settings/shared_constants_service.h"
#include "services/game/world/entity_selection_service.h"
#include "support/game/player_requests_stand_in.h"
#include "support/game/service_stand_ins.h"
#include "support/game/starter_services.h"
#include "support/raise_action.h"
#include "ui/binding/ui_action_registry.h"
#include "ui/presentation/localization/brask_localization_manager.h"

namespace Brask {
namespace {

/// Keeps the research requests; the server's answer is what a test pushes.
class RecordingResearchRequests final : public PlayerRequestsStandIn {
public:
    // Filled by aggregate initialization in StartResearch, so the order of these fields must match
    // the order of the values there.
    struct Start {
        String Building, Table, Item;
        bool Instant;
    };
    // Records the call and answers nothing, which is why an action that reached the server can be
    // seen spinning afterwards.
    void StartResearch(const EntityId& building, const String& table, const String& item, bool instant) override {
        Starts.push_back({building.ToString(), table, item, instant});
    }
    // Kept apart from Starts, so a test can tell finishing the running research from starting a
    // new one.
    void InstantRushResearch(const EntityId& building) override { Rushes.push_back(building.ToString()); }

    // Calls are kept in order and not cleared between steps, so a later step in the same test
    // checks the next index or the grown size.
    std::vector<Start> Starts;
    std::vector<String> Rushes;
};

/// A research lab "lab" at level 1 with the table "tbl_weapons" over the tree "tree_weapons": "lasers" (two levels)
/// and "shields" (one level, after "lasers" at level 1). Research runs at 10 points a second.
class Research : public BaseScreensFixture {
protected:
    // The members below are already built when this body runs, and Services comes from the base
    // class, so both can be used here from the first line.
    Research() {
        Services->Register<IProgressPointsService>(Progress);
        Services->Register<ISharedConstantsService>(Make<SharedConstantsService>(*Services));
        Services->Register<IVipService>(Make<VipService>(*Services));
        Services->Register<ISharedProcessorService>(Make<SharedProcessorService>(*Services));
        Services->Register<IUIActionRegistry>(Actions);
        Services->Register<IUIPopupService>(Popups);
        Services->Register<IPlayerRequestService>(Requests);
        Services->Register<IEntitySelectionService>(Make<EntitySelectionService>(*Services));
        Services->Register<ISharedModelService>(Shared);
        Services->Register<IUserPreferenceService>(Make<DummyUserPreferenceService>());
        Services->Register<ILocalizationService>(Make<BraskLocalizationManager>(*Services));
        // Comes after the registrations above, so the shared models are initialized with those
        // services in place.
        Shared->Initialize();
        // At one crystal a second, an item without an instant price of its own costs its research
        // time in crystals: 100 points take 10 seconds and so cost 10.
        Define("shared_constants", {With<RushConstantsData>([](auto& d) {
                   d.RushItem = "crystals";
                   d.RushCostPerSecond = 1;
               })});
        // A single rate entry holds for the whole test, so a duration is simply points divided by
        // 10.
        Progress->UpdateProgressPointsRate(With<ProgressPointsRateStateData>([](auto& d) {
            d.ProgressType = ProgressType::Research;
            d.Timeline.push_back(With<ProgressPointsRateTimelineData>([](auto& t) { t.Rate = 10; }));
        }));

        auto tree = With<SkillTreeDefinitionData>([](auto& d) { d.UiPrefab = "research_tree_weapons"; });
        tree->Nodes.Set("lasers", Node("txt_lasers", 2, {}));
        // The pair reads as node and level: shields stays blocked until lasers has reached level
        // 1.
        tree->Nodes.Set("shields", Node("txt_shields", 1, {{"lasers", 1}}));
        Define("tree_weapons", {tree});
        auto table = With<ResearchTableDefinitionData>([](auto& d) { d.SkillTreeID = "tree_weapons"; });
        // The instant price of 40 sits under key 0, yet it applies to a player at level 1 who is
        // going to level 2. The step from level 0 has no entry and falls back to the price of its
        // time.
        table->ResearchItems.Set("item_lasers", Item("lasers", {100, 300}, {{0, Cost("crystals", 40)}}));
        // With no instant price, shields costs its time: 200 points at 10 a second make 20 seconds
        // and 20 crystals.
        table->ResearchItems.Set("item_shields", Item("shields", {200}, {}));
        Define("tbl_weapons", {table});
        DefineBuilding("lab", BuildingType::ResearchLab, {Levels(3)}, [](BuildingDefinitionData& d) {
            d.ResearchTables = With<ResearchTableCollectionData>([](auto& t) { t.ResearchTableIds = {"tbl_weapons"}; });
        });
        Lab = Building("lab_1", "lab", 1);
        // Enough for any one level defined above (100, 300 or 200 credits), so in the tests below
        // credits are not what blocks a start.
        Own("credits", 1000);
        Own("crystals", 100);
    }
    // Runs before the members and the base class are destroyed, so the shared models let go while
    // Services still exists.
    ~Research() override { Shared->Reset(); }

    static Ref<SkillNodeData> Node(const String& title, int levels, std::vector<std::pair<String, int>> after) {
        return With<SkillNodeData>([&](auto& d) {
            d.Title = title;
            // The level entries carry no data; their count is what sets the node's last level.
            for (int i = 0; i < levels; ++i) d.Levels.push_back(Make<SkillNodeLevelData>());
            for (const auto& [node, level] : after) {
                d.Requirements.push_back(With<SkillNodeLevelKeyData>([&](auto& r) {
                    r.NodeName = node;
                    r.Level = level;
                }));
            }
        });
    }
    /// Points and a credits cost per level, and instant prices by key.
    static Ref<ResearchItemRecord> Item(const String& node, std::vector<int64_t> points,
                                        std::vector<std::pair<int, Ref<ItemWithAmountData>>> instant) {
        return With<ResearchItemRecord>([&](auto& d) {
            d.SkillNodeID = node;
            // Each pass adds one entry to three lists, which must stay the same length because one
            // index, the node's level, reads them all.
            for (int64_t each : points) {
                d.ProgressToCompletePerLevel.push_back(With<ProgressPointsRequirementData>([&](auto& p) {
                    p.ProgressType = ProgressType::Research;
                    p.RequiredPoints = each;
                }));
                // The points double as the price: {100, 300} gives a first level of 100 points for
                // 100 credits and a second of 300 points for 300 credits.
                d.CostsPerLevel.push_back(
                    With<ResearchItemCostsPerNodeLevelData>([&](auto& c) { c.Cost = {Cost("credits", each)}; }));
                // An empty entry rather than none, so a test can fill in the requirements of a
                // level by its index.
                d.RequirementsPerLevel.push_back(Make<ResearchItemRequirementsPerNodeLevelData>());
            }
            // The price map exists even when no price is given. Its keys are the player's level
            // minus one, so -1 is a valid key and means the step from level 0.
            d.InstantCostsPerLevel = Make<ResearchItemInstantCostsPerNodeLevelData>();
            for (const auto& [level, cost] : instant) d.InstantCostsPerLevel->CostAtLevel.Set(level, cost);
        });
    }
    /// The player's levels in the table, as the server pushes them.
    void Researched(int lasers, int shields = 0) {
        // Both nodes are written on every call, so leaving out the second argument sets shields to
        // level 0 and does not keep an earlier level.
        auto instance = Make<SkillTreeInstanceData>();
        instance->Nodes.Set("lasers", lasers);
        instance->Nodes.Set("shields", shields);
        Push("me", {With<PlayerResearchStateData>([&](auto& d) { d.ResearchState.Set("tbl_weapons", instance); })});
    }
    /// The lab researching the item from now, for `seconds`; nothing runs for 0.
    void Running(const String& item, int64_t seconds) {
        // An update with an empty status list is still pushed for 0 seconds; that push is how a
        // test ends a research.
        auto update = Make<BuildingResearchUpdateData>();
        if (seconds > 0) {
            update->ResearchItemsStatus.push_back(With<ResearchItemStatusData>([&](auto& s) {
                s.ItemName = item;
                s.TableName = "tbl_weapons";
                // The span starts at the test clock's present time. With the clock at 0, 30
                // seconds end at 30'000 milliseconds.
                s.ResearchedPointsState = Timeline(Time->Millis, Time->Millis + seconds * 1000);
            }));
        }
        Push("lab_1", {update});
    }
    // Two points describe the run: 0 completed at the start and 100 at the end, whatever number of
    // points the item itself needs.
    static Ref<ProgressPointsStateData> Timeline(int64_t start, int64_t end) {
        return With<ProgressPointsStateData>([&](auto& d) {
            d.ProgressTimeline.push_back(With<ProgressTimelineData>([&](auto& e) {
                e.UniverseTime = start;
                e.CompletedValue = 0;
            }));
            d.ProgressTimeline.push_back(With<ProgressTimelineData>([&](auto& e) {
                e.UniverseTime = end;
                e.CompletedValue = 100;
            }));
        });
    }
    /// One frame of the screens.
    static void Frame() { UIDataProviderDispatcher::Update(); }

    // Held by concrete type, although registered under interfaces, so that tests can read the
    // recordings and push rates directly.
    Ref<ProgressPointsService> Progress = Make<ProgressPointsService>();
    Ref<UIActionRegistry> Actions = Make<UIActionRegistry>();
    Ref<RecordingPopups> Popups = Make<RecordingPopups>();
    Ref<RecordingResearchRequests> Requests = Make<RecordingResearchRequests>();
    Ref<SharedModelService> Shared = Make<SharedModelService>(nullptr, *Services);
    // Empty until the constructor body creates the building, after the definitions it is built
    // from.
    Ref<RuntimeEntity> Lab;
};

TEST_F(Research, TheRunningResearchShowsItsTimerAndNodeUntilTheBuildingIsIdle) {
    auto running = Make<ResearchInProgressModel>(*Services, "Researching", Lab);
    int ticks = 0;
    // Subscribed before the first frame, so the idle frame counts as well.
    running->ResearchProgressUpdated.Add([&] { ++ticks; });
    Frame();
    EXPECT_FALSE(running->IsInProgress());
    // Idle shows an empty title, not the name of the model.
    EXPECT_EQ(running->TryGetModel<StringModel>("Title")->AsString(), "");

    Running("item_lasers", 30);
    Frame();
    EXPECT_TRUE(running->IsInProgress());
    EXPECT_EQ(running->TryGetModel<StringModel>("Title")->AsString(), "txt_lasers");
    EXPECT_TRUE(running->TryGetModel<BoolModel>("IsUpgrading")->AsBool());
    // The end is a point in time and the remainder a duration; they are equal here because the
    // clock still stands at 0.
    EXPECT_EQ(running->EndTimeMS(), 30'000);
    EXPECT_EQ(running->TimeRemainingMS(), 30'000);

    // A status naming an item that its table lacks shows nothing running.
    Running("item_missing", 30);
    Frame();
    EXPECT_FALSE(running->IsInProgress());
    // The end time of the earlier run is cleared as well, so the 30'000 from before does not
    // linger on the timer.
    EXPECT_EQ(running->TryGetModel<BoundedTimerModel>("Timer")->EndTimestamp(), 0);
    EXPECT_EQ(ticks, 3) << "one tick each frame, whether anything changed or not";

    // A disposed model no longer hears the dispatcher: the fourth frame leaves the count at three.
    running->Dispose();
    Frame();
    EXPECT_EQ(ticks, 3);
}

TEST_F(Research, PerLevelEntriesFollowTheNodeAndInstantPricesAreKeyedByTheLevelBefore) {
    // Built with no player data, so every node starts at level 0.
    auto tree = Make<ResearchSkillTreeModel>(*Services, "tree_weapons", "tree_weapons",
                                             Definitions->FindData<ResearchTableDefinitionData>("tbl_weapons"));
    auto lasers = tree->NodeModels().GetOrDefault("lasers");
    ASSERT_TRUE(lasers);
    const auto item =
        Definitions->FindData<ResearchTableDefinitionData>("tbl_weapons")->ResearchItems.GetOrDefault("item_lasers");
    auto details = Make<ResearchItemModel>(*Services, "ResearchItemDetails");
    // Before an item is set, -1 marks both levels as unknown, which keeps them distinct from a
    // real level 0.
    EXPECT_EQ(details->CurrentLevel(), -1);
    EXPECT_FALSE(details->CanUpgrade());
    EXPECT_EQ(details->NextLevel(), -1);

    // The second argument is the running-research model; with none given, the panel treats the lab
    // as idle.
    details->SetItemData(lasers, nullptr, item);
    EXPECT_EQ(details->CurrentLevel(), 0);
    EXPECT_FLOAT_EQ(details->UpgradeTime(), 10.0f) << "100 points at 10 a second";
    // The instant price at level 0 is kept under -1; there is none, so it is the time's price.
    EXPECT_EQ(details->InstantCost()->Amount, 10);
    const auto rows = details->TryGetModel<ListModelCollection>("Items");
    ASSERT_EQ(rows->Count(), 3) << "the two headers and one cost row";
    EXPECT_TRUE(rows->Item(0).As<DetailsHeaderModel>());
    EXPECT_TRUE(rows->Item(1).As<RequirementHeaderModel>());
    EXPECT_EQ(rows->Item(2)->Name(), "credits");
    // The first level costs 100 credits of the 1000 held and has no further requirements.
    EXPECT_TRUE(details->RequirementsMet());

    // At level 1 the price under key 0 holds, and the second entry of each list.
    tree->UpdateFromData(Make<SkillTreeInstanceData>().Get());
    auto instance = Make<SkillTreeInstanceData>();
    instance->Nodes.Set("lasers", 1);
    tree->UpdateFromData(instance.Get());
    // This test runs no frames, so the panel is refreshed by hand after the tree has taken the new
    // level.
    details->UpdateAllModels();
    // The listed price wins over the price of the time, which would be 30 crystals for 300 points.
    EXPECT_EQ(details->InstantCost()->Amount, 40);
    EXPECT_FLOAT_EQ(details->UpgradeTime(), 30.0f);
    EXPECT_EQ(details->NextLevel(), 2);

    // At the maximum level nothing more can be researched, and the last entries are read.
    instance->Nodes.Set("lasers", 2);
    tree->UpdateFromData(instance.Get());
    details->UpdateAllModels();
    EXPECT_FALSE(details->CanUpgrade());
    // The next level stops at the last one: it stays 2 and does not become 3.
    EXPECT_EQ(details->NextLevel(), 2);
    EXPECT_FLOAT_EQ(details->TryGetModel<FloatModel>("TimeLeft")->Get(), 0.0f);
    EXPECT_FALSE(details->TryGetModel<BoolModel>("HasInstantCost")->AsBool());
    // Level 2 would point past the two entries, so the lookup holds at the last index and reads
    // 300.
    EXPECT_EQ(details->GetItemForCurrentLevel(item->CostsPerLevel)->Cost.front()->Amount, 300);
    details->Dispose();
}

TEST_F(Research, PercentCompleteOfTheRemainingAndTheWhole) {
    // Both numbers share one unit, and only their ratio counts.
    struct Case {
        int64_t Remaining, End;
        float Expected;
    };
    // The result is the share already done: 30 left of 120 gives 1 - 30/120 = 0.75. A negative
    // remainder is held at 1, and a total of 0 gives 0 where a division would have no result.
    for (const auto& c :
         std::vector<Case>{{0, 120, 1.0f}, {-5, 120, 1.0f}, {30, 120, 0.75f}, {120, 120, 0.0f}, {10, 0, 0.0f}}) {
        EXPECT_FLOAT_EQ(ResearchItemModel::GetPercentComplete(c.Remaining, c.End), c.Expected)
            << c.Remaining << " of " << c.End;
    }
}

TEST_F(Research, TheRushPriceOfTheRunningNodeFallsWithTheTimeLeft) {
    // Level 1 selects the instant price of 40, and the rush price is a share of it.
    Researched(1);
    auto running = Make<ResearchInProgressModel>(*Services, "Researching", Lab);
    auto tree = Make<ResearchSkillTreeModel>(*Services, "tree_weapons", "tree_weapons",
                                             Definitions->FindData<ResearchTableDefinitionData>("tbl_weapons"));
    auto instance = Make<SkillTreeInstanceData>();
    instance->Nodes.Set("lasers", 1);
    // The tree is built by hand here, so its level is set to match the player state pushed above.
    tree->UpdateFromData(instance.Get());
    const auto item =
        Definitions->FindData<ResearchTableDefinitionData>("tbl_weapons")->ResearchItems.GetOrDefault("item_lasers");
    auto details = Make<ResearchItemModel>(*Services, "ResearchItemDetails");
    details->SetItemData(tree->NodeModels().GetOrDefault("lasers"), running, item);

    // The clock is at 0, so the run ends at 100'000.
    Running("item_lasers", 100);
    Frame();
    EXPECT_TRUE(details->IsUpgradingThisItem());
    EXPECT_TRUE(details->TryGetModel<BoolModel>("Rush")->AsBool());
    EXPECT_EQ(details->TryGetModel<LongModel>("RushCost")->Get(), 40) << "the whole price at the start";
    // The 100 crystals held cover the price of 40.
    EXPECT_EQ(details->TryGetOwnActionContext("Rush")->Context(), ActionContextValue::Valid);

    // 25 of the 100 seconds are left, so 40 crystals shrink to 10.
    AdvanceTo(75'000);
    Frame();
    EXPECT_EQ(details->TryGetModel<LongModel>("RushCost")->Get(), 10) << "a quarter of the price with a quarter left";

    // Short of the price, the rush is offered but cannot be taken.
    Own("crystals", 5);
    Frame();
    // Only 5 crystals are held against a price of 10.
    EXPECT_EQ(details->TryGetOwnActionContext("Rush")->Context(), ActionContextValue::Invalid);

    // One second past the end the price stops at 0 and does not turn negative.
    AdvanceTo(101'000);
    Frame();
    EXPECT_EQ(details->TryGetModel<LongModel>("RushCost")->Get(), 0) << "nothing left to pay for";

    // Cleared, the panel drops the rush and its price, and keeps no time of the node.
    details->SetItemData(nullptr, nullptr, nullptr);
    EXPECT_FALSE(details->TryGetModel<BoolModel>("Rush")->AsBool());
    EXPECT_EQ(details->TryGetModel<StringModel>("TimeLeftFormatted")->AsString(), "");
    // Clearing empties the instant row too, so no price of the previous node can be read from it.
    EXPECT_EQ(details->TryGetModel<RequirementModel>("Instant")->ItemWithAmountData(), nullptr);
    details->Dispose();
    running->Dispose();
}

TEST_F(Research, WhileAnotherNodeRunsTheChosenOneShowsItsOwnTimeButNeitherRushNorInstant) {
    Researched(1);
    auto running = Make<ResearchInProgressModel>(*Services, "Researching", Lab);
    auto tree = Make<ResearchSkillTreeModel>(*Services, "tree_weapons", "tree_weapons",
                                             Definitions->FindData<ResearchTableDefinitionData>("tbl_weapons"));
    auto instance = Make<SkillTreeInstanceData>();
    instance->Nodes.Set("lasers", 1);
    tree->UpdateFromData(instance.Get());
    auto details = Make<ResearchItemModel>(*Services, "ResearchItemDetails");
    // The panel is given lasers while the research that follows is for shields, so the shown node
    // and the running one differ.
    details->SetItemData(
        tree->NodeModels().GetOrDefault("lasers"), running,
        Definitions->FindData<ResearchTableDefinitionData>("tbl_weapons")->ResearchItems.GetOrDefault("item_lasers"));
    Frame();
    EXPECT_TRUE(details->TryGetModel<BoolModel>("HasInstantCost")->AsBool()) << "an idle lab finishes it at once";

    Running("item_shields", 20);
    Frame();
    // The method and the bound value of the same name differ: the method tells that the lab is
    // busy with anything, while the bound value read below is true only for the node shown.
    EXPECT_TRUE(details->IsUpgrading());
    EXPECT_FALSE(details->IsUpgradingThisItem());
    EXPECT_FALSE(details->TryGetModel<BoolModel>("Rush")->AsBool());
    EXPECT_FALSE(details->TryGetModel<BoolModel>("IsUpgrading")->AsBool());
    EXPECT_FALSE(details->TryGetModel<BoolModel>("HasInstantCost")->AsBool());
    // An idle node's time is its full duration, 300 points at 10 a second, and not the 20 seconds
    // of the research that is running.
    EXPECT_FLOAT_EQ(details->TryGetModel<FloatModel>("TimeLeft")->Get(), 30.0f) << "lasers' own 300 points";
    details->Dispose();
    running->Dispose();
}

TEST_F(Research, AResearchOnlyRunsInABuiltLabWithResearchTables) {
    // A built hangar, but its definition names no research tables.
    DefineBuilding("dock", BuildingType::Hangar, {Levels(2)});
    // The two buildings fail for different reasons: the lab has tables but stands at level 0, and
    // the dock stands at level 1 without tables.
    for (const auto& building : {Building("lab_0", "lab", 0, 2), Building("dock_1", "dock", 1, 3)}) {
        auto update = Make<BuildingResearchUpdateData>();
        // The status itself is valid, with a known table and item and a span that covers the
        // present time, so only the building can be the cause of the idle result.
        update->ResearchItemsStatus.push_back(With<ResearchItemStatusData>([&](auto& s) {
            s.ItemName = "item_lasers";
            s.TableName = "tbl_weapons";
            s.ResearchedPointsState = Timeline(0, 30'000);
        }));
        Push(building->UniqueId().ToString(), {update});
        auto running = Make<ResearchInProgressModel>(*Services, "Researching", building);
        Frame();
        EXPECT_FALSE(running->IsInProgress()) << building->UniqueId().ToString();
        EXPECT_FALSE(running->TryGetModel<BoolModel>("IsUpgrading")->AsBool());
        running->Dispose();
    }
}

TEST_F(Research, TheScreenStartsResearchAndRebuildsTheRowsWhenTheLevelArrives) {
    Researched(0);
    // The provider is given no building, so the lab has to be selected before it is initialized.
    Services->GetProvider<IEntitySelectionService>()->SetSelectedEntity(Lab);
    // Counted before the provider exists, to compare with the count once it is disposed.
    const size_t processors = Store()->Processors().size();
    auto provider = Make<BuildingResearchDataProvider>();
    provider->Initialize(*Services);
    const auto trees = provider->TryGetModel<ListModelCollection>("ResearchTrees");
    ASSERT_EQ(trees->Count(), 1);
    const auto tree = trees->Item(0).As<ResearchSkillTreeModel>();
    const auto shields = tree->NodeModels().GetOrDefault("shields");
    EXPECT_TRUE(shields->Blocked()) << "shields waits for lasers at level 1";

    // Shields, which waits for lasers, is neither started nor bought at once, though its price is held: the server
    // would refuse both.
    provider->TryGetModel<TabGroupModel>("SelectedTab")->SetValue("tree_weapons");
    // The arguments are the name of the list and then the node, in that order.
    Actions->TriggerAction("ViewDetails", {Value("ResearchTrees"), Value::From(Ref<ModelBase>(shields))});
    // The price is met, 20 crystals of the 100 held, so the blocked prerequisite is what makes
    // both actions invalid.
    EXPECT_TRUE(provider->Details()->TryGetModel<RequirementModel>("Instant")->RequirementMet());
    EXPECT_EQ(Actions->GetActionContext("Upgrade")->Context(), ActionContextValue::Invalid);
    EXPECT_EQ(Actions->GetActionContext("Instant")->Context(), ActionContextValue::Invalid);
    EXPECT_FALSE(provider->Details()->TryGetModel<BoolModel>("HasInstantCost")->AsBool());

    // Details of lasers: the tab is chosen, then the node.
    const auto lasers = tree->NodeModels().GetOrDefault("lasers");
    Actions->TriggerAction("ViewDetails", {Value("ResearchTrees"), Value::From(Ref<ModelBase>(lasers))});
    EXPECT_EQ(Navigation->Requests.back(), "advance");
    EXPECT_EQ(Actions->GetActionContext("Upgrade")->Context(), ActionContextValue::Valid);
    // Bought at once for crystals: offered while they are held, dimmed while they are not.
    EXPECT_EQ(Actions->GetActionContext("Instant")->Context(), ActionContextValue::Valid);
    // Choosing the node again is what brings the action contexts up to date here, since no frame
    // runs between these steps.
    const auto viewLasers = [&] {
        Actions->TriggerAction("ViewDetails", {Value("ResearchTrees"), Value::From(Ref<ModelBase>(lasers))});
    };
    // A press on a tab lets go of the chosen node: with nothing chosen, nothing can be started.
    provider->TryGetModel<TabGroupModel>("SelectedTab")->NotifyActionListeners("Set", {Value("tree_weapons")});
    EXPECT_FALSE(provider->TryGetModel<ProxyModel>("SelectedItem")->ReferencedModel());
    EXPECT_EQ(Actions->GetActionContext("Upgrade")->Context(), ActionContextValue::Invalid);
    // Lasers at level 0 costs 10 crystals at once, so holding none dims the action.
    Own("crystals", 0);
    viewLasers();
    EXPECT_EQ(Actions->GetActionContext("Instant")->Context(), ActionContextValue::Invalid);
    // The crystals have to be back for the instant research further down, which costs 40 at level
    // 1.
    Own("crystals", 100);
    viewLasers();
    EXPECT_EQ(Actions->GetActionContext("Instant")->Context(), ActionContextValue::Valid);

    Actions->TriggerAction("Upgrade");
    ASSERT_EQ(Requests->Starts.size(), 1u);
    EXPECT_EQ(Requests->Starts[0].Table, "tbl_weapons");
    EXPECT_EQ(Requests->Starts[0].Item, "item_lasers");
    EXPECT_FALSE(Requests->Starts[0].Instant);
    // Stays so until a state is pushed, because the recorded request gets no answer.
    EXPECT_EQ(Actions->GetActionContext("Upgrade")->Context(), ActionContextValue::Spinning);

    // The server's answer ends the spinner; while lasers runs, shields can be neither started nor finished at once.
    Running("item_lasers", 10);
    Frame();
    EXPECT_TRUE(provider->TryGetModel<BoolModel>("InProgress")->AsBool());
    EXPECT_EQ(Actions->GetActionContext("Upgrade")->Context(), ActionContextValue::Invalid);

    // The research finishes: the level arrives and the rows are those of the next level.
    const auto before = provider->Details()->TryGetModel<ListModelCollection>("Items")->Item(2);
    // The end of the run and the new level are both pushed before the next frame, so the screen
    // takes them in together.
    Running("item_lasers", 0);
    Researched(1);
    Frame();
    EXPECT_FALSE(provider->TryGetModel<BoolModel>("InProgress")->AsBool());
    EXPECT_FALSE(shields->Blocked());
    const auto after = provider->Details()->TryGetModel<ListModelCollection>("Items")->Item(2);
    // Compares the row objects themselves: the row has been replaced, not given a new amount.
    EXPECT_NE(before, after);
    // The second level costs 300 credits; the 1000 are still held because the recorded requests
    // spend nothing.
    EXPECT_EQ(after.CastTo<RequirementModel>()->ItemWithAmountData()->Amount, 300);
    EXPECT_EQ(Actions->GetActionContext("Upgrade")->Context(), ActionContextValue::Valid);

    // Instant research asks first, then sends.
    Actions->TriggerAction("Instant");
    ASSERT_EQ(Popups->Open.Count(), 1);
    // Button 0 confirms; nothing has been sent until it is pressed.
    Popups->Press(0);
    ASSERT_EQ(Requests->Starts.size(), 2u);
    EXPECT_TRUE(Requests->Starts[1].Instant);

    provider->Dispose();
    // The requirement rows must stop watching when the screen closes, or they would outlive it as
    // listeners.
    EXPECT_EQ(Requirements->Watchers(), 0);
    EXPECT_EQ(Store()->Processors().size(), processors) << "the borrowed research processor goes back";
    // A new research state and a press after closing check that the provider has let go of both
    // the store and the action.
    Running("item_lasers", 10);
    Frame();
    Actions->TriggerAction("Upgrade");
    EXPECT_EQ(Requests->Starts.size(), 2u) << "a closed screen takes no more actions";
}

// The lab's entry in the HUD's list of queues: free and silent while nothing runs, named after what it researches
// while something does, and telling the list only as a research starts or ends. It leads to the lab's tables and to
// the store's speed-ups for research, and goes with the lab.
TEST_F(Research, TheLabsQueueEntryIsFreeUntilAResearchStartsAndSaysWhatItResearches) {
    // Without these texts the title would be the bare key, as in the tests above. The {0} is
    // filled with the localized name of the node.
    AddTexts(*Services, {{"txt_research_menu_researching_name", "Researching {0}"}, {"txt_lasers", "Lasers"}});
    // Both recorders are registered before the source is built, so the entry finds them and not
    // the fixture's own.
    const auto links = Services->Register<INavigationFlowService>(Make<RecordingLinks>());
    const auto navigation = Services->Register<INavigationService>(Make<RecordingNavigation>(Make<PropertyBlock>()));
    const auto source = Make<ResearchGeneralTimerSource>(*Services);
    ASSERT_EQ(source->CurrentModels().size(), 1u);
    const auto entry = source->CurrentModels()[0].As<ResearchGeneralTimerModel>();
    ASSERT_TRUE(entry);
    const auto description = [&] { return entry->TryGetModel<StringModel>("Description")->AsString(); };
    int raised = 0;
    // Subscribed before the first frame, so a false notice from an entry that was idle all along
    // would be counted.
    entry->TimerStateChanged.Add([&] { ++raised; });
    Frame();
    EXPECT_TRUE(entry->IsIdle());
    EXPECT_EQ(description(), "");
    EXPECT_EQ(raised, 0);

    Running("item_lasers", 30);
    // Several frames on purpose: the state changes in the first, and the other two must stay
    // silent.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_FALSE(entry->IsIdle());
    EXPECT_EQ(entry->ExpiryTimestamp(), 30'000);
    EXPECT_EQ(description(), "Researching Lasers");
    EXPECT_EQ(raised, 1) << "once as the research starts, not every frame";
    Running("item_lasers", 0);
    Frame();
    EXPECT_TRUE(entry->IsIdle());
    EXPECT_EQ(description(), "");
    EXPECT_EQ(raised, 2);

    EXPECT_TRUE(RaiseAction(entry, "Goto"));
    EXPECT_THAT(links->Links, testing::ElementsAre(
                                  "goto://base/DefaultBase/SelectedBuilding/buildingType=ResearchLab/ResearchTables"));
    EXPECT_TRUE(RaiseAction(entry, "RushConsumable"));
    EXPECT_EQ(navigation->Requests.back(), "open_inventory");
    // The request names only the screen to open; what the store should show travels in the
    // property block.
    const auto store = navigation->PropertyBlock()->GetProperty("StoreData")->AsObject().AsObject<InventoryStoreData>();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->SelectedEntity, Lab);
    EXPECT_EQ(store->SelectedEntityType, ConsumableTargetEntityType::Building);
    EXPECT_EQ(store->DisplayContext, "research_project_rush");
    EXPECT_EQ(store->Category, "category_time");
    EXPECT_THAT(store->Providers, testing::ElementsAre("research_project_rush"));

    // Keeps the sizes of the added and removed lists for each notice, so {0, 1} means a single
    // notice that drops one entry.
    std::vector<std::pair<size_t, size_t>> changes;
    source->TimersChanged.Add(
        [&](const ModelList& added, const ModelList& removed) { changes.emplace_back(added.size(), removed.size()); });
    // No frame follows: the entry has to go as soon as the building does.
    Destroy(Lab);
    EXPECT_THAT(changes, testing::ElementsAre(std::pair<size_t, size_t>(0, 1)));
    EXPECT_TRUE(source->CurrentModels().empty());
    // The test still holds a reference, which is why the entry can be asked after the source has
    // dropped it.
    EXPECT_TRUE(entry->IsDisposed()) << "a dropped entry is let go";
    source->Dispose();
}

// A requirement row of the chosen research leads, by its "Goto" button, to where the requirement is met.
TEST_F(Research, ARequirementRowsGotoFollowsTheRequirementsLink) {
    // Lasers at level 1 unblocks shields, whose first level gets the requirement below.
    Researched(1);
    // Changes the stored definition in place, before the provider builds its rows from it.
    Definitions->FindData<ResearchTableDefinitionData>("tbl_weapons")
        ->ResearchItems.GetOrDefault("item_shields")
        ->RequirementsPerLevel[0]
        ->Requirements = {"req_hq"};
    Requirements->Links.Set("req_hq", "goto://base/DefaultBase/SelectedBuilding/buildingType=Headquarters");
    const auto links = Services->Register<INavigationFlowService>(Make<RecordingLinks>());
    Services->GetProvider<IEntitySelectionService>()->SetSelectedEntity(Lab);
    auto provider = Make<BuildingResearchDataProvider>();
    provider->Initialize(*Services);
    const auto tree = provider->TryGetModel<ListModelCollection>("ResearchTrees")->Item(0).As<ResearchSkillTreeModel>();
    provider->TryGetModel<TabGroupModel>("SelectedTab")->SetValue("tree_weapons");
    const Ref<ModelBase> shields = tree->NodeModels().GetOrDefault("shields");
    Actions->TriggerAction("ViewDetails", {Value("ResearchTrees"), Value::From(shields)});
    const auto list = provider->Details()->TryGetModel<ListModelCollection>("Items");
    // Looked up by name because other rows come first. With two headers and the lasers row ahead,
    // req_hq lands at index 3 and the key becomes ResearchItemDetails.Items[3].
    int row = -1;
    for (int i = 0; i < list->Count(); ++i) {
        if (list->Item(i)->Name() == "req_hq") row = i;
    }
    // Stops the test when the row is missing, since a key with index -1 would address nothing.
    ASSERT_GE(row, 0);
    EXPECT_TRUE(
        provider->HandleDataAction(*UIDataKey::CreateDataKey(Format("ResearchItemDetails.Items[{0}]", row)), "Goto"));
    EXPECT_THAT(links->Links,
                testing::ElementsAre("goto://base/DefaultBase/SelectedBuilding/buildingType=Headquarters"));
    provider->Dispose();
}

// Choosing needs a node: a "ViewDetails" without one and a tab press without a tab change nothing. A node at its
// last level offers neither research nor its details; the store opens on research speed-ups for the lab; and an
// instant buy while a research runs finishes that research rather than starting another.
TEST_F(Research, TheScreenIgnoresAChoiceWithoutANodeAndFinishesTheRunningResearchAtOnce) {
    Researched(2);
    Services->GetProvider<IEntitySelectionService>()->SetSelectedEntity(Lab);
    const auto navigation = Services->Register<INavigationService>(Make<RecordingNavigation>(Make<PropertyBlock>()));
    auto provider = Make<BuildingResearchDataProvider>();
    provider->Initialize(*Services);
    const auto tree = provider->TryGetModel<ListModelCollection>("ResearchTrees")->Item(0).As<ResearchSkillTreeModel>();
    const auto lasers = tree->NodeModels().GetOrDefault("lasers");
    const auto selected = [&] { return provider->TryGetModel<ProxyModel>("SelectedItem")->ReferencedModel(); };
    const auto context = [&](const char* action) { return Actions->GetActionContext(action)->Context(); };

    // The node stands where the name of the list belongs and nothing follows it, so no node is
    // found in second place.
    Actions->TriggerAction("ViewDetails", {Value::From(Ref<ModelBase>(lasers))});
    EXPECT_FALSE(selected());
    EXPECT_TRUE(navigation->Requests.empty());

    Actions->TriggerAction("ViewDetails", {Value("ResearchTrees"), Value::From(Ref<ModelBase>(lasers))});
    EXPECT_EQ(selected(), lasers);
    EXPECT_EQ(context("Upgrade"), ActionContextValue::Invalid) << "lasers stands at its last level";
    EXPECT_EQ(context("ShowResearchNode"), ActionContextValue::Invalid);
    provider->TryGetModel<TabGroupModel>("SelectedTab")->NotifyActionListeners("Set", {Value("")});
    EXPECT_EQ(selected(), lasers) << "a tab press without a tab keeps the choice";
    Actions->TriggerAction("Info");
    EXPECT_EQ(provider->TryGetModel<ListModelCollection>("ResearchTrees")->Item(0), tree)
        << "a refresh with the same trees keeps their models";

    Actions->TriggerAction("RushConsumable");
    EXPECT_EQ(navigation->Requests.back(), "open_inventory");
    const auto store = navigation->PropertyBlock()->GetProperty("StoreData")->AsObject().AsObject<InventoryStoreData>();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->SelectedEntity, Lab);
    EXPECT_EQ(store->SelectedEntityType, ConsumableTargetEntityType::Building);
    EXPECT_EQ(store->DisplayContext, "research_project_rush");
    EXPECT_EQ(store->Category, "category_time");
    EXPECT_THAT(store->Providers, testing::ElementsAre("research_project_rush"));

    // Lasers goes back to level 1 so that it has a level left to research, and the push that
    // follows starts that research.
    Researched(1);
    Running("item_lasers", 100);
    Frame();
    ASSERT_TRUE(provider->TryGetModel<BoolModel>("InProgress")->AsBool());
    Actions->TriggerAction("Instant");
    ASSERT_EQ(Popups->Open.Count(), 1);
    Popups->Press(0);
    // The building alone identifies the request, since the research to finish is the one running
    // there.
    EXPECT_THAT(Requests->Rushes, testing::ElementsAre("lab_1"));
    EXPECT_TRUE(Requests->Starts.empty()) << "no second research is started";
    EXPECT_EQ(context("Instant"), ActionContextValue::Spinning);
    provider->Dispose();
}

// A lab whose list names two tables of one tree shows that tree once, from the first table; the player's state in
// the second is not shown.
TEST_F(Research, OfTwoTablesOfOneTreeTheFirstInTheLabsListIsShown) {
    // Shares the tree and the node with the first table but names its item differently, so the
    // request shows which table was used.
    auto second = With<ResearchTableDefinitionData>([](auto& d) { d.SkillTreeID = "tree_weapons"; });
    second->ResearchItems.Set("item_lasers_b", Item("lasers", {100, 300}, {}));
    Define("tbl_weapons_b", {second});
    // The unknown table comes first in the list and is passed over; the first one that exists then
    // provides the tree.
    DefineBuilding("lab_b", BuildingType::ResearchLab, {Levels(3)}, [](BuildingDefinitionData& d) {
        d.ResearchTables = With<ResearchTableCollectionData>(
            [](auto& t) { t.ResearchTableIds = {"tbl_unknown", "tbl_weapons_b", "tbl_weapons"}; });
    });
    const auto lab = Building("lab_b_1", "lab_b", 1, 2);
    // Level 2 is stored under the table that is not shown, so reading the wrong state would show 2
    // instead of 0.
    auto elsewhere = Make<SkillTreeInstanceData>();
    elsewhere->Nodes.Set("lasers", 2);
    Push("me", {With<PlayerResearchStateData>([&](auto& d) { d.ResearchState.Set("tbl_weapons", elsewhere); })});
    Services->GetProvider<IEntitySelectionService>()->SetSelectedEntity(lab);
    auto provider = Make<BuildingResearchDataProvider>();
    provider->Initialize(*Services);
    const auto trees = provider->TryGetModel<ListModelCollection>("ResearchTrees");
    ASSERT_EQ(trees->Count(), 1);
    const auto lasers = trees->Item(0).As<ResearchSkillTreeModel>()->NodeModels().GetOrDefault("lasers");
    EXPECT_EQ(lasers->Level(), 0) << "the state of the table that lost to the first is not shown";
    Actions->TriggerAction("ViewDetails", {Value("ResearchTrees"), Value::From(Ref<ModelBase>(lasers))});
    // Also proves that the level is read from the shown table: at level 2 nothing would be left to
    // start.
    Actions->TriggerAction("Upgrade");
    ASSERT_EQ(Requests->Starts.size(), 1u);
    EXPECT_EQ(Requests->Starts[0].Table, "tbl_weapons_b");
    EXPECT_EQ(Requests->Starts[0].Item, "item_lasers_b");
    provider->Dispose();
}

// The details of a node list its prerequisite nodes, then the level's requirements, then its costs. Research starts
// only when the requirements hold, the costs are held and nothing runs in the lab; an instant buy does not wait for
// the lab. A tree whose template is unknown names itself and holds no nodes.
TEST_F(Research, ResearchStartsOnlyWithItsRequirementsAndCostsMetAndTheLabFree) {
    Researched(1);
    auto tree = Make<ResearchSkillTreeModel>(*Services, "tree_weapons", "tree_weapons",
                                             Definitions->FindData<ResearchTableDefinitionData>("tbl_weapons"));
    auto instance = Make<SkillTreeInstanceData>();
    instance->Nodes.Set("lasers", 1);
    tree->UpdateFromData(instance.Get());
    // The price under key -1 is the one for the step from level 0, so shields costs 5 crystals at
    // once and not the 20 of its time.
    auto item = Item("shields", {200}, {{-1, Cost("crystals", 5)}});
    // This record belongs to the test alone, so the fixture's own definition of shields keeps its
    // empty requirements.
    item->RequirementsPerLevel[0]->Requirements = {"req_hq"};
    item->CostsPerLevel[0]->Cost.push_back(Cost("ferralloy", 10));
    auto running = Make<ResearchInProgressModel>(*Services, "Researching", Lab);
    auto details = Make<ResearchItemModel>(*Services, "ResearchItemDetails");
    details->SetItemData(tree->NodeModels().GetOrDefault("shields"), running, item);
    std::vector<std::string> rows;
    const auto list = details->TryGetModel<ListModelCollection>("Items");
    // Starts at 2 to skip the two header rows.
    for (int i = 2; i < list->Count(); ++i) rows.push_back(list->Item(i)->Name().Str());
    EXPECT_THAT(rows, testing::ElementsAre("lasers", "req_hq", "credits", "ferralloy"));

    // RequirementsAreMet looks at the requirements alone, while RequirementsMet also needs the
    // costs held and the lab free.
    EXPECT_FALSE(details->RequirementsAreMet());
    EXPECT_FALSE(details->RequirementsMet());
    EXPECT_FALSE(details->InstantRequirementMet()) << "an instant buy needs the requirements too";
    Requirements->SetStatus("req_hq", true);
    EXPECT_TRUE(details->RequirementsAreMet());
    EXPECT_FALSE(details->RequirementsMetAndCanAfford()) << "no ferralloy is held";
    EXPECT_TRUE(details->InstantRequirementMet()) << "it pays its own price instead of the costs";
    // Exactly the amount asked for, so holding just enough counts as met.
    Own("ferralloy", 10);
    EXPECT_TRUE(details->RequirementsMet());

    // Lasers takes the lab while the panel still shows shields.
    Running("item_lasers", 30);
    Frame();
    EXPECT_FALSE(details->RequirementsMet()) << "the lab is busy with another item";
    // This answers only for requirements and price, 5 crystals of the 100 held; whether the screen
    // offers the purchase while another node runs is a separate value, HasInstantCost.
    EXPECT_TRUE(details->InstantRequirementMet());
    details->Dispose();
    running->Dispose();

    // The table is a known one; only the tree's own id has no definition, and the model must still
    // be built without failing.
    const auto unknown = Make<ResearchSkillTreeModel>(
        *Services, "tree_gone", "tree_gone", Definitions->FindData<ResearchTableDefinitionData>("tbl_weapons"));
    EXPECT_TRUE(unknown->TryGetModel<StringModel>("Template"));
    EXPECT_FALSE(unknown->TryGetModel<ModelBase>("DisplayData"));
    EXPECT_TRUE(unknown->NodeModels().empty());
}

}  // namespace
}  // namespace Brask
