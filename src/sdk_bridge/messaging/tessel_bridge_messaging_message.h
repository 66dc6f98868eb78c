#pragma once

#include "sdk_bridge/native_handle.h"

namespace Brask {

enum class TesselBridge_MessageType : int32_t {
    CHAT_MESSAGE,
    NOTIFICATION_MESSAGE,
    CUSTOM_MESSAGE,
    MUTED_MESSAGE,
    UNMUTED_MESSAGE,
    STICKY_NOTIFICATION_MESSAGE,
};

enum class TesselBridge_NotificationType : int32_t {
    USER_CONNECTED,
    USER_DISCONNECTED,
    USER_JOINED,
    USER_KICKED,
    USER_LEFT
};

/// A message of the SDK's messaging. Those that the SDK delivers are always of the subclass for their type.
class TesselBridge_MessagingMessage : public NativeHandle {
public:
    explicit TesselBridge_MessagingMessage(Tessel::Handle handle);

    /// Takes `handle` over into the subclass for its type. For an unknown type it releases the handle and throws.
    static Ref<TesselBridge_MessagingMessage> PtrToMessage(Tessel::Handle handle);

    TesselBridge_MessageType GetMessageType() const;
    String GetMessageId() const;
    /// The author's persona id.
    String GetAuthorUserId() const;
    String GetAuthorDisplayName() const;
    /// When the message was written, in seconds since 1970-01-01 UTC.
    int64_t GetTimestamp() const;
};

/// A line of chat.
class TesselBridge_ChatMessage final : public TesselBridge_MessagingMessage {
public:
    using TesselBridge_MessagingMessage::TesselBridge_MessagingMessage;
    explicit TesselBridge_ChatMessage(const String& text);

    /// The text to show, translated when the player asked for that.
    String GetText() const;
    void SetText(const String& text);
    String GetOriginalText() const;
};

/// Tells that a user connected, joined or left.
class TesselBridge_NotificationMessage final : public TesselBridge_MessagingMessage {
public:
    using TesselBridge_MessagingMessage::TesselBridge_MessagingMessage;

    TesselBridge_NotificationType GetNotificationType() const;
};

/// A payload of the game's own, sent to one user.
class TesselBridge_CustomMessage final : public TesselBridge_MessagingMessage {
public:
    using TesselBridge_MessagingMessage::TesselBridge_MessagingMessage;
    TesselBridge_CustomMessage(const String& recipientUserId, const String& customType, const String& payload,
                               const String& payloadType);

    String GetRecipientUserId() const;
    String GetCustomType() const;
    String GetPayload() const;
    String GetPayloadType() const;
};

/// Tells that a user was muted.
class TesselBridge_UserMutedMessage final : public TesselBridge_MessagingMessage {
public:
    using TesselBridge_MessagingMessage::TesselBridge_MessagingMessage;

    String GetMutedByUserId() const;
    String GetMutedByUserDisplayName() const;
};

/// Tells that a user's mute was lifted.
class TesselBridge_UserUnmutedMessage final : public TesselBridge_MessagingMessage {
public:
    using TesselBridge_MessagingMessage::TesselBridge_MessagingMessage;

    String GetUnmutedByUserId() const;
    String GetUnmutedByUserDisplayName() const;
};

/// Tells that a message was stuck to, or taken off, one of a channel's sticky slots.
class TesselBridge_StickyNotificationMessage final : public TesselBridge_MessagingMessage {
public:
    enum class TesselBridge_StickyMessageChangeType : int32_t { ADDED, REMOVED };

    using TesselBridge_MessagingMessage::TesselBridge_MessagingMessage;

    TesselBridge_StickyMessageChangeType GetStickyMessageChangeType() const;
    String GetText() const;
    String GetStickyAuthorPersonaId() const;
    String GetStickyAuthorDisplayName() const;
    String GetStickyTimestamp() const;
    int32_t GetIndex() const;
};

template <>
struct Marshaller<Ref<TesselBridge_MessagingMessage>> {
    static Ref<TesselBridge_MessagingMessage> From(Tessel::Handle handle, MarshalType) {
        return TesselBridge_MessagingMessage::PtrToMessage(handle);
    }
};

}  // namespace Brask
