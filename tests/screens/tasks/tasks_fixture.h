/*
 * Runs the task screens without a server, over a local player, a small set of definitions and
 * services that note the calls made to them in plain vectors. Tests feed state in with SetFaction,
 * PushTasks and PushJob, which update an entity and run the entity manager before returning, so
 * TasksProcessor has reacted by the next line. Open and Close take a screen's provider through its
 * life, and Text, Flag and Model read what it shows. The constructor registers the services before
 * it makes the processor and the player entity, which rely on them.
 */
#pragma once

#include <gmock/gmock.h>

#include "components/definitions/tasks.h"
#include "components/messages/jobs.h"
#include "components/messages/players.h"
#include "components/messages/sectors.h"
#include "contracts/navigation/brask_goto_link_utils.h"
#include "contracts/navigation/i_navigation_flow_service.h"
#include "core/format.h"
#include "definitions/definition_database.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "processors/tasks/tasks_processor.h"
#include "screens/events/leaderboard_fixture.h"
#include "screens/register_types.h"
#include "server_api/requests/i_player_request_service.h"
#include "services/game/guidance/guidance_providers.h"
#include "services/game/guidance/i_tutorial_service.h"
#include "services/game/player/local_player_service.h"
#include "services/game/player/player_history_service.h"
#include "services/game/settings/shared_constants_service.h"
#include "support/engine_fixture.h"
#include "support/game/definition_packages.h"
#include "support/game/player_requests_stand_in.h"
#include "support/game/service_stand_ins.h"
#include "support/game/starter_services.h"
#include "ui/binding/ui_action_registry.h"
#include "ui/presentation/localization/brask_localization_manager.h"

namespace Brask {

/// The history that the server would keep: a recorded event counts at once.
class RecordingHistory final : public IPlayerHistoryService {
public:
    // Keeps the sub key and drops the kind of event, so two kinds with the same sub key would be
    // counted together.
    void RecordPlayerHistoryEvent(PlayerHistoryEvent, const String& subKey) override { Recorded.push_back(subKey); }
    int64_t GetPlayerHistoryEventCount(PlayerHistoryEvent, std::string_view subKey) const override {
        // Counts repeats: an event recorded twice gives 2, and an unknown one gives 0.
        return std::ranges::count_if(Recorded, [&](const String& each) { return each == subKey; });
    }

    // In the order recorded. A test may also add an entry itself to make something count as
    // already seen.
    std::vector<String> Recorded;
};

/// Plays a tutorial through the pages provider at once, and keeps the panels that its pages ask for.
class RecordingTutorials final : public ITutorialService {
public:
    // Goes through EndTutorial, so a clear also raises Ended.
    void Clear() override { EndTutorial(); }
    // Notes the name and starts nothing: Provider stays as it was, and no pages are shown. Tests
    // that need pages play them on a provider of their own.
    void PlayTutorial(const String& tutorialName, bool) override { Played.push_back(tutorialName); }
    void PlayTutorial(const Ref<TutorialDefinitionData>&) override {}
    // One inner list for each call, so the panels of separate pages stay apart.
    void ShowPanels(const std::vector<String>& panels) override { Shown.push_back(panels); }
    // Drops the service's reference to the provider, which may be the one calling. The provider
    // registry holds another, so the provider survives its own end.
    void EndTutorial() override {
        ++Ended;
        Provider = nullptr;
    }
    // Without a tutorial the pinned task is allowed; with one, the current page decides.
    bool ShowPinnedTask() const override { return !Provider || Provider->ShowPinnedTask(); }
    // The name is ignored: a set Provider counts as showing whichever tutorial is asked about.
    bool IsShowingTutorial(const String&) const override { return Provider != nullptr; }
    void CancelTutorial(const String&) override {}
    // Notes the request alone. Neither Provider nor Ended changes, so a cancel can be told apart
    // from an end.
    void CancelTutorialWithName(const String& tutorialName) override { Cancelled.push_back(tutorialName); }
    void SetTutorialGameObject(const Ref<Engine::SceneObject>& target) override { Target = target; }
    void SetTutorialGameObjectName(const String&) override {}
    Ref<Engine::SceneObject> GetTutorialGameObject() override { return Target; }

    // Set by the test before it plays a tutorial, and emptied by EndTutorial.
    Ref<TutorialDataProviderBase> Provider;
    // Holds the object by reference until a test replaces or clears it.
    Ref<Engine::SceneObject> Target;
    std::vector<std::vector<String>> Shown;
    std::vector<String> Played, Cancelled;  ///< By name.
    // Counts calls, whether or not a tutorial was playing.
    int Ended = 0;
};

/// Keeps the links that were followed.
class RecordingTaskFlows final : public INavigationFlowService {
public:
    // Keeps the link as given, without parsing or following it.
    void Goto(const String& gotoLink) override { Links.push_back(gotoLink); }
    void CancelFlows(bool) override {}
    bool IsInFlow() const override { return false; }
    // No flow is ever built here, and the link data below is likewise absent, so code that asks
    // for either must manage without.
    Ref<IFlow> BuildGotoFlow(std::string_view) override { return nullptr; }
    std::optional<NavigationLinkData> GetLinkData(std::string_view) const override { return std::nullopt; }

    std::vector<String> Links;
};

/// Keeps the task and operation requests; answers nothing.
class RecordingPlayerRequests final : public PlayerRequestsStandIn {
public:
    // The requests share one list, with the verb in front of the id, so a test can check their
    // order across kinds. Completing an operation with the id "op_1" adds "complete op_1".
    void CompleteOperation(const EntityId& id) override { Sent.push_back("complete " + id.Id()); }
    void RushOperation(const EntityId& id) override { Sent.push_back("rush " + id.Id()); }
    void StartOperation(const EntityId& id) override { Sent.push_back("start " + id.Id()); }
    void CollectTask(const String& task) override { Sent.push_back("collect " + task); }
    void GetRecommendedBaseRelocationTargetsAtTier(int tier,
                                                   AnswerCallback<RecommendedRelocationTargetsResultData> callback,
                                                   RequestCallback errorCallback) override {
        // The tier becomes part of the entry: asking for tier 3 adds "relocation targets 3".
        Sent.push_back(Format("relocation targets {0}", tier));
        // Held and not called, so the test chooses when to answer and whether with a result or an
        // error. A second request replaces the pair, and the first can then no longer be answered.
        RelocationTargets = {callback, errorCallback};
    }

    std::vector<String> Sent;
    /// The answer and the error of the last relocation targets asked for.
    std::pair<AnswerCallback<RecommendedRelocationTargetsResultData>, RequestCallback> RelocationTargets;
};

/// The services that the task screens read, over the starter definitions and the test's own tasks.
class TasksScreens : public EngineFixture {
protected:
    /// Tasks, objectives, dialogues and tutorials for the tests.
    static constexpr const char* Definitions = R"(
TaskDefinition:
  tsk_base:
    task_type: Base
    dominion_job: job_mine
    insurgency_job: job_mine
    dialogue:
      history_event: dlg_base
      dominion_entries:
        - {text: txt_dialogue_next, character_name: txt_task_goto, left_avatar: portrait_a}
      insurgent_entries:
        - {text: txt_dialogue_next, character_name: txt_task_goto, left_avatar: portrait_a, right_avatar: portrait_b}
        - {text: txt_tutorial_next, center_avatar: portrait_c}
        - {text: txt_tutorial_ok}
  tsk_sector:
    task_type: Resources
    dominion_job: job_mine
    insurgency_job: job_mine
    guide_elements: [guide_sector]
    dialogue:
      history_event: dlg_sector
      dominion_entries: [{text: txt_tutorial_ok}]
      insurgent_entries: [{text: txt_tutorial_ok}]
  tsk_hidden:
    task_type: Base
    hidden: true
  tsk_tutored:
    task_type: Base
    tutorial: tut_two_pages
  tsk_silent:
    task_type: Ships
    dominion_job: job_train
    insurgency_job: job_train
    dialogue:
      history_event: dlg_silent
      dominion_entries: [{text: txt_tutorial_ok}]
  tsk_unrecorded:
    task_type: Base
    dialogue:
      dominion_entries: [{text: txt_tutorial_ok}]
      insurgent_entries: [{text: txt_tutorial_ok}]
  tsk_relocate:
    task_type: Base
    dominion_job: job_relocate
    insurgency_job: job_relocate
  tsk_operations:
    task_type: Base
    dominion_job: job_operations
    insurgency_job: job_operations
  tsk_rewarded:
    task_type: Base
    rewards: {Insurgency: reward_own, None: reward_any}
  tsk_rewarded_any:
    task_type: Base
    rewards: {Dominion: reward_own, None: reward_any}
  tsk_rewarded_elsewhere:
    task_type: Base
    rewards: {Dominion: reward_own}
RewardDefinition:
  reward_own: {rewards: {task_coin: 7}, contribution: 0}
  reward_any: {rewards: {task_coin: 3}, contribution: 0}
ItemDefinition:
  task_coin: {item_type: resource}
JobObjectiveDefinition:
  job_relocate:
    objective_type: relocateSectors
    relocate_sectors_objective: {minimum_sector_tier_to_relocate_to: 3}
  job_mine:
    objective_type: mineResources
    mine_resources_objective: {resource: ferralloy, amount: 25}
  job_operations:
    objective_type: completeOperations
    complete_operations_objective: {amount: 2}
  job_train:
    objective_type: trainUnits
    goto_link: "goto://base/DefaultBase/Custom"
    train_units_objective: {amount: 3}
TutorialDefinition:
  tut_two_pages:
    history_event: tut_two_pages
    dominion_pages:
      - {panels: [TutorialPanel], text: {Title: txt_tutorial_next}, show_pinned_task: true}
    commonwealth_pages:
      - panels: [TutorialPanel]
        text: {Title: txt_tutorial_next, Body: txt_tutorial_ok}
        images: {Picture: portrait_a}
        show_pinned_task: true
        pre_tutorial_actions: [{type: triggerAction, parameters: {action: PagePre}}]
        post_tutorial_actions: [{type: triggerAction, parameters: {action: PagePost}}]
      - {panels: [TutorialHintPanel], text: {Body: txt_tutorial_ok}}
  tut_no_dominion_pages:
    history_event: tut_no_dominion_pages
    commonwealth_pages: [{panels: [TutorialPanel]}]
)";

    // The order counts. Screen types and starter services come first, then the test definitions on
    // top of the starter ones, then the services that read them, and last the processor, the
    // player entity and its faction.
    TasksScreens() {
        RegisterScreenTypes();
        // The text table maps each key to itself, so tests compare keys and do not depend on a
        // translation.
        RegisterStarterServices(*m_services, m_database)
            ->LocalizedTextTable()
            .AddTable({{"txt_tasks_category_complete", "txt_tasks_category_complete"},
                       {"txt_tasks_category_in_progress", "txt_tasks_category_in_progress"},
                       {"txt_operations_category_complete", "txt_operations_category_complete"},
                       {"txt_operations_category_standard", "txt_operations_category_standard"},
                       {"txt_operations_category_vip", "txt_operations_category_vip"}});
        LoadPackage(*m_database, PackDefinitions(Definitions));
        m_services->Register<ISharedConstantsService>(Make<SharedConstantsService>(*m_services));
        // Kept as the concrete type, because setting the local id is needed right after.
        m_player = m_services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*m_services));
        // Must be the same id as the entity created below, or the screens would look for a player
        // that does not exist.
        m_player->SetLocalPlayerId(EntityId("me"));
        m_services->Register<IPlayerHistoryService>(m_history);
        m_services->Register<ITutorialService>(m_tutorials);
        m_services->Register<INavigationService>(m_navigation);
        m_services->Register<INavigationFlowService>(m_flows);
        m_services->Register<IPlayerRequestService>(m_requests);
        m_services->Register<IUIActionRegistry>(m_actions);
        m_services->Register<IUIDataProvidingService>(m_providers);
        // The event lists of the hub ask for leaderboards and prize tracks; nothing answers here.
        m_services->Register<IFactionLeadershipRequestsService>(m_boards);
        // One object stands behind all three board interfaces, so a test finds the requests made
        // through any of them in m_boards.
        m_services->Register<ISectorRequestsService>(m_boards);
        m_services->Register<IAllianceRequestsService>(m_boards);
        // Made once the services above are registered, since it is given the whole context.
        m_tasks = Make<TasksProcessor>(*m_services);
        m_tasks->Initialize();
        // Added before the player entity exists, so that the processor is in place for that
        // entity's first data.
        Entities()->AddProcessor(m_tasks);
        m_playerEntity = Entities()->CreateEntity(EntityId("me"), nullptr, {});
        // Comes last because it writes to m_playerEntity.
        SetFaction("Insurgency");
    }

    // Sends a fresh summary that holds the faction and leaves the other contents at their
    // defaults. It may be called again within a test to switch sides; a provider already open may
    // have chosen its pages by then, so switch before opening.
    void SetFaction(const String& faction) {
        auto summary = Make<PlayerSummaryData>();
        summary->Contents = Make<PlayerSummaryContentsData>();
        summary->Contents->Faction = faction;
        Entities()->UpdateEntityData(m_playerEntity->UniqueId(), {}, {summary});
        Entities()->Update();
    }
    /// The frame of the models: their ticks, then their deferred events.
    static void Tick() { UIDataProviderDispatcher::Update(); }

    ~TasksScreens() override {
        // Providers that a test left open hold the services that hold them.
        m_tutorials->Provider = nullptr;
        // Walks a copy, because removing a provider changes the registry's own list during the
        // loop.
        for (const auto& provider : std::vector(m_providers->AllProviders())) {
            m_providers->RemoveDataProvider(provider);
            // Providers that are not disposable are just removed.
            if (const auto disposable = provider.As<IDisposable>()) disposable->Dispose();
        }
    }

    Ref<EntityManager> Entities() const { return m_services->EntityManager(); }

    /// Pushes the player's task lists: waiting for collection, and in progress as task to job.
    void PushTasks(std::vector<String> completed, std::vector<std::pair<String, String>> inProgress = {}) {
        // Both lists go out with each call and replace the earlier ones, so a task that is not
        // named again has left. PushTasks({"tsk_a"}) after PushTasks({}, {{"tsk_a", "job_1"}})
        // moves tsk_a from in progress to waiting, and PushTasks({}) clears both.
        auto update = Make<PlayerTasksUpdateData>();
        update->WaitingCollection = std::move(completed);
        for (auto& [task, job] : inProgress) {
            auto entry = Make<TaskJobInfoData>();
            entry->Task = task;
            // Refers to the job by id. The job entity need not exist yet; a test that needs
            // progress adds it with PushJob.
            entry->JobId = RuntimeEntityRef(EntityId(job));
            update->InProgress.push_back(entry);
        }
        // Update runs right after the data is handed over, so the processor's effects, such as a
        // navigation request or a played tutorial, can be checked as soon as this returns.
        Entities()->UpdateEntityData(m_playerEntity->UniqueId(), {}, {update});
        Entities()->Update();
    }
    /// A job entity with its progress.
    void PushJob(const String& id, float progress, int64_t startTime = 0, bool running = true) {
        // Sends a complete update, so a second call for the same id must repeat the start time and
        // the running flag, or they fall back to 0 and in progress. With running false the status
        // is NotStarted, whatever the progress.
        auto job = Make<JobUpdateData>();
        job->Progress = progress;
        job->StartTime = startTime;
        job->JobStatus = running ? JobUpdateData::JobStatusEnum::InProgress : JobUpdateData::JobStatusEnum::NotStarted;
        Entities()->UpdateEntityData(EntityId(id), {}, {job});
        Entities()->Update();
    }

    /// Makes, initializes and registers a provider as its panel group would.
    template <class T>
    Ref<T> Open() {
        // Registration comes between the two steps, so PostInitialize runs with the provider
        // already in the registry. Work done while opening has happened by the return: a dialogue
        // without lines is already recorded and closed.
        auto provider = Make<T>();
        provider->Initialize(*m_services);
        m_providers->AddDataProvider(provider);
        provider->PostInitialize();
        return provider;
    }
    template <class T>
    void Close(const Ref<T>& provider) {
        // Taken out of the registry before it is disposed, so that nobody finds a disposed
        // provider there. The fixture's destructor keeps the same order for those left open.
        m_providers->RemoveDataProvider(provider);
        provider->Dispose();
    }

    // Needs a model at the path, since the result is used without a check; to test that a value is
    // absent, compare Model with nullptr. Flag has the same condition.
    static String Text(ModelBase& root, std::string_view path) { return Model(root, path)->AsString(); }
    static bool Flag(ModelBase& root, std::string_view path) { return Model(root, path)->AsBool(); }
    // Finds a value by its dotted path under the root, such as "Text.Title", and gives null when
    // the root holds none there.
    static Ref<PrimitiveModel> Model(ModelBase& root, std::string_view path) {
        const auto key = UIDataKey::CreateDataKey(path);
        return root.TryGetModel<PrimitiveModel>(*key);
    }

    // The members with initializers exist before the constructor's body runs, which lets it
    // register them in whatever order the services need.
    Ref<ServiceContext> m_services = Make<ServiceContext>();
    Ref<DefinitionDatabase> m_database = Make<DefinitionDatabase>();
    Ref<LocalPlayerService> m_player;
    Ref<RecordingHistory> m_history = Make<RecordingHistory>();
    // Held as the recording type, not as the interface, so that tests can read its lists and set
    // its Provider. The same holds for the other recorders here.
    Ref<RecordingTutorials> m_tutorials = Make<RecordingTutorials>();
    Ref<StandingNavigation> m_navigation = Make<StandingNavigation>();
    Ref<RecordingTaskFlows> m_flows = Make<RecordingTaskFlows>();
    Ref<RecordingPlayerRequests> m_requests = Make<RecordingPlayerRequests>();
    Ref<HeldBoardRequests> m_boards = Make<HeldBoardRequests>();
    Ref<UIActionRegistry> m_actions = Make<UIActionRegistry>();
    Ref<UIDataProvidingService> m_providers = Make<UIDataProvidingService>();
    // Empty until the constructor has registered the services it needs.
    Ref<TasksProcessor> m_tasks;
    // The entity that SetFaction and PushTasks write to; its id is that of the local player.
    Ref<RuntimeEntity> m_playerEntity;
};

}  // namespace Brask
