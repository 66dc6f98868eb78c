/*
 * Passes player data on to the services that act on it: commanders to the commander service,
 * progress point rates to the progress service, task results to the achievement service and
 * finished flagship repairs to the toast queue. The achievement part remembers what it has
 * reported, because the same tasks and history entries can turn up again in later updates. The
 * commander part remembers the owner under which a commander was registered.
 */
#include "processors/player/player_service_processors.h"

#include "components/definitions/i_definition_database.h"
#include "components/definitions/research.h"
#include "components/definitions/tasks.h"
#include "components/definitions/ui_display_data_extension.h"
#include "components/messages/commanders.h"
#include "components/messages/fleets.h"
#include "components/messages/jobs.h"
#include "components/messages/players.h"
#include "components/messages/progress.h"
#include "contracts/ui/i_localization_service.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "services/account/i_achievement_service.h"
#include "services/game/entity_util.h"
#include "services/game/player/commander_service.h"
#include "services/game/progress/progress_points_service.h"
#include "services/game/ui/i_toast_service.h"

namespace Brask {

bool PlayerCommandersProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<CommanderDefinitionData>() && entity->ContainsData<CommanderSummaryData>();
}

void PlayerCommandersProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    const EntityId ownerId = entity->Current<CommanderSummaryData>()->Owner.EntityId();
    // Removal must name the same owner as registration did, and by then the summary may be gone or
    // show another owner. The id is therefore kept here.
    m_owners.Set(entity, ownerId);
    Services()->GetProvider<ICommanderService>()->Add(ownerId, entity);
}

void PlayerCommandersProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& entity) {
    Services()->GetProvider<ICommanderService>()->Remove(m_owners.GetOrDefault(entity), entity);
    m_owners.Remove(entity);
}

bool ProgressPointsRateProgressor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<PlayerProgressPointsRateStatesData>();
}

void ProgressPointsRateProgressor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    OnDataModified(entity);
}

void ProgressPointsRateProgressor::OnDataModified(const Ref<RuntimeEntity>& entity) {
    const auto rates = entity->Current<PlayerProgressPointsRateStatesData>();
    if (!rates) return;
    // Every rate is sent again on each modification, with no check for which of them changed.
    for (const auto& rate : rates->ProgressPointsRateStates)
        Services()->GetProvider<IProgressPointsService>()->UpdateProgressPointsRate(rate);
}

bool PlayerAchievementProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<PlayerEventHistoryData>() || entity->ContainsData<PlayerTasksUpdateData>();
}

void PlayerAchievementProcessor::OnDataModified(const Ref<RuntimeEntity>& entity) {
    // Outside the game state there is nobody to tell; a later update catches up.
    const auto achievements = Services()->TryGetServiceProvider<IAchievementService>();
    if (!achievements) return;
    // One entity may carry both kinds of data, or just one, so each is checked separately.
    if (const auto tasks = entity->Current<PlayerTasksUpdateData>()) ProcessTasks(*tasks, *achievements);
    if (const auto history = entity->Current<PlayerEventHistoryData>()) ProcessHistory(*history, *achievements);
}

// Translates a task name into the id of its Google Play Games achievement. An unknown task, or one
// without an achievement on that platform, gives an empty string, which the callers skip. If a
// task lists several for the platform, the first one is used.
String PlayerAchievementProcessor::FindAchievement(const String& taskName) const {
    const auto task = Services()->GetProvider<IDefinitionDatabase>()->FindData<TaskDefinitionData>(taskName);
    if (!task) return {};
    for (const auto& achievement : task->Achievements) {
        if (achievement->Platform == AchievementPlatform::GooglePlayGameServices) return achievement->Id;
    }
    return {};
}

void PlayerAchievementProcessor::ProcessTasks(const PlayerTasksUpdateData& tasks, IAchievementService& achievements) {
    for (const auto& entry : tasks.InProgress) {
        const String id = FindAchievement(entry->Task);
        const auto job = Services()->EntityManager()->GetEntity(entry->JobId);
        const auto update = job ? job->Current<JobUpdateData>() : nullptr;
        // Nothing is recorded for a task that is skipped here, so if its job has no data yet, a
        // later update can still report the progress.
        if (id.IsNullOrEmpty() || !update) continue;
        const float* reported = m_achievementProgress.Find(id);
        // An exact comparison is enough, since the stored value is a copy of the one last
        // reported. Progress of 0.4 seen twice is sent once, and 0.5 is sent again.
        if (reported && *reported == update->Progress) continue;
        m_achievementProgress.Set(id, update->Progress);
        achievements.SetAchievementProgress(id, update->Progress);
    }
}

void PlayerAchievementProcessor::ProcessHistory(const PlayerEventHistoryData& history,
                                                IAchievementService& achievements) {
    const auto completed = history.Events.GetOrDefault(PlayerHistoryEvent::AchievementTaskCompleted);
    if (!completed) return;
    for (const auto& [taskName, count] : completed->Entries) {
        // A count below 1 means the task was not completed, so the definition is not looked up and
        // the empty id fails the next check.
        const String id = count >= 1 ? FindAchievement(taskName) : String();
        // Adding to the set succeeds for a new id only, so an achievement is unlocked once however
        // often the history repeats it. The empty check comes first and keeps empty ids out of the
        // set.
        if (!id.IsNullOrEmpty() && m_achievementsCompleted.Add(id)) achievements.UnlockAchievement(id);
    }
}

bool FlagshipRepairProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<FlagshipRepairProgressData>();
}

// A repair counts as complete when the commander drops out because its progress data has gone.
// That is why a method for removals queues the success message.
void FlagshipRepairProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& entity) {
    // A commander also leaves when it is destroyed or the processor is cleared, with its repair unfinished.
    if (entity->ContainsData<FlagshipRepairProgressData>()) return;
    const auto texts = Services()->GetProvider<ILocalizationService>();
    Services()->GetProvider<IToastService>()->QueueToast(texts->Translate(TxtMessageFlagshipRepairCompleteTitle),
                                                         texts->Translate(TxtMessageFlagshipRepairCompleteBody),
                                                         AvatarImageOf(entity), 0, true);
}

// Falls back to an empty string if the summary, the properties, the image set or its default image
// is missing. The toast is queued all the same, without an avatar image.
String FlagshipRepairProcessor::AvatarImageOf(const Ref<RuntimeEntity>& commander) const {
    const auto summary = commander->Current<CommanderSummaryData>();
    if (!summary || !summary->CommanderProperties) return "";
    const auto images = AvatarUtils::GetAvatarImageSet(summary->CommanderProperties->Avatar, *Services());
    return images ? images->Images.GetOrDefault(UIImageType::Default, "") : "";
}

}  // namespace Brask
