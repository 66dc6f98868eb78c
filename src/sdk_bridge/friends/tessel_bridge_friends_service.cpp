#include "sdk_bridge/friends/tessel_bridge_friends_service.h"

#include "sdk_bridge/native_call.h"

namespace Brask {

using namespace Tessel::Entries;

template <>
struct Marshaller<TesselBridge_TesselConsolidatedFriend> {
    static TesselBridge_TesselConsolidatedFriend From(const Tessel::NativeConsolidatedFriend& native,
                                                      MarshalType type) {
        const NativeReader read{type};
        return {read(native.displayName), read(native.personaId), read(native.userId),  read(native.extRef),
                read(native.avatarURL),   native.shareable != 0,  read(native.platform)};
    }
};

String TesselBridge_TesselConsolidatedFriend::ToString() const {
    return Format(
        "displayName: {0}\npersonaId: {1}\nuserId: {2}\nextRef: {3}\navatarURL: {4}\nplatform: {5}\nshareable: {6}",
        displayName, personaId, userId, extRef, avatarURL, platform, shareable);
}

TesselBridge_FriendsUser::TesselBridge_FriendsUser(Tessel::Handle handle)
    : NativeHandle(handle, TesselBridge_FriendsUser_dispose) {}

String TesselBridge_FriendsUser::UserId() const {
    return Call<String>(TesselBridge_FriendsUser_getUserId, *this);
}

String TesselBridge_FriendsUser::DisplayName() const {
    return Call<String>(TesselBridge_FriendsUser_getDisplayName, *this);
}

void TesselBridge_FriendsService::FetchConsolidatedFriendList(const StringList& parameters,
                                                              const ConsolidatedFriendsListCallback& callback) {
    Call(TesselBridge_FriendsService_fetchConsolidatedFriendList, parameters, callback);
}

void TesselBridge_FriendsService::FetchFriendList(int32_t startIndex, int32_t count, bool withDisplayNames,
                                                  const UserListCallback& callback) {
    Call(TesselBridge_FriendsService_fetchFriendList, startIndex, count, withDisplayNames, callback);
}

void TesselBridge_FriendsService::FetchInboundInvitations(int32_t startIndex, int32_t count, bool withDisplayNames,
                                                          const UserListCallback& callback) {
    Call(TesselBridge_FriendsService_fetchInboundInvitations, startIndex, count, withDisplayNames, callback);
}

void TesselBridge_FriendsService::FetchOutboundInvitations(int32_t startIndex, int32_t count, bool withDisplayNames,
                                                           const UserListCallback& callback) {
    Call(TesselBridge_FriendsService_fetchOutboundInvitations, startIndex, count, withDisplayNames, callback);
}

void TesselBridge_FriendsService::FetchBlockedUserList(int32_t startIndex, int32_t count, bool withDisplayNames,
                                                       const UserListCallback& callback) {
    Call(TesselBridge_FriendsService_fetchBlockedUserList, startIndex, count, withDisplayNames, callback);
}

void TesselBridge_FriendsService::CheckFriendship(const String& userId, const CheckFriendshipCallback& callback) {
    Call(TesselBridge_FriendsService_checkFriendship, userId, callback);
}

void TesselBridge_FriendsService::SendInvitation(const String& userId, const GenericCallback& callback) {
    Call(TesselBridge_FriendsService_sendInvitation, userId, callback);
}

void TesselBridge_FriendsService::CancelOutboundInvitation(const String& userId, const GenericCallback& callback) {
    Call(TesselBridge_FriendsService_cancelOutboundInvitation, userId, callback);
}

void TesselBridge_FriendsService::AcceptInvitation(const String& userId, const GenericCallback& callback) {
    Call(TesselBridge_FriendsService_acceptInvitation, userId, callback);
}

void TesselBridge_FriendsService::DeclineInvitation(const String& userId, const GenericCallback& callback) {
    Call(TesselBridge_FriendsService_declineInvitation, userId, callback);
}

void TesselBridge_FriendsService::DeleteFriend(const String& userId, const GenericCallback& callback) {
    Call(TesselBridge_FriendsService_deleteFriend, userId, callback);
}

void TesselBridge_FriendsService::BlockUser(const String& userId, const GenericCallback& callback) {
    Call(TesselBridge_FriendsService_blockUser, userId, callback);
}

void TesselBridge_FriendsService::UnblockUser(const String& userId, const GenericCallback& callback) {
    Call(TesselBridge_FriendsService_unblockUser, userId, callback);
}

void TesselBridge_FriendsService::FetchFriendRecommendations(int32_t pageSize, const String& recommendationModel,
                                                             const FriendRecommendationsCallback& callback) {
    Call(TesselBridge_FriendsService_fetchFriendRecommendations, pageSize, recommendationModel, callback);
}

void TesselBridge_FriendsService::HideFriendRecommendation(const String& userId,
                                                           const FriendRecommendationsCallback& callback) {
    Call(TesselBridge_FriendsService_hideFriendRecommendation, userId, callback);
}

}  // namespace Brask
