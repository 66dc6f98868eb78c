/*
 * Implements the messaging service as thin calls into the SDK, preceded by the conversions that
 * its callbacks and requests need. Arguments go through `Call` to a native entry point, and
 * results come back later through the delegate, where the `Marshaller` specialisations rebuild
 * them as C++ structs. The notification listener goes the other way, from a C++ object to a native
 * set of functions and data. No connection state is kept here, so the order of connecting,
 * fetching and disconnecting is up to the caller.
 */
#include "sdk_bridge/messaging/tessel_bridge_messaging_service.h"

#include "sdk_bridge/native_call.h"

namespace Brask {

using namespace Tessel::Entries;

using Messaging = TesselBridge_MessagingService;

// The specialisations stand above the methods because C++ requires each one to be declared before
// the first use that would instantiate it.
template <>
struct Marshaller<Ref<TesselBridge_MessagingNotificationListener>> {
    // Builds the native form of the listener: one bridge function for each virtual method, and the
    // pinned object as the data they work on. The functions are given by position, so the two must
    // stay in the order of the native struct.
    static Tessel::BridgeMessagingNotificationListener To(
        const Ref<TesselBridge_MessagingNotificationListener>& listener) {
        return {BridgeFunction<&TesselBridge_MessagingNotificationListener::OnConnectionError>(),
                BridgeFunction<&TesselBridge_MessagingNotificationListener::OnDisconnect>(), Pin(listener).Data()};
    }
};

template <>
struct Marshaller<Messaging::ChatInvitation> {
    // The braces fill `ChatInvitation` by position, so this order has to follow its fields. The
    // native channel is wrapped in a new object for each invitation.
    static Messaging::ChatInvitation From(const Tessel::NativeChatInvitation& native, MarshalType type) {
        return {Make<TesselBridge_MessagingChannel>(native.channelWrapper), FromNative<String>(native.fromUserId, type),
                FromNative<StringList>(native.memberArray, type)};
    }
};

template <>
struct Marshaller<Messaging::WorldChatAssignResponse> {
    // Filled by position as well. Two of the fields are `int32_t`, so swapping the switch count
    // and the shard index would still compile and give wrong numbers.
    static Messaging::WorldChatAssignResponse From(const Tessel::NativeWorldChatAssignResponse& native,
                                                   MarshalType type) {
        return {native.remainingDailyShardSwitchCount, Make<TesselBridge_MessagingChannel>(native.channelWrapper),
                native.shardIndex, FromNative<String>(native.worldChatName, type)};
    }
};

template <>
struct Marshaller<Messaging::ModerationRoleDetails> {
    // The native side passes the roles as a length and a pointer, which are joined into one vector
    // here.
    static Messaging::ModerationRoleDetails From(const Tessel::NativeModerationRoleDetails& native, MarshalType type) {
        return {MarshalUtility::ConvertPtrToArray<Messaging::ModerationRole>(native.rolesLength, native.roles, type)};
    }
};

template <>
struct Marshaller<Messaging::Preference> {
    // The native flag is a number: 0 becomes false and any other value true.
    static Messaging::Preference From(const Tessel::NativePreference& native, MarshalType type) {
        return {native.autoTranslate != 0, FromNative<String>(native.language, type)};
    }
};

void TesselBridge_MessagingService::Connect(const ConnectCallback& callback,
                                            const Ref<TesselBridge_MessagingNotificationListener>& listener) {
    Call(TesselBridge_MessagingService_connect, callback, listener);
}

void TesselBridge_MessagingService::Disconnect() {
    Call(TesselBridge_MessagingService_disconnect);
}

void TesselBridge_MessagingService::Attach() {
    Call(TesselBridge_MessagingService_attach);
}

void TesselBridge_MessagingService::Detach() {
    Call(TesselBridge_MessagingService_detach);
}

void TesselBridge_MessagingService::FetchChannelList(const ConnectCallback& callback) {
    Call(TesselBridge_MessagingService_fetchChannelList, callback);
}

void TesselBridge_MessagingService::InitiateChat(const StringList& userIds, const GenericCallback& callback) {
    Call(TesselBridge_MessagingService_initiateChat, userIds, callback);
}

Ref<TesselBridge_MessagingService::ChatInvitationReceivedListener>
TesselBridge_MessagingService::AddChatInvitationReceivedListener(const ChatInvitationReceivedCallback& callback) {
    // The template argument makes `Call` wrap the native result in this listener type. Keep the
    // returned reference, since removal asks for it.
    return Call<Ref<ChatInvitationReceivedListener>>(TesselBridge_MessagingService_addChatInvitationReceivedListener,
                                                     callback);
}

void TesselBridge_MessagingService::RemoveChatInvitationReceivedListener(
    const Ref<ChatInvitationReceivedListener>& listener) {
    // Hands the whole listener object to `RemoveListener` and not just the native pointer inside
    // it.
    RemoveListener(TesselBridge_MessagingService_removeChatInvitationReceivedListener, listener);
}

void TesselBridge_MessagingService::SendMessage(const Ref<TesselBridge_MessagingMessage>& message,
                                                const GenericCallback& callback) {
    // `Required` handles the message before the native call is made, since arguments are evaluated
    // first. It is given the parameter's name along with the value.
    Call(TesselBridge_MessagingService_sendMessage, Required(message, "message"), callback);
}

Ref<TesselBridge_MessagingService::MessageReceivedListener> TesselBridge_MessagingService::AddMessageReceivedListener(
    const MessageReceivedCallback& callback) {
    return Call<Ref<MessageReceivedListener>>(TesselBridge_MessagingService_addMessageReceivedListener, callback);
}

void TesselBridge_MessagingService::RemoveMessageReceivedListener(const Ref<MessageReceivedListener>& listener) {
    RemoveListener(TesselBridge_MessagingService_removeMessageReceivedListener, listener);
}

void TesselBridge_MessagingService::AssignWorldChat(const WorldChatAssignRequest& request,
                                                    const WorldChatAssignCallback& callback) {
    // The native request is a temporary inside the call expression, so it lives until `Call`
    // returns and no longer. A `shardIndex` of -1 is passed on unchanged, which leaves the choice
    // to the SDK.
    Call(TesselBridge_MessagingService_assignWorldChat,
         Tessel::NativeWorldChatAssignRequest{Lend(request.worldChatName), request.shardIndex}, callback);
}

void TesselBridge_MessagingService::FetchWorldChatConfig(const WorldChatConfigCallback& callback) {
    Call(TesselBridge_MessagingService_fetchWorldChatConfig, callback);
}

void TesselBridge_MessagingService::FetchWorldChatShards(const String& worldName, int32_t startIndex, int32_t count,
                                                         const FetchShardsCallback& callback) {
    // The range goes to the SDK as given, without a check of `startIndex` or `count` here.
    Call(TesselBridge_MessagingService_fetchWorldChatShards, worldName, startIndex, count, callback);
}

void TesselBridge_MessagingService::FetchModerationRoles(const ModerationRolesCallback& callback) {
    Call(TesselBridge_MessagingService_fetchModerationRoles, callback);
}

void TesselBridge_MessagingService::SetAutoTranslate(bool autoTranslate, const String& language,
                                                     const GenericCallback& callback) {
    Call(TesselBridge_MessagingService_setAutoTranslate, autoTranslate, language, callback);
}

void TesselBridge_MessagingService::FetchPreferences(const PreferenceCallback& callback) {
    Call(TesselBridge_MessagingService_fetchPreferences, callback);
}

}  // namespace Brask
