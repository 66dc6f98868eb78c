/*
 * Turns the platform's messages and errors into the game's own chat records.
 */
#include "services/social/chat_records.h"

#include "sdk_bridge/messaging/tessel_bridge_messaging_message.h"
#include "sdk_bridge/tessel_bridge_error.h"

namespace Brask {

namespace {
constexpr int64_t MILLISECONDS_IN_SECOND = 1000;

/// A time from data must not overflow into nonsense.
int64_t SecondsToMilliseconds(int64_t seconds) {
    // The largest number of seconds whose product still fits, 9223372036854775. Anything beyond it
    // is clamped, while 5 simply becomes 5000.
    constexpr int64_t limit = std::numeric_limits<int64_t>::max() / MILLISECONDS_IN_SECOND;
    return std::clamp(seconds, -limit, limit) * MILLISECONDS_IN_SECOND;
}
}  // namespace

ChatMessage::ChatMessage(const TesselBridge_ChatMessage& message)
    : Contents(message.GetText()),
      OriginalContents(message.GetOriginalText()),
      PersonaId(message.GetAuthorUserId()),
      PlayerId(""),
      UserDisplayName(""),
      TimeStamp(SecondsToMilliseconds(message.GetTimestamp())),
      MessageId(message.GetMessageId()) {
    // A message that arrives without text shows what the author wrote; if both are empty, it stays
    // empty.
    if (Contents.IsNullOrEmpty() && !OriginalContents.IsNullOrEmpty()) Contents = OriginalContents;
}

ChatError::ChatError(const Ref<TesselBridge_Error>& error)
    : Description(error ? error->ToString() : String("TesselBridge_Error missing")) {}

}  // namespace Brask
