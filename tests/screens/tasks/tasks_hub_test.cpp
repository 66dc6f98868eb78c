#include "components/definitions/objectives.h"
#include "contracts/ui/i_localization_service.h"
#include "core/format.h"
#include "foundation/persistence/player_prefs_util.h"
#include "foundation/time/time_provider.h"
#include "navigation/player_base/player_base_nav_states.h"
#include "navigation/sector_map/sector_map_states.h"
#include "processors/shared_processor_service.h"
#include "processors/tasks/operations_processor.h"
#include "screens/shared/store/reward_list_model.h"
#include "screens/shared/tasks/task_card_model.h"
#include "screens/tasks/dialogue_data_provider.h"
#include "screens/tasks/operation_card_model.h"
#include "screens/tasks/pinned_task_data_provider.h"
#include "screens/tasks/task_fetchers.h"
#include "screens/tasks/tasks_and_operations_data_provider.h"
#include "server_api/requests/active_requests.h"
#include "server_api/requests/player_request_service.h"
#include "server_api/server_api_fixture.h"
#include "services/game/inventory/capacity_service.h"
#include "services/game/inventory/inventory_service.h"
#include "services/game/player/player_base_utility_service.h"
#include "services/game/progress/progress_points_service.h"
#include "services/game/progress/rush.h"
#include "services/game/requirements/dynamic_amount_service.h"
#include "support/game/service_stand_ins.h"
#include "support/raise_action.h"
#include "tasks_fixture.h"
#include "ui/presentation/popups/notice_popups.h"

namespace Brask {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Adds to the tasks fixture the services that cards and operation lists look up, a clock, a
// running operations processor, and two helpers: one builds a task card alone, the other turns a
// list into strings that can be compared.
class TaskScreens : public TasksScreens {
protected:
    // The members with initializers exist before this body runs, so the processor is constructed
    // while these services are not registered yet. Initialize() therefore comes after the
    // registrations, and the processor joins the entities only once it is initialized.
    TaskScreens() {
        m_services->Register<ITimeProvider>(m_time);
        m_services->Register<IProgressPointsService>(Make<ProgressPointsService>());
        m_services->Register<IVipService>(Make<VipService>(*m_services));
        m_services->Register<IInventoryService>(Make<InventoryService>(*m_services));
        m_services->Register<ISharedProcessorService>(Make<SharedProcessorService>(*m_services));
        m_operations->Initialize();
        Entities()->AddProcessor(m_operations);
    }

    // Builds a card outside a screen. Without a job the job id stays unset, which the tests use
    // for a finished task; with one, the card follows that job. The template and job must be set
    // before UpdateModel(), which fills the card from them. The card is also kept in m_cards, so a
    // caller may drop the result, as in Card("tsk_operations", "job_3")->GotoLink().
    Ref<TaskCardModel> Card(const String& task, const String& job = {}) {
        auto card = Make<TaskCardModel>("Task", "Task", *m_services);
        card->SetTemplateName(task);
        if (!job.IsNullOrEmpty()) card->SetJobId(EntityId(job));
        card->UpdateModel();
        m_cards.push_back(card);
        return card;
    }
    // Flattens a list, top to bottom, into one string a row: a header gives its name, a task card
    // its template name, and another row its TemplateType. Two operations under one header thus
    // read as the header followed by "Operation" twice. A row must carry a TemplateType, since the
    // lookup is dereferenced without a check.
    static std::vector<String> Rows(TreeModelCollection& tree) {
        std::vector<String> rows;
        for (int i = 0; i < tree.Count(); ++i) {
            const auto row = tree.Item(i);
            const auto type = row->TryGetModel<PrimitiveModel>("TemplateType")->AsString();
            if (type == "Header") {
                rows.push_back(row->TryGetModel<PrimitiveModel>("Name")->AsString());
            } else if (const auto task = row.As<TaskCardModel>()) {
                rows.push_back(task->TemplateName());
            } else {
                rows.push_back(type);
            }
        }
        return rows;
    }
    // Cards are disposed here, while the services and the entity store that they were built on
    // still exist, rather than when the members are destroyed.
    void TearDown() override {
        for (const auto& card : m_cards) card->Dispose();
    }

    // Shared by reference with the request handlers that some tests build by hand. The badge test
    // reads the time once and later expects exactly that value to be stored, so it counts on this
    // clock standing still unless it is moved.
    Ref<LocalTimeProvider> m_time = Make<LocalTimeProvider>();
    // A member rather than a local because tests also count the listeners of its OnSummaryUpdated
    // event, before and after screens are opened.
    Ref<OperationsProcessor> m_operations = Make<OperationsProcessor>(*m_services);
    // Holds each card that Card() made until TearDown() disposes it.
    std::vector<Ref<TaskCardModel>> m_cards;
};

// Follows one card through its states: a running job shows progress and cannot be collected, the
// link depends on the objective, and a card without a job is complete and can be collected.
TEST_F(TaskScreens, ACardShowsItsObjectiveProgressAndWhereToGo) {
    PushJob("job_1", 0.5f);
    const auto running = Card("tsk_base", "job_1");
    Tick();
    // Half of the 25 wanted is 12.5, and the card shows the whole part, 12.
    EXPECT_EQ(Model(*running, "Job.Current")->AsInt(), 12);
    EXPECT_EQ(Model(*running, "Job.Total")->AsInt(), 25);
    EXPECT_TRUE(Flag(*running, "InProgress"));
    // Collecting stays invalid as long as the job runs; the card without a job at the end of this
    // test has the same action valid.
    EXPECT_EQ(running->TryGetOwnActionContext("CollectTask")->Context(), ActionContextValue::Invalid);

    // A goto link in the objective's definition wins over the one of its type.
    const auto train = Card("tsk_silent", "job_2");
    Tick();
    EXPECT_EQ(train->GotoLink(), "goto://base/DefaultBase/Custom");
    // The action is sent as a list would send it, to a parent by child name. "Task" is the name
    // that Card() gives its models, so the row finds the card under that key.
    const auto row = NamedModelCollection::Create("Row");
    row->AddModel(train);
    row->HandleDataAction(UIDataKey(String("Task")), "Goto");
    EXPECT_THAT(m_flows->Links, ElementsAre("goto://base/DefaultBase/Custom"));

    // An operations objective goes to the operations.
    EXPECT_EQ(Card("tsk_operations", "job_3")->GotoLink(), BraskGotoLinkUtils::GetGotoOperationsLink());

    // An objective of a kind that names no place shows no Go and has no link.
    LoadPackage(*m_database, PackDefinitions(R"(
JobObjectiveDefinition:
  job_take_resources:
    objective_type: combatResources
    combat_resources_objective: {amount: 4}
)"));
    // Built straight from the definition with no task card around it, so its flags are read
    // without the "Job." prefix used for a card's nested objective.
    const auto nowhere = Make<JobObjectiveModel>("Job", *m_services, "job_take_resources", nullptr, std::nullopt);
    Tick();
    // The progress flag shows that the definition was found and read, so the missing link below
    // comes from the objective's kind and not from an empty model.
    EXPECT_TRUE(Flag(*nowhere, "HasProgress"));
    EXPECT_FALSE(Flag(*nowhere, "HasGoto"));
    EXPECT_EQ(nowhere->GotoLink(), "");

    const auto done = Card("tsk_base");
    EXPECT_TRUE(Flag(*done, "IsComplete"));
    EXPECT_EQ(done->TryGetOwnActionContext("CollectTask")->Context(), ActionContextValue::Valid);
}

/// Gives each dynamic amount its start value, whatever its rule.
class AmountsAtTheirStart final : public IDynamicAmountService {
public:
    float EvaluateRule(const String&) const override { return 0; }
    float ProcessRule(const String&) override { return 0; }
    void RemoveProcessRule(const String&) override {}
    void RemoveProcessRules(const std::vector<String>&) override {}
    // Reads the amount from the data passed in and ignores the cached rules, so a test decides the
    // result by setting StartValue alone: a start of 15 gives 15.
    int64_t GetAmount(const DynamicAmountData& data, const CachedDynamicRules&) const override {
        return data.StartValue;
    }
    std::vector<Ref<ItemWithAmountData>> GetRewards(const std::vector<Ref<DynamicRuleRewardsData>>&,
                                                    const CachedDynamicRules&) const override {
        return {};
    }
    Ref<DynamicRuleData> GetRuleData(const String&) const override { return nullptr; }
};

// An objective's target is its own table's amount, or the dynamic amount in its place, and 1 for a single act; its
// description takes the target, then the priority targets' level and the sector tier where they are above 0.
TEST_F(TaskScreens, AnObjectivesTargetAndDescriptionComeFromTheTableOfItsKind) {
    m_services->Register<IDynamicAmountService>(Make<AmountsAtTheirStart>());
    using Kind = JobObjectiveDefinitionData::ObjectiveTypeEnum;
    const CachedDynamicRules rules;
    const auto dynamic = [](int64_t value) {
        auto amount = Make<DynamicAmountData>();
        amount->StartValue = value;
        return amount;
    };
    // Sets the kind and, when a filler is given, lets it attach the table for that kind. Without a
    // filler no table is attached, which is how the kinds that need none and the mining case
    // "without its table" are made.
    const auto objective = [](Kind kind, const std::function<void(JobObjectiveDefinitionData&)>& fill = nullptr) {
        auto each = Make<JobObjectiveDefinitionData>();
        each->ObjectiveType = kind;
        if (fill) fill(*each);
        return each;
    };
    // A null amount leaves the fixed 40 in force and a null tier leaves the tier out, so one
    // builder serves the plain, dynamic and tiered mining cases.
    const auto mine = [&](Ref<DynamicAmountData> amount, Ref<DynamicAmountData> tier) {
        return objective(Kind::MineResources, [&](auto& d) {
            d.MineResourcesObjective = Make<MineResourcesObjectiveData>();
            d.MineResourcesObjective->Amount = 40;
            d.MineResourcesObjective->DynamicAmount = amount;
            d.MineResourcesObjective->SectorTier = tier;
        });
    };
    // The target stays 3 in both uses; only the level changes, to show when it is added as a
    // second parameter.
    const auto defeat = [&](Ref<DynamicAmountData> level) {
        return objective(Kind::DefeatPriorityTarget, [&](auto& d) {
            d.DefeatPriorityTargetObjective = Make<DefeatPriorityTargetObjectiveData>();
            d.DefeatPriorityTargetObjective->Amount = 3;
            d.DefeatPriorityTargetObjective->DynamicLevel = level;
        });
    };
    const auto damage = [&](Ref<DynamicAmountData> tier) {
        return objective(Kind::CombatDamage, [&](auto& d) {
            d.CombatDamageObjective = Make<CombatDamageObjectiveData>();
            d.CombatDamageObjective->Amount = 500;
            d.CombatDamageObjective->SectorTier = tier;
        });
    };
    const auto combat = objective(Kind::CombatResources, [](auto& d) {
        d.CombatResourcesObjective = Make<CombatResourcesObjectiveData>();
        d.CombatResourcesObjective->Amount = 70;
    });
    const auto contribution = objective(Kind::EarnContribution, [&](auto& d) {
        d.EarnContributionObjective = Make<EarnContributionObjectiveData>();
        d.EarnContributionObjective->Amount = 90;
        // Differs from the fixed 90 on purpose of the check: a result of 60 can only have come
        // from the dynamic amount.
        d.EarnContributionObjective->DynamicAmount = dynamic(60);
    });
    const auto repair = objective(Kind::HullPointsRepair, [&](auto& d) {
        d.HullPointsRepairedObjective = Make<HullPointsRepairedObjectiveData>();
        d.HullPointsRepairedObjective->Amount = 800;
        // Again unlike the fixed 800, so that 650 proves which of the two was taken.
        d.HullPointsRepairedObjective->DynamicAmount = dynamic(650);
    });
    const auto materials = objective(Kind::CollectMaterials, [](auto& d) {
        d.CollectMaterialsObjective = Make<CollectMaterialsObjectiveData>();
        d.CollectMaterialsObjective->Amount = 12;
    });
    const auto upgrade = objective(Kind::UpgradeBuilding, [](auto& d) {
        d.UpgradeBuildingObjective = Make<UpgradeBuildingObjectiveData>();
        // An upgrade has no amount to reach; the building level itself is the target, hence the
        // expected {5}.
        d.UpgradeBuildingObjective->Level = 5;
    });
    // Parameters lists what the description receives, in order: the target first, then a level or
    // tier if there is one. The text in What is printed when a case fails.
    const struct {
        const char* What;
        Ref<JobObjectiveDefinitionData> Objective;
        std::vector<double> Parameters;
    } cases[] = {
        {"joining an alliance", objective(Kind::JoinAlliance), {1}},
        {"winning a conflict", objective(Kind::WinConflict), {1}},
        {"building", objective(Kind::CreateBuilding), {1}},
        {"an upgrade", upgrade, {5}},
        {"mining its amount", mine(nullptr, nullptr), {40}},
        {"mining the dynamic amount, in the tier", mine(dynamic(15), dynamic(2)), {15, 2}},
        {"mining in tier 0", mine(nullptr, dynamic(0)), {40}},
        {"mining without its table", objective(Kind::MineResources), {0}},
        {"priority targets of a level", defeat(dynamic(4)), {3, 4}},
        {"priority targets of level 0", defeat(dynamic(0)), {3}},
        {"damage in a tier", damage(dynamic(3)), {500, 3}},
        {"damage in a tier below 0", damage(dynamic(-1)), {500}},
        {"resources taken in combat", combat, {70}},
        {"contribution, by its dynamic amount", contribution, {60}},
        {"hull points repaired, by their dynamic amount", repair, {650}},
        {"materials collected", materials, {12}},
    };
    for (const auto& each : cases) {
        std::vector<double> parameters;
        for (const auto& value : JobObjectiveHelper::GetParameters(each.Objective, &rules, *m_services)) {
            parameters.push_back(value.ToDouble());
        }
        // Comparing whole vectors checks the count as well as the values: mining in tier 0 must
        // give {40}, and {40, 0} would fail.
        EXPECT_EQ(parameters, each.Parameters) << each.What;
    }
}

// A building objective shows the picture of the player's faction's building of its type in place of its own, with
// its own name; where the faction has no building of the type, its own picture stays.
TEST_F(TaskScreens, ABuildingObjectiveShowsThePictureOfTheFactionsBuildingOfItsType) {
    m_services->Register<ICapacityService>(Make<CapacityService>());
    m_services->Register<IPlayerBaseUtilityService>(Make<PlayerBaseUtilityService>(*m_services));
    // The three objectives share one picture and one name, so a different picture can only have
    // come from the faction's building. Creating and upgrading name their building type in
    // separate tables, and both are covered.
    LoadPackage(*m_database, PackDefinitions(R"(
JobObjectiveDefinition:
  job_build_shipyard:
    objective_type: createBuilding
    create_building_objective: {building_type: Shipyard}
    ui_display_fields: {display_name: txt_job_build, image_set: {images: {Default: icon_job_build}}}
  job_upgrade_shipyard:
    objective_type: upgradeBuilding
    upgrade_building_objective: {building_type: Shipyard, level: 2}
    ui_display_fields: {display_name: txt_job_build, image_set: {images: {Default: icon_job_build}}}
  job_build_tower:
    objective_type: createBuilding
    create_building_objective: {building_type: CommandTower}
    ui_display_fields: {display_name: txt_job_build, image_set: {images: {Default: icon_job_build}}}
)"));
    // The two shipyard objectives expect the faction's shipyard picture. The command tower expects
    // icon_job_build, the objective's own picture, as the fallback.
    for (const auto& [job, image] : {std::pair{"job_build_shipyard", "icon_bld_insurgent_shipyard"},
                                     std::pair{"job_upgrade_shipyard", "icon_bld_insurgent_shipyard"},
                                     std::pair{"job_build_tower", "icon_job_build"}}) {
        const auto objective = Make<JobObjectiveModel>("Job", *m_services, job, nullptr, std::nullopt);
        Tick();
        const auto display = objective->TryGetModel<UIDisplayDataModel>("DisplayData");
        EXPECT_EQ(display->ImageData()->GetImageName(UIImageType::Default), image) << job;
        // The name is checked in the same pass because only the picture may be replaced; the text
        // still has to describe the objective.
        EXPECT_EQ(display->DisplayName(), "txt_job_build") << job;
    }
}

TEST_F(TaskScreens, ATaskPaysTheRewardOfThePlayersFactionElseTheOneForAll) {
    // Expected reward counts by task: one reward of 7 for the player's faction, one of 3 that is
    // open to all, and an empty list where neither applies.
    const std::pair<const char*, std::vector<int64_t>> cases[] = {
        {"tsk_rewarded", {7}}, {"tsk_rewarded_any", {3}}, {"tsk_rewarded_elsewhere", {}}};
    for (const auto& [task, amounts] : cases) {
        const auto card = Card(task);
        Tick();
        // Collects the count of each reward row, so the comparison also fails on an extra or a
        // missing row, not only on a wrong amount.
        std::vector<int64_t> shown;
        for (const auto& row : card->TryGetModel<RewardListModel>("Rewards")->List()->GetIndexedModels())
            shown.push_back(Model(*row, "Count")->AsLong());
        EXPECT_EQ(shown, amounts) << task;
    }
}

// An objective to mine, seen on the sector map, has nowhere else to send the player; elsewhere it goes to the sector.
TEST_F(TaskScreens, AMiningObjectiveOffersNoGoToOnTheSectorMap) {
    PushJob("job_1", 0.5f);
    // The navigation state is set before the card is built, and again before the second card, so
    // each card starts out in the place that it is tested for.
    m_navigation->StandIn({Make<SectorMapRootNavState>()});
    const auto inSector = Card("tsk_sector", "job_1");
    Tick();
    // The objective is present and shows its progress; only the offer to go somewhere is withheld.
    EXPECT_TRUE(Flag(*inSector, "Job.HasProgress"));
    EXPECT_FALSE(Flag(*inSector, "Job.HasGoto"));
    m_navigation->StandIn({Make<PlayerBaseNavState>()});
    const auto inBase = Card("tsk_base", "job_1");
    Tick();
    EXPECT_TRUE(Flag(*inBase, "Job.HasGoto"));
}

// Plays the three possible answers to a relocation request. The link cannot be known when the
// player presses Goto, so the objective shows a spinner, waits, and opens a link only if the
// answer leads to one.
TEST_F(TaskScreens, ARelocationTaskAsksTheServerWhereToGo) {
    // Both ids and the position are needed, since the expected link is built from all four values.
    const auto target = [](const char* sector, const char* planet, float x, float y) {
        auto each = Make<BaseRelocationTargetData>();
        each->SectorId = sector;
        each->PlanetId = planet;
        each->PlanetPosition = {x, y};
        return each;
    };
    // The answer calls one of the two callbacks that the recording service kept from the request:
    // first for a result, second for an error. The links are what must have been opened once it
    // returns.
    struct Case {
        const char* name;
        std::function<void(RecordingPlayerRequests&)> answer;
        std::vector<String> links;
    };
    const Case cases[] = {
        {"a target",
         [&](RecordingPlayerRequests& requests) {
             // A result with one target leads to a link to that planet and position.
             auto answer = Make<RecommendedRelocationTargetsResultData>();
             answer->RelocationTargets.push_back(target("sec_a", "node_b", 12.5f, -3.5f));
             requests.RelocationTargets.first(answer);
         },
         {BraskGotoLinkUtils::GetGotoPlanetResidentsLink("sec_a", "node_b", 12.5f, -3.5f)}},
        {"no target",
         [](RecordingPlayerRequests& requests) {
             // An answer with an empty list is still a success, and the player is sent to the
             // galaxy instead.
             requests.RelocationTargets.first(Make<RecommendedRelocationTargetsResultData>());
         },
         {"goto://galaxy"}},
        {"an error", [](RecordingPlayerRequests& requests) { requests.RelocationTargets.second(nullptr); }, {}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // The cases share one fixture, so both logs are emptied first; otherwise the second case
        // would still see the first one's request and link.
        m_requests->Sent.clear();
        m_flows->Links.clear();
        const auto card = Card("tsk_relocate", "job_relocate");
        Tick();
        // The objective is a model nested in the card. Goto is raised on the card, but the spinner
        // appears on this inner model, so its context is read separately.
        const auto objective = card->TryGetModel<ModelBase>("Job");
        EXPECT_TRUE(Flag(*card, "Job.HasGoto"));
        EXPECT_TRUE(RaiseAction(card, "Goto"));
        EXPECT_THAT(m_requests->Sent, ElementsAre("relocation targets 3"));
        EXPECT_EQ(objective->TryGetOwnActionContext("Goto")->Context(), ActionContextValue::Spinning);
        EXPECT_THAT(m_flows->Links, IsEmpty()) << "the link waits for the answer";
        // The link and the contexts are checked right after this call with no Tick() between, so
        // the callback has to finish its work before it returns.
        each.answer(*m_requests);
        EXPECT_EQ(m_flows->Links, each.links);
        // The spinner ends after an error too, which leaves Goto usable for another try.
        EXPECT_EQ(objective->TryGetOwnActionContext("Goto")->Context(), ActionContextValue::Valid);
        EXPECT_EQ(card->TryGetOwnActionContext("Goto")->Context(), ActionContextValue::Valid);
    }
}

// The request service records a collection on the player, where the card finds it, until the task is no longer
// waiting to be collected.
TEST_F(TaskScreens, ACollectRequestIsFoundOnThePlayerWhereItIsRecorded) {
    // Register() hands back the object it stored, so the test can read the log of the same
    // transport that the request service will use.
    const auto transport = m_services->Register<IViewServiceBasic>(Make<RecordingTransport>());
    // Not part of the fixture, so it is initialized and added here. The request is seen on the
    // card only after the entity update further down.
    const auto requests = Make<ActiveRequestsProcessor>(*m_services);
    requests->Initialize();
    Entities()->AddProcessor(requests);
    PushTasks({"tsk_base"});
    const auto done = Card("tsk_base");
    EXPECT_TRUE(done->CanTaskBeCollected());
    // The real request service is used in place of the recording one, because what it records on
    // the player is the thing being tested. It is a temporary, so the record has to outlive it.
    Make<PlayerRequestService>(*m_services)->CollectTask("tsk_base");
    // Stops the test when nothing was sent, since the next line reads the first entry.
    ASSERT_EQ(transport->Log.size(), 1u);
    EXPECT_EQ(transport->Log[0].Body, R"({"TaskTemplate":"tsk_base"})");
    Entities()->Update();
    EXPECT_TRUE(done->TaskHasActiveRequest());
    // The task is still complete, but an outstanding request blocks a second collection.
    EXPECT_FALSE(done->CanTaskBeCollected());
    // The record names one task, so a card for another task must not appear busy.
    EXPECT_FALSE(Card("tsk_sector")->TaskHasActiveRequest());

    // With the task gone from the pushed list there is nothing left to collect, and the record is
    // dropped without a separate reply being played.
    PushTasks({});
    EXPECT_FALSE(done->TaskHasActiveRequest()) << "collected";
}

// Compares cards in pairs: -1 puts the left one first and 1 the right one. A finished task beats a
// running one, a running job beats one that is not, then a base task beats a sector task, and then
// progress decides.
TEST_F(TaskScreens, TasksRankCompleteThenRunningThenBaseThenProgress) {
    PushJob("job_running", 0.2f, 100);
    // Pushed as not running with far more progress than job_running, 0.9 against 0.2, so that
    // ranking by progress alone would give the wrong order.
    PushJob("job_paused", 0.9f, 100, false);
    PushJob("job_early", 0.505f, 100);
    PushJob("job_late", 0.5f, 200);
    struct Case {
        // Each side is a task and a job id. An empty id goes to Card() as no job, which makes that
        // side a finished task.
        const char* left[2];
        const char* right[2];
        int expected;
    };
    // Several pairs appear both ways round with the opposite sign, which checks that the
    // comparison is consistent. Pair three shows state before progress: 0.2 running goes ahead of
    // 0.9 paused. The id job_missing is not pushed, and a card for it ranks behind a running one.
    const Case cases[] = {
        {{"tsk_base", ""}, {"tsk_base", "job_running"}, -1},
        {{"tsk_base", "job_running"}, {"tsk_base", ""}, 1},
        {{"tsk_base", "job_running"}, {"tsk_base", "job_paused"}, -1},
        {{"tsk_sector", "job_running"}, {"tsk_base", "job_running"}, 1},
        {{"tsk_base", "job_early"}, {"tsk_base", "job_late"}, -1},
        {{"tsk_base", "job_running"}, {"tsk_base", "job_early"}, 1},
        {{"tsk_base", "job_running"}, {"tsk_base", "job_missing"}, -1},
        {{"tsk_base", "job_paused"}, {"tsk_base", "job_running"}, 1},
        {{"tsk_base", "job_running"}, {"tsk_sector", "job_running"}, -1},
        {{"tsk_base", "job_early"}, {"tsk_base", "job_running"}, -1},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(Card(each.left[0], each.left[1])->CompareTo(*Card(each.right[0], each.right[1])), each.expected)
            << each.left[1] << " against " << each.right[1];
    }
}

TEST_F(TaskScreens, ThePinnedTaskIsTheBestTaskForTheScreenAndIsCollectedOnce) {
    PushJob("job_1", 0.3f);
    // The first list holds finished tasks and the second pairs a running task with its job, so two
    // tasks are complete here and tsk_sector is at 0.3.
    PushTasks({"tsk_silent", "tsk_hidden"}, {{"tsk_sector", "job_1"}});
    // Opened before the navigation state is set, so the choices below are made by a provider that
    // reacts to moves and not only by its first look.
    const auto pinned = Open<PinnedTaskDataProvider>();
    // The model belongs to the provider; the reference is good only while pinned is held.
    auto& root = *pinned->GetModel("PinnedTask");
    // In the base the finished ships task ranks first; the hidden one never counts.
    m_navigation->StandIn({Make<PlayerBaseNavState>()});
    EXPECT_TRUE(Flag(root, "HasPinnedTask"));
    EXPECT_EQ(pinned->Task()->TemplateName(), "tsk_silent");
    m_providers->HandleDataAction(*UIDataKey::CreateDataKey("PinnedTask.Task"), "CollectTask");
    // The repeated press must add nothing: the check below finds a single collect request.
    m_providers->HandleDataAction(*UIDataKey::CreateDataKey("PinnedTask.Task"), "CollectTask");
    EXPECT_THAT(m_requests->Sent, ElementsAre("collect tsk_silent"));

    // A sector shows only the sector's task types.
    m_navigation->StandIn({Make<SectorMapRootNavState>()});
    // The running sector task is chosen even though a finished task exists, because the place
    // filters the tasks before they are ranked.
    EXPECT_EQ(pinned->Task()->TemplateName(), "tsk_sector");
    EXPECT_FALSE(pinned->Task()->IsComplete());

    m_navigation->StandIn({});
    // With no navigation state there is no task to pin. The flag alone says so, because the card
    // behind it is not cleared.
    EXPECT_FALSE(Flag(root, "HasPinnedTask"));
    EXPECT_EQ(pinned->Task()->TemplateName(), "tsk_sector") << "the card keeps its last task";

    m_actions->TriggerAction("OpenTaskMenu");
    EXPECT_THAT(m_flows->Links, ElementsAre("goto://global/transition=open_tasks_and_ops/fetcher=Tasks"));
}

// Walks the hub from opening to leaving: landing on the requested list, collecting, following list
// changes, opening one task, and going back step by step.
TEST_F(TaskScreens, TheHubOpensOnTheListItIsSentToAndGroupsTasksByState) {
    PushJob("job_1", 0.3f);
    // A hidden task is counted by the processor but gets no card.
    PushTasks({"tsk_sector", "tsk_hidden"}, {{"tsk_base", "job_1"}});
    const auto counters = Open<TasksSummaryDataProvider>();
    // Two finished tasks include the hidden one. The hub's own TasksCount is also 2, but for
    // another reason: it counts the finished sector task and the running base task, and leaves the
    // hidden one out.
    EXPECT_EQ(counters->TryGetModel<IntModel>("TasksComplete")->AsInt(), 2);
    EXPECT_EQ(counters->TryGetModel<IntModel>("TasksInProgress")->AsInt(), 1);
    // Has to be set before Inject(), which receives the property block; the hub then starts on the
    // tasks list instead of the landing.
    m_navigation->PropertyBlock()->SetProperty("EventFetcher", String("Tasks"));
    auto hub = Make<TasksAndOperationsUIDataProvider>();
    hub->Inject(*m_navigation->PropertyBlock());
    hub->Initialize(*m_services);
    m_providers->AddDataProvider(hub);
    auto& root = *hub->GetModel("TasksAndOps");
    // The request is used up on opening, so a later opening would not be sent to the same list
    // again.
    EXPECT_FALSE(m_navigation->PropertyBlock()->GetProperty("EventFetcher"));
    EXPECT_FALSE(Flag(root, "IsAtLanding"));
    EXPECT_EQ(Text(root, "Title"), "txt_tasksandops_tasks_list_title");
    auto& events = *root.TryGetModel<TreeModelCollection>("Events");
    EXPECT_THAT(Rows(events),
                ElementsAre("txt_tasks_category_complete", "tsk_sector", "txt_tasks_category_in_progress", "tsk_base"));
    EXPECT_EQ(Model(root, "TasksCount")->AsInt(), 2);
    // A finished task's card collects it once; a running one's collects nothing.
    const auto sector = UIDataKey::CreateDataKey("TasksAndOps.Events[1]").value();
    EXPECT_TRUE(hub->HandleDataAction(sector, "CollectTask"));
    // The context changes as soon as the request is sent, before an answer or a pushed change
    // arrives.
    EXPECT_EQ(hub->TryGetModel<ModelBase>(sector)->TryGetOwnActionContext("CollectTask")->Context(),
              ActionContextValue::Invalid);
    hub->HandleDataAction(sector, "CollectTask");
    // Row 3 is tsk_base: rows 0 and 2 are headers and row 1 is the finished sector task.
    hub->HandleDataAction(*UIDataKey::CreateDataKey("TasksAndOps.Events[3]"), "CollectTask");
    EXPECT_THAT(m_requests->Sent, ElementsAre("collect tsk_sector"));

    // The tasks list reports only that it changed; the counter follows anyway.
    PushTasks({}, {{"tsk_base", "job_1"}});
    // The header goes together with the last task under it, which moves tsk_base from row 3 to row
    // 1 for the actions below.
    EXPECT_THAT(Rows(events), ElementsAre("txt_tasks_category_in_progress", "tsk_base"));
    EXPECT_EQ(Model(root, "TasksCount")->AsInt(), 1);
    EXPECT_EQ(counters->TryGetModel<IntModel>("TasksComplete")->AsInt(), 0);
    EXPECT_EQ(counters->TryGetModel<IntModel>("TasksInProgress")->AsInt(), 1);
    Close(counters);

    // A card whose task has a request out opens nothing until the request is done.
    m_playerEntity->AddOrModify<ActiveRequestsData>()->ActiveRequestHandlers.push_back(
        Make<TaskCompleteActiveRequestHandler>(*m_time, Entities()->GetProcessor<ITasksProcessor>(), "tsk_base"));
    // The result is true although nothing opens: the hub takes the action as its own and then
    // ignores it because of the outstanding request.
    EXPECT_TRUE(hub->HandleDataAction(*UIDataKey::CreateDataKey("TasksAndOps.Events[1]"), "SelectTask"));
    EXPECT_THAT(Rows(events), ElementsAre("txt_tasks_category_in_progress", "tsk_base"));
    m_playerEntity->RemoveData<ActiveRequestsData>();
    hub->HandleDataAction(*UIDataKey::CreateDataKey("TasksAndOps.Events[1]"), "SelectTask");
    // The view of a selected task is a list of that one task without a header, which is what tells
    // it apart from the tasks list.
    EXPECT_THAT(Rows(events), ElementsAre("tsk_base"));
    // Tells apart the two steps back: from the selected task to the list must not announce leaving
    // the page, while from the list to the landing must.
    bool left = false;
    m_actions->AddActionListener("LeaveOperationsPage", [&](std::string_view, const Values&) { left = true; });
    m_actions->TriggerAction("Back");
    EXPECT_THAT(Rows(events), ElementsAre("txt_tasks_category_in_progress", "tsk_base"));
    EXPECT_FALSE(left);
    m_actions->TriggerAction("Back");
    EXPECT_TRUE(Flag(root, "IsAtLanding"));
    EXPECT_THAT(Rows(events), IsEmpty());
    EXPECT_TRUE(left);
    EXPECT_THAT(m_navigation->Requests, testing::Not(testing::Contains("global_menu_close")))
        << "a list goes back to the landing";
    // The landing is the menu's first step: back from it leaves the menu.
    m_actions->TriggerAction("Back");
    EXPECT_THAT(m_navigation->Requests, testing::Contains("global_menu_close"));
    Close(hub);
}

// The operations badge shows while the server's last refresh of the offer is later than the operations were last seen;
// showing the operations or leaving their page marks them seen now.
TEST_F(TaskScreens, TheNewOperationsBadgeShowsARefreshLaterThanTheOperationsWereLastSeen) {
    // Opened before any refresh is pushed, so the badge has to follow the updates.
    const auto summary = Open<OperationsSummaryDataProvider>();
    const auto badge = [&] { return summary->TryGetModel<BoolModel>("IsNewOperationAvailable")->AsBool(); };
    // Pushes a summary with the given refresh time and applies it at once. The update is what
    // carries the new time to the badge.
    const auto refresh = [&](int64_t at) {
        auto totals = Make<OperationsSummaryData>();
        totals->RefreshTime = at;
        Entities()->UpdateEntityData(EntityId("operations"), "", {totals});
        Entities()->Update();
    };
    const int64_t now = m_time->NowMillis();
    // Both actions must mark the operations as seen, so each goes through the same steps.
    for (const char* seen : {"ShowOperations", "LeaveOperationsPage"}) {
        SCOPED_TRACE(seen);
        // Also resets what the previous pass stored. An unreadable time counts as never seen, so
        // even a refresh one second in the past lights the badge.
        PlayerPrefsUtil::SetValue(OperationsSummaryDataProvider::LAST_VIEW_TIME_OPERATIONS, String("not a time"));
        refresh(now - 1000);
        EXPECT_TRUE(badge()) << "a time that is not a number reads as never seen";
        m_actions->TriggerAction(seen);
        // The view time is now the present, and the refresh at now - 1000 lies before it, so the
        // badge goes out without a new push.
        EXPECT_FALSE(badge());
        EXPECT_EQ(PlayerPrefsUtil::GetValue(OperationsSummaryDataProvider::LAST_VIEW_TIME_OPERATIONS, ""),
                  Format("{0}", now));
        // One millisecond past the stored time is enough, as the comparison is between a refresh
        // at now + 1 and a view at now.
        refresh(now + 1);
        EXPECT_TRUE(badge()) << "a later refresh";
    }
    Close(summary);
}

// The operations count down to the server's next refresh of the offer: its last refresh and then the configured rate.
TEST_F(TaskScreens, TheOperationsCountDownToTheLastRefreshAndTheRefreshRate) {
    LoadPackage(*m_database, PackDefinitions("OperationsConfigDefinition:\n  operations_config: {refresh_rate: 60}\n"));
    // Used on its own without the hub, so the test has to pair Initialize() with Cleanup() itself.
    const auto fetcher = Make<OperationsEventSummariesFetcher>();
    fetcher->Initialize(*m_services);
    auto totals = Make<OperationsSummaryData>();
    totals->RefreshTime = 5000;
    Entities()->UpdateEntityData(EntityId("me"), "", {totals});
    Entities()->Update();
    // The refresh time is in milliseconds and the rate in seconds: 5000 + 60 * 1000 = 65000.
    EXPECT_EQ(fetcher->GetCountdown(), (std::pair<int64_t, String>(65'000, "txt_event_endin_label")));
    fetcher->Cleanup();
}

TEST_F(TaskScreens, OperationCardsFollowTheirOperationAndCompleteOnce) {
    // Creates the operation on the first call with an id and updates it on later calls. The type
    // is part of each push, so a later change to a VIP operation has to pass Vip again.
    const auto push = [&](const char* id, bool running, bool done, OperationType type = OperationType::Standard) {
        auto summary = Make<OperationSummaryData>();
        summary->InProgress = running;
        summary->IsComplete = done;
        summary->OperationType = type;
        auto update = Make<OperationUpdateData>();
        update->UpdateData = summary;
        Entities()->UpdateEntityData(EntityId(id), "op_patrol_dominion", {update});
        Entities()->Update();
    };
    push("op_1", false, false);
    push("op_2", false, false, OperationType::Vip);
    auto hub = Open<TasksAndOperationsUIDataProvider>();
    auto& root = *hub->GetModel("TasksAndOps");
    EXPECT_EQ(Model(root, "OperationsCount")->AsInt(), 2);
    m_actions->TriggerAction("ShowOperations");
    auto& events = *root.TryGetModel<TreeModelCollection>("Events");
    EXPECT_THAT(Rows(events), ElementsAre("txt_operations_category_standard", "Operation",
                                          "txt_operations_category_vip", "Operation"));
    // Kept for the rest of the test: the same card object is used again after its operation has
    // completed and the list has been regrouped.
    const auto standard = events.Item(1).CastTo<OperationEventCardModel>();
    Tick();
    // The standard kind may run one at a time; the VIP kind none.
    EXPECT_EQ(standard->TryGetOwnActionContext("StartOperation")->Context(), ActionContextValue::Valid);
    EXPECT_EQ(events.Item(3)->TryGetOwnActionContext("StartOperation")->Context(), ActionContextValue::Invalid);
    hub->HandleDataAction(*UIDataKey::CreateDataKey("TasksAndOps.Events[1]"), "StartOperation");
    EXPECT_THAT(m_requests->Sent, ElementsAre("start op_1"));

    // Completion moves op_1 from the standard header to the complete one. It stays in row 1, so
    // the same key now reaches it for Complete.
    push("op_1", false, true);
    Tick();
    EXPECT_THAT(Rows(events), ElementsAre("txt_operations_category_complete", "Operation",
                                          "txt_operations_category_vip", "Operation"));
    hub->HandleDataAction(*UIDataKey::CreateDataKey("TasksAndOps.Events[1]"), "Complete");
    EXPECT_THAT(m_requests->Sent, ElementsAre("start op_1", "complete op_1"));

    // Rushing with an item opens the store on the operation rush items, aimed at this operation.
    hub->HandleDataAction(*UIDataKey::CreateDataKey("TasksAndOps.Events[3]"), "RushConsumable");
    // Checked with ASSERT because the lines below take the store data apart and would have nothing
    // to read if the store had not been opened.
    ASSERT_THAT(m_navigation->Requests, testing::Contains("open_inventory"));
    const auto store =
        m_navigation->PropertyBlock()->GetProperty("StoreData")->AsObject().AsObject<InventoryStoreData>();
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->SelectedEntity);
    EXPECT_EQ(store->SelectedEntity->UniqueId(), EntityId("op_2"));
    EXPECT_EQ(store->SelectedEntityType, ConsumableTargetEntityType::Operation);
    EXPECT_EQ(store->Category, "category_time");
    EXPECT_THAT(store->Providers, ElementsAre("operation_rush"));
    // Choosing to rush with an item only opens the store; no rush request goes out at this point.
    EXPECT_THAT(m_requests->Sent, ElementsAre("start op_1", "complete op_1"));

    // A running operation whose end has passed costs nothing to rush: it is rushed at once, with no confirmation.
    const auto vip = events.Item(3).CastTo<OperationEventCardModel>();
    // The card was fetched before this push, so the rush below also depends on an existing card
    // picking up its operation's new state.
    push("op_2", true, false, OperationType::Vip);
    Tick();
    EXPECT_TRUE(RaiseAction(vip, "Rush"));
    EXPECT_THAT(m_requests->Sent, ElementsAre("start op_1", "complete op_1", "rush op_2"));

    // The store's header reaches the operation's countdown and free-rush flag through the card.
    const auto timer = ProxyModel::Create("Timer");
    const auto freeRush = ProxyModel::Create("FreeRush");
    const Ref<IStoreTimerModelContainer> container = standard;
    // The store knows the card only through this interface and receives references to its models.
    container->ConfigureProxyToBoundedTimer(*timer);
    container->ConfigureProxyToFreeRush(*freeRush);
    ASSERT_TRUE(timer->ReferencedModel());
    ASSERT_TRUE(freeRush->ReferencedModel());
    // The proxy must point to the very model in the card, not to a copy, so that the header keeps
    // following the countdown.
    EXPECT_EQ(timer->ReferencedModel(), standard->TryGetModel<ModelBase>("Timer"));
    EXPECT_EQ(freeRush->ReferencedModel(), standard->TryGetModel<ModelBase>("FreeRush"));
    // The proxies refer to models owned by the card, so they are released before the hub that
    // holds the card is closed.
    timer->Dispose();
    freeRush->Dispose();
    Close(hub);
}

// The rewards box comes once the completed operation is gone, also when the operations' summary arrives in the very
// pass that removes it, as on a busy machine whose frame takes both pushes at once.
TEST_F(TaskScreens, ACompletedOperationsRewardsShowWhenItGoesWithTheSummaryInOnePass) {
    // Registered before the hub is opened, and kept so that the test can see which boxes were
    // shown and with which data.
    const auto popups = m_services->Register<IUIPopupService>(Make<RecordingPopups>());
    const auto push = [&](bool done) {
        auto summary = Make<OperationSummaryData>();
        summary->IsComplete = done;
        auto update = Make<OperationUpdateData>();
        update->UpdateData = summary;
        Entities()->UpdateEntityData(EntityId("op_1"), "op_patrol_dominion", {update});
        Entities()->Update();
    };
    // The operation is first pushed unfinished and completes only once its card is on screen, so
    // the card sees the change happen.
    push(false);
    auto hub = Open<TasksAndOperationsUIDataProvider>();
    m_actions->TriggerAction("ShowOperations");
    push(true);
    Tick();
    hub->HandleDataAction(*UIDataKey::CreateDataKey("TasksAndOps.Events[1]"), "Complete");
    ASSERT_THAT(m_requests->Sent, ElementsAre("complete op_1"));
    EXPECT_TRUE(popups->Activated.empty()) << "not before the operation goes";

    auto counts = Make<OperationsSummaryData>();
    counts->Complete = 0;
    // Only queues the removal. The summary is pushed next, and the single Update() after it
    // applies both in one pass, which is the timing under test.
    Entities()->QueueDestroy(EntityId("op_1"));
    Entities()->UpdateEntityData(EntityId("me"), {}, {counts});
    Entities()->Update();
    Tick();
    // Exactly one box is expected: none would mean that the removal was missed, and two that it
    // was handled twice.
    ASSERT_EQ(popups->Activated.size(), 1u);
    EXPECT_EQ(popups->Activated[0].CastTo<RewardsListBoxInitializationData>()->Title,
              "txt_operation_rewards_collected");
    Close(hub);
}

// While a start, rush or complete request about an operation is out, its card takes no action; the operations timer
// ends one refresh period after the last refresh.
TEST_F(TaskScreens, AnOperationsCardWithARequestOutDoesNothingAndTheOffersCountdownEndsAtTheNextRefresh) {
    auto totals = Make<OperationsSummaryData>();
    totals->RefreshTime = 5000;
    // The summary sits on the player's own entity here, and the hub finds its refresh time there.
    Entities()->UpdateEntityData(m_playerEntity->UniqueId(), {}, {totals});
    // One finished and one unstarted operation, so that both the completing and the starting or
    // rushing actions have a card to be tried on.
    for (const auto& [id, done] : {std::pair{"op_done", true}, std::pair{"op_new", false}}) {
        auto summary = Make<OperationSummaryData>();
        summary->IsComplete = done;
        auto update = Make<OperationUpdateData>();
        update->UpdateData = summary;
        Entities()->UpdateEntityData(EntityId(id), "op_patrol_dominion", {update});
    }
    Entities()->Update();
    auto hub = Open<TasksAndOperationsUIDataProvider>();
    auto& root = *hub->GetModel("TasksAndOps");
    // The rate is read from the loaded definitions rather than written out, so the check holds
    // when the test data changes. The product is formed in 64 bits.
    const auto config = m_database->FindData<OperationsConfigDefinitionData>("operations_config");
    ASSERT_TRUE(config);
    EXPECT_EQ(Model(root, "OperationsEventsTimer.Count")->AsLong(), 5000 + 1000 * int64_t{config->RefreshRate});
    EXPECT_EQ(Text(root, "OperationsEventsTimer.Title"), "txt_event_endin_label");

    m_actions->TriggerAction("ShowOperations");
    auto& events = *root.TryGetModel<TreeModelCollection>("Events");
    Tick();
    ASSERT_THAT(Rows(events), ElementsAre("txt_operations_category_complete", "Operation",
                                          "txt_operations_category_standard", "Operation"));
    const auto done = events.Item(1).CastTo<OperationEventCardModel>();
    const auto fresh = events.Item(3).CastTo<OperationEventCardModel>();
    hub->HandleDataAction(*UIDataKey::CreateDataKey("TasksAndOps.Events[1]"), "Complete");
    EXPECT_THAT(m_requests->Sent, ElementsAre("complete op_done"));
    // The card spins as soon as its own request is sent, before a record of it exists on the
    // entity.
    EXPECT_EQ(done->TryGetOwnActionContext("Complete")->Context(), ActionContextValue::Spinning);

    // What the live request service records as it sends each request.
    for (const char* id : {"op_done", "op_new"}) {
        // The same start record goes on both operations, so the finished one is blocked from
        // completing by a request of another kind: it is the presence of a request that counts.
        Entities()
            ->GetEntity(EntityId(id))
            ->AddOrModify<ActiveRequestsData>()
            ->ActiveRequestHandlers.push_back(
                Make<OperationActiveRequestHandler>(*m_time, OperationActiveRequestHandler::START_OPERATION));
    }
    hub->HandleDataAction(*UIDataKey::CreateDataKey("TasksAndOps.Events[1]"), "Complete");
    // Raised on the card itself, while the completion and the selection go through the hub's keys,
    // so both routes are covered.
    for (const char* action : {"StartOperation", "Rush", "RushConsumable"}) RaiseAction(fresh, action);
    hub->HandleDataAction(*UIDataKey::CreateDataKey("TasksAndOps.Events[3]"), "SelectOperation");
    // The only entry is the completion sent before the records were added.
    EXPECT_THAT(m_requests->Sent, ElementsAre("complete op_done"));
    EXPECT_THAT(m_navigation->Requests, testing::Not(testing::Contains("open_inventory")));
    EXPECT_THAT(Rows(events), ElementsAre("txt_operations_category_complete", "Operation",
                                          "txt_operations_category_standard", "Operation"))
        << "the list stays; the selected view does not open";
    Close(hub);
}

/// A list of named events in categories, which its second sorting mode shows in reverse.
class StubSource final : public EventSummariesFetcherBase {
public:
    // The number of modes decides whether the hub offers sorting: two for the list that offers it,
    // one or none for the others.
    explicit StubSource(int modes) : m_modes(modes) {}

    // The name is stored as TemplateType, which is what Rows() prints for such a row. The event is
    // put in the list before listeners are told, so one that reads the list at once already finds
    // it.
    void Add(const char* name, int category) {
        auto event = NamedModelCollection::Create("");
        event->AddModel(StringModel::Create("TemplateType", name));
        m_events.emplace_back(event, category);
        FireEventAddedEvent(event);
    }
    // Reports a change without naming an event, so a listener has to cope with a null model.
    void Modify() { FireEventModifiedEvent(nullptr); }
    void Cleanup() override { m_events.clear(); }
    String Title() const override { return "txt_stub"; }
    int TotalEventsCount() const override { return CountOf(m_events); }
    int ActiveEventsCount() const override { return CountOf(m_events); }
    int GetVisibleEventsCount(int) const override { return CountOf(m_events); }
    // Mode 1 counts from the end: with three events, index 0 gives the element at 2. Other modes
    // keep the order of adding, and an index out of range throws from at().
    Ref<ModelBase> GetEvent(int index, int mode) override {
        return m_events.at(mode == 1 ? m_events.size() - 1 - index : index).first;
    }
    bool UsesCategorySeparators() const override { return true; }
    // Finds the category by the model's identity. The result is read without a check, so the model
    // must be one that this source added and still holds.
    int GetEventCategory(const Ref<ModelBase>& model) const override {
        return std::ranges::find(m_events, model, &std::pair<Ref<ModelBase>, int>::first)->second;
    }
    String GetCategoryTitle(int category) const override { return Format("category {0}", category); }
    int FilteringModesCount() const override { return m_modes; }
    String GetFilteringModeLabel(int index) const override { return Format("mode {0}", index); }
    // Records the calls, so a test can tell a choice made by the user from the hub filling its own
    // list of modes.
    void OnFilteringModeChanged(int mode) override { Chosen.push_back(mode); }

    std::vector<int> Chosen;

private:
    int m_modes;
    // Events with their categories, in the order added. That order decides which category header
    // comes first in the hub.
    std::vector<std::pair<Ref<ModelBase>, int>> m_events;
};

// The stand-in list that a list screen is laid out with before its source exists: events of one type, so many to a
// category, which the hub shows none of.
TEST_F(TaskScreens, TheStandInListHoldsItsEventsInCategoriesAndListsNone) {
    // Two categories of three events make six, so indexes 0 to 2 fall in category 0 and 3 to 5 in
    // category 1.
    DummyEventFetcher dummy("Task", 2, 3);
    dummy.Initialize(*m_services);
    // Declared after the list, so it is destroyed first and lets go of its listener while the
    // event it listens to still exists.
    Subscriptions heard;
    heard.Add(dummy.OnEventAdded, [](auto&, const Ref<ModelBase>&) {});
    std::vector<int> categories;
    for (int i = 0; i < 6; ++i) {
        const auto event = dummy.GetEvent(i, 0);
        EXPECT_EQ(Text(*event, "TemplateType"), "Task");
        categories.push_back(dummy.GetEventCategory(event));
    }
    EXPECT_THAT(categories, ElementsAre(0, 0, 0, 1, 1, 1));
    EXPECT_EQ(dummy.GetCategoryTitle(1), "Task1");
    EXPECT_EQ(dummy.TotalEventsCount(), 2) << "one to a category";
    // The label is made from the index alone, with no upper limit.
    EXPECT_EQ(dummy.GetFilteringModeLabel(4), "Filtering mode 4");
    EXPECT_EQ(dummy.GetVisibleEventsCount(0), 0);
    dummy.Cleanup();
    EXPECT_EQ(dummy.OnEventAdded.Count(), 0u) << "its listeners are forgotten";
    EXPECT_THROW(dummy.GetEvent(0, 0), Error) << "and its events";
}

// The list of all events runs through the conflicts, then the leadership events, each under its own header, counts
// both, and knows the two sorting modes alone.
TEST_F(TaskScreens, TheListOfAllEventsTakesTheConflictsThenTheLeadershipEventsUnderTheirHeaders) {
    const auto conflicts = Make<StubSource>(2);
    const auto leadership = Make<StubSource>(1);
    conflicts->Add("c1", 0);
    conflicts->Add("c2", 0);
    leadership->Add("l1", 0);
    // Takes the two sources in this order, and the index runs on from one to the next: 0 and 1 are
    // the conflicts, 2 is the first leadership event.
    const auto all = Make<AllEventSummariesFetcher>(conflicts, leadership);
    all->Initialize(*m_services);
    EXPECT_EQ(all->TotalEventsCount(), 3);
    EXPECT_EQ(all->ActiveEventsCount(), 3);
    std::vector<String> names;
    std::vector<int> categories;
    for (int i = 0; i < 3; ++i) {
        const auto event = all->GetEvent(i, 0);
        names.push_back(Text(*event, "TemplateType"));
        categories.push_back(all->GetEventCategory(event));
    }
    EXPECT_THAT(names, ElementsAre("c1", "c2", "l1"));
    EXPECT_THAT(categories, ElementsAre(0, 0, 1));
    // The category is found by asking which source holds the model, and an unknown model falls
    // back to the first category.
    EXPECT_EQ(all->GetEventCategory(NamedModelCollection::Create("")), 0) << "a model it never handed out";

    const auto& loc = *m_services->GetProvider<ILocalizationService>();
    using All = AllEventSummariesFetcher;
    // One index serves in two roles: as a category for the title, and as a mode for the label and
    // the visible count. Index 2 lies past both and gives empty texts and 0; the known modes show
    // 2 + 1 = 3 events.
    const struct {
        int Index;
        String Title, Label;
        int Visible;
    } modes[] = {{0, loc.Translate(All::CONFLICT_EVENTS_HEADER), loc.Translate(All::SORT_FILTER_ENDTIME), 3},
                 {1, loc.Translate(All::LEADERSHIP_EVENTS_HEADER), loc.Translate(All::SORT_FILTER_PROXIMITY), 3},
                 {2, "", "", 0}};
    for (const auto& each : modes) {
        EXPECT_EQ(all->GetCategoryTitle(each.Index), each.Title) << each.Index;
        EXPECT_EQ(all->GetFilteringModeLabel(each.Index), each.Label) << each.Index;
        EXPECT_EQ(all->GetVisibleEventsCount(each.Index), each.Visible) << each.Index;
    }
    all->Cleanup();
}

// Replaces five of the hub's lists with stubs, so that grouping, collapsing, sorting and counting
// can be checked with known events.
TEST_F(TaskScreens, TheHubGroupsAListUnderItsCategoriesAndSortsItByTheChosenMode) {
    const auto sorted = Make<StubSource>(2);
    const auto unsorted = Make<StubSource>(1);
    const auto conflicts = Make<StubSource>(0);
    const auto leadership = Make<StubSource>(0);
    // The position decides the list's role: the last two answer ShowSpecialProjects and
    // ShowAllEvents, and the first and the sixth feed the conflict and leadership counts.
    TasksAndOperationsUIDataProvider::Sources sources{conflicts,
                                                      Make<TasksEventFetcher>(),
                                                      Make<SelectedTasksEventFetcher>(),
                                                      Make<OperationsEventSummariesFetcher>(),
                                                      Make<SelectedOperationEventFetcher>(),
                                                      leadership,
                                                      sorted,
                                                      unsorted};
    // Added before the hub is initialized, so the count of 3 below comes from its first reading
    // and not from an added event.
    sorted->Add("a", 1);
    sorted->Add("b", 0);
    sorted->Add("c", 1);
    auto hub = Make<TasksAndOperationsUIDataProvider>(sources);
    hub->Initialize(*m_services);
    m_providers->AddDataProvider(hub);
    auto& root = *hub->GetModel("TasksAndOps");
    auto& events = *root.TryGetModel<TreeModelCollection>("Events");
    const auto modes = root.TryGetModel<SelectionListModel>("SortingModes");
    EXPECT_EQ(Model(root, "SpecialProjectsCount")->AsInt(), 3);
    EXPECT_EQ(Text(root, "Title"), "");

    // Events of one category share its header, in the order in which the categories first come.
    m_actions->TriggerAction("ShowSpecialProjects");
    EXPECT_EQ(Text(root, "Title"), "txt_stub");
    // Category 1 comes first because "a" does. "c" joins it there although "b" was added in
    // between.
    EXPECT_THAT(Rows(events), ElementsAre("category 1", "a", "c", "category 0", "b"));
    EXPECT_TRUE(Flag(root, "IsSortAndFilterSupported"));
    ASSERT_EQ(modes->Count(), 2);
    EXPECT_EQ(modes->Item(1).As<PrimitiveModel>()->AsString(), "mode 1");
    // The key is that of the header row. Its events leave the list while the header stays, so
    // later rows move up.
    EXPECT_TRUE(hub->HandleDataAction(*UIDataKey::CreateDataKey("TasksAndOps.Events[0]"), "Collapse"));
    EXPECT_THAT(Rows(events), ElementsAre("category 1", "category 0", "b"));
    EXPECT_TRUE(Flag(*events.Item(0), "IsCollapsed"));
    EXPECT_TRUE(hub->HandleDataAction(*UIDataKey::CreateDataKey("TasksAndOps.Events[0]"), "Expand"));
    EXPECT_THAT(Rows(events), ElementsAre("category 1", "a", "c", "category 0", "b"));
    EXPECT_FALSE(Flag(*events.Item(0), "IsCollapsed"));

    // The user's choice lists the events in that mode; a change of the list starts again from the first mode.
    EXPECT_TRUE(RaiseAction(modes, "Set", {1}));
    EXPECT_THAT(sorted->Chosen, ElementsAre(1));
    // Reversed, the events are c, b, a. Category 1 again comes first, now with c before a, and b
    // follows under category 0.
    EXPECT_THAT(Rows(events), ElementsAre("category 1", "c", "a", "category 0", "b"));
    sorted->Add("d", 2);
    EXPECT_THAT(Rows(events), ElementsAre("category 1", "a", "c", "category 0", "b", "category 2", "d"));
    EXPECT_EQ(modes->SelectedIndex(), 0);
    // Refilling the modes sets the selection back to 0, and the source must not hear of that, or
    // one change of the list would set off another.
    EXPECT_THAT(sorted->Chosen, ElementsAre(1)) << "filling the modes is not a choice";
    EXPECT_EQ(Model(root, "SpecialProjectsCount")->AsInt(), 4);

    // A list of one mode offers no sorting and leaves the modes as they were; a change of a list that is not shown
    // only counts.
    m_actions->TriggerAction("ShowAllEvents");
    EXPECT_FALSE(Flag(root, "IsSortAndFilterSupported"));
    EXPECT_EQ(modes->Count(), 2);
    sorted->Modify();
    sorted->Add("e", 0);
    // The list shown belongs to the source without events; the changes above went to the other one
    // and only raised its count from 4 to 5.
    EXPECT_THAT(Rows(events), IsEmpty());
    EXPECT_EQ(Model(root, "SpecialProjectsCount")->AsInt(), 5);
    hub->HandleDataAction(*UIDataKey::CreateDataKey("TasksAndOps"), "GoToLanding");
    EXPECT_TRUE(Flag(root, "IsAtLanding"));
    EXPECT_EQ(modes->Count(), 0);
    EXPECT_EQ(Text(root, "Title"), "txt_stub") << "the landing keeps the last title";

    // The landing page's badges count each list's own events as they come.
    conflicts->Add("f", 0);
    for (const char* name : {"g", "h"}) leadership->Add(name, 0);
    for (const char* name : {"i", "j", "k"}) unsorted->Add(name, 0);
    const std::pair<const char*, int> counts[] = {
        {"ConflictEventsCount", 1}, {"LeadershipEventsCount", 2}, {"AllEventsCount", 3}, {"SpecialProjectsCount", 5}};
    // The badges follow while the hub stands at the landing with no list shown. The five special
    // projects are a to e, added earlier in the test.
    for (const auto& [key, count] : counts) EXPECT_EQ(Model(root, key)->AsInt(), count) << key;
    Close(hub);
}

}  // namespace
}  // namespace Brask

namespace Brask {
namespace {

// Opens the five providers together, leaves a request unanswered, closes them, and checks that the
// listener counts are back where they began and that later events cause nothing.
TEST_F(TaskScreens, EveryProviderClosedWithRequestsOutstandingLetsGoOfWhatItListenedTo) {
    PushJob("job_1", 0.3f);
    PushTasks({"tsk_silent"}, {{"tsk_base", "job_1"}});
    m_navigation->StandIn({Make<PlayerBaseNavState>()});
    // Counted before the screens open, since the fixture may have listeners of its own; the check
    // is for a return to this number, not to zero.
    const size_t tasksBefore = m_tasks->Changed.Count();
    const size_t operationsBefore = m_operations->OnSummaryUpdated.Count();
    const size_t navigationBefore = m_navigation->NavspaceStateChanged.Count();
    {
        // The references live only in this block, so the providers are both closed and released
        // before the counts are compared.
        const auto pinned = Open<PinnedTaskDataProvider>();
        const auto dialogue = Open<DialogueDataProvider>();
        const auto hub = Open<TasksAndOperationsUIDataProvider>();
        const auto tasksSummary = Open<TasksSummaryDataProvider>();
        const auto operationsSummary = Open<OperationsSummaryDataProvider>();
        // Shows that the providers did subscribe; without this, equal counts at the end would
        // prove nothing.
        EXPECT_GT(m_tasks->Changed.Count(), tasksBefore);
        // Sends a navigation change while the providers are open, so those that react to it have
        // done so before they are closed.
        m_navigation->StandIn({Make<PlayerBaseNavState>()});
        // Requests that the server has not answered yet.
        m_providers->HandleDataAction(*UIDataKey::CreateDataKey("PinnedTask.Task"), "CollectTask");
        m_actions->TriggerAction("ShowTasks");
        EXPECT_THAT(m_requests->Sent, ElementsAre("collect tsk_silent"));
        // Closed in the reverse of the order in which they were opened.
        Close(operationsSummary);
        Close(tasksSummary);
        Close(hub);
        Close(dialogue);
        Close(pinned);
    }
    EXPECT_EQ(m_tasks->Changed.Count(), tasksBefore);
    EXPECT_EQ(m_operations->OnSummaryUpdated.Count(), operationsBefore);
    EXPECT_EQ(m_navigation->NavspaceStateChanged.Count(), navigationBefore);
    // Late answers and actions reach nobody.
    const size_t navigations = m_navigation->Requests.size();
    for (const char* action : {"AdvanceDialogue", "OpenTaskMenu", "ShowOperations", "Back"})
        m_actions->TriggerAction(action);
    // A pushed change and a Tick() give a leftover listener or scheduled update the chance to act
    // before the logs are compared.
    PushTasks({}, {{"tsk_base", "job_1"}});
    Tick();
    EXPECT_EQ(m_navigation->Requests.size(), navigations);
    EXPECT_THAT(m_flows->Links, IsEmpty());
    // Still the single request from before closing, so neither the late actions nor the new task
    // list sent anything more.
    EXPECT_THAT(m_requests->Sent, ElementsAre("collect tsk_silent"));
}

}  // namespace
}  // namespace Brask
