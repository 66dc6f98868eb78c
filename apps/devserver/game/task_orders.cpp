/*
 * This runs a player's tasks and timed operations. Requests start, rush and collect them, while a
 * recurring step starts the task chain, fills the board of operations, finishes those whose time
 * is up and completes jobs whose objective now holds. The boards live in a saved extension of the
 * world, so an object made for a single request works on the same state as the step. An operation
 * goes from offered to running to done, and collecting it offers it again under a new id. Changes
 * are made first and then told to the client through the player's host, and the completion times
 * kept on the board are what some job objectives count.
 */
#include "devserver/game/task_orders.h"

#include <cmath>
#include <map>

#include "components/definitions.h"
#include "core/numbers.h"
#include "devserver/game/charges.h"
#include "devserver/game/views.h"
#include "foundation/persistence/serializer.h"
#include "schema/messages/jobs_generated.h"
#include "schema/messages/progress_generated.h"
#include "server_api/endpoints/player_endpoint.h"
#include "services/game/progress/rush.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_definitions.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_inventory.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/wire/building_fb_builder.h"
#include "world_rules/wire/fb_writer.h"
#include "world_rules/wire/player_fb_builder.h"

namespace Brask::DevServer {
namespace Tables = Generated::FlatBufferData;

/// One offered operation of a player.
struct TaskOrders::Operation {
    // Each field of the struct is named here, so a new one needs its line too. Without the
    // progress, a running operation would have no end time to go by.
    static void Describe(Fields<Operation>& fields) {
        fields.Add("Id", &Operation::Id)
            .Add("Template", &Operation::Template)
            .Add("Type", &Operation::Type)
            .Add("InProgress", &Operation::InProgress)
            .Add("IsComplete", &Operation::IsComplete)
            .Add("Points", &Operation::Points)
            .Add("Progress", &Operation::Progress);
    }

    // Made of the player id and the board's counter, and replaced whenever the operation is
    // collected, so an id stands for one run and not for the template.
    String Id;
    String Template;
    OperationType Type = OperationType::Standard;
    // With the flag below this gives three states: neither set is offered, this one set is
    // running, the other set is done and waiting to be collected. The two are not set together:
    // finishing clears this one as it sets the other.
    bool InProgress = false;
    bool IsComplete = false;
    // The work to be done, not a time. The duration follows from the player's rate when the
    // operation starts.
    int64_t Points = 0;
    /// While it runs and once it is done.
    Ref<FTUEPointProgressState> Progress;
};

/// A player's operations, and when each of the player's operations was completed.
struct TaskOrders::Board {
    static void Describe(Fields<Board>& fields) {
        fields.Add("Offered", &Board::Offered)
            .Add("CompletedAt", &Board::CompletedAt)
            .Add("RefreshTime", &Board::RefreshTime)
            .Add("NextId", &Board::NextId)
            .Add("ComputerFleetsBeatenAt", &Board::ComputerFleetsBeatenAt);
    }

    // Filled only while it is empty and changed in place afterwards, so a reference to an entry
    // stays good while a request is carried out.
    std::vector<Operation> Offered;
    // Gains an entry when the reward is collected, not when the timer runs out. Its length is the
    // player's count of completed operations, so trimming it would lower that count.
    std::vector<int64_t> CompletedAt;
    /// When the player won each battle against computer fleets, such as the corsairs that hold a planet.
    std::vector<int64_t> ComputerFleetsBeatenAt;
    int64_t RefreshTime = 0;
    // Only ever counts up, which keeps a collected operation's old id from being given out again.
    int64_t NextId = 0;
};

namespace {

/// The world's live operations by player id, saved with the world.
template <class Board>
Map<String, Board>& AllBoards(LiveWorld& world) {
    // The board type is a parameter, so that this free function need not name the nested type
    // itself. The same key and type have to be used on each call, as they name one shared map.
    return world.SavedExtension<Map<String, Board>>("operations", LiveWorld::Entries::OfPlayers);
}

/// The type that an operation is offered as: the rarest ones count as alliance operations.
OperationType TypeOf(const OperationDefinitionData& definition) {
    return definition.Rarity == "rarity_prime" ? OperationType::Alliance : OperationType::Standard;
}

// The end is the time of the last entry of the timeline, in milliseconds. An empty timeline gives
// 0, which the comparisons with the current time take as already over.
int64_t EndOf(const FTUEPointProgressState& progress) {
    return progress.Timeline.empty() ? 0 : progress.Timeline.back()->UniverseTime;
}

}  // namespace

void TaskOrders::ReadSaved(LiveWorld& world) {
    // The map itself is not needed here; the call is made so that the world is asked for the
    // extension with its type before any player's board is used.
    AllBoards<Board>(world);
}

// The lookups read the member and not the parameter, which has been moved from by then. Refusing a
// player without content here is what lets the other methods use the player without a null check.
TaskOrders::TaskOrders(LiveWorld& world, std::string playerId)
    : m_world(world),
      m_playerId(std::move(playerId)),
      m_player(world.FindPlayer(m_playerId)),
      m_host(world.HostOf(m_playerId)) {
    if (!m_player) throw RefusedOrder("The player has no place in the galaxy");
}

// The first call for a player adds an empty board. The result is a reference into the saved map,
// so changes made through it are kept, even though the method is const.
TaskOrders::Board& TaskOrders::PlayerBoard() const {
    return AllBoards<Board>(m_world).GetOrAdd(String(m_playerId));
}

// Message and type are paired by index, so whoever fills the two lists must add to both together.
// They are emptied afterwards, and a second call with the same lists sends nothing twice.
void TaskOrders::Send(MessageBuffers& bytes, MessageTypeList& types) {
    for (size_t i = 0; i < bytes.size(); ++i) m_host->AddPlayerMessage(std::move(bytes[i]), types.at(i));
    bytes.clear();
    types.clear();
}

void TaskOrders::SendJobs() {
    for (const auto& job : m_player->Jobs) {
        m_host->AddPlayerMessage(BuildMessage(256, [&](auto& fbb) { return PlayerFBBuilder::BuildJob(fbb, *job); }),
                                 MessageTypes::JobUpdate);
    }
}

// Only a task in the waiting list can be collected, which is checked before anything changes. The
// reward's messages and those of the history are gathered in one pair of lists and sent together
// at the end, in the order in which they arose.
void TaskOrders::Collect(const CompleteTaskRequestData& request) {
    const auto waiting = std::ranges::find_if(
        m_player->WaitingTasks, [&](const auto& task) { return task && task->Template == request.TaskTemplate; });
    if (waiting == m_player->WaitingTasks.end()) {
        throw RefusedOrder(fmt::format("The task \"{}\" has no reward to collect", request.TaskTemplate.Str()));
    }
    MessageBuffers bytes;
    MessageTypeList types;
    m_player->CollectTask(m_world.Services(), *waiting, bytes, types);
    m_player->RecordPlayerEvent(PlayerHistoryEvent::TasksCompleted, request.TaskTemplate, 1, bytes, types);
    // A task that stands for platform achievements has the player's history say so, which unlocks them on the device.
    const auto task = TemplatesOf(m_world.Services()).FindData<TaskDefinitionData>(request.TaskTemplate);
    if (task && !task->Achievements.empty()) {
        m_player->RecordPlayerEvent(PlayerHistoryEvent::AchievementTaskCompleted, request.TaskTemplate, 1, bytes,
                                    types);
    }
    Send(bytes, types);
}

void TaskOrders::RecordEvent(const RecordPlayerHistoryEventRequestData& request) {
    if (request.SubKey.IsNullOrEmpty()) throw RefusedOrder("A history event needs its key");
    if (request.Count < 0) throw RefusedOrder("A history event cannot be taken back");
    MessageBuffers bytes;
    MessageTypeList types;
    // A count of 0 is recorded as 1 and a count of 5 as 5; negative counts were refused above.
    m_player->RecordPlayerEvent(request.EventId, request.SubKey, std::max(request.Count, 1), bytes, types);
    Send(bytes, types);
}

// The player's own board is searched first. The other boards are looked through only to tell an id
// that belongs to someone else from one that does not exist, as the two throw different errors.
// The reference returned points into the board, so callers change the saved operation directly.
TaskOrders::Operation& TaskOrders::OwnOperation(const RuntimeEntityRef& operationId) const {
    const std::string id = operationId.ToString().Str();
    for (auto& operation : PlayerBoard().Offered) {
        if (operation.Id == id) return operation;
    }
    for (const auto& [player, board] : AllBoards<Board>(m_world)) {
        for (const auto& operation : board.Offered) {
            if (operation.Id == id) throw ForeignEntityOrder(fmt::format("The operation \"{}\" is not yours", id));
        }
    }
    throw RefusedOrder(fmt::format("There is no operation \"{}\"", id));
}

// The checks all come before the first change, so a refused start leaves the operation as it was
// offered.
void TaskOrders::StartOperation(const StartOperationRequestData& request) {
    Operation& operation = OwnOperation(RuntimeEntityRef(EntityId(request.OperationId)));
    if (operation.InProgress || operation.IsComplete) throw RefusedOrder("The operation has been started already");
    if (operation.Type == OperationType::Alliance && m_player->Alliance.IsNullOrEmpty())
        throw RefusedOrder("An alliance operation needs an alliance");
    const auto config = TemplatesOf(m_world.Services()).FindData<OperationsConfigDefinitionData>("operations_config");
    // The limit is set for each type. A missing config, or a type without an entry in it, refuses
    // the start instead of allowing any number.
    const int32_t* maximum = config ? config->MaxInProgress.Find(operation.Type) : nullptr;
    // Only running operations of the same type count. One that is done but not collected no longer
    // takes up a place.
    const auto running = std::ranges::count_if(
        PlayerBoard().Offered, [&](const Operation& each) { return each.InProgress && each.Type == operation.Type; });
    if (!maximum || running >= *maximum) throw RefusedOrder("No more operations of this kind can run at once");
    const auto rate = m_player->GetProgressPointRate(ProgressType::Operations);
    // This also keeps the division below from a rate of zero.
    if (!rate || rate->Rate <= 0) throw RefusedOrder("The player cannot run operations");
    const int64_t now = m_world.CurrentTime();
    // Points are scaled to milliseconds before the division, so that little is lost to rounding.
    // At a rate of 2 points a second, 600 points take 600 * 1000 / 2 = 300000 ms, which is five
    // minutes.
    const int64_t end = WrappingAdd(now, Divide(WrappingMultiply(operation.Points, int64_t{1000}), rate->Rate));
    operation.InProgress = true;
    operation.Progress = FTUEPointProgressState::CreateNew(now, end, operation.Points, 1);
    SendOperation(operation);
    SendOperationsSummary();
}

void TaskOrders::RushOperation(const RushOperationRequestData& request) {
    Operation& operation = OwnOperation(RuntimeEntityRef(EntityId(request.OperationId)));
    if (!operation.InProgress) throw RefusedOrder("The operation is not running");
    // The whole seconds left, priced as the operation's card prices them.
    const int64_t secondsLeft = std::max<int64_t>(0, (EndOf(*operation.Progress) - m_world.CurrentTime()) / 1000);
    // The division above drops the part of a second, so 90500 ms are priced as 90 seconds, and a
    // timer that has already run out counts as 0 and not as a negative time.
    const auto cost =
        RushUtils::GetRushItemWithAmountData(m_world.Services(), static_cast<float>(secondsLeft), RushType::Operation);
    MessageBuffers bytes;
    MessageTypeList types;
    if (cost->Amount > 0) {
        // Checked before anything is removed, so a player who cannot pay keeps both the items and
        // the running timer. A cost of zero skips the payment altogether.
        if (!m_player->Inventory->HasResource(*cost, 1)) {
            throw RefusedOrder(fmt::format("You do not have {} \"{}\"", cost->Amount, cost->Item.Str()));
        }
        m_player->Inventory->RemoveResources({cost}, 1, bytes, types);
    }
    const int64_t now = m_world.CurrentTime();
    // The timer is replaced by one that starts and ends now, so the update that goes out when the
    // operation finishes shows no time left.
    operation.Progress = FTUEPointProgressState::CreateNew(now, now, operation.Points, 1);
    // The inventory change goes out ahead of the operation's own messages, which are sent while it
    // finishes.
    Send(bytes, types);
    Finish(operation);
}

// Nothing is taken from the inventory here. The answer is how many of the items the cut used,
// which can be fewer than the quantity given when the timer needs less.
int32_t TaskOrders::RushWithItems(const RuntimeEntityRef& operationId, const RushConsumableData& rush,
                                  int32_t quantity) {
    Operation& operation = OwnOperation(operationId);
    if (!Contains(rush.AvailableRushTypes, RushType::Operation))
        throw RefusedOrder("The item cannot rush an operation");
    if (!operation.InProgress || !operation.Progress) throw RefusedOrder("The operation is not running");
    const int64_t now = m_world.CurrentTime();
    const RushCut cut = CutByRushItems(rush, WrappingSubtract(EndOf(*operation.Progress), now), quantity);
    ShiftEarlier(*operation.Progress, cut.Millis);
    // If the shifted end has been reached, the operation is finished at once instead of at the
    // next step. Otherwise a new wake is asked for, since one set earlier would be for the old,
    // later end.
    if (EndOf(*operation.Progress) <= now) {
        Finish(operation);
    } else {
        SendOperation(operation);
        // Looked at again when it now ends.
        m_world.WakeAt(StepName, m_playerId, EndOf(*operation.Progress));
    }
    return cut.ItemsUsed;
}

// Shared by both kinds of rush and by the step, so an operation ends the same way however its time
// ran out. No reward is given here; that waits until the player collects it. The progress is kept,
// so the client still gets the finished timer.
void TaskOrders::Finish(Operation& operation) {
    operation.InProgress = false;
    operation.IsComplete = true;
    SendOperation(operation);
    SendOperationsSummary();
    // The hook is optional and runs last, when the operation is already marked as done and the
    // client's messages are queued.
    if (m_world.OperationFinished) m_world.OperationFinished(m_playerId, operation.Template);
}

void TaskOrders::CompleteOperation(const CompleteOperationRequestData& request) {
    Operation& operation = OwnOperation(RuntimeEntityRef(EntityId(request.OperationId)));
    if (!operation.IsComplete) throw RefusedOrder("The operation is not done");
    const auto definition = TemplatesOf(m_world.Services()).FindData<OperationDefinitionData>(operation.Template);
    MessageBuffers bytes;
    MessageTypeList types;
    // An operation whose definition is gone, or has no reward, can still be collected and makes
    // way for the next run.
    if (definition && !definition->Reward.IsNullOrEmpty()) {
        m_player->Inventory->GrantReward(m_world.Services(), definition->Reward, bytes, types);
    }
    // Built while the operation still has its old id. After the id changes below, the message
    // would name the new operation, and the client would keep the old one.
    AppendMessage(bytes, types, MessageTypes::DeleteMessage, 128,
                  [&](auto& fbb) { return FBBuilderHelpers::BuildDeleteMessage(fbb, String(operation.Id)); });
    Board& board = PlayerBoard();
    board.CompletedAt.push_back(m_world.CurrentTime());
    // The same operation is offered again, as a new one.
    operation.Id = fmt::format("{}_operation_{}", m_playerId, board.NextId++);
    operation.IsComplete = false;
    operation.InProgress = false;
    operation.Progress = nullptr;
    board.RefreshTime = m_world.CurrentTime();
    // The deletion has to go out before the update of the renewed operation, so that the client
    // drops the old one and then adds the new one.
    Send(bytes, types);
    SendOperation(operation);
    SendOperationsSummary();
}

// Does nothing while any task is running or waiting to be collected, so it can be called on each
// step. Roots that the player's history lists as completed are skipped, which keeps a finished
// chain from starting over.
void TaskOrders::StartChain() {
    if (!m_player->InProgressTasks.empty() || !m_player->WaitingTasks.empty()) return;
    const auto chain = TemplatesOf(m_world.Services()).FindData<TaskChainDefinitionData>(LiveChain);
    if (!chain) return;
    bool started = false;
    for (const String& root : chain->ChainRoots) {
        if (m_player->HasEventHistory(PlayerHistoryEvent::TasksCompleted, root)) continue;
        m_player->StartTask(m_world.Services(), *m_host, root, m_world.CurrentTime());
        started = true;
    }
    if (!started) return;
    // The jobs are sent before the task update that follows them, and neither is sent when no root
    // was started.
    SendJobs();
    m_host->AddPlayerMessage(
        BuildMessage(512, [&](auto& fbb) { return PlayerFBBuilder::BuildPlayerTasksUpdate(fbb, *m_player); }),
        MessageTypes::PlayerTasksUpdate);
}

// Runs only for a board with nothing on it. Collected operations are renewed in place, so a filled
// board does not come back here, and definitions added later do not reach it.
void TaskOrders::OfferOperations() {
    Board& board = PlayerBoard();
    if (!board.Offered.empty()) return;
    for (const auto& definition : TemplatesOf(m_world.Services()).GetTemplatesWithData<OperationDefinitionData>()) {
        const auto data = definition->template Current<OperationDefinitionData>();
        // Definitions that are deprecated or belong to another faction are left out before an id
        // is drawn, so they use up no number.
        if (!data || data->Deprecated || data->Faction != m_player->Faction) continue;
        Operation operation;
        operation.Id = fmt::format("{}_operation_{}", m_playerId, board.NextId++);
        operation.Template = definition->Name();
        operation.Type = TypeOf(*data);
        operation.Points = data->PointsToComplete;
        board.Offered.push_back(std::move(operation));
    }
    board.RefreshTime = m_world.CurrentTime();
    for (const auto& operation : board.Offered) SendOperation(operation);
    SendOperationsSummary();
}

// Some objectives count what has happened since the job started, others look at what the player
// has now, which may be older than the job. A missing definition or a missing record for the type
// means that the objective does not hold.
bool TaskOrders::ObjectiveHolds(const FTUEJob& job) const {
    using Type = JobObjectiveDefinitionData::ObjectiveTypeEnum;
    const auto objective = TemplatesOf(m_world.Services()).FindData<JobObjectiveDefinitionData>(job.Template);
    if (!objective) return false;
    // A building of a higher level counts too, and any one building of the type is enough.
    // Creating a building asks for level 1, so one still at level 0 does not satisfy it.
    const auto buildingOfType = [&](BuildingType type, int32_t level) {
        return std::ranges::any_of(m_player->Buildings, [&](const auto& building) {
            const auto definition =
                TemplatesOf(m_world.Services()).FindData<BuildingDefinitionData>(building->Template);
            return definition && definition->BuildingType == type && building->Level >= level;
        });
    };
    switch (objective->ObjectiveType) {
        case Type::CreateBuilding:
            return objective->CreateBuildingObjective &&
                   buildingOfType(objective->CreateBuildingObjective->BuildingType, 1);
        case Type::UpgradeBuilding:
            return objective->UpgradeBuildingObjective &&
                   buildingOfType(objective->UpgradeBuildingObjective->BuildingType,
                                  objective->UpgradeBuildingObjective->Level);
        case Type::CompleteOperations: {
            const auto& record = objective->CompleteOperationsObjective;
            // The start time itself is included: for a job started at 5000, completions at 4000,
            // 5000 and 9000 count as two.
            const auto since =
                std::ranges::count_if(PlayerBoard().CompletedAt, [&](int64_t time) { return time >= job.StartTime; });
            // An amount of 0 is raised to 1, so an objective without a set amount does not hold
            // before anything was done. The record is tested first because it may be null.
            return record && since >= std::max<int64_t>(record->Amount, 1);
        }
        // Counted since the job started, as the world's rules hear of them.
        case Type::TrainUnits:
            return objective->TrainUnitsObjective && job.TrackedObjective &&
                   job.TrackedObjective->Amount >= std::max<int64_t>(objective->TrainUnitsObjective->Amount, 1);
        case Type::MineResources:
            return objective->MineResourcesObjective && job.TrackedObjective &&
                   job.TrackedObjective->Amount >= std::max<int64_t>(objective->MineResourcesObjective->Amount, 1);
        case Type::DefeatPriorityTarget: {
            const auto& record = objective->DefeatPriorityTargetObjective;
            const auto since = std::ranges::count_if(PlayerBoard().ComputerFleetsBeatenAt,
                                                     [&](int64_t time) { return time >= job.StartTime; });
            return record && since >= std::max<int64_t>(record->Amount, 1);
        }
        // What the player has.
        case Type::RecruitCommanders:
            // Counts the commanders that the player has, including those from before the job, so
            // the objective can hold as soon as the job starts.
            return objective->RecruitCommandersObjective &&
                   static_cast<int64_t>(m_player->Commanders.size()) >=
                       std::max<int64_t>(objective->RecruitCommandersObjective->Amount, 1);
        case Type::JoinAlliance: return !m_player->Alliance.IsNullOrEmpty();
        default: return false;
    }
}

// The chain is started first, so that its jobs are judged in this same step, and the board is
// filled before its timers are looked at. Repeating a step is harmless to finished work, since
// operations that are not running and jobs that are not in progress are passed over.
void TaskOrders::Step() {
    StartChain();
    OfferOperations();
    const int64_t now = m_world.CurrentTime();
    for (auto& operation : PlayerBoard().Offered) {
        if (operation.InProgress && EndOf(*operation.Progress) > now) {
            // Looked at again when it ends.
            m_world.WakeAt(StepName, m_playerId, EndOf(*operation.Progress));
            continue;
        }
        if (!operation.InProgress) continue;
        Finish(operation);
    }
    MessageBuffers bytes;
    MessageTypeList types;
    bool completed = false;
    // Goes over a copy, because completing a task can change the player's list of jobs. Jobs that
    // are added meanwhile are judged in the next step.
    for (const auto& job : std::vector(m_player->Jobs)) {
        if (job->JobStatus != FTUEJob::Status::InProgress || !ObjectiveHolds(*job)) continue;
        job->Progress = 1;
        // The status is set before the task is told, and it is also what keeps the job from being
        // completed again in a later step.
        job->JobStatus = FTUEJob::Status::Success;
        m_host->AddPlayerMessage(BuildMessage(256, [&](auto& fbb) { return PlayerFBBuilder::BuildJob(fbb, *job); }),
                                 MessageTypes::JobUpdate);
        m_player->TaskComplete(m_world.Services(), *m_host, job, bytes, types);
        completed = true;
    }
    if (!completed) return;
    SendJobs();  // The children's new jobs.
    Send(bytes, types);
}

// FlatBuffers does not allow a table to be begun inside another, so the progress and the envelope
// are written before the summary is opened, and the summary is finished before the update that
// holds it.
FinishedBuffer TaskOrders::BuildOperation(const Operation& operation) {
    return BuildMessage(512, [&](auto& fbb) {
        const auto progress = operation.Progress ? BuildingFBBuilder::BuildPointProgressState(fbb, *operation.Progress)
                                                 : flatbuffers::Offset<Tables::ProgressPointsState>();
        const auto envelope = FBBuilderHelpers::BuildMessageTemplate(fbb, String(operation.Id), operation.Template);
        Tables::OperationSummaryBuilder summary(fbb);
        summary.add_in_progress(operation.InProgress);
        summary.add_is_complete(operation.IsComplete);
        // The cast relies on both enums giving the same number to the same type, so a new type has
        // to be added to both in step.
        summary.add_operation_type(static_cast<Tables::OperationTypeFB>(operation.Type));
        // An offered operation has no progress, and its field is then left out of the message.
        if (!progress.IsNull()) summary.add_progress_state(progress);
        const auto data = summary.Finish();
        Tables::OperationUpdateBuilder table(fbb);
        table.add_message_template(envelope);
        table.add_update_data(data);
        return table.Finish();
    });
}

// Counted afresh from the board for each message, so the totals cannot drift from the operations.
// Offered ones are in neither count.
FinishedBuffer TaskOrders::BuildOperationsSummary(const String& playerId, const Board& board) {
    const auto running = std::ranges::count_if(board.Offered, [](const Operation& each) { return each.InProgress; });
    const auto done = std::ranges::count_if(board.Offered, [](const Operation& each) { return each.IsComplete; });
    return BuildMessage(128, [&](auto& fbb) {
        const auto envelope = FBBuilderHelpers::BuildMessageTemplate(fbb, playerId, "");
        Tables::OperationsSummaryBuilder table(fbb);
        table.add_message_template(envelope);
        table.add_complete(static_cast<int32_t>(done));
        table.add_inprogress(static_cast<int32_t>(running));
        table.add_refresh_time(board.RefreshTime);
        return table.Finish();
    });
}

void TaskOrders::SendOperation(const Operation& operation) {
    m_host->AddPlayerMessage(BuildOperation(operation), MessageTypes::OperationUpdate);
}

void TaskOrders::SendOperationsSummary() {
    m_host->AddPlayerMessage(BuildOperationsSummary(m_player->Id, PlayerBoard()), MessageTypes::OperationsSummary);
}

// Only the player's own view gets these messages. The board is looked up without being added, so
// subscribing changes nothing, and a player who has no board yet gets an empty answer.
Bytes TaskOrders::Snapshot(LiveWorld& world, const std::string& playerId, const std::string& destination) {
    if (!IsView(destination, PlayerEndpoint::SubscribeToPlayer, playerId)) return {};
    const auto& boards = AllBoards<Board>(world);
    const Board* found = boards.Find(String(playerId));
    if (!found) return {};
    MessageBuffers bytes;
    MessageTypeList types;
    for (const auto& operation : found->Offered) {
        bytes.push_back(BuildOperation(operation));
        types.push_back(MessageTypes::OperationUpdate);
    }
    // The totals follow the operations that they count, from the same board.
    bytes.push_back(BuildOperationsSummary(String(playerId), *found));
    types.push_back(MessageTypes::OperationsSummary);
    return FBWriter::ToBytes(bytes, types);
}

void TaskOrders::ComputerFleetsBeaten(LiveWorld& world, const std::string& playerId) {
    // The board is added if it is missing, so a win before the player's first step is kept. Such a
    // board still has no operations, so the step fills it as usual.
    AllBoards<Board>(world).GetOrAdd(String(playerId)).ComputerFleetsBeatenAt.push_back(world.CurrentTime());
    world.Stir(playerId);
}

// Operations that are done but not collected are not counted yet. A player without a board gives
// 0, and none is added for them.
int64_t TaskOrders::CompletedOperations(LiveWorld& world, const std::string& playerId) {
    const Board* board = AllBoards<Board>(world).Find(String(playerId));
    return board ? static_cast<int64_t>(board->CompletedAt.size()) : 0;
}

// The name used here is the one the wakes are asked for under, which is how an operation's end
// brings its player back into this list. The world is flushed once, after the last player has been
// stepped.
void TaskOrders::StepAll(LiveWorld& world) {
    for (const std::string& id : world.PlayersToStep(StepName)) TaskOrders(world, id).Step();
    world.Flush();
}

}  // namespace Brask::DevServer
