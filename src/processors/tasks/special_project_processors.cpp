/*
 * Links a player's list of special projects with the project entities, whichever arrives first.
 * PlayerSpecialProjectsProcessor turns the list into view subscriptions, remembered per player,
 * and passes later progress to projects that are already present. SpecialProjectsProcessor covers
 * the other direction: when a project entity arrives, it fetches the progress from the local
 * player and adds the goals from a template.
 */
#include "processors/tasks/special_project_processors.h"

#include <ranges>

#include "components/definitions/events.h"
#include "components/messages/jobs.h"
#include "components/runtime/player_data.h"
#include "contracts/services/i_local_player_service.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "network/view/i_view_service.h"
#include "server_api/endpoints/operation.h"

namespace Brask {

void PlayerSpecialProjectsProcessor::ClearSpecialProjectSubscriptions() {
    // Only the lists are emptied. The player keys must stay, because OnDataModified ignores a
    // player without one and would then never subscribe again.
    for (auto& [player, projects] : m_subscribedSpecialProjects) projects.clear();
}

bool PlayerSpecialProjectsProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<PlayerSpecialProjectUpdateData>();
}

void PlayerSpecialProjectsProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    // Creates the player's list even if no project is active, since Subscribe and OnDataModified
    // rely on it being there.
    m_subscribedSpecialProjects.GetOrAdd(entity->UniqueId());
    for (const auto& project : entity->Current<PlayerSpecialProjectUpdateData>()->SpecialProjects) {
        if (project->IsActive) Subscribe(entity->UniqueId(), project->SpecialProjectId.EntityId());
    }
}

void PlayerSpecialProjectsProcessor::OnDataModified(const Ref<RuntimeEntity>& entity) {
    const EntityId& playerId = entity->UniqueId();
    const auto update = entity->Current<PlayerSpecialProjectUpdateData>();
    if (!update || !m_subscribedSpecialProjects.Contains(playerId)) return;
    // Dropped projects go first, then new active ones are added.
    UnsubscribeUnlisted(playerId, *update);
    for (const auto& project : update->SpecialProjects) {
        const EntityId& projectId = project->SpecialProjectId.EntityId();
        // A project subscribed just now takes this branch and gets no progress here;
        // AddPlayerProgress supplies it when the entity arrives. The other branch serves projects
        // already subscribed and inactive ones, as long as their entity exists.
        if (project->IsActive && !Contains(m_subscribedSpecialProjects.At(playerId), projectId)) {
            Subscribe(playerId, projectId);
        } else if (const auto projectEntity = Services()->EntityManager()->GetEntity(projectId)) {
            projectEntity->AddOrModify<PlayerSpecialProjectRuntimeData>()->UpdateFromPlayerData(*project);
        }
    }
}

void PlayerSpecialProjectsProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& entity) {
    // The list is copied out because the entry is removed before the calls are made.
    const auto projects = m_subscribedSpecialProjects.GetOrDefault(entity->UniqueId());
    m_subscribedSpecialProjects.Remove(entity->UniqueId());
    for (const EntityId& id : projects) Services()->GetProvider<IViewService>()->UnsubscribeToSpecialProject(id.Id());
}

void PlayerSpecialProjectsProcessor::Subscribe(const EntityId& playerId, const EntityId& projectId) {
    m_subscribedSpecialProjects.At(playerId).push_back(projectId);
    Services()->GetProvider<IViewService>()->SubscribeToSpecialProject(projectId.Id());
}

// Ends the subscriptions to projects that the update no longer lists. A project that is listed but
// inactive stays subscribed. With A, B and C subscribed and only B listed, C is dropped first,
// then A, and B remains.
void PlayerSpecialProjectsProcessor::UnsubscribeUnlisted(const EntityId& playerId,
                                                         const PlayerSpecialProjectUpdateData& update) {
    // A copy, since the loop removes ids from the stored list.
    const auto subscribed = m_subscribedSpecialProjects.At(playerId);
    for (const EntityId& id : subscribed | std::views::reverse) {
        const auto isThisProject = [&](const auto& project) { return project->SpecialProjectId.EntityId() == id; };
        if (std::ranges::any_of(update.SpecialProjects, isThisProject)) continue;
        RemoveFirst(m_subscribedSpecialProjects.At(playerId), id);
        Services()->GetProvider<IViewService>()->UnsubscribeToSpecialProject(id.Id());
    }
}

bool SpecialProjectsProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<SpecialProjectSummaryData>();
}

void SpecialProjectsProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    AddPlayerProgress(entity);
    AddGoals(entity);
}

void SpecialProjectsProcessor::AddPlayerProgress(const Ref<RuntimeEntity>& project) {
    const auto player = Services()->GetProvider<ILocalPlayerService>()->LocalPlayerEntity();
    const auto update = player ? player->Current<PlayerSpecialProjectUpdateData>() : nullptr;
    // Without a player or an update there is nothing to copy yet; a later player update reaches
    // the project through PlayerSpecialProjectsProcessor::OnDataModified.
    if (!update) return;
    for (const auto& record : update->SpecialProjects) {
        if (record->SpecialProjectId.EntityId() != project->UniqueId()) continue;
        project->AddOrModify<PlayerSpecialProjectRuntimeData>()->UpdateFromPlayerData(*record);
    }
}

void SpecialProjectsProcessor::AddGoals(const Ref<RuntimeEntity>& project) {
    const auto definition = project->Current<SpecialProjectDefinitionData>();
    const auto goals =
        definition ? Services()->EntityManager()->EntityTemplateProvider()->GetTemplate(definition->Goals) : nullptr;
    if (!goals) return;
    for (const auto& data : goals->Data()) {
        // Data the project already has wins over the template's data of the same type.
        if (!project->Current(data->TypeId())) project->AddData(data);
    }
}

}  // namespace Brask
