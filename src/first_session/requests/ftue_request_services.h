/*
 * Stands in for the server-backed request services behind the same interfaces, so callers that
 * hold an interface need not know that a first session is running. A declined method passes its
 * names to FTUEUtils::OnUnhandledServiceMethod and returns without using its callbacks, so nothing
 * may depend on an answer from it. Services that need the local world hold the service context
 * weakly. All of those but the sector service have a private Service() helper that gives them the
 * IFTUEService. Chat and friends need no context, since their fixed answers rest on members of
 * their own.
 */
#pragma once

// The offline counterparts of the request services. During the first session each one answers from the local
// world, answers at once with a fixed answer, or declines: a declined request goes nowhere and never answers.

#include "first_session/ftue_utils.h"
#include "server_api/requests/i_alliance_requests_service.h"
#include "server_api/requests/i_building_request_service.h"
#include "server_api/requests/i_consumable_requests_service.h"
#include "server_api/requests/i_faction_leadership_requests_service.h"
#include "server_api/requests/i_faction_switch_requests_service.h"
#include "server_api/requests/i_fleet_requests_service.h"
#include "server_api/requests/i_governance_requests.h"
#include "server_api/requests/i_governorship_requests_service.h"
#include "server_api/requests/i_mail_requests.h"
#include "server_api/requests/i_player_request_service.h"
#include "server_api/requests/i_rally_requests_service.h"
#include "server_api/requests/i_sector_requests_service.h"
#include "server_api/requests/i_space_node_requests_service.h"
#include "server_api/requests/i_special_project_service.h"
#include "services/account/remote_player_info_service.h"
#include "services/game/ui/hud_element_config_service.h"
#include "services/social/i_chat_service.h"
#include "services/social/i_friend_service.h"

namespace Brask {

// Both types are named here only through references, Ref results and WeakRef members, so a
// declaration is enough. Code that calls a method on either one needs the full definition.
class IFTUEService;
class IServiceContext;

/// The first session has no alliances to ask about: every request is declined.
class FTUEAllianceRequestsService final : public IAllianceRequestsService {
public:
    // Every method of this class has the same shape: the body hands over the class name and a
    // method name as literals and touches no callback. Callbacks arrive by value, so the
    // parameter's copy, with what it captured, goes away when the call ends. The compiler does not
    // check the literals, so renaming the class or a method means changing them by hand as well.
    void GetRecommendedAlliances(int pageStartIndex, AnswerCallback<RecommendedAlliancesListData> callback,
                                 RequestCallback errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEAllianceRequestsService", "GetRecommendedAlliances");
    }
    // The request data is not read, so nothing in it is checked here. An alliance name that would
    // be refused and one that would be accepted meet the same silence.
    void CreateAlliance(const Ref<CreateAllianceRequestData>& requestData,
                        AnswerCallback<AllianceCreationResultData> callback, RequestCallback errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEAllianceRequestsService", "CreateAlliance");
    }
    void JoinAlliance(const String& allianceId, AnswerCallback<AllianceJoinResultData> callback,
                      RequestCallback errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEAllianceRequestsService", "JoinAlliance");
    }
    void LeaveAlliance(AnswerCallback<AllianceLeaveResultData> callback, RequestCallback errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEAllianceRequestsService", "LeaveAlliance");
    }
    void DisbandAlliance(AnswerCallback<AllianceDisbandResultData> callback, RequestCallback errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEAllianceRequestsService", "DisbandAlliance");
    }
    void KickMember(const String& targetPlayerId, AnswerCallback<AllianceKickResultData> callback,
                    RequestCallback errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEAllianceRequestsService", "KickMember");
    }
    void PromoteMember(const String& targetPlayerId, AnswerCallback<AlliancePromoteResultData> callback,
                       RequestCallback errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEAllianceRequestsService", "PromoteMember");
    }
    // The error handler is an Action here, not the RequestCallback of the calls above. These types
    // must match the interface exactly, as `override` turns a mismatch into a compile error.
    void GetAllianceDetails(const String& allianceId, AnswerCallback<AllianceDetailsData> callback,
                            Action errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEAllianceRequestsService", "GetAllianceDetails");
    }
    // No tree is cached in this class, so `forceFetch` makes no difference: true and false end in
    // the same report.
    void GetCoalitionSupportTree(const String& allianceId, AnswerCallback<CoalitionTreeNodeData> callback,
                                 Action errorCallback, bool forceFetch) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEAllianceRequestsService", "GetCoalitionSupportTree");
    }
    void GetCoalitionDetailsSupportTree(const String& allianceId, AnswerCallback<CoalitionTreeNodeData> callback,
                                        Action errorCallback, bool forceFetch) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEAllianceRequestsService", "GetCoalitionDetailsSupportTree");
    }
    // Nothing is taken from the player's stock. `resourcesToSend` is not read, so an empty gift
    // and a large one have the same effect.
    void SendGift(const String& targetPlayerId, const std::vector<Ref<ItemWithAmountData>>& resourcesToSend,
                  AnswerCallback<ResourceGiftSendResultData> callback, RequestCallback errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEAllianceRequestsService", "SendGift");
    }
    void GetGiftETA(const String& targetPlayerId, AnswerCallback<ResourceGiftETAResultData> callback,
                    RequestCallback errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEAllianceRequestsService", "GetGiftETA");
    }
    void GetCoalitionSLEContribution(const String& allianceId, const String& sectorId,
                                     AnswerCallback<CoalitionSLEContributionResponseData> callback,
                                     Action errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEAllianceRequestsService", "GetCoalitionSLEContribution");
    }
    // There is no error handler in this signature, so a screen that asks for a summary has no
    // second path to wait for. It has to be able to stand without one.
    void GetAllianceSummary(const String& allianceId, AnswerCallback<AllianceSummaryData> callback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEAllianceRequestsService", "GetAllianceSummary");
    }
    void GetCoalitionSLELeaderBoard(const String& allianceId, const String& sectorId,
                                    AnswerCallback<CoalitionLeaderBoardViewData> callback, Action errorCallback,
                                    bool forceFetch) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEAllianceRequestsService", "GetCoalitionSLELeaderBoard");
    }
    void GetCoalitionSCELeaderBoard(const String& allianceId, const String& sectorId,
                                    AnswerCallback<CoalitionLeaderBoardViewData> callback, Action errorCallback,
                                    bool forceFetch) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEAllianceRequestsService", "GetCoalitionSCELeaderBoard");
    }
    void UpdateAlliance(const String& allianceId, const Ref<UpdateAllianceRequestData>& requestData,
                        AnswerCallback<UpdateAllianceResultData> callback, RequestCallback errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEAllianceRequestsService", "UpdateAllianceDescription");
    }
    void SupportAlliance(const String& targetAllianceId, AnswerCallback<AlliancePledgeResultData> callback,
                         Action errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEAllianceRequestsService", "SupportAlliance");
    }
    // The listener is not stored, so it hears nothing from this service and
    // RemoveJoinCoalitionListener has nothing to take out. Adding twice, or removing without
    // adding, therefore changes nothing beyond one more report.
    void AddJoinCoalitionListener(const Delegate<void(const String&)>& listener) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEAllianceRequestsService", "AddJoinCoalitionListener");
    }
    void RemoveJoinCoalitionListener(const Delegate<void(const String&)>& listener) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEAllianceRequestsService", "RemoveJoinCoalitionListener");
    }
    // Raises no leave event either: a listener passed to AddLeaveCoalitionListener is dropped just
    // like the join listeners above.
    void LeaveCoalition(AnswerCallback<AlliancePledgeResultData> callback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEAllianceRequestsService", "LeaveCoalition");
    }
    void AddLeaveCoalitionListener(const Action& listener) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEAllianceRequestsService", "AddLeaveCoalitionListener");
    }
    void RemoveLeaveCoalitionListener(const Action& listener) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEAllianceRequestsService", "RemoveLeaveCoalitionListener");
    }
    void KickAlliance(const String& allianceId, AnswerCallback<AlliancePledgeResultData> callback,
                      Action errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEAllianceRequestsService", "KickAlliance");
    }
    // Approving and declining an application end alike here, since neither changes a list. The
    // same holds for the membership pair further down.
    void ApprovePledgeApplication(const String& allianceId,
                                  AnswerCallback<CoalitionApplicationReviewResultData> callback,
                                  RequestCallback errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEAllianceRequestsService", "ApprovePledgeApplication");
    }
    void DeclinePledgeApplication(const String& allianceId,
                                  AnswerCallback<CoalitionApplicationReviewResultData> callback,
                                  RequestCallback errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEAllianceRequestsService", "DeclinePledgeApplication");
    }
    void SubmitVassalApplication(const String& coalitionId,
                                 AnswerCallback<SubmitCoalitionApplicationResultData> callback,
                                 RequestCallback errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEAllianceRequestsService", "SubmitVassalApplication");
    }
    void GetVassalApplications(const String& allianceId, AnswerCallback<CoalitionApplicationsViewData> callback,
                               Action errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEAllianceRequestsService", "GetVassalApplications");
    }
    void SubmitMembershipApplication(const String& allianceId,
                                     AnswerCallback<SubmitAllianceApplicationResultData> callback,
                                     RequestCallback errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEAllianceRequestsService", "SubmitMembershipApplication");
    }
    void GetAllianceMembershipApplications(const String& allianceId,
                                           AnswerCallback<AllianceMembershipApplicationsViewData> callback,
                                           Action errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEAllianceRequestsService", "GetAllianceMembershipApplications");
    }
    void ApproveMembershipApplication(const String& targetPlayerId,
                                      AnswerCallback<AllianceApplicationReviewResultData> callback,
                                      RequestCallback errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEAllianceRequestsService", "ApproveMembershipApplication");
    }
    void DeclineMembershipApplication(const String& targetPlayerId,
                                      AnswerCallback<AllianceApplicationReviewResultData> callback,
                                      RequestCallback errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEAllianceRequestsService", "DeclineMembershipApplication");
    }
    // Unlike the requests above, this takes in data that has already arrived. Both vectors are
    // left unread, so summaries and trees handed over here are not kept for a later
    // GetAllianceSummary or GetCoalitionSupportTree.
    void OnReceivedAllianceViewData(const std::vector<Ref<AllianceSummaryData>>& allianceSummaries,
                                    const std::vector<Ref<CoalitionTreeResponseData>>& coalitionTrees) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEAllianceRequestsService", "OnReceivedAllianceViewData");
    }
};

/// Builds, rushes and trains in the local base; the other building requests are declined.
class FTUEBuildingRequestService final : public IBuildingRequestService {
public:
    // Takes the context by reference, so there is one to start with, but keeps it weakly: the
    // service does not prolong the context's life, and no ownership cycle arises if the context
    // holds this service. `explicit` stops a context from being turned silently into a service.
    explicit FTUEBuildingRequestService(IServiceContext& services) : m_services(&services) {}

    // The signature has no callback, so the call itself tells the caller nothing about success;
    // the outcome has to be read from the base. Moving and deleting are declined below, so a slot
    // chosen here cannot be corrected through this service.
    void CreateBuilding(const String& building, int slotId) override;
    void DeleteBuilding(const EntityId& buildingId) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEBuildingRequestService", "DeleteBuilding");
    }
    void UpgradeBuilding(const EntityId& buildingId, bool instant) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEBuildingRequestService", "UpgradeBuilding");
    }
    // Works although UpgradeBuilding is declined: this service can rush work on a building but
    // cannot begin an upgrade itself, whether `instant` is set or not.
    void RushUpgradeBuilding(const EntityId& buildingId) override;
    void MoveBuilding(const EntityId& buildingId, int slotId) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEBuildingRequestService", "MoveBuilding");
    }
    // Training begun here can be neither cancelled nor rushed through this service, because both
    // calls are declined below. The unit, `count` and `instantPurchase` therefore have to be right
    // when this is called.
    void TrainUnit(const EntityId& buildingId, const String& unit, int count, bool instantPurchase) override;
    void CancelTraining(const EntityId& buildingId) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEBuildingRequestService", "CancelTraining");
    }
    void RushTraining(const EntityId& buildingId) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEBuildingRequestService", "RushTraining");
    }

private:
    // The way into the local world for the methods that are carried out. No member stores the
    // result, so it is obtained through the context when needed, and the Ref returned keeps the
    // service alive while the caller works with it.
    Ref<IFTUEService> Service() const;

    // Can come up empty once the context is gone, so it has to be resolved at each use. Keeping a
    // strong reference in its place would tie the context's life to this service.
    WeakRef<IServiceContext> m_services;
};

/// The first session has no chat: it stays disconnected, lists nothing and declines the rest.
class FTUEChatService final : public IChatService {
public:
    // Calling this does not lead to a connected state, so a caller must not loop or block until
    // IsConnected turns true.
    void Connect() override;
    bool IsConnected() const override;
    void Disconnect() override;
    // This overload and the one with an ErrorCallback report the same name, so a report alone does
    // not tell which of the two was called.
    void UnsubscribeFromChannel(const String& channelId) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEChatService", "UnsubscribeFromChannel");
    }
    void SubscribeToChannel(const String& channelId, ErrorCallback callback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEChatService", "SubscribeToChannel");
    }
    void UnsubscribeFromChannel(const String& channelId, ErrorCallback callback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEChatService", "UnsubscribeFromChannel");
    }
    // `callback` is not run, not even to say that no room was found. That differs from
    // FindChannelWithName and FindChannelWithId, which give their result as a return value.
    void FindWorldChatRoom(const String& roomName, ChannelCallback callback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEChatService", "FindWorldChatRoom");
    }
    // The text is dropped and not added to m_chatMessages, so the sender's own line does not turn
    // up there as an echo.
    void SendMessage(const String& channelId, const String& message) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEChatService", "SendMessage");
    }
    void FetchMessageHistory(const String& channelId, int count) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEChatService", "FetchMessageHistory");
    }
    void InitiateChat(const std::vector<String>& users) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEChatService", "InitiateChat");
    }
    // The class has no member that could hold such a listener, so registering one leads to no
    // later notification and unregistering has nothing to look up. Mute list listeners are the
    // exception, as they have an event of their own.
    void RegisterChatServiceListener(const Ref<IChatServiceListener>& listener) override;
    void UnregisterChatServiceListener(const Ref<IChatServiceListener>& listener) override;
    void RegisterChatChannelListener(const ChatChannel& channel, const Ref<IChatChannelListener>& listener) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEChatService", "RegisterChatChannelListener");
    }
    void UnregisterChatChannelListener(const ChatChannel& channel, const Ref<IChatChannelListener>& listener) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEChatService", "UnregisterChatChannelListener");
    }
    // With no channels listed there is nothing to find. Callers should go by the returned bool and
    // not by what `channel` holds afterwards, since that is the caller's own object passed in by
    // reference.
    bool FindChannelWithName(const String& name, ChatChannel& channel) const override;
    bool FindChannelWithId(const String& id, ChatChannel& channel) const override;
    Ref<ChatMessageList> GetMessageList(const ChatChannel& channel) override;
    // Returns a reference, so the vector behind it has to outlive the call. m_noChannels is there
    // for that; a local empty vector would leave the caller with a dangling reference.
    const std::vector<ChatChannel>& Channels() const override;
    void FetchChannelList(Action callback) override;
    void LeaveChatRoom(const String& roomId) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEChatService", "LeaveChatRoom");
    }
    void SawChatRoom(const String& roomId) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEChatService", "SawChatRoom");
    }
    void Create1on1ChatRoom(const String& playerId, Create1on1ChatCallback callback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEChatService", "Create1on1ChatRoom");
    }
    // Neither the language nor `autoTranslate` is stored and neither callback runs. A settings
    // screen must not keep its controls locked until one of them does.
    void SetChatLanguage(Language language, bool autoTranslate, Action successCallback,
                         ErrorCallback errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEChatService", "SetChatLanguage");
    }
    void MutePlayer(const String& personaId, const RuntimeEntityRef& mutedPlayer) override;
    void UnmutePlayer(const RuntimeEntityRef& mutedPlayer) override;
    // There is no handle or token for a listener: RemoveMuteListChangedListener gets nothing but
    // the callback to go by. The caller therefore has to keep the callback it added if it wants to
    // remove it later.
    void AddMuteListChangedListener(const MuteListChangedCallback& callback) override;
    void RemoveMuteListChangedListener(const MuteListChangedCallback& callback) override;

private:
    // One list made together with the service, so there is a list to hand out from the first call
    // on. It is not split by channel: a message added to it would show for each channel that was
    // given this list.
    Ref<ChatMessageList> m_chatMessages = Make<ChatMessageList>();
    // Const, so it stays empty as long as the service lives and no method can add a channel to it.
    // A const member also means that one service object cannot be assigned over another.
    const std::vector<ChatChannel> m_noChannels;
    // Passes both arguments by const reference. A listener that needs the id or the list after it
    // returns has to take its own copy or Ref, as the references are meant for the length of the
    // notification.
    Event<const EntityId&, const Ref<MuteListData>&> m_muteListChangedEvent;
};

/// Uses rush items on the local world; other consumables cannot be used.
class FTUEConsumableRequestsService final : public IConsumableRequestsService {
public:
    explicit FTUEConsumableRequestsService(IServiceContext& services) : m_services(&services) {}

    // Being const, the check leaves the service's own members unchanged and can be asked
    // repeatedly, for example while a button is shown. `reason` is an output that belongs to a
    // refusal, so it should be read only when the result is false.
    bool CanUseConsumable(const Ref<ConsumableData>& consumable, ConsumableTargetEntityType targetType,
                          const EntityId& targetEntity, const Map<String, String>& parameters,
                          String& reason) const override;
    // Takes the target as a String where CanUseConsumable takes an EntityId, so a caller that
    // checks first hands over the same target in two forms. The error handler carries a text while
    // success carries nothing, so what the item did has to be read from the world.
    void UseConsumable(const String& consumableName, ConsumableTargetEntityType targetEntityType,
                       const String& targetEntityId, const Map<String, String>& parameters, int quantity,
                       Action successCallback, Delegate<void(const String&)> errorCallback) override;

private:
    // Const so that CanUseConsumable, which is const itself, can reach the local world through it.
    Ref<IFTUEService> Service() const;

    WeakRef<IServiceContext> m_services;
};

/// Leaderboards do not exist in the first session: declined.
class FTUEFactionLeadershipRequestsService final : public IFactionLeadershipRequestsService {
public:
    // Paging makes no difference: a `startIndex` of 0 and one of 50 are declined alike. A list
    // that loads its next page when the previous one arrives never gets past the first request.
    void GetLeaderboard(int startIndex, AnswerCallback<LeaderBoardAllianceViewData> callback,
                        RequestCallback errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEFactionLeadershipRequestsService", "GetLeaderboard");
    }
    void GetBreakdown(const String& id, AnswerCallback<FactionLeadershipEntryBreakdownData> callback,
                      RequestCallback errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEFactionLeadershipRequestsService", "GetBreakdown");
    }
    void GetUnalignedLeaderboard(int startIndex, AnswerCallback<LeaderboardPlayerViewData> callback,
                                 RequestCallback errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEFactionLeadershipRequestsService", "GetUnalignedLeaderboard");
    }
};

/// The first session keeps its faction: declined.
class FTUEFactionSwitchRequestsService final : public IFactionSwitchRequestsService {
public:
    // The interface offers no callback, so the unchanged faction is all a caller can observe. A
    // confirmation dialog has to close on its own.
    void RequestFactionSwitch() override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEFactionSwitchRequestsService", "RequestFactionSwitch");
    }
};

/// Fleet orders, carried out on the local world. Results come as pushed data, not as answers.
class FTUEFleetRequestsService final : public IFleetRequestsService {
public:
    explicit FTUEFleetRequestsService(IServiceContext& services) : m_services(&services) {}

    // The context comes in as a parameter and is also held in m_services; Service() takes no
    // argument, so it works from the stored one. `units` has one entry for each key, so amounts of
    // the same unit must be added up first: stacks of 10 and 5 go in as a single 15. Code that
    // needs the new fleet should watch the pushed fleet data and not hang its next step on
    // `callback`.
    void CreateFleet(IServiceContext& services, const EntityId& destNode, const EntityId& commander,
                     const Map<String, int64_t>& units, bool autoReturn,
                     AnswerCallback<FleetOperationsResultData> callback) override;
    void SendFleet(IServiceContext& services, const EntityId& fleetId, const EntityId& destNode,
                   AnswerCallback<FleetOperationsResultData> callback) override;
    // Aims a fleet that already exists at another node, so the id has to come from fleet data
    // received earlier. The new course shows in the fleet's pushed data.
    void RedirectFleet(IServiceContext& services, const EntityId& fleetId, const EntityId& destinationNodeId,
                       AnswerCallback<FleetOperationsResultData> callback) override;
    // Names a fleet but no destination, so on its own it cannot redirect anything; the destination
    // travels with RedirectFleet.
    void AddRedirectFleetActiveRequest(IServiceContext& services, const EntityId& fleetId) override;
    // `callback` is an Action and brings no result data, so even a caller that is told of success
    // has to take the fleet's new state from the pushed data. Error and failure have separate
    // handlers of the same type, which makes their order easy to swap without a compile error.
    void RecallFleet(IServiceContext& services, const EntityId& fleetId, Action callback, RequestCallback errorCallback,
                     RequestCallback failureCallback) override;
    void RushFleet(IServiceContext& services, const EntityId& fleetId) override;
    // Has the same signature as RushFleet, so calling one in place of the other compiles without
    // complaint.
    void DevRushFleet(IServiceContext& services, const EntityId& fleetId) override;

private:
    Ref<IFTUEService> Service() const;

    WeakRef<IServiceContext> m_services;
};

/// The first session has no friends: every change succeeds at once and every list is empty.
class FTUEFriendService final : public IFriendService {
public:
    void Connect() override;
    bool IsConnected() const override;
    void Disconnect() override;
    void RegisterFriendServiceListener(const Ref<IFriendServiceListener>& listener) override;
    void UnregisterFriendServiceListener(const Ref<IFriendServiceListener>& listener) override;
    // Success comes at once, so `success` can run before this call returns. A caller must have its
    // own state ready beforehand and must not assume that the handler runs later. Nothing is
    // recorded, because the only member is a const list.
    void DeleteFriend(const String& personaId, Action success, ErrorCallback error) override;
    // Succeeds, yet leaves no trace: after an invitation GetOutgoingFriendInvites still has 0
    // entries and IsPendingOutgoingInvite has nothing to match. A screen that wants to show the
    // invitation as sent has to remember that itself.
    void SendInvitation(const String& personaId, Action success, ErrorCallback error) override;
    void CancelOutboundInvitation(const String& personaId, Action success, ErrorCallback error) override;
    void AcceptInvitation(const String& personaId, Action success, ErrorCallback error) override;
    void DeclineInvitation(const String& personaId, Action success, ErrorCallback error) override;
    void BlockUser(const String& personaId, Action success, ErrorCallback error) override;
    void UnblockUser(const String& personaId, Action success, ErrorCallback error) override;
    // A refresh cannot change what the getters return, so a view redrawn from `success` shows the
    // same empty list as before. The refreshes of invitations and blocked players work out the
    // same way.
    void RefreshFriends(Action success, ErrorCallback error) override;
    void RefreshInvites(Action success, ErrorCallback error) override;
    void RefreshOutgoingInvites(Action success, ErrorCallback error) override;
    void RefreshBlockedPlayers(Action success, ErrorCallback error) override;
    const FriendList& GetFriends() const override;
    const FriendList& GetFriendInvites() const override;
    const FriendList& GetOutgoingFriendInvites() const override;
    const FriendList& GetBlockedList() const override;
    // The overloads differ in the kind of id, entity or persona. With empty lists there is nothing
    // for either to match, so callers end up on their path for strangers.
    bool IsFriend(const EntityId& playerId) const override;
    bool IsFriend(const String& personaId) const override;
    bool IsPendingOutgoingInvite(const EntityId& playerId) const override;
    bool IsPendingOutgoingInvite(const String& personaId) const override;
    bool IsPendingIncomingInvite(const EntityId& playerId) const override;
    bool IsPendingIncomingInvite(const String& personaId) const override;

private:
    // The only state of this service. The list getters return const references and so need a list
    // that outlives the call, which a member provides. Const keeps the lists empty: dropping it
    // would let a later change add entries that the getters might share.
    const FriendList m_empty;
};

/// Governors do not exist in the first session: declined.
class FTUEGovernanceRequests final : public IGovernanceRequests {
public:
    // `services` is part of the interface and stays unused, which is why this class needs neither
    // a constructor nor a stored context.
    void AppointPlanetaryGovernor(IServiceContext& services, const String& sectorId, const String& spaceNodeId,
                                  const String& incomingGovernor,
                                  AnswerCallback<AppointPlanetaryGovernorResultData> callback,
                                  RequestCallback errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEGovernanceRequests", "AppointPlanetaryGovernor");
    }
    void GetPlanetaryGovernorCandidates(IServiceContext& services, const String& sectorId, int startIndex,
                                        AnswerCallback<LeaderBoardAllianceViewData> callback,
                                        RequestCallback errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEGovernanceRequests", "GetPlanetaryGovernorCandidates");
    }
    void GetPlanetaryGovernorCandidatesFromCoalition(IServiceContext& services, const String& sectorId,
                                                     AnswerCallback<LeaderBoardAllianceViewData> callback,
                                                     RequestCallback errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEGovernanceRequests", "GetPlanetaryGovernorCandidatesFromCoalition");
    }
    void KickPlanetaryGovernor(IServiceContext& services, const String& spaceNodeId,
                               AnswerCallback<KickPlanetaryGovernorResultData> callback,
                               RequestCallback errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEGovernanceRequests", "KickPlanetaryGovernor");
    }
};

/// Governorships do not exist in the first session: declined.
class FTUEGovernorshipRequestsService final : public IGovernorshipRequestsService {
public:
    // Leaves the offer as it was. Accepting and declining both end without a
    // GovernorshipReplyResultData and without an error, so the dialog that asked cannot wait for
    // either before it closes.
    void AcceptOffer(const String& governorshipId, AnswerCallback<GovernorshipReplyResultData> callback,
                     RequestCallback errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEGovernorshipRequestsService", "AcceptOffer");
    }
    void DeclineOffer(const String& governorshipId, AnswerCallback<GovernorshipReplyResultData> callback,
                      RequestCallback errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEGovernorshipRequestsService", "DeclineOffer");
    }
};

/// The first session has no mail: declined.
class FTUEMailRequestsService final : public IMailRequests {
public:
    // No call of the mail interface has a callback, so to the caller a declined one looks just
    // like one that was sent. Flags a client has already changed on its side, such as read or
    // saved, are not set back from here.
    void DeleteMessage(IServiceContext& services, const String& messageId) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEMailRequestsService", "DeleteMessage");
    }
    void SetReadMessage(IServiceContext& services, const String& messageId, bool read) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEMailRequestsService", "SetReadMessage");
    }
    void SetSaveMessage(IServiceContext& services, const String& messageId, bool saved) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEMailRequestsService", "SetSaveMessage");
    }
    void SetReceivedByClient(IServiceContext& services, const String& messageId, bool received) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEMailRequestsService", "SetReceivedByClient");
    }
    // Grants nothing: the message is not looked up, so its gifts do not reach the player through
    // this call.
    void ClaimGifts(IServiceContext& services, const String& messageId) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEMailRequestsService", "ClaimGifts");
    }
};

/// Tasks and history events of the local player; the other player requests are declined.
class FTUEPlayerRequestService final : public IPlayerRequestService {
public:
    explicit FTUEPlayerRequestService(IServiceContext& services) : m_services(&services) {}

    void RecruitCommander(const String& templateName, const String& name, const String& race,
                          const String& avatar) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEPlayerRequestService", "RecruitCommander");
    }
    void ApplyCommanderSkillPoint(const EntityId& commanderId, const String& expertise, const String& node) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEPlayerRequestService", "ApplyCommanderSkillPoint");
    }
    void ResetCommanderExpertise(const EntityId& commanderId, const String& expertise) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEPlayerRequestService", "ResetCommanderExpertise");
    }
    // Starting, rushing and completing are all declined, so no operation changes its state through
    // this service.
    void CompleteOperation(const EntityId& operationId) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEPlayerRequestService", "CompleteOperation");
    }
    void RushOperation(const EntityId& operationId) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEPlayerRequestService", "RushOperation");
    }
    void StartOperation(const EntityId& operationId) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEPlayerRequestService", "StartOperation");
    }
    // Names the task by its template and not by an EntityId as the operations above do, so two
    // tasks of one template could not be told apart here. There is no callback; whether the task
    // was collected shows in the player's data.
    void CollectTask(const String& taskTemplate) override;
    // The units stay, whatever `unitNum` says. It is not read, so zero or a negative number is not
    // singled out as an error.
    void DestroyUnits(const String& unitName, int unitNum, AnswerCallback<DestroyUnitsResultData> callback,
                      RequestCallback errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEPlayerRequestService", "DestroyUnits");
    }
    // Carried out and not declined, so callers can leave their history calls in place during the
    // first session. No callback follows, so code that depends on the event having been recorded
    // has to look at the local player.
    void RecordPlayerHistoryEvent(PlayerHistoryEvent eventId, const String& subKey, int count) override;
    // No research begins here, so InstantRushResearch below has nothing of this service's making
    // to rush. A caller must not show a running timer on the strength of this call.
    void StartResearch(const EntityId& researchBuildingId, const String& researchTableName,
                       const String& researchItemName, bool instant) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEPlayerRequestService", "StartResearch");
    }
    void InstantRushResearch(const EntityId& researchBuildingId) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEPlayerRequestService", "InstantRushResearch");
    }
    // Not even an empty date is sent back. The caller has to tell "no date" from "no answer"
    // itself, and should treat the second as the normal case here.
    void GetTimeOfGeneratedResourceCount(const String& itemName, int64_t amount,
                                         AnswerCallback<NullableDateLongData> callback,
                                         RequestCallback errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEPlayerRequestService", "GetTimeOfGeneratedResourceCount");
    }
    // Takes no price and gives no item, since neither `storeItem` nor `quantity` is read. A
    // purchase button that is disabled until an answer comes would stay disabled.
    void PurchaseItem(const String& storeItem, int quantity, AnswerCallback<PurchaseItemResultData> callback,
                      RequestCallback errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEPlayerRequestService", "PurchaseItem");
    }
    void GetSLEPrizeTrackContribution(const String& playerId, const String& sectorId,
                                      AnswerCallback<SLEPrizeTrackContributionData> callback,
                                      RequestCallback errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEPlayerRequestService", "GetSLEPrizeTrackContribution");
    }
    // The ingredients are not read and so are not used up. PreviewCraftRarities is declined too,
    // so a crafting screen gets neither odds nor a result.
    void CraftUnitModification(const String& blueprint, const Ref<BlueprintIngredientListData>& ingredients,
                               AnswerCallback<CraftBlueprintResultData> callback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEPlayerRequestService", "CraftUnitModification");
    }
    void PreviewCraftRarities(const String& blueprint, const Ref<BlueprintIngredientListData>& ingredients,
                              AnswerCallback<PreviewCraftBlueprintResponseData> callback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEPlayerRequestService", "PreviewCraftRarities");
    }
    void UpdateInventoryMetaInfo(const Ref<ItemMetaInfoSummaryData>& metaInfo) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEPlayerRequestService", "UpdateInventoryMetaInfo");
    }
    // `callback` is a bare continuation without a result. It is not run, so a step chained to it
    // does not take place in the first session.
    void RemoveRemoteDeployment(Action callback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEPlayerRequestService", "RemoveRemoteDeployment");
    }
    // A notification, not a request: it has no effect here beyond the report, so work that should
    // follow a login must be started elsewhere.
    void OnPlayerLoggedIn() override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEPlayerRequestService", "OnPlayerLoggedIn");
    }
    void GetRecommendedBaseRelocationTargetsAtTier(int minimumSectorTier,
                                                   AnswerCallback<RecommendedRelocationTargetsResultData> callback,
                                                   RequestCallback errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEPlayerRequestService", "GetRecommendedBaseRelocationTargetsAtTier");
    }
    void GetRecommendedBaseRelocationTargets(AnswerCallback<RecommendedRelocationTargetsResultData> callback,
                                             RequestCallback errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUEPlayerRequestService", "GetRecommendedBaseRelocationTargets");
    }

private:
    Ref<IFTUEService> Service() const;

    WeakRef<IServiceContext> m_services;
};

/// Joins the scripted rallies of the local galaxy and times the way there; the rest is declined.
class FTUERallyRequestService final : public IRallyRequestsService {
public:
    explicit FTUERallyRequestService(IServiceContext& services) : m_services(&services) {}

    // The player can open no rally of their own through this service, neither with an existing
    // fleet here nor with a new one in CreateRallyWithNewFleet. A rally id to join therefore has
    // to come from the local galaxy.
    void CreateRally(const String& fleetId, const String& destinationNodeId, RallyType type,
                     AnswerCallback<RallyCreateResultData> callback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUERallyRequestService", "CreateRally");
    }
    // For a fleet that already exists. Unlike JoinRallyWithNewFleet it has no error handler, so
    // `callback` with its RallyJoinResultData is the one channel through which a join could be
    // reported as failed.
    void JoinRally(const String& rallyId, const String& fleetId, AnswerCallback<RallyJoinResultData> callback) override;
    // Used when there is no fleet id yet: the fleet is described by its creation parameters, and
    // creating it and joining the rally are one request. Splitting this into CreateFleet and
    // JoinRally would not be the same, since CreateFleet's result comes as pushed data and the id
    // is not at hand for the join.
    void JoinRallyWithNewFleet(const String& rallyId, const Ref<FleetCreateParamsData>& fleetCreateParams,
                               AnswerCallback<RallyJoinResultData> callback, RequestCallback errorCallback) override;
    void CreateRallyWithNewFleet(const String& destinationNodeId, RallyType type,
                                 const Ref<FleetCreateParamsData>& fleetCreateParams,
                                 AnswerCallback<RallyCreateResultData> callback,
                                 RequestCallback errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUERallyRequestService", "CreateRallyWithNewFleet");
    }
    void CancelRally(const String& rallyId) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUERallyRequestService", "CancelRally");
    }
    // Neither launching nor cancelling can be done from here, so a fleet that has joined cannot
    // send the rally off early or call it off through this service.
    void LaunchRally(const String& rallyId) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUERallyRequestService", "LaunchRally");
    }
    // The speed comes from the caller and not from a fleet, as no fleet id is passed. If the
    // fleet's make-up changes and its speed with it, an earlier answer no longer holds and the
    // time has to be asked for again.
    void GetETAToPoi(const String& startPoi, const String& destinationPoi, int64_t speed,
                     AnswerCallback<ETAToRallyResultData> callback) override;
    /// The ships of the local galaxy's fleets asked about, as the game server counts them for a rally's screens.
    void GetRallyFleetDetails(const Ref<GetFleetUnitStacksParamData>& fleets,
                              AnswerCallback<UnitStackListData> callback, RequestCallback errorCallback) override;

    /// Milliseconds to fly `distance` in a sector at `speed`, truncated; negative for a negative distance.
    static int64_t GetInSectorTravelDistance(float distance, int64_t speed, const Ref<SectorDefinitionData>& sector);

private:
    Ref<IFTUEService> Service() const;

    // Serves the instance methods. The static travel calculation has no object to take a context
    // from, which is why it is given the sector definition as an argument.
    WeakRef<IServiceContext> m_services;
};

/// The one other player of the first session is the rally owner; only their summary is answered.
class FTUERemotePlayerInfoService final : public IRemotePlayerInfoService {
public:
    explicit FTUERemotePlayerInfoService(IServiceContext& services) : m_services(&services) {}

    // A caller that passes the id of somebody other than the rally owner must not count on
    // `callback`, so a name or portrait needs a default that can stay.
    void RequestSummary(const String& playerId, SummaryCallback callback) override;
    // Differs from GetBraskIdsByPersonaIds in the type of its callback, while the persona ids go
    // in the same way. Neither is answered, not even for an empty list.
    void GetBraskIdsFromPersonaIds(const std::vector<String>& personaIds, PlayersCallback callback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUERemotePlayerInfoService", "GetBraskIdsFromPersonaIds");
    }
    void GetBraskIdsByPersonaIds(const std::vector<String>& personaIds, PlayersByPersonaCallback callback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUERemotePlayerInfoService", "GetBraskIdsByPersonaIds");
    }
    void RequestMetricsSummary(const String& playerId, MetricsCallback callback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUERemotePlayerInfoService", "RequestMetricsSummary");
    }
    void RequestPersonaIdFromPlayerId(const String& playerId, Delegate<void(const String&)> callback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUERemotePlayerInfoService", "RequestPersonaIdFromPlayerId");
    }

private:
    Ref<IFTUEService> Service() const;

    WeakRef<IServiceContext> m_services;
};

/// Conflict and leadership boards do not exist in the first session: declined. The player's contribution to the
/// local conflict is answered from it: the player's side is the only one that scores, so the player's points are
/// the points the conflict holds.
class FTUESectorRequestsService final : public ISectorRequestsService {
public:
    explicit FTUESectorRequestsService(IServiceContext& services) : m_services(&services) {}

    // The points need no splitting up: if the conflict holds 300 points, the player's contribution
    // is 300. In a sector without a conflict `callback` is not run, so the caller sees no answer
    // and not a contribution of 0.
    void GetPlayerConflictContribution(const String& sectorId, const String& faction,
                                       AnswerCallback<PlayerContributionData> callback) override;
    // ContributionIn takes a sector and no phase, so a phase request has the same points to draw
    // on as the total above. While the conflict holds 300 points, both figures are 300.
    void GetPlayerConflictPhaseContribution(const String& sectorId, const String& faction,
                                            AnswerCallback<PlayerContributionData> callback,
                                            RequestCallback errorCallback) override;
    // The three Fetch calls for leaderboards have no error handler, so a board that waits for its
    // first page must be able to remain empty.
    void FetchSectorConflictEventTotalLeaderboard(const String& sectorId, const String& faction, int startIndex,
                                                  AnswerCallback<SectorLeaderboardData> callback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUESectorRequestsService", "FetchSectorConflictEventTotalLeaderboard");
    }
    void FetchSectorConflictEventPhaseLeaderboard(const String& sectorId, const String& faction, int startIndex,
                                                  AnswerCallback<SectorLeaderboardData> callback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUESectorRequestsService", "FetchSectorConflictEventPhaseLeaderboard");
    }
    void FetchSectorLeadershipEventLeaderboard(const String& sectorId, const String& faction, int startIndex,
                                               AnswerCallback<SectorLeaderboardData> callback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUESectorRequestsService", "FetchSectorLeadershipEventLeaderboard");
    }
    // Asks about a given player, whereas the conflict calls above have no player id and speak for
    // the local player. Three handlers are passed in and none of them is run.
    void GetPlayerSLEContribution(const String& sectorId, const String& faction, const String& playerId,
                                  AnswerCallback<PlayerContributionData> callback, RequestCallback errorCallback,
                                  RequestCallback failureCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUESectorRequestsService", "GetPlayerSLEContribution");
    }

private:
    /// The local sector's conflict points, or null (and nothing answered) for a sector without a conflict.
    Ref<PlayerContributionData> ContributionIn(const String& sectorId) const;

    // This class has no Service() helper, so ContributionIn has to start from this reference
    // itself, and has to resolve it on each request.
    WeakRef<IServiceContext> m_services;
};

/// Fleet power boards do not exist in the first session: declined.
class FTUESpaceNodeRequestsService final : public ISpaceNodeRequestsService {
public:
    // `id` is not looked up, so an existing node and an unknown one are declined alike.
    void GetFleetPowerLeaderboards(const String& id, int startIndex,
                                   AnswerCallback<LeaderBoardFleetPowerViewMapData> callback,
                                   RequestCallback errorCallback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUESpaceNodeRequestsService", "GetFleetPowerLeaderboards");
    }
};

/// Special projects do not exist in the first session: declined.
class FTUESpecialProjectService final : public ISpecialProjectService {
public:
    // Keeps no flag for the project, so a marker that shows it as new is not cleared by this call.
    void MarkSpecialProjectViewed(const String& specialProjectId) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUESpecialProjectService", "MarkSpecialProjectViewed");
    }
    // Declined before `startIndex` is looked at, so an index out of range is not told apart from a
    // good one.
    void FetchSpecialProjectLeaderboard(const String& specialProjectId, int startIndex,
                                        AnswerCallback<LeaderboardPlayerViewData> callback) override {
        FTUEUtils::OnUnhandledServiceMethod("FTUESpecialProjectService", "FetchSpecialProjectLeaderboard");
    }
};

}  // namespace Brask
