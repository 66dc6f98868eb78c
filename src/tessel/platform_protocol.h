#pragma once

#include "core/crypto.h"

/// What the stand-in and the dev server's platform backend agree on.
///
/// Every operation is a POST to `PATH_PREFIX` + its name, with a JSON object that holds the caller's "token". A refusal
/// is a 4xx answer with a "reason" and, for account operations, the identity service's error "code".
namespace Brask::Tessel::Platform {

inline constexpr std::string_view PATH_PREFIX = "/platform/";
inline constexpr int MINIMUM_AGE = 13;
/// The most characters of a chat message, which the chat's field keeps to and the server refuses past.
inline constexpr size_t MAX_MESSAGE_CHARACTERS = 4096;

enum class AccountError {
    AccessDenied = 103,
    InvalidDateFormat = 302,
    InvalidEmailFormat = 303,
    UserUnderage = 305,
    TooManyAttempts = 307,
};

enum class ChannelType { Group, Invite, World };
enum class FriendEvent { Invited, Accepted, Declined, Removed };

/// A persona id is a digest of the token it was made with. So a device can make its identity offline, and the token
/// proves to the server whose it is.
inline String PersonaIdOfToken(std::string_view token) {
    constexpr uint64_t SMALLEST = 100'000'000'000'000'000;  // Always 18 digits.
    const Bytes digest = Sha256(AsBytes(token));
    uint64_t number = 0;
    for (size_t i = 0; i < sizeof(number); ++i) number = number << 8 | digest[i];
    return std::to_string(SMALLEST + number % (9 * SMALLEST));
}

inline String NewToken() {
    return ToHex(RandomBytes(32));
}

}  // namespace Brask::Tessel::Platform
