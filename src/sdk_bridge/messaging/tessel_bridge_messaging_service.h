/*
 * Declares the static entry to chat: connecting, listing channels, inviting players, world chat,
 * moderation roles and translation. A caller connects with a delegate for the channel list and a
 * listener that hears how the connection ends. Continuous events use Add methods that return a
 * handle object, and the matching Remove method takes that object back. The remaining requests
 * answer once through a delegate, and the structs declared here are what those delegates receive.
 */
#pragma once

#include "sdk_bridge/messaging/tessel_bridge_messaging_channel.h"

namespace Brask {

// `Connect` needs the name before the listener can be defined, because the listener in turn uses
// the service's nested `DisconnectionReason`.
class TesselBridge_MessagingNotificationListener;

/// The error domain of the messaging module and its codes.
struct TesselBridge_MessagingError {
    static constexpr const char* ERROR_DOMAIN = "MessagingError";

    // The codes run from 100 to 117 without a gap. They are written out because they are compared
    // with numbers from outside this code, so an existing value must not be renumbered.
    enum class Code : int32_t {
        IDENTITY_SERVICE_NOT_READY = 100,
        ENVIRONMENT_SERVICE_NOT_READY = 101,
        ENVIRONMENT_CONFIGURATION_MISSING = 102,
        INVALID_CONNECT_REQUEST = 103,
        MESSAGING_SERVICE_NOT_CONNECTED = 104,
        INVALID_SEND_MESSAGE_DATA = 105,
        INVALID_MUTE_USER_TARGET = 106,
        SOCKET_CONNECTION_ERROR = 107,
        SOCKET_REQUEST_TIMEOUT = 108,
        INVALID_SOCKET_SERVER_RESPONSE = 109,
        SOCKET_SERVER_REQUEST_FAILURE = 110,
        UNEXPECTED_MUTE_USER_SERVER_ERROR = 111,
        UNAUTHORIZED_MUTE_USER_REQUEST = 112,
        PRESENCE_UPDATE_ERROR = 113,
        PRESENCE_SUBSCRIBE_ERROR = 114,
        PRESENCE_SERVICE_NOT_CONNECTED = 115,
        SESSION_NOT_FOUND_ERROR = 116,
        UNSUPPORTED_OPERATION_FOR_CHANNEL_TYPE = 117,
    };
};

/// The chat connection, the player's channels, chat invitations, world chat and the translation preference.
class TesselBridge_MessagingService final : public StatelessBinding<TesselBridge_MessagingService> {
public:
    // Shared with the connection-only service and the presence service, whose callbacks use this
    // same type. The values count from 0 by position, so CONNECTION_ERROR is 3 and a new reason
    // belongs at the end.
    enum class DisconnectionReason : int32_t { EXPLICIT_DISCONNECT, APP_SUSPENDED, USER_ID_CHANGE, CONNECTION_ERROR };
    // The conversion of `ModerationRoleDetails` reads these from a native array, so their order
    // carries meaning.
    enum class ModerationRole : int32_t { VOLUNTEER, EMPLOYEE };

    // Filled by position from the native invitation, so a new or moved field needs the same change
    // in its `Marshaller`.
    struct ChatInvitation {
        Ref<TesselBridge_MessagingChannel> channel;
        String fromUserId;
        StringList members;
    };

    struct WorldChatAssignRequest {
        String worldChatName;
        int32_t shardIndex = -1;  ///< -1 lets the SDK choose.
    };

    // The order of the fields matters to the positional initialiser in the `Marshaller`. The shard
    // index here is the one assigned, which is where a caller that asked with -1 learns the
    // choice.
    struct WorldChatAssignResponse {
        int32_t remainingDailyShardSwitchCount = 0;
        Ref<TesselBridge_MessagingChannel> channel;
        int32_t shardIndex = 0;
        String worldChatName;
    };

    using MessagingConfig = Tessel::MessagingConfig;
    using Shard = Tessel::Shard;

    struct ModerationRoleDetails {
        std::vector<ModerationRole> roles;
    };

    struct Preference {
        bool autoTranslate = false;
        String language;
    };

    // Each kind of listener has a type of its own, although neither adds anything to the base, so
    // that a handle can't be passed to the wrong Remove method.
    struct ChatInvitationReceivedListener final : ListenerHandle {};
    struct MessageReceivedListener final : ListenerHandle {};

    using GenericCallback = Brask::GenericCallback;
    using ConnectCallback =
        Delegate<void(const RefList<TesselBridge_MessagingChannel>& channels, const Ref<TesselBridge_Error>& error)>;
    using ChatInvitationReceivedCallback = Delegate<void(const ChatInvitation& invitation)>;
    using MessageReceivedCallback = Delegate<void(const Ref<TesselBridge_MessagingMessage>& message)>;
    using WorldChatAssignCallback =
        Delegate<void(const WorldChatAssignResponse& response, const Ref<TesselBridge_Error>& error)>;
    using WorldChatConfigCallback = Delegate<void(const MessagingConfig& config, const Ref<TesselBridge_Error>& error)>;
    using FetchShardsCallback = Delegate<void(int32_t startIndexRequested, int32_t countRequested,
                                              const String& worldName, const std::vector<Shard>& shardArray,
                                              int32_t totalShardCount, const Ref<TesselBridge_Error>& error)>;
    using ModerationRolesCallback =
        Delegate<void(const std::vector<ModerationRoleDetails>& detailsArray, const Ref<TesselBridge_Error>& error)>;
    using PreferenceCallback = Delegate<void(const Preference& preference, const Ref<TesselBridge_Error>& error)>;

    // The callback answers the request itself, while the listener hears what happens to the
    // connection afterwards.
    static void Connect(const ConnectCallback& callback,
                        const Ref<TesselBridge_MessagingNotificationListener>& listener);
    static void Disconnect();
    static void Attach();
    static void Detach();
    // Reuses the delegate of `Connect`, so one handler can take the channel list from both.
    static void FetchChannelList(const ConnectCallback& callback);

    static void InitiateChat(const StringList& userIds, const GenericCallback& callback);
    static Ref<ChatInvitationReceivedListener> AddChatInvitationReceivedListener(
        const ChatInvitationReceivedCallback& callback);
    static void RemoveChatInvitationReceivedListener(const Ref<ChatInvitationReceivedListener>& listener);

    static void SendMessage(const Ref<TesselBridge_MessagingMessage>& message, const GenericCallback& callback);
    static Ref<MessageReceivedListener> AddMessageReceivedListener(const MessageReceivedCallback& callback);
    static void RemoveMessageReceivedListener(const Ref<MessageReceivedListener>& listener);

    static void AssignWorldChat(const WorldChatAssignRequest& request, const WorldChatAssignCallback& callback);
    static void FetchWorldChatConfig(const WorldChatConfigCallback& callback);
    // The delegate gets the requested start, count and world name back along with the shards. One
    // handler can thus match answers to requests: asking for 20 from index 40 brings 40 and 20
    // back with the result.
    static void FetchWorldChatShards(const String& worldName, int32_t startIndex, int32_t count,
                                     const FetchShardsCallback& callback);

    static void FetchModerationRoles(const ModerationRolesCallback& callback);
    static void SetAutoTranslate(bool autoTranslate, const String& language, const GenericCallback& callback);
    static void FetchPreferences(const PreferenceCallback& callback);
};

/// Hears how a chat connection ends. The SDK keeps it alive for as long as the connection lasts.
class TesselBridge_MessagingNotificationListener : public virtual Object {
public:
    // Brings the error object with its details, while `OnDisconnect` gives just a reason. Both are
    // pure virtual, so a listener has to implement the two.
    virtual void OnConnectionError(const Ref<TesselBridge_Error>& error) = 0;
    virtual void OnDisconnect(TesselBridge_MessagingService::DisconnectionReason reason) = 0;
};

}  // namespace Brask
