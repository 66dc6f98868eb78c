/*
 * Declares a chat room as a wrapper round a native SDK handle, together with the listener for its
 * live messages and the delegate types that carry results back. Requests return void and take a
 * delegate whose last argument is the error, while the plain getters hand their answer straight to
 * the caller. The messaging service gives out these channels in its connect, invitation and world
 * chat results. Sticky messages are addressed by an index, which links the calls that stick,
 * unstick and report them.
 */
#pragma once

#include "sdk_bridge/messaging/tessel_bridge_messaging_message.h"
#include "sdk_bridge/tessel_bridge_error.h"

namespace Brask {

// The listener below names the channel in its signature, so the name has to be known before the
// class is defined.
class TesselBridge_MessagingChannel;

// The values follow from position: GROUP is 0, INVITE 1 and WORLD 2. Adding a type anywhere but at
// the end would shift the ones after it.
enum class TesselBridge_MessagingChannelType : int32_t { GROUP, INVITE, WORLD };

/// Hears the live messages of the channels it subscribed to. The SDK keeps it alive for as long as they last.
class TesselBridge_MessagingChannelListener : public virtual Object {
public:
    virtual void OnMessageReceived(const Ref<TesselBridge_MessagingChannel>& channel,
                                   const Ref<TesselBridge_MessagingMessage>& message) = 0;
};

/// A chat room. Every callback brings a new object, also for the same room: recognise a room by its `ChannelId`.
class TesselBridge_MessagingChannel final : public NativeHandle {
public:
    // Explicit, so that a bare native handle never turns into a channel by a silent conversion.
    explicit TesselBridge_MessagingChannel(Tessel::Handle handle);

    using ChannelRef = Ref<TesselBridge_MessagingChannel>;
    using MessageRef = Ref<TesselBridge_MessagingMessage>;

    enum class MutedBy : int32_t { ADMIN_MUTED, USER_MUTED };

    // The kinds form a list, which leaves room for one user being muted in both ways at once.
    struct MutedUser {
        String userId;
        std::vector<MutedBy> mutedBy;
    };

    struct ChannelDetails {
        ChannelRef channel;
        std::vector<MutedUser> mutedUsers;
    };

    using FetchMembersRequest = Tessel::FetchMembersRequest;

    // The length of the returned part is `members.size()`. It is separate from `totalMemberCount`,
    // so don't take one for the other when paging.
    struct FetchMembersResponse {
        int32_t totalMemberCount = 0;
        int32_t startIndex = 0;
        StringList members;
    };

    // Whoever stuck the message is held apart from the message's own author. The time is text
    // here, while the message's `GetTimestamp` gives a number, so the two can't be compared
    // directly.
    struct StickyMessageInfo {
        MessageRef message;
        String stickyAuthorPersonaId;
        String stickyAuthorDisplayName;
        String stickyTimestamp;
    };

    using ChannelCallback = Delegate<void(const Ref<TesselBridge_Error>& error)>;
    using ChannelDetailCallback = Delegate<void(const ChannelDetails& details, const Ref<TesselBridge_Error>& error)>;
    using FetchMessagesCallback = Delegate<void(const ChannelRef& channel, const std::vector<MessageRef>& messages,
                                                const Ref<TesselBridge_Error>& error)>;
    using SendMessageCallback =
        Delegate<void(const ChannelRef& channel, const MessageRef& message, const Ref<TesselBridge_Error>& error)>;
    using MuteUserCallback =
        Delegate<void(const ChannelRef& channel, const String& userId, const Ref<TesselBridge_Error>& error)>;
    using FetchWorldChatMutedUsersCallback =
        Delegate<void(const ChannelRef& channel, const StringList& muteList, const Ref<TesselBridge_Error>& error)>;
    using FetchMembersCallback =
        Delegate<void(const ChannelRef& channel, const StringList& members, const Ref<TesselBridge_Error>& error)>;
    using FetchMembersWithParamsCallback = Delegate<void(
        const ChannelRef& channel, const FetchMembersResponse& response, const Ref<TesselBridge_Error>& error)>;
    using StickMessageCallback = Delegate<void(const ChannelRef& channel, const MessageRef& message, int32_t index,
                                               const Ref<TesselBridge_Error>& error)>;
    using UnstickMessageCallback =
        Delegate<void(const ChannelRef& channel, int32_t index, const Ref<TesselBridge_Error>& error)>;
    using FetchStickyMessagesCallback =
        Delegate<void(const ChannelRef& channel, const std::vector<StickyMessageInfo>& stickyMessageInfos,
                      const Ref<TesselBridge_Error>& error)>;

    String Name() const;
    String ChannelId() const;
    TesselBridge_MessagingChannelType Type() const;

    void Subscribe(const ChannelCallback& callback, const Ref<TesselBridge_MessagingChannelListener>& listener);
    // Differs from the overload above only in the delegate type, which alone selects it. This one
    // also reports the channel and its muted users.
    void Subscribe(const ChannelDetailCallback& callback, const Ref<TesselBridge_MessagingChannelListener>& listener);
    void Unsubscribe(const ChannelCallback& callback);
    void Leave(const ChannelCallback& callback);

    void SendMessage(const MessageRef& message, const SendMessageCallback& callback);
    void FetchMessageHistory(int32_t count, const FetchMessagesCallback& callback);
    void FetchMessageHistory(int32_t count, int64_t timestamp, const FetchMessagesCallback& callback);

    // The three pairs of mute calls share one delegate type that tells the channel, the user and
    // the error but not which operation ended. Use separate callbacks where that matters.
    void MuteUser(const String& userId, const MuteUserCallback& callback);
    void UnMuteUser(const String& userId, const MuteUserCallback& callback);
    void MuteGroupUser(const String& userId, const MuteUserCallback& callback);
    void UnMuteGroupUser(const String& userId, const MuteUserCallback& callback);
    // Returns its list directly and has no error to report, unlike `FetchWorldChatMutedUsers`,
    // which answers through a callback.
    StringList GetMutedUsers() const;
    void MuteWorldChatUser(const String& userId, const MuteUserCallback& callback);
    void UnmuteWorldChatUser(const String& userId, const MuteUserCallback& callback);
    void FetchWorldChatMutedUsers(const FetchWorldChatMutedUsersCallback& callback);

    void FetchMembers(const FetchMembersCallback& callback);
    void FetchMembers(FetchMembersRequest request, const FetchMembersWithParamsCallback& callback);

    void StickMessage(const MessageRef& message, int32_t index, const StickMessageCallback& callback);
    // Takes the index and not the message, so the caller has to know where the message was stuck.
    void UnstickMessage(int32_t index, const UnstickMessageCallback& callback);
    void FetchStickyMessages(const FetchStickyMessagesCallback& callback);
    // Reports through the ordinary send delegate, which carries no index. A caller that needs the
    // index later must remember it.
    void SendStickyMessage(const MessageRef& message, int32_t index, const SendMessageCallback& callback);
};

}  // namespace Brask
