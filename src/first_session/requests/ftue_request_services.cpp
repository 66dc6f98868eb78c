/*
 * Stands in for the game's request services while the first session runs without a server.
 * Building, fleet, rally, consumable and player requests are forwarded to IFTUEService or its
 * helpers, which are fetched per call through a weak context reference. Chat and friends have
 * nothing behind them and answer with fixed or empty results. Travel times, rally fleet details
 * and conflict contributions are worked out here from the local world. Several answer callbacks
 * are left uncalled, so a caller must not rely on one without checking its method.
 */
#include "first_session/requests/ftue_request_services.h"

#include <cmath>

#include "components/definitions.h"
#include "components/messages.h"
#include "contracts/first_session/i_ftue_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "core/numbers.h"
#include "first_session/ftue_helpers.h"
#include "foundation/service_context.h"
#include "processors/fleets/fleet_utility.h"
#include "ui/binding/ui_action_registry.h"
#include "world_rules/content/ftue_conflict.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/content/ftue_unit_stack.h"

namespace Brask {

namespace {

/// What the fleet and building helpers need of a forwarding counterpart.
Ref<IFTUEService> FirstSession(const WeakRef<IServiceContext>& services) {
    // Resolved on each call instead of being stored, which means that the context behind the weak
    // reference has to outlive the request.
    return services->GetProvider<IFTUEService>();
}

/// Every change that a friend request asks for succeeds at once, since there is nobody to ask.
void Succeed(const Action& success) {
    // The callback runs before the request method returns, so a caller must be ready for it at
    // once; an empty callback is allowed.
    if (success) success();
}

}  // namespace

// Buildings.

Ref<IFTUEService> FTUEBuildingRequestService::Service() const {
    return FirstSession(m_services);
}

void FTUEBuildingRequestService::CreateBuilding(const String& building, int slotId) {
    Service()->BuildingHelpers()->CreateBuilding(building, slotId);
}

void FTUEBuildingRequestService::RushUpgradeBuilding(const EntityId& buildingId) {
    // The building helpers take the bare id inside EntityId, whereas the fleet helpers below are
    // given most ids as EntityId.
    Service()->BuildingHelpers()->RushUpgradeBuilding(buildingId.Id());
}

void FTUEBuildingRequestService::TrainUnit(const EntityId& buildingId, const String& unit, int count,
                                           bool instantPurchase) {
    Service()->BuildingHelpers()->TrainUnit(buildingId.Id(), unit, count, instantPurchase);
}

// Chat.

void FTUEChatService::Connect() {}

// Stays false even after Connect, which does nothing, so code that waits for a chat connection
// must not hold up the session.
bool FTUEChatService::IsConnected() const {
    return false;
}

void FTUEChatService::Disconnect() {}

void FTUEChatService::RegisterChatServiceListener(const Ref<IChatServiceListener>&) {}

void FTUEChatService::UnregisterChatServiceListener(const Ref<IChatServiceListener>&) {}

bool FTUEChatService::FindChannelWithName(const String&, ChatChannel& channel) const {
    FTUEUtils::OnUnhandledServiceMethod("FTUEChatService", "FindChannelWithName");
    // Resets the output as well, so a caller that reuses a variable does not go on with the
    // channel of an earlier search.
    channel = {};
    return false;
}

bool FTUEChatService::FindChannelWithId(const String&, ChatChannel& channel) const {
    FTUEUtils::OnUnhandledServiceMethod("FTUEChatService", "FindChannelWithId");
    channel = {};
    return false;
}

// The channel is ignored: whichever one is asked for, the caller gets the same list object and
// shares it with the other callers.
Ref<ChatMessageList> FTUEChatService::GetMessageList(const ChatChannel&) {
    return m_chatMessages;
}

const std::vector<ChatChannel>& FTUEChatService::Channels() const {
    FTUEUtils::OnUnhandledServiceMethod("FTUEChatService", "Channels");
    // Returns a reference, so the list has to be a member; it stays valid for as long as this
    // service does.
    return m_noChannels;
}

void FTUEChatService::FetchChannelList(Action callback) {
    // Completes at once, since there is no list to fetch, and a caller that waits for the callback
    // can go on.
    if (callback) callback();
}

// Keeps no record of the mute. Listeners receive the player's id with a null second argument,
// exactly as they do from UnmutePlayer, so the event does not tell them which of the two happened.
void FTUEChatService::MutePlayer(const String&, const RuntimeEntityRef& mutedPlayer) {
    m_muteListChangedEvent.Raise(mutedPlayer.EntityId(), nullptr);
}

void FTUEChatService::UnmutePlayer(const RuntimeEntityRef& mutedPlayer) {
    m_muteListChangedEvent.Raise(mutedPlayer.EntityId(), nullptr);
}

void FTUEChatService::AddMuteListChangedListener(const MuteListChangedCallback& callback) {
    m_muteListChangedEvent.Add(callback);
}

void FTUEChatService::RemoveMuteListChangedListener(const MuteListChangedCallback& callback) {
    m_muteListChangedEvent.Remove(callback);
}

// Consumables.

Ref<IFTUEService> FTUEConsumableRequestsService::Service() const {
    return FirstSession(m_services);
}

bool FTUEConsumableRequestsService::CanUseConsumable(const Ref<ConsumableData>& consumable, ConsumableTargetEntityType,
                                                     const EntityId&, const Map<String, String>&,
                                                     String& reason) const {
    // Rush data decides alone; the target and the parameters play no part. The reason is written
    // on both paths, so text left from an earlier refusal is cleared when the item can be used.
    if (!consumable || !consumable->Rush) {
        reason = "Unsupported by FTUE";
        return false;
    }
    reason = "";
    return true;
}

void FTUEConsumableRequestsService::UseConsumable(const String& consumableName,
                                                  ConsumableTargetEntityType targetEntityType,
                                                  const String& targetEntityId, const Map<String, String>& parameters,
                                                  int, Action, Delegate<void(const String&)>) {
    auto request = Make<UseConsumableRequestData>();
    request->Consumable = consumableName;
    request->TargetEntityId = targetEntityId;
    request->TargetEntityType = targetEntityType;
    // The first session spends one item per use, whatever was asked for.
    request->Quantity = 1;
    // Without parameters the request keeps the value that it was created with.
    if (!parameters.IsEmpty()) request->Parameters = parameters;
    // The kind of rush travels as text among the parameters and has to match the enum's name
    // exactly, or the building branch below is not taken.
    const bool shipConstruction = parameters.GetOrDefault("rushType", "") == EnumName(RushType::ShipConstruction);

    const auto ftue = Service();
    // The target type is tested first, so a fleet target goes to the fleet helpers even if its
    // rushType names ship construction. A request that fits neither branch reaches no helper.
    if (targetEntityType == ConsumableTargetEntityType::Fleet) {
        ftue->FleetHelpers()->RushFleetByConsumable(targetEntityId, request);
    } else if (shipConstruction) {
        ftue->BuildingHelpers()->RushShipConstructionByConsumable(targetEntityId, request);
    }
    // The registry is optional: without it the use still stands and this step is skipped. With it,
    // the context of "UseItem" is set to Valid whichever branch was taken.
    if (const auto actions = m_services->TryGetServiceProvider<IUIActionRegistry>())
        actions->SetActionContext("UseItem", ActionContextValue::Valid);
}

// Fleets.

Ref<IFTUEService> FTUEFleetRequestsService::Service() const {
    return FirstSession(m_services);
}

// The answer callback is unnamed and is not called, so a caller must not wait for it to learn that
// the fleet exists.
void FTUEFleetRequestsService::CreateFleet(IServiceContext&, const EntityId& destNode, const EntityId& commander,
                                           const Map<String, int64_t>& units, bool autoReturn,
                                           AnswerCallback<FleetOperationsResultData>) {
    Service()->FleetHelpers()->CreateFleet(destNode, commander, units, autoReturn);
}

void FTUEFleetRequestsService::SendFleet(IServiceContext&, const EntityId& fleetId, const EntityId& destNode,
                                         AnswerCallback<FleetOperationsResultData>) {
    // The helper takes the destination before the fleet, the reverse of this method's own order.
    // Both are EntityId, so the compiler would not notice a swap.
    Service()->FleetHelpers()->SendFleet(destNode, fleetId);
}

// A redirect leaves the fleet on its course, and the answer callback is not called.
void FTUEFleetRequestsService::RedirectFleet(IServiceContext&, const EntityId&, const EntityId&,
                                             AnswerCallback<FleetOperationsResultData>) {}

void FTUEFleetRequestsService::AddRedirectFleetActiveRequest(IServiceContext&, const EntityId&) {}

void FTUEFleetRequestsService::RecallFleet(IServiceContext&, const EntityId& fleetId, Action callback, RequestCallback,
                                           RequestCallback) {
    // Of the three callbacks the helper receives just the first, by move; the two request
    // callbacks are dropped.
    Service()->FleetHelpers()->RecallFleet(fleetId, std::move(callback));
}

void FTUEFleetRequestsService::RushFleet(IServiceContext&, const EntityId& fleetId) {
    Service()->FleetHelpers()->RushFleet(fleetId);
}

// Takes the same path as RushFleet, so the two requests have the same effect here.
void FTUEFleetRequestsService::DevRushFleet(IServiceContext&, const EntityId& fleetId) {
    Service()->FleetHelpers()->RushFleet(fleetId);
}

// Friends.

void FTUEFriendService::Connect() {}

bool FTUEFriendService::IsConnected() const {
    return false;
}

void FTUEFriendService::Disconnect() {}

void FTUEFriendService::RegisterFriendServiceListener(const Ref<IFriendServiceListener>&) {}

void FTUEFriendService::UnregisterFriendServiceListener(const Ref<IFriendServiceListener>&) {}

// The friend requests from here to RefreshBlockedPlayers share one pattern: the player is ignored,
// the error callback is not used, and Succeed runs the success callback within the call. No list
// changes as a result.
void FTUEFriendService::DeleteFriend(const String&, Action success, ErrorCallback) {
    Succeed(success);
}

void FTUEFriendService::SendInvitation(const String&, Action success, ErrorCallback) {
    Succeed(success);
}

void FTUEFriendService::CancelOutboundInvitation(const String&, Action success, ErrorCallback) {
    Succeed(success);
}

void FTUEFriendService::AcceptInvitation(const String&, Action success, ErrorCallback) {
    Succeed(success);
}

void FTUEFriendService::DeclineInvitation(const String&, Action success, ErrorCallback) {
    Succeed(success);
}

void FTUEFriendService::BlockUser(const String&, Action success, ErrorCallback) {
    Succeed(success);
}

void FTUEFriendService::UnblockUser(const String&, Action success, ErrorCallback) {
    Succeed(success);
}

void FTUEFriendService::RefreshFriends(Action success, ErrorCallback) {
    Succeed(success);
}

void FTUEFriendService::RefreshInvites(Action success, ErrorCallback) {
    Succeed(success);
}

void FTUEFriendService::RefreshOutgoingInvites(Action success, ErrorCallback) {
    Succeed(success);
}

void FTUEFriendService::RefreshBlockedPlayers(Action success, ErrorCallback) {
    Succeed(success);
}

// The four list getters return the same member by reference, so none of them can differ from the
// others, and the reference lives as long as this service.
const IFriendService::FriendList& FTUEFriendService::GetFriends() const {
    return m_empty;
}

const IFriendService::FriendList& FTUEFriendService::GetFriendInvites() const {
    return m_empty;
}

const IFriendService::FriendList& FTUEFriendService::GetOutgoingFriendInvites() const {
    return m_empty;
}

const IFriendService::FriendList& FTUEFriendService::GetBlockedList() const {
    return m_empty;
}

// The friend and invitation checks below answer false for any player, even one that was just
// invited with success.
bool FTUEFriendService::IsFriend(const EntityId&) const {
    return false;
}

bool FTUEFriendService::IsFriend(const String&) const {
    return false;
}

bool FTUEFriendService::IsPendingOutgoingInvite(const EntityId&) const {
    return false;
}

bool FTUEFriendService::IsPendingOutgoingInvite(const String&) const {
    return false;
}

bool FTUEFriendService::IsPendingIncomingInvite(const EntityId&) const {
    return false;
}

bool FTUEFriendService::IsPendingIncomingInvite(const String&) const {
    return false;
}

// The player.

Ref<IFTUEService> FTUEPlayerRequestService::Service() const {
    return FirstSession(m_services);
}

void FTUEPlayerRequestService::CollectTask(const String& taskTemplate) {
    Service()->CollectTask(taskTemplate);
}

void FTUEPlayerRequestService::RecordPlayerHistoryEvent(PlayerHistoryEvent eventId, const String& subKey, int count) {
    Service()->RecordPlayerHistoryEvent(eventId, subKey, count);
}

// Rallies.

Ref<IFTUEService> FTUERallyRequestService::Service() const {
    return FirstSession(m_services);
}

void FTUERallyRequestService::JoinRally(const String& rallyId, const String& fleetId,
                                        AnswerCallback<RallyJoinResultData>) {
    // The helper expects the fleet first and the rally second. Both are plain strings, so
    // exchanging them would compile without a warning.
    Service()->FleetHelpers()->JoinRally(fleetId, rallyId);
}

void FTUERallyRequestService::JoinRallyWithNewFleet(const String& rallyId,
                                                    const Ref<FleetCreateParamsData>& fleetCreateParams,
                                                    AnswerCallback<RallyJoinResultData>, RequestCallback) {
    Service()->FleetHelpers()->JoinRallyWithNewFleet(fleetCreateParams, rallyId);
    // Follows the join, so the navigation request is handled after the fleet helpers were given
    // the new fleet. The answer callback is not called.
    m_services->GetProvider<INavigationService>()->HandleNavigationRequest("rally_send_fleet");
}

int64_t FTUERallyRequestService::GetInSectorTravelDistance(float distance, int64_t speed,
                                                           const Ref<SectorDefinitionData>& sector) {
    const float sectorSpeed = FleetUtility::GetInSectorTravelSpeed(sector, static_cast<float>(speed));
    // Distance over speed gives seconds, and the factor makes them milliseconds: a distance of 50
    // at a sector speed of 20 takes 1000 * 50 / 20 = 2500. The speed is the one that FleetUtility
    // returns for the sector, not the raw argument.
    return ToLong(1000.0f * distance / sectorSpeed);
}

// Answers with a point in time, not a duration. The trip has three legs: out to the hyperspace
// radius of the start, across to that of the destination, and in to the destination itself.
void FTUERallyRequestService::GetETAToPoi(const String& startPoi, const String& destinationPoi, int64_t speed,
                                          AnswerCallback<ETAToRallyResultData> callback) {
    const auto ftue = Service();
    // Captures by reference, which is sound because it is called just within this method and not
    // stored.
    const auto answer = [&](int64_t arrival) {
        auto result = Make<ETAToRallyResultData>();
        result->ArrivalTime = arrival;
        if (callback) callback(result);
    };
    const auto start = ftue->FleetHelpers()->GetSpaceNodeWithId(startPoi);
    const auto destination = ftue->FleetHelpers()->GetSpaceNodeWithId(destinationPoi);
    const auto startSector = start ? start->Sector() : nullptr;
    const auto destinationSector = destination ? destination->Sector() : nullptr;
    // An unknown node or one without a sector still gets its answer, with an arrival time of 0.
    // Past this line both nodes are known to exist, since each sector was read through its node.
    if (!startSector || !destinationSector) return answer(0);

    // Each end is timed with the definition of its own sector, as the in-sector speed can differ
    // between the two.
    const int64_t leave = GetInSectorTravelDistance(start->HyperspaceRadius, speed, startSector->SectorDef);
    const int64_t enter = GetInSectorTravelDistance(destination->HyperspaceRadius, speed, destinationSector->SectorDef);
    int64_t cruise = 0;
    // Within one sector the radii are taken off the straight distance, because the other two legs
    // already cover them. From (0, 0) to (300, 400) the distance is 500; with radii of 50 and 30
    // the middle leg is 420, and 50 + 420 + 30 makes 500 again.
    if (startSector == destinationSector) {
        const float distance = std::hypot(destination->PosX - start->PosX, destination->PosY - start->PosY);
        cruise = GetInSectorTravelDistance(distance - start->HyperspaceRadius - destination->HyperspaceRadius, speed,
                                           startSector->SectorDef);
    } else {
        // The helper returns seconds while the other legs are in milliseconds, so 90 becomes 90000
        // before the sum.
        cruise = WrappingMultiply(
            FleetUtility::GetSectorTravelTimeInSeconds(*m_services.Lock(), startSector->SectorDef,
                                                       destinationSector->Template, static_cast<float>(speed)),
            int64_t(1000));
    }
    // Counted from the first session's own clock: at 1000000, legs of 2500, 1500 and 21000 give an
    // arrival at 1025000.
    answer(WrappingAdd(WrappingAdd(WrappingAdd(ftue->CurrentTime(), leave), enter), cruise));
}

void FTUERallyRequestService::GetRallyFleetDetails(const Ref<GetFleetUnitStacksParamData>& fleets,
                                                   AnswerCallback<UnitStackListData> callback, RequestCallback) {
    // Reads the fleets straight from the local world. If the service is no world host or has no
    // galaxy, each lookup below yields null and the answer is an empty list.
    const auto host = Service().As<IFTUEWorldHost>();
    const auto galaxy = host ? host->Galaxy() : nullptr;
    auto answer = Make<UnitStackListData>();
    // The conditional produces a vector of its own, which the loop keeps alive until it ends; a
    // null parameter object gives an empty one.
    for (const auto& ref : fleets ? fleets->FleetIds : std::vector<RuntimeEntityRef>{}) {
        const auto fleet = galaxy ? galaxy->GetFleet(ref.EntityId().Id()) : nullptr;
        if (!fleet) continue;
        for (const auto& stack : fleet->Units) {
            if (!stack) continue;
            // One entry per stack, without merging: two fleets with 10 and 5 ships of the same
            // type give two entries, not one of 15.
            auto status = Make<UnitStatusData>();
            status->Unit = stack->Type;
            status->TotalActiveCount = stack->ActiveCount;
            answer->FleetStacks.push_back(status);
        }
    }
    // Sent even when no fleet was found, so the caller gets an empty list instead of silence.
    if (callback) callback(answer);
}

// The local conflict.

Ref<PlayerContributionData> FTUESectorRequestsService::ContributionIn(const String& sectorId) const {
    // Each step down to the current phase may be missing, and a null is carried along to the
    // single check at the end. The result is then null, which both callers treat as having nothing
    // to report.
    const auto host = FirstSession(m_services).As<IFTUEWorldHost>();
    const auto galaxy = host ? host->Galaxy() : nullptr;
    const auto sector = galaxy ? galaxy->GetSector(sectorId) : nullptr;
    const auto conflict = sector ? sector->Conflict : nullptr;
    const auto phase = conflict ? conflict->CurrentConflictPhaseSummary : nullptr;
    if (!phase || !phase->AttackerScore) return nullptr;
    // The script's points and the claimed planet's growth both go to the attacker's score, whichever side the
    // player is on.
    auto contribution = Make<PlayerContributionData>();
    contribution->Contribution = phase->AttackerScore->CalculateCurrentValue();
    // Copied instead of calculated a second time, so the two figures agree even if the score's
    // current value depends on the moment it is read.
    contribution->SoloContribution = contribution->Contribution;
    return contribution;
}

void FTUESectorRequestsService::GetPlayerConflictContribution(const String& sectorId, const String& /*faction*/,
                                                              AnswerCallback<PlayerContributionData> callback) {
    // Without a running phase the callback is not called at all, unlike the rally answers above,
    // which report an empty or zero result. The faction has no influence on the figure.
    if (const auto contribution = ContributionIn(sectorId); contribution && callback) callback(contribution);
}

void FTUESectorRequestsService::GetPlayerConflictPhaseContribution(const String& sectorId, const String& /*faction*/,
                                                                   AnswerCallback<PlayerContributionData> callback,
                                                                   RequestCallback /*errorCallback*/) {
    // Gives the same figure as the request for the whole conflict, since both read the score of
    // the current phase.
    if (const auto contribution = ContributionIn(sectorId); contribution && callback) callback(contribution);
}

// Other players.

Ref<IFTUEService> FTUERemotePlayerInfoService::Service() const {
    return FirstSession(m_services);
}

void FTUERemotePlayerInfoService::RequestSummary(const String& playerId, SummaryCallback callback) {
    Service()->RequestPlayerSummary(playerId,
                                    [callback](const String& id, const Ref<PlayerSummaryContentsData>& summary) {
                                        // The wrapper holds its own copy of the callback, so it
                                        // stays usable if the summary arrives after this method
                                        // has returned, and it lets a caller pass an empty one.
                                        if (callback) callback(id, summary);
                                    });
}

}  // namespace Brask
