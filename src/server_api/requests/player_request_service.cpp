/*
 * Turns the player-related calls of the client into PlayerEndpoint requests. Apart from
 * LocalPlayerID, each method resolves the weakly held services, packs its arguments into a request
 * record or passes them straight on, and forwards the callbacks it was given, if any. Operations
 * and tasks take a second step: once the endpoint call has returned, a handler is appended to the
 * ActiveRequestsData of an entity. These methods need the services to be alive when they are
 * called.
 */
#include "server_api/requests/player_request_service.h"

#include "contracts/processors/i_task_processors.h"
#include "contracts/services/i_local_player_service.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/time/i_time_provider.h"
#include "server_api/endpoints/player_endpoint.h"
#include "server_api/requests/active_requests.h"

namespace Brask {
namespace {

// Looks the entity up by id and appends the handler to the list in its ActiveRequestsData. If
// there is no such entity, nothing is recorded and the caller is not told, so the request goes
// ahead untracked. Appending leaves earlier handlers in place: a start followed by a rush of the
// same operation adds two entries, the start first.
void AddPlayerRelatedActiveRequestData(IServiceContext& services, const EntityId& entityId,
                                       const Ref<IActiveRequestHandler>& handler) {
    const auto entity = services.EntityManager()->GetEntity(entityId);
    if (entity) entity->AddOrModify<ActiveRequestsData>()->ActiveRequestHandlers.push_back(handler);
}

// The handler is given the clock and the activity, but not the operation id; the entity it is
// attached to is what ties it to the operation.
void AddOperationActiveRequest(IServiceContext& services, const EntityId& operationId, const String& activityId) {
    const auto handler = Make<OperationActiveRequestHandler>(*services.GetProvider<ITimeProvider>(), activityId);
    AddPlayerRelatedActiveRequestData(services, operationId, handler);
}

// A task is known here by name and has no entity id, so its handler goes on the local player's
// entity and carries the name itself. Handlers for different tasks therefore share one list. The
// time provider is dereferenced, here and for operations, so it must be registered before a
// request is made.
void AddTaskActiveRequest(IServiceContext& services, const String& taskName) {
    const auto tasks = services.EntityManager()->GetProcessor<ITasksProcessor>();
    const auto handler =
        Make<TaskCompleteActiveRequestHandler>(*services.GetProvider<ITimeProvider>(), tasks, taskName);
    AddPlayerRelatedActiveRequestData(services, services.GetProvider<ILocalPlayerService>()->LocalPlayerId(), handler);
}

}  // namespace

// The four strings have the same type, so swapped arguments would still compile; the order is
// template, name, race, avatar.
void PlayerRequestService::RecruitCommander(const String& templateName, const String& name, const String& race,
                                            const String& avatar) {
    const auto request = Make<RecruitCommanderRequestData>();
    request->Template = templateName;
    request->Name = name;
    request->Race = race;
    request->Avatar = avatar;
    PlayerEndpoint::RecruitCommander(*m_services.Lock(), request);
}

// The endpoint takes the commander as the bare value of Id(), not as an EntityId. With no callback
// to pass, the caller gets no direct word of the outcome.
void PlayerRequestService::ApplyCommanderSkillPoint(const EntityId& commanderId, const String& expertise,
                                                    const String& node) {
    PlayerEndpoint::ApplyCommanderSkillPoint(*m_services.Lock(), commanderId.Id(), expertise, node);
}

void PlayerRequestService::ResetCommanderExpertise(const EntityId& commanderId, const String& expertise) {
    PlayerEndpoint::ResetCommanderExpertise(*m_services.Lock(), commanderId.Id(), expertise);
}

// The id is used in two forms: the request carries the value of Id(), while the tracking step
// needs the whole EntityId to find the entity. RushOperation and StartOperation follow the same
// pattern, so the activity constant must match the endpoint call beside it, or the handler would
// stand for another activity.
void PlayerRequestService::CompleteOperation(const EntityId& operationId) {
    const auto request = Make<CompleteOperationRequestData>();
    request->OperationId = operationId.Id();
    PlayerEndpoint::CompleteOperation(*m_services.Lock(), request);
    AddOperationActiveRequest(*m_services.Lock(), operationId, OperationActiveRequestHandler::COMPLETE_OPERATION);
}

void PlayerRequestService::RushOperation(const EntityId& operationId) {
    const auto request = Make<RushOperationRequestData>();
    request->OperationId = operationId.Id();
    PlayerEndpoint::RushOperation(*m_services.Lock(), request);
    AddOperationActiveRequest(*m_services.Lock(), operationId, OperationActiveRequestHandler::RUSH_OPERATION);
}

void PlayerRequestService::StartOperation(const EntityId& operationId) {
    const auto request = Make<StartOperationRequestData>();
    request->OperationId = operationId.Id();
    PlayerEndpoint::StartOperation(*m_services.Lock(), request);
    AddOperationActiveRequest(*m_services.Lock(), operationId, OperationActiveRequestHandler::START_OPERATION);
}

// One string serves twice, as the template in the request and as the task name in the handler. A
// value of "build_dock" is sent as "build_dock" and also tracked under that name, so both uses
// must change together.
void PlayerRequestService::CollectTask(const String& taskTemplate) {
    const auto request = Make<CompleteTaskRequestData>();
    request->TaskTemplate = taskTemplate;
    PlayerEndpoint::CompleteTask(*m_services.Lock(), request);
    AddTaskActiveRequest(*m_services.Lock(), taskTemplate);
}

// Each call covers one kind of unit. To destroy 5 of one kind and 3 of another, a caller makes two
// calls, each with its own callbacks.
void PlayerRequestService::DestroyUnits(const String& unitName, int unitNum,
                                        AnswerCallback<DestroyUnitsResultData> callback,
                                        RequestCallback errorCallback) {
    const auto request = Make<DestroyUnitsRequestData>();
    // The inner record is an object of its own and must exist before the unit and count are
    // written through it.
    request->UnitsToDestroy = Make<UnitWithCountData>();
    request->UnitsToDestroy->Unit = unitName;
    request->UnitsToDestroy->Count = unitNum;
    PlayerEndpoint::DestroyUnits(*m_services.Lock(), request, callback, errorCallback);
}

void PlayerRequestService::RecordPlayerHistoryEvent(PlayerHistoryEvent eventId, const String& subKey, int count) {
    const auto request = Make<RecordPlayerHistoryEventRequestData>();
    request->EventId = eventId;
    request->SubKey = subKey;
    request->Count = count;
    PlayerEndpoint::RecordEvent(*m_services.Lock(), request);
}

// The table name comes before the item name in the parameters, the reverse of the assignments
// below. The building goes into the record as a RuntimeEntityRef, where the operation requests use
// the bare id.
void PlayerRequestService::StartResearch(const EntityId& researchBuildingId, const String& researchTableName,
                                         const String& researchItemName, bool instant) {
    const auto request = Make<ResearchRequestData>();
    request->ResearchItemName = researchItemName;
    request->ResearchItemTableName = researchTableName;
    request->ResearchBuildingId = RuntimeEntityRef(researchBuildingId);
    request->Instant = instant;
    PlayerEndpoint::StartResearchingItem(*m_services.Lock(), request);
}

// Only the building is named, not the item under research, so the caller needs no item name here.
void PlayerRequestService::InstantRushResearch(const EntityId& researchBuildingId) {
    const auto request = Make<RushResearchRequestData>();
    request->ResearchBuildingId = RuntimeEntityRef(researchBuildingId);
    PlayerEndpoint::RushBuildingResearchItem(*m_services.Lock(), request);
}

// The amount stays 64 bits wide on its way to the endpoint, so 3000000000, which would not fit a
// 32-bit int, is passed on unchanged.
void PlayerRequestService::GetTimeOfGeneratedResourceCount(const String& itemName, int64_t amount,
                                                           AnswerCallback<NullableDateLongData> callback,
                                                           RequestCallback errorCallback) {
    PlayerEndpoint::GetTimeOfGeneratedResourceCount(*m_services.Lock(), itemName, amount, callback, errorCallback);
}

void PlayerRequestService::PurchaseItem(const String& storeItem, int quantity,
                                        AnswerCallback<PurchaseItemResultData> callback,
                                        RequestCallback errorCallback) {
    PlayerEndpoint::PurchaseItem(*m_services.Lock(), storeItem, quantity, callback, errorCallback);
}

void PlayerRequestService::GetSLEPrizeTrackContribution(const String& playerId, const String& sectorId,
                                                        AnswerCallback<SLEPrizeTrackContributionData> callback,
                                                        RequestCallback errorCallback) {
    PlayerEndpoint::GetSLEPrizeTrackContribution(*m_services.Lock(), playerId, sectorId, callback, errorCallback);
}

// Takes the same blueprint and ingredients as PreviewCraftRarities but answers with a different
// record. Neither method accepts an error callback.
void PlayerRequestService::CraftUnitModification(const String& blueprint,
                                                 const Ref<BlueprintIngredientListData>& ingredients,
                                                 AnswerCallback<CraftBlueprintResultData> callback) {
    PlayerEndpoint::CraftUnitModification(*m_services.Lock(), blueprint, ingredients, callback);
}

void PlayerRequestService::PreviewCraftRarities(const String& blueprint,
                                                const Ref<BlueprintIngredientListData>& ingredients,
                                                AnswerCallback<PreviewCraftBlueprintResponseData> callback) {
    PlayerEndpoint::PreviewCraftRarities(*m_services.Lock(), blueprint, ingredients, callback);
}

void PlayerRequestService::UpdateInventoryMetaInfo(const Ref<ItemMetaInfoSummaryData>& metaInfo) {
    PlayerEndpoint::UpdatePlayerInventoryMetaInfo(*m_services.Lock(), metaInfo);
}

void PlayerRequestService::RemoveRemoteDeployment(Action callback) {
    PlayerEndpoint::RemoveRemoteDeployment(*m_services.Lock(), callback);
}

void PlayerRequestService::OnPlayerLoggedIn() {
    PlayerEndpoint::OnPlayerLoggedIn(*m_services.Lock());
}

void PlayerRequestService::GetRecommendedBaseRelocationTargetsAtTier(
    int minimumSectorTier, AnswerCallback<RecommendedRelocationTargetsResultData> callback,
    RequestCallback errorCallback) {
    PlayerEndpoint::GetRecommendedBaseRelocationTargetsAtTier(*m_services.Lock(), minimumSectorTier, callback,
                                                              errorCallback);
}

void PlayerRequestService::GetRecommendedBaseRelocationTargets(
    AnswerCallback<RecommendedRelocationTargetsResultData> callback, RequestCallback errorCallback) {
    PlayerEndpoint::GetRecommendedBaseRelocationTargets(*m_services.Lock(), callback, errorCallback);
}

// The weak reference is tested before the provider is looked up, which gives this method an answer
// even after the services have gone. Callers must be ready for an empty id.
String PlayerRequestService::LocalPlayerID() const {
    return m_services ? m_services->GetProvider<ILocalPlayerService>()->LocalPlayerId().Id() : "";
}

}  // namespace Brask
