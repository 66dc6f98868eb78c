#include "sdk_bridge/messaging/tessel_bridge_messaging_channel.h"

#include "sdk_bridge/native_call.h"

namespace Brask {

using namespace Tessel::Entries;

using Channel = TesselBridge_MessagingChannel;

template <>
struct Marshaller<Ref<TesselBridge_MessagingChannelListener>> {
    static Tessel::BridgeChannelListener To(const Ref<TesselBridge_MessagingChannelListener>& listener) {
        return {BridgeFunction<&TesselBridge_MessagingChannelListener::OnMessageReceived>(), Pin(listener).Data()};
    }
};

template <>
struct Marshaller<Channel::MutedUser> {
    static Channel::MutedUser From(const Tessel::MutedUserImpl& native, MarshalType type) {
        return {FromNative<String>(native.userId, type),
                MarshalUtility::ConvertPtrToArray<Channel::MutedBy>(native.mutedByLength, native.mutedBy, type)};
    }
};

template <>
struct Marshaller<Channel::ChannelDetails> {
    static Channel::ChannelDetails From(const Tessel::ChannelDetailsImpl& native, MarshalType type) {
        return {Make<Channel>(native.channel), MarshalUtility::ConvertPtrToArray<Channel::MutedUser>(
                                                   native.mutedUsersLength, native.mutedUsers, type)};
    }
};

template <>
struct Marshaller<Channel::FetchMembersResponse> {
    static Channel::FetchMembersResponse From(const Tessel::NativeFetchMembersResponse& native, MarshalType type) {
        return {native.totalMemberCount, native.startIndex, FromNative<StringList>(native.memberArray, type)};
    }
};

template <>
struct Marshaller<Channel::StickyMessageInfo> {
    static Channel::StickyMessageInfo From(const Tessel::StickyMessageInfoImpl& native, MarshalType type) {
        const NativeReader read{type};
        return {FromNative<Channel::MessageRef>(native.message, type), read(native.stickyAuthorPersonaId),
                read(native.stickyAuthorDisplayName), read(native.stickyTimestamp)};
    }
};

TesselBridge_MessagingChannel::TesselBridge_MessagingChannel(Tessel::Handle handle)
    : NativeHandle(handle, TesselBridge_MessagingChannel_dispose) {}

String TesselBridge_MessagingChannel::Name() const {
    return Call<String>(TesselBridge_MessagingChannel_getName, *this);
}

String TesselBridge_MessagingChannel::ChannelId() const {
    return Call<String>(TesselBridge_MessagingChannel_getId, *this);
}

TesselBridge_MessagingChannelType TesselBridge_MessagingChannel::Type() const {
    return Call<TesselBridge_MessagingChannelType>(TesselBridge_MessagingChannel_getType, *this);
}

void TesselBridge_MessagingChannel::Subscribe(const ChannelCallback& callback,
                                              const Ref<TesselBridge_MessagingChannelListener>& listener) {
    Call(TesselBridge_MessagingChannel_subscribe, *this, callback, listener);
}

void TesselBridge_MessagingChannel::Subscribe(const ChannelDetailCallback& callback,
                                              const Ref<TesselBridge_MessagingChannelListener>& listener) {
    Call(TesselBridge_MessagingChannel_subscribeWithDetails, *this, callback, listener);
}

void TesselBridge_MessagingChannel::Unsubscribe(const ChannelCallback& callback) {
    Call(TesselBridge_MessagingChannel_unsubscribe, *this, callback);
}

void TesselBridge_MessagingChannel::Leave(const ChannelCallback& callback) {
    Call(TesselBridge_MessagingChannel_leave, *this, callback);
}

void TesselBridge_MessagingChannel::SendMessage(const MessageRef& message, const SendMessageCallback& callback) {
    Call(TesselBridge_MessagingChannel_sendMessage, *this, Required(message, "message"), callback);
}

void TesselBridge_MessagingChannel::FetchMessageHistory(int32_t count, const FetchMessagesCallback& callback) {
    Call(TesselBridge_MessagingChannel_fetchMessageHistory, *this, count, callback);
}

void TesselBridge_MessagingChannel::FetchMessageHistory(int32_t count, int64_t timestamp,
                                                        const FetchMessagesCallback& callback) {
    Call(TesselBridge_MessagingChannel_fetchMessageHistoryWithTimestamp, *this, count, timestamp, callback);
}

void TesselBridge_MessagingChannel::MuteUser(const String& userId, const MuteUserCallback& callback) {
    Call(TesselBridge_MessagingChannel_muteUser, *this, userId, callback);
}

void TesselBridge_MessagingChannel::UnMuteUser(const String& userId, const MuteUserCallback& callback) {
    Call(TesselBridge_MessagingChannel_unmuteUser, *this, userId, callback);
}

void TesselBridge_MessagingChannel::MuteGroupUser(const String& userId, const MuteUserCallback& callback) {
    Call(TesselBridge_MessagingChannel_muteGroupUser, *this, userId, callback);
}

void TesselBridge_MessagingChannel::UnMuteGroupUser(const String& userId, const MuteUserCallback& callback) {
    Call(TesselBridge_MessagingChannel_unmuteGroupUser, *this, userId, callback);
}

StringList TesselBridge_MessagingChannel::GetMutedUsers() const {
    return Call<StringList>(TesselBridge_MessagingChannel_getMutedUsers, *this);
}

void TesselBridge_MessagingChannel::MuteWorldChatUser(const String& userId, const MuteUserCallback& callback) {
    Call(TesselBridge_MessagingChannel_muteWorldChatUser, *this, userId, callback);
}

void TesselBridge_MessagingChannel::UnmuteWorldChatUser(const String& userId, const MuteUserCallback& callback) {
    Call(TesselBridge_MessagingChannel_unmuteWorldChatUser, *this, userId, callback);
}

void TesselBridge_MessagingChannel::FetchWorldChatMutedUsers(const FetchWorldChatMutedUsersCallback& callback) {
    Call(TesselBridge_MessagingChannel_fetchWorldChatMutedUsers, *this, callback);
}

void TesselBridge_MessagingChannel::FetchMembers(const FetchMembersCallback& callback) {
    Call(TesselBridge_MessagingChannel_fetchMembers, *this, callback);
}

void TesselBridge_MessagingChannel::FetchMembers(FetchMembersRequest request,
                                                 const FetchMembersWithParamsCallback& callback) {
    Call(TesselBridge_MessagingChannel_fetchMembersWithParams, *this, request, callback);
}

void TesselBridge_MessagingChannel::StickMessage(const MessageRef& message, int32_t index,
                                                 const StickMessageCallback& callback) {
    Call(TesselBridge_MessagingChannel_stickMessage, *this, Required(message, "message"), index, callback);
}

void TesselBridge_MessagingChannel::UnstickMessage(int32_t index, const UnstickMessageCallback& callback) {
    Call(TesselBridge_MessagingChannel_unstickMessage, *this, index, callback);
}

void TesselBridge_MessagingChannel::FetchStickyMessages(const FetchStickyMessagesCallback& callback) {
    Call(TesselBridge_MessagingChannel_fetchStickyMessages, *this, callback);
}

void TesselBridge_MessagingChannel::SendStickyMessage(const MessageRef& message, int32_t index,
                                                      const SendMessageCallback& callback) {
    Call(TesselBridge_MessagingChannel_sendStickyMessage, *this, Required(message, "message"), index, callback);
}

}  // namespace Brask
