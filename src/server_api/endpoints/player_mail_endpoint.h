/*
 * Declares the mailbox operations as compile-time constants: a subscription opens the view, sends
 * flag or delete a message, and REST posts claim its gifts or send a debug message. The template
 * arguments line up by position with the placeholders of each path.
 */
#pragma once

#include "server_api/endpoints/operation.h"

namespace Generated::Endpoint {

/// The player's mailbox.
struct PlayerMailEndpoint {
    static constexpr Subscribe<String> SubscribeToPlayerMail{"SubscribeToPlayerMail",
                                                             "/brask/mailbox/{targetPlayerId}"};
    static constexpr Unsubscribe UnsubscribeFromPlayerMail{"UnsubscribeFromPlayerMail"};
    static constexpr Send<String> DeleteMail{"DeleteMail", "/brask/mailbox/delete/{msgId}"};
    // The new state travels in the path, so one operation can carry either true or false.
    static constexpr Send<String, bool> MarkRead{"MarkRead", "/brask/mailbox/read/{msgId}/{msgRead}"};
    static constexpr Send<String, bool> MarkSaved{"MarkSaved", "/brask/mailbox/saved/{msgId}/{msgSaved}"};
    static constexpr Send<String, bool> MarkReceived{"MarkReceived", "/brask/mailbox/received/{msgId}/{msgReceived}"};
    static constexpr Rest<void(String)> ClaimGifts{Post, "/mailbox/claimGifts/{msgId}"};
    // Body marks the second string as the one without a placeholder in the path.
    static constexpr Rest<void(String, Body<String>)> DebugSendMessage{Post, "/mailbox/{targetPlayerId}"};
};

}  // namespace Generated::Endpoint

namespace Brask {
using Generated::Endpoint::PlayerMailEndpoint;
}
