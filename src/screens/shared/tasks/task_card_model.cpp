/*
 * Works out what a task's objective asks for, how far its job has come and where its Go button
 * leads, and keeps those answers in bindable models for a task card. The setters store the
 * template name and job id and mark the card dirty; the next UI update event rebuilds the rewards
 * and hands job template and entity to the objective model. That model rereads its definition when
 * dirty and recomputes its counts on each update event. Go takes one of two paths: a link built on
 * the spot, or one that waits for the server to recommend a relocation target.
 */
#include "screens/shared/tasks/task_card_model.h"

#include <cmath>

#include "components/definitions/i_definition_database.h"
#include "components/definitions/loot.h"
#include "components/definitions/objectives.h"
#include "components/definitions/shared.h"
#include "components/definitions/tasks.h"
#include "components/messages/jobs.h"
#include "components/messages/sectors.h"
#include "contracts/first_session/i_ftue_service.h"
#include "contracts/navigation/brask_goto_link_utils.h"
#include "contracts/navigation/i_navigation_flow_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/processors/i_task_processors.h"
#include "contracts/services/i_local_player_service.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "navigation/navigation_util.h"
#include "screens/shared/store/reward_list_model.h"
#include "server_api/requests/active_requests.h"
#include "server_api/requests/i_player_request_service.h"
#include "services/game/player/player_base_utility_service.h"
#include "services/game/requirements/dynamic_amount_service.h"

namespace Brask {
namespace {

using ObjectiveType = JobObjectiveDefinitionData::ObjectiveTypeEnum;

// A dynamic amount takes precedence over the fixed one, which is read only when the definition has
// no dynamic record. Null rules are allowed and stand for an empty rule set.
float Amount(IServiceContext& services, const Ref<DynamicAmountData>& dynamicAmount, int64_t amount,
             const CachedDynamicRules* rules) {
    if (!dynamicAmount) return static_cast<float>(amount);
    return static_cast<float>(services.GetProvider<IDynamicAmountService>()->GetAmount(
        *dynamicAmount, rules ? *rules : CachedDynamicRules()));
}

/// The amount of the objective's own sub-record, for the types that count something.
template <class Record>
float CountedTarget(IServiceContext& services, const Ref<Record>& record, const CachedDynamicRules* rules) {
    // A definition whose type is set but whose matching sub-record is absent counts as a target of
    // 0 rather than being dereferenced.
    return record ? Amount(services, record->DynamicAmount, record->Amount, rules) : 0.0f;
}

// Unlike `Amount`, there is no fixed number to fall back on: 0 means that the definition gives
// none, and `GetParameters` leaves such a value out.
int64_t DynamicOrZero(IServiceContext& services, const Ref<DynamicAmountData>& amount,
                      const CachedDynamicRules* rules) {
    if (!amount) return 0;
    return services.GetProvider<IDynamicAmountService>()->GetAmount(*amount, rules ? *rules : CachedDynamicRules());
}

bool HasNoJob(const EntityId& id) {
    return id.IsEmpty() || id == EntityId::Empty;
}

/// The first session while it runs: only it knows where its own kind of objective leads.
Ref<IFTUEService> RunningFirstSession(const Ref<IServiceContext>& services) {
    return services ? services->TryGetServiceProvider<IFTUEService>() : nullptr;
}

}  // namespace

// Picks the sub-record that matches ObjectiveType and returns its amount as a float, because
// callers multiply it by a progress fraction. A null objective, or a type without a case here,
// gives 0. A new counting type needs a case of its own, or its card shows a total of 0.
float JobObjectiveHelper::GetTarget(const Ref<JobObjectiveDefinitionData>& objective, const CachedDynamicRules* rules,
                                    IServiceContext& services) {
    if (!objective) return 0;
    switch (objective->ObjectiveType) {
        case ObjectiveType::MineResources: return CountedTarget(services, objective->MineResourcesObjective, rules);
        case ObjectiveType::TrainUnits: return CountedTarget(services, objective->TrainUnitsObjective, rules);
        case ObjectiveType::CombatResources: return CountedTarget(services, objective->CombatResourcesObjective, rules);
        case ObjectiveType::HullPointsRepair:
            return CountedTarget(services, objective->HullPointsRepairedObjective, rules);
        case ObjectiveType::DefeatPriorityTarget:
            return CountedTarget(services, objective->DefeatPriorityTargetObjective, rules);
        case ObjectiveType::CombatDamage: return CountedTarget(services, objective->CombatDamageObjective, rules);
        case ObjectiveType::CompleteOperations:
            return CountedTarget(services, objective->CompleteOperationsObjective, rules);
        case ObjectiveType::EarnContribution:
            return CountedTarget(services, objective->EarnContributionObjective, rules);
        case ObjectiveType::CollectMaterials:
            return CountedTarget(services, objective->CollectMaterialsObjective, rules);
        // The level to reach is itself the target, so an upgrade to level 12 shows a total of 12,
        // not the number of upgrades still to do.
        case ObjectiveType::UpgradeBuilding:
            return objective->UpgradeBuildingObjective ? static_cast<float>(objective->UpgradeBuildingObjective->Level)
                                                       : 0.0f;
        // These are done or not done, so the target is a single step and no sub-record is read.
        case ObjectiveType::CreateBuilding:
        case ObjectiveType::RecruitCommanders:
        case ObjectiveType::JoinAlliance:
        case ObjectiveType::EnterState:
        case ObjectiveType::ViewDialogue:
        case ObjectiveType::OfflineFtueCustom:
        case ObjectiveType::RelocateSectors:
        case ObjectiveType::WinConflict: return 1;
    }
    return 0;
}

// Non-zero for DefeatPriorityTarget alone, and then only if the record carries a dynamic level.
int64_t JobObjectiveHelper::GetDynamicLevel(const Ref<JobObjectiveDefinitionData>& objective,
                                            const CachedDynamicRules* rules, IServiceContext& services) {
    if (!objective || objective->ObjectiveType != ObjectiveType::DefeatPriorityTarget) return 0;
    const auto& record = objective->DefeatPriorityTargetObjective;
    return record ? DynamicOrZero(services, record->DynamicLevel, rules) : 0;
}

// Two types can carry a tier, each in its own sub-record. The type is checked together with the
// pointer, so a record left filled in for another type is ignored.
int64_t JobObjectiveHelper::GetSectorTier(const Ref<JobObjectiveDefinitionData>& objective,
                                          const CachedDynamicRules* rules, IServiceContext& services) {
    if (!objective) return 0;
    if (objective->ObjectiveType == ObjectiveType::CombatDamage && objective->CombatDamageObjective) {
        return DynamicOrZero(services, objective->CombatDamageObjective->SectorTier, rules);
    }
    if (objective->ObjectiveType == ObjectiveType::MineResources && objective->MineResourcesObjective) {
        return DynamicOrZero(services, objective->MineResourcesObjective->SectorTier, rules);
    }
    return 0;
}

// The values are positional: the target first, then a level or a tier if it is above 0. The two
// come from different objective types, so they never appear together and the list holds one or two
// values. Mining 500 at tier 3 gives {500, 3}; mining 500 without a tier gives {500}.
Values JobObjectiveHelper::GetParameters(const Ref<JobObjectiveDefinitionData>& objective,
                                         const CachedDynamicRules* rules, IServiceContext& services) {
    Values parameters{Value(GetTarget(objective, rules, services))};
    if (const int64_t level = GetDynamicLevel(objective, rules, services); level > 0) parameters.emplace_back(level);
    if (const int64_t tier = GetSectorTier(objective, rules, services); tier > 0) parameters.emplace_back(tier);
    return parameters;
}

// The child models are added before `PopulateModels`, which writes to several of them, and the
// update subscription comes last so that its handler finds the model fully built. Template and
// entity may be empty here; `UpdateData` supplies them later.
JobObjectiveModel::JobObjectiveModel(String name, IServiceContext& services, String jobTemplate,
                                     const Ref<RuntimeEntity>& jobEntity,
                                     std::optional<CachedDynamicRules> cachedDynamicRules)
    : EntityListenerModel(services, std::move(name)),
      m_navigationService(services.TryGetServiceProvider<INavigationService>()),
      m_cachedDynamicRules(std::move(cachedDynamicRules)),
      m_rng(std::random_device()()) {
    m_jobTemplate = std::move(jobTemplate);
    m_currentCountModel = Add<IntModel>("Current", 0);
    m_totalCountModel = Add<IntModel>("Total", 0);
    m_inProgressModel = Add<BoolModel>("InProgress", true);
    m_isCompleteModel = Add<BoolModel>("IsComplete", false);
    // Progress is a fraction from 0 to 1, separate from the whole-number Current and Total.
    m_progressModel = AddModel(Make<BoundedNumberModel>("Progress", Value(0.0f), Value(1.0f), Value(0.0f)));
    m_uiDisplayDataModel = AddModel(Make<UIDisplayDataModel>("DisplayData", DisplaySource(), services));
    m_hasProgress = Add<BoolModel>("HasProgress", false);
    m_hasGoto = Add<BoolModel>("HasGoto", false);
    SetEntity(jobEntity);
    PopulateModels();
    m_unsubscribeUpdate =
        UIDataProviderDispatcher::UpdateEvent().Subscribe(Bind(this, &JobObjectiveModel::UpdateInternalModels));
}

// Unsubscribes before anything is released, so no update event reaches a half-disposed model. The
// exchange empties the handle first, so a repeated call does not unsubscribe twice.
void JobObjectiveModel::OnDispose() {
    if (const auto unsubscribe = std::exchange(m_unsubscribeUpdate, nullptr)) unsubscribe();
    m_objectiveData = nullptr;
    EntityListenerModel::OnDispose();
}

// Marks the model dirty even if the template is unchanged, so the definition, picture and flags
// are read again. It refreshes at once instead of waiting for the next update event.
void JobObjectiveModel::UpdateData(const String& templateName, const Ref<RuntimeEntity>& entity) {
    m_jobTemplate = templateName;
    m_isDirty = true;
    SetEntity(entity);
    UpdateInternalModels();
}

// Does its lookups once per dirty mark, which keeps the call on every update event cheap. If the
// services are gone it returns with the mark still set, so a later call tries again.
void JobObjectiveModel::PopulateModels() {
    if (!m_isDirty) return;
    const auto services = Services.Lock();
    if (!services) return;
    const auto database = services->GetProvider<IDefinitionDatabase>();
    m_objectiveData = database->FindData<JobObjectiveDefinitionData>(m_jobTemplate);
    auto display = database->FindData<UIDisplayData>(m_jobTemplate);
    if (display && m_objectiveData && display->UIDisplayFields) {
        // Stays empty for all but the two building objectives; the others keep their own picture.
        std::optional<BuildingType> building;
        if (m_objectiveData->ObjectiveType == ObjectiveType::CreateBuilding && m_objectiveData->CreateBuildingObjective)
            building = m_objectiveData->CreateBuildingObjective->BuildingType;
        if (m_objectiveData->ObjectiveType == ObjectiveType::UpgradeBuilding &&
            m_objectiveData->UpgradeBuildingObjective)
            building = m_objectiveData->UpgradeBuildingObjective->BuildingType;
        const auto baseUtility = services->TryGetServiceProvider<IPlayerBaseUtilityService>();
        // A base whose buildings are not known here has no template for the type.
        const bool known = building && baseUtility && !baseUtility->GetTemplateNameForType(*building).IsNull();
        // `known` already implies that baseUtility is not null and that building has a value, so
        // both can be dereferenced here.
        const auto buildingDisplay = known ? baseUtility->GetBuildingDisplayDataByType(*building) : nullptr;
        if (buildingDisplay && buildingDisplay->UIDisplayFields) {
            // The building's picture in place of the objective's own, on a copy: the definition is shared.
            auto fields = Make<UIDisplayFieldsData>(*display->UIDisplayFields);
            fields->ImageSet = buildingDisplay->UIDisplayFields->ImageSet;
            m_uiDisplayDataModel->SetData(DisplaySource(fields));
        } else {
            m_uiDisplayDataModel->SetData(DisplaySource(display));
        }
    } else {
        // Also reached with a null display, which replaces whatever the previous template had
        // shown.
        m_uiDisplayDataModel->SetData(DisplaySource(display));
    }

    bool hasProgress = false;
    bool hasGoto = false;
    if (m_objectiveData) {
        // Without a navigation service the player counts as outside a sector, so Go is offered.
        // The answer is taken when the model is populated and holds until it is next marked dirty.
        const bool inSector = m_navigationService && NavigationUtil::IsInSector(*m_navigationService);
        switch (m_objectiveData->ObjectiveType) {
            case ObjectiveType::MineResources:
            case ObjectiveType::DefeatPriorityTarget:
            case ObjectiveType::CombatDamage:
                // These are fulfilled out in a sector, so Go is dropped when the player is already
                // in one.
                hasProgress = true;
                hasGoto = !inSector;
                break;
            case ObjectiveType::TrainUnits:
            case ObjectiveType::HullPointsRepair:
                hasProgress = true;
                hasGoto = true;
                break;
            case ObjectiveType::CreateBuilding:
            case ObjectiveType::UpgradeBuilding:
            case ObjectiveType::RecruitCommanders:
            case ObjectiveType::JoinAlliance:
            case ObjectiveType::RelocateSectors: hasGoto = true; break;
            // Without a running first session both flags stay false, since nothing else can tell
            // where this objective leads.
            case ObjectiveType::OfflineFtueCustom:
                if (const auto ftue = RunningFirstSession(Services.Lock()))
                    hasGoto = m_objectiveData->OfflineFtueCustomObjective &&
                              ftue->HasGoto(*m_objectiveData->OfflineFtueCustomObjective);
                break;
            // The remaining types show progress and get a Go button only through a link in their
            // definition, checked below.
            default: hasProgress = true; break;
        }
        // Comes after the switch so that a link in the definition brings Go back even where the
        // switch turned it off, such as mining while in a sector.
        if (!m_objectiveData->GotoLink.IsNullOrEmpty()) hasGoto = true;
    }
    m_hasProgress->SetValue(hasProgress);
    m_hasGoto->SetValue(hasGoto);
    m_isDirty = false;
}

// Runs on every update event and directly from `UpdateData`. `PopulateModels` has to come first,
// because the target is computed from the definition it loads.
void JobObjectiveModel::UpdateInternalModels() {
    if (IsDisposed()) return;
    const auto services = Services.Lock();
    if (!services) return;
    PopulateModels();
    const float target = JobObjectiveHelper::GetTarget(
        m_objectiveData, m_cachedDynamicRules ? &*m_cachedDynamicRules : nullptr, *services);
    const auto entity = Entity();
    const auto update = entity ? entity->Current<JobUpdateData>() : nullptr;
    // No entity or no job update counts as fully done, so Current equals Total and the bar is
    // full.
    const float progress = update ? update->Progress : 1.0f;
    // Rounded down, so a unit shows only once it is complete: a target of 10 at progress 0.25 is
    // 2.5 and shows 2 of 10.
    m_currentCountModel->SetValue(FloorToInt(target * progress));
    m_totalCountModel->SetValue(FloorToInt(target));
    m_progressModel->SetCurrentValue(Value(progress));
}

// True when the destination has to be asked from the server. Callers check this before `GotoLink`,
// which has no case for this type.
bool JobObjectiveModel::IsGotoRequestBased() const {
    return m_objectiveData && m_objectiveData->ObjectiveType == ObjectiveType::RelocateSectors;
}

// A link in the definition wins over the one derived from the objective type. An empty string
// means there is nowhere to go: no definition yet, a missing sub-record or a type without a
// destination.
String JobObjectiveModel::GotoLink() const {
    if (!m_objectiveData) return {};
    if (!m_objectiveData->GotoLink.IsNullOrEmpty()) return m_objectiveData->GotoLink;
    const auto services = Services.Lock();
    switch (m_objectiveData->ObjectiveType) {
        case ObjectiveType::TrainUnits: return BraskGotoLinkUtils::GetGotoUnitConstructionLink();
        case ObjectiveType::CreateBuilding:
            return m_objectiveData->CreateBuildingObjective
                       ? BraskGotoLinkUtils::GetSlotRedirectLink(m_objectiveData->CreateBuildingObjective->BuildingType)
                       : String();
        case ObjectiveType::UpgradeBuilding:
            return m_objectiveData->UpgradeBuildingObjective
                       ? BraskGotoLinkUtils::GetUpgradeBuildingLink(
                             m_objectiveData->UpgradeBuildingObjective->BuildingType)
                       : String();
        case ObjectiveType::DefeatPriorityTarget: {
            const auto baseUtility = services ? services->TryGetServiceProvider<IPlayerBaseUtilityService>() : nullptr;
            const auto sector = baseUtility ? baseUtility->GetBaseSectorNodeEntity() : nullptr;
            // An unknown home sector still yields a link, built with an empty id, whereas the
            // mining case below returns no link at all.
            return BraskGotoLinkUtils::GetGotoPriorityTargetLink(sector ? sector->UniqueId().Id() : String());
        }
        // The objective names no place: its Go opens the home sector on the asteroid nearest the player's base, where
        // a fleet is sent from.
        case ObjectiveType::MineResources: {
            const auto baseUtility = services ? services->TryGetServiceProvider<IPlayerBaseUtilityService>() : nullptr;
            const auto sector = baseUtility ? baseUtility->GetBaseSectorNodeEntity() : nullptr;
            return sector ? BraskGotoLinkUtils::GetGotoMineableAsteroidLink(sector->UniqueId().Id()) : String();
        }
        case ObjectiveType::RecruitCommanders: return BraskGotoLinkUtils::GetRecruitCommandersLink();
        case ObjectiveType::JoinAlliance: return BraskGotoLinkUtils::GetAlliancesLink();
        case ObjectiveType::OfflineFtueCustom: {
            const auto ftue = RunningFirstSession(services);
            const auto& custom = m_objectiveData->OfflineFtueCustomObjective;
            return ftue && custom ? ftue->CreateGotoLink(*custom) : String();
        }
        case ObjectiveType::CompleteOperations: return BraskGotoLinkUtils::GetGotoOperationsLink();
        default: return {};
    }
}

// Requires a non-empty callback, which is called unchecked; errorCallback may be empty. If the
// objective is not request based, has no relocation record or the services are gone, errorCallback
// runs before this method returns, so callers must have their state ready before the call.
void JobObjectiveModel::RequestGotoLink(std::function<void(const String& link)> callback, Action errorCallback) {
    const auto services = Services.Lock();
    if (!IsGotoRequestBased() || !m_objectiveData->RelocateSectorsObjective || !services) {
        if (errorCallback) errorCallback();
        return;
    }
    // Held by the answer's lambda, which uses m_rng: the card may drop this model while the
    // request is under way.
    const Ref<JobObjectiveModel> self(this);
    services->GetProvider<IPlayerRequestService>()->GetRecommendedBaseRelocationTargetsAtTier(
        m_objectiveData->RelocateSectorsObjective->MinimumSectorTierToRelocateTo,
        [self, callback](const Ref<RecommendedRelocationTargetsResultData>& answer) {
            // No recommendation is not treated as an error: the player is sent to the galaxy view
            // through the normal callback.
            if (!answer || answer->RelocationTargets.empty()) return callback(BraskGotoLinkUtils::GetGotoGalaxyLink());
            // Both bounds are inclusive, so three targets give an index from 0 to 2. The empty
            // check above is required, as size() - 1 would wrap around for an empty list.
            std::uniform_int_distribution<size_t> pick(0, answer->RelocationTargets.size() - 1);
            const auto& target = answer->RelocationTargets[pick(self->m_rng)];
            callback(BraskGotoLinkUtils::GetGotoPlanetResidentsLink(
                target->SectorId, target->PlanetId, target->PlanetPosition.x, target->PlanetPosition.y));
        },
        [errorCallback](const Ref<Engine::HttpRequest>&) {
            if (errorCallback) errorCallback();
        });
}

// The card starts without a task: the objective model gets an empty template and no entity.
// `SetTemplateName` and `SetJobId` fill in the data, and the dirty mark makes the first
// `UpdateModel` pass it on to the rewards and the objective.
TaskCardModel::TaskCardModel(String name, String templateType, IServiceContext& services)
    : NamedModelCollection(std::move(name)), m_servies(&services), m_templateType(std::move(templateType)) {
    HandleAction("Goto", Bind(this, &TaskCardModel::GoToCard));
    m_templateTypeModel = Add<StringModel>("TemplateType", m_templateType);
    m_inProgressModel = Add<BoolModel>("InProgress", false);
    m_readyToCollectModel = Add<BoolModel>("IsComplete", false);
    m_rewardList = AddModel(Make<RewardListModel>("Rewards", services));
    m_jobObjectiveModel = AddModel(Make<JobObjectiveModel>("Job", services, String(), nullptr, std::nullopt));
    UpdateDefinitionData();
    m_dirty = true;
    // Buttons act only on a valid context; "Goto" spins only while a relocation target is being asked for.
    SetActionContextValue("Goto", ActionContextValue::Valid);
    SetActionContextValue("SelectTask", ActionContextValue::Valid);
    m_unsubscribeUpdate = UIDataProviderDispatcher::UpdateEvent().Subscribe(Bind(this, &TaskCardModel::UpdateModel));
}

// The update subscription goes first, and the references are dropped only after the base class has
// run its own disposal. `UpdateModel` checks IsDisposed before it touches them.
void TaskCardModel::OnDispose() {
    if (const auto unsubscribe = std::exchange(m_unsubscribeUpdate, nullptr)) unsubscribe();
    NamedModelCollection::OnDispose();
    m_jobObjectiveModel = nullptr;
    m_rewardList = nullptr;
    m_templateTypeModel = nullptr;
    m_runtimeEntity = nullptr;
    m_taskDefinitionData = nullptr;
}

// The definition is reloaded immediately, so sorting sees the new task at once, while the rewards
// and the objective follow at the next update event. Setting the same name again does nothing,
// which keeps repeated calls from rebuilding the card.
void TaskCardModel::SetTemplateName(const String& templateName) {
    if (templateName == m_templateName) return;
    m_templateName = templateName;
    UpdateDefinitionData();
    m_dirty = true;
}

// An empty id is valid and clears the entity, for a task without a job. The objective model
// receives the entity at the next `UpdateModel`.
void TaskCardModel::SetJobId(const EntityId& jobId) {
    if (jobId == m_jobId) return;
    m_jobId = jobId;
    const auto services = m_servies.Lock();
    m_runtimeEntity = services && !HasNoJob(jobId) ? services->EntityManager()->GetEntity(jobId) : nullptr;
    m_dirty = true;
}

void TaskCardModel::UpdateDefinitionData() {
    const auto services = m_servies.Lock();
    if (!services) return;
    m_taskDefinitionData =
        m_templateName.IsNullOrEmpty()
            ? nullptr
            : services->GetProvider<IDefinitionDatabase>()->FindData<TaskDefinitionData>(m_templateName);
    if (!m_taskDefinitionData) return;
    const auto localPlayer = services->GetProvider<ILocalPlayerService>();
    // One task has a separate job template per side, so the objective shown depends on the local
    // player's faction.
    m_jobTemplateName = localPlayer->PlayerIsNewCommonwealthFaction() ? m_taskDefinitionData->InsurgencyJob
                                                                      : m_taskDefinitionData->DominionJob;
}

// Looks for the reward listed under the player's faction and falls back to the entry keyed "None".
// With entries for "None" and one faction, players of that faction get their own reward and the
// rest get the "None" one. Null means that there is nothing to show.
Ref<RewardDefinitionData> TaskCardModel::RewardDefinition() const {
    const auto services = m_servies.Lock();
    if (!services || !m_taskDefinitionData) return nullptr;
    const String faction = services->GetProvider<ILocalPlayerService>()->PlayerFaction();
    const String* reward = m_taskDefinitionData->Rewards.Find(faction);
    if (!reward) reward = m_taskDefinitionData->Rewards.Find("None");
    if (!reward) return nullptr;
    return services->GetProvider<IDefinitionDatabase>()->FindData<RewardDefinitionData>(*reward);
}

// The pressed flag and a recorded request each block collection on their own, so a reward on its
// way is not asked for again.
bool TaskCardModel::CanTaskBeCollected() const {
    return IsComplete() && !CollectButtonPressed && !TaskHasActiveRequest();
}

// Requests are matched by the task's template name, not by its job id. A missing service, player
// or request record reads as no active request.
bool TaskCardModel::TaskHasActiveRequest() const {
    // The collect request is recorded on the local player, not on the job: a task that waits for collection has none.
    const auto services = m_servies.Lock();
    const auto localPlayer = services ? services->TryGetServiceProvider<ILocalPlayerService>() : nullptr;
    const auto player = localPlayer ? localPlayer->LocalPlayerEntity() : nullptr;
    const auto requests = player ? player->Current<ActiveRequestsData>() : nullptr;
    return requests && requests->HasActiveRequest(m_templateName);
}

// Returns false when the processor cannot be reached, so `UpdateModel` does not release a pressed
// button on missing information.
bool TaskCardModel::StillAwaitsCollection() const {
    const auto services = m_servies.Lock();
    const auto tasks = services ? services->EntityManager()->GetProcessor<ITasksProcessor>() : nullptr;
    return tasks && tasks->IsTaskAwaitingCollection(m_templateName);
}

void TaskCardModel::UpdateJobModel() {
    if (m_jobObjectiveModel) m_jobObjectiveModel->UpdateData(m_jobTemplateName, m_runtimeEntity);
}

// Applies pending changes first, then derives the flags and the state of the collect button.
// `IsComplete` is read once, so all of them agree within one pass.
void TaskCardModel::UpdateModel() {
    if (IsDisposed()) return;
    if (m_dirty) {
        // Cleared even if no reward is found, so the rewards of the previous task do not stay on
        // the card.
        m_rewardList->Clear();
        if (const auto reward = RewardDefinition()) m_rewardList->SetRewardData(*reward, {});
        UpdateJobModel();
        m_dirty = false;
    }
    const bool ready = IsComplete();
    // A collect whose request was given up while the task still waits for collection (its frame went into a link that
    // was being lost, say) leaves the collect to the player again, rather than dead until another task comes first.
    if (CollectButtonPressed && ready && !TaskHasActiveRequest() && StillAwaitsCollection())
        CollectButtonPressed = false;
    // The exact opposite of IsComplete, so a task that has not started also counts as in progress
    // here.
    m_inProgressModel->SetValue(!ready);
    m_readyToCollectModel->SetValue(ready);
    // Follows the flag check above, so a released button becomes valid again in the same pass. A
    // pressed one is invalid even though the task is ready.
    SetActionContextValue("CollectTask", CollectButtonPressed ? ActionContextValue::Invalid
                                         : ready              ? ActionContextValue::Valid
                                                              : ActionContextValue::Invalid);
}

// Finds the entity by id on each call instead of using m_runtimeEntity, so it reflects what the
// entity manager holds now. Null when there is no job, no entity or no update on it.
Ref<JobUpdateData> TaskCardModel::JobUpdate() const {
    const auto services = m_servies.Lock();
    if (!services || HasNoJob(m_jobId)) return nullptr;
    const auto entity = services->EntityManager()->GetEntity(m_jobId);
    return entity ? entity->Current<JobUpdateData>() : nullptr;
}

// A negative result puts this card first. The criteria apply in turn, each deciding only if the
// earlier ones tie: complete, has a job update, running, base task, progress, start time.
int TaskCardModel::CompareTo(const TaskCardModel& other) const {
    const bool complete = IsComplete();
    const bool otherComplete = other.IsComplete();
    if (complete && !otherComplete) return -1;
    if (otherComplete && !complete) return 1;
    const auto job = JobUpdate();
    if (!job) return 1;
    const auto otherJob = other.JobUpdate();
    if (!otherJob) return -1;
    // A paused job does not count as running, even though its status is still InProgress.
    const auto running = [](const JobUpdateData& update) {
        return update.JobStatus == JobUpdateData::JobStatusEnum::InProgress && !update.Paused;
    };
    if (running(*job) && !running(*otherJob)) return -1;
    if (running(*otherJob) && !running(*job)) return 1;
    // A card whose definition is missing ranks with the tasks that are not base tasks.
    const auto isBase = [](const Ref<TaskDefinitionData>& definition) {
        return definition && definition->TaskType == TaskType::Base;
    };
    if (isBase(m_taskDefinitionData) && !isBase(other.m_taskDefinitionData)) return -1;
    if (isBase(other.m_taskDefinitionData) && !isBase(m_taskDefinitionData)) return 1;
    // Progress closer than 0.01 counts as equal and the start time decides: 0.500 and 0.505 go by
    // start time, while 0.80 comes before 0.30.
    if (std::abs(job->Progress - otherJob->Progress) < 0.01f) return Compare(job->StartTime, otherJob->StartTime);
    return job->Progress > otherJob->Progress ? -1 : 1;
}

// Acts on the card carried by the action, which need not be this one. An action on another kind of
// model is passed on for another handler to take.
ActionResult TaskCardModel::GoToCard(const DataAction& action) {
    const auto card = action.Model.As<TaskCardModel>();
    if (!card) return ActionResult::PassOn;
    OnGoTo(card);
    return ActionResult::Handled;
}

// The request path is tested first, because such an objective has no link of its own to follow
// directly. The other path navigates at once and leaves the button state alone.
void TaskCardModel::OnGoTo(const Ref<TaskCardModel>& card) {
    const auto services = m_servies.Lock();
    if (!services) return;
    const auto flow = services->GetProvider<INavigationFlowService>();
    const auto objective = card->m_jobObjectiveModel;
    if (objective && objective->IsGotoRequestBased()) {
        // Keeps this model alive until the answer comes. It may differ from the card, which is why
        // both callbacks reset the context on the objective and on the handler.
        const Ref<TaskCardModel> handler(this);
        // Has to precede the request: if that fails immediately, its error callback sets Valid
        // before returning, and setting Spinning afterwards would leave the button spinning.
        objective->SetActionContextValue("Goto", ActionContextValue::Spinning);
        objective->RequestGotoLink(
            [handler, flow, objective](const String& link) {
                flow->Goto(link);
                objective->SetActionContextValue("Goto", ActionContextValue::Valid);
                handler->SetActionContextValue("Goto", ActionContextValue::Valid);
            },
            [handler, objective] {
                objective->SetActionContextValue("Goto", ActionContextValue::Valid);
                handler->SetActionContextValue("Goto", ActionContextValue::Valid);
            });
        return;
    }
    flow->Goto(card->GotoLink());
}

}  // namespace Brask
