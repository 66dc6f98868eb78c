/*
 * Turns native message handles into typed C++ objects and forwards their getters to the SDK.
 * Incoming handles pass through `PtrToMessage`, which asks for the type and picks the subclass;
 * messages built by the game start from a native constructor call instead. Both ways end in the
 * same base constructor, which ties the handle to its dispose function. The objects hold no copies
 * of the fields, so each getter is a native call.
 */
#include "sdk_bridge/messaging/tessel_bridge_messaging_message.h"

#include "sdk_bridge/native_call.h"

namespace Brask {

using namespace Tessel::Entries;

// Asks the raw handle for its type before any wrapper exists, because the type decides which class
// takes the handle over. A new value in `TesselBridge_MessageType` needs its own case here, or
// messages of that type end in the exception below. For example, type 0 gives a
// `TesselBridge_ChatMessage`, whereas a 6 matches no case.
Ref<TesselBridge_MessagingMessage> TesselBridge_MessagingMessage::PtrToMessage(Tessel::Handle handle) {
    const auto type = Call<TesselBridge_MessageType>(TesselBridge_MessagingMessage_getType, handle);
    switch (type) {
        case TesselBridge_MessageType::CHAT_MESSAGE: return Make<TesselBridge_ChatMessage>(handle);
        case TesselBridge_MessageType::NOTIFICATION_MESSAGE: return Make<TesselBridge_NotificationMessage>(handle);
        case TesselBridge_MessageType::CUSTOM_MESSAGE: return Make<TesselBridge_CustomMessage>(handle);
        case TesselBridge_MessageType::MUTED_MESSAGE: return Make<TesselBridge_UserMutedMessage>(handle);
        case TesselBridge_MessageType::UNMUTED_MESSAGE: return Make<TesselBridge_UserUnmutedMessage>(handle);
        case TesselBridge_MessageType::STICKY_NOTIFICATION_MESSAGE:
            return Make<TesselBridge_StickyNotificationMessage>(handle);
    }
    // The handle is already ours at this point, so it is wrapped in the base class just to be
    // released. This has to come before the throw, which leaves the function without handing the
    // handle to anyone.
    Make<TesselBridge_MessagingMessage>(handle)->Dispose();
    throw Error(fmt::format("Got unknown message type: {}", static_cast<int32_t>(type)));
}

// The native message is created first, and its handle then goes to the base constructor. From
// there on a message made from text is held like one that the SDK delivered.
TesselBridge_ChatMessage::TesselBridge_ChatMessage(const String& text)
    : TesselBridge_MessagingMessage(Call<Tessel::Handle>(TesselBridge_ChatMessage_ChatMessage, text)) {}

// All four arguments are strings, so the compiler won't notice a swapped pair. Their order here
// must match that of the native constructor.
TesselBridge_CustomMessage::TesselBridge_CustomMessage(const String& recipientUserId, const String& customType,
                                                       const String& payload, const String& payloadType)
    : TesselBridge_MessagingMessage(Call<Tessel::Handle>(TesselBridge_CustomMessage_CustomMessage, recipientUserId,
                                                         customType, payload, payloadType)) {}

// Every subclass comes through here, by an inherited constructor or by its own, so one dispose
// function serves all message types.
TesselBridge_MessagingMessage::TesselBridge_MessagingMessage(Tessel::Handle handle)
    : NativeHandle(handle, TesselBridge_MessagingMessage_Dispose) {}

// Uses the same entry point as `PtrToMessage`, but on the wrapped handle.
TesselBridge_MessageType TesselBridge_MessagingMessage::GetMessageType() const {
    return Call<TesselBridge_MessageType>(TesselBridge_MessagingMessage_getType, *this);
}

String TesselBridge_MessagingMessage::GetMessageId() const {
    return Call<String>(TesselBridge_MessagingMessage_getMessageId, *this);
}

String TesselBridge_MessagingMessage::GetAuthorUserId() const {
    return Call<String>(TesselBridge_MessagingMessage_getAuthorUserId, *this);
}

String TesselBridge_MessagingMessage::GetAuthorDisplayName() const {
    return Call<String>(TesselBridge_MessagingMessage_getAuthorDisplayName, *this);
}

int64_t TesselBridge_MessagingMessage::GetTimestamp() const {
    return Call<int64_t>(TesselBridge_MessagingMessage_getTimestamp, *this);
}

String TesselBridge_ChatMessage::GetText() const {
    return Call<String>(TesselBridge_ChatMessage_getText, *this);
}

// Writes through to the native object. Since no text is kept on this side, the next `GetText` asks
// the SDK again.
void TesselBridge_ChatMessage::SetText(const String& text) {
    Call(TesselBridge_ChatMessage_setText, *this, text);
}

String TesselBridge_ChatMessage::GetOriginalText() const {
    return Call<String>(TesselBridge_ChatMessage_getOriginalText, *this);
}

TesselBridge_NotificationType TesselBridge_NotificationMessage::GetNotificationType() const {
    return Call<TesselBridge_NotificationType>(TesselBridge_NotificationMessage_getNotificationType, *this);
}

String TesselBridge_CustomMessage::GetRecipientUserId() const {
    return Call<String>(TesselBridge_CustomMessage_getRecipientUserId, *this);
}

String TesselBridge_CustomMessage::GetCustomType() const {
    return Call<String>(TesselBridge_CustomMessage_getCustomType, *this);
}

String TesselBridge_CustomMessage::GetPayload() const {
    return Call<String>(TesselBridge_CustomMessage_getPayload, *this);
}

String TesselBridge_CustomMessage::GetPayloadType() const {
    return Call<String>(TesselBridge_CustomMessage_getPayloadType, *this);
}

String TesselBridge_UserMutedMessage::GetMutedByUserId() const {
    return Call<String>(TesselBridge_UserMutedMessage_getMutedByUserId, *this);
}

String TesselBridge_UserMutedMessage::GetMutedByUserDisplayName() const {
    return Call<String>(TesselBridge_UserMutedMessage_getMutedByUserDisplayName, *this);
}

String TesselBridge_UserUnmutedMessage::GetUnmutedByUserId() const {
    return Call<String>(TesselBridge_UserUnmutedMessage_getUnmutedByUserId, *this);
}

String TesselBridge_UserUnmutedMessage::GetUnmutedByUserDisplayName() const {
    return Call<String>(TesselBridge_UserUnmutedMessage_getUnmutedByUserDisplayName, *this);
}

// The return type is spelled out in full because it stands before the class scope is entered;
// inside the body the short name is enough.
TesselBridge_StickyNotificationMessage::TesselBridge_StickyMessageChangeType
TesselBridge_StickyNotificationMessage::GetStickyMessageChangeType() const {
    return Call<TesselBridge_StickyMessageChangeType>(TesselBridge_StickyNotificationMessage_getStickyMessageChangeType,
                                                      *this);
}

String TesselBridge_StickyNotificationMessage::GetText() const {
    return Call<String>(TesselBridge_StickyNotificationMessage_getText, *this);
}

String TesselBridge_StickyNotificationMessage::GetStickyAuthorPersonaId() const {
    return Call<String>(TesselBridge_StickyNotificationMessage_getStickyAuthorPersonaId, *this);
}

String TesselBridge_StickyNotificationMessage::GetStickyAuthorDisplayName() const {
    return Call<String>(TesselBridge_StickyNotificationMessage_getStickyAuthorDisplayName, *this);
}

// Gives text, unlike `GetTimestamp` of the base class, which gives the number for the message
// itself.
String TesselBridge_StickyNotificationMessage::GetStickyTimestamp() const {
    return Call<String>(TesselBridge_StickyNotificationMessage_getStickyTimestamp, *this);
}

int32_t TesselBridge_StickyNotificationMessage::GetIndex() const {
    return Call<int32_t>(TesselBridge_StickyNotificationMessage_getIndex, *this);
}

}  // namespace Brask
