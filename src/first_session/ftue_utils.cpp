/*
 * Frames a finished update body as a STOMP MESSAGE and gives declined requests a shared end that
 * does nothing. Both functions are static and keep no state, so the caller supplies the three
 * times, which travel as decimal text.
 */
#include "first_session/ftue_utils.h"

#include "network/stomp/stomp_utils.h"

namespace Brask {

Bytes FTUEUtils::ComposeStompMessage(const Bytes& body, const String& subscription, int64_t universeTime,
                                     int64_t timeUpdateTimestamp, int64_t serverTime) {
    StompUtils::Headers headers;
    headers.Set(StompHeaders::CONTENT_TYPE, StompContentType::BINARY);
    // The length counts the bytes of the body alone: 300 bytes give "300", and an empty body gives
    // "0".
    headers.Set(StompHeaders::CONTENT_LENGTH, String(std::to_string(body.size())));
    headers.Set("universeTime", String(std::to_string(universeTime)));
    headers.Set("timeUpdateTimestamp", String(std::to_string(timeUpdateTimestamp)));
    headers.Set("serverTime", String(std::to_string(serverTime)));
    headers.Set(StompHeaders::FTUE, "true");
    if (!subscription.IsNullOrEmpty()) {
        headers.Set(StompHeaders::SUBSCRIPTION, subscription);
        // The confirmation channel needs this second header besides the subscription itself; the
        // match is exact, so an id such as "confirmation2" goes without it.
        if (subscription == "confirmation") headers.Set(StompHeaders::SUBSCRIPTION_CONFIRMATION, "confirmation");
    }
    auto frame = StompUtils::BuildMessage(StompOperation::MESSAGE, headers, ByteSpan(body.data(), body.size()));
    // Only a header that could break out of its line is refused, and a subscription id never holds one.
    if (!frame)
        throw FormatError("The first session could not frame a message for \"" + std::string(subscription.View()) +
                          "\"");
    return std::move(*frame);
}

void FTUEUtils::OnUnhandledServiceMethod(std::string_view, std::string_view) {}

}  // namespace Brask
