#pragma once

#include "core/containers.h"
#include "core/string.h"

namespace Brask {

/// The framing of the offline first session.
class FTUEUtils {
public:
    FTUEUtils() = delete;

    /// One STOMP MESSAGE frame around an update stream, with the time headers that the client's universe clock reads
    /// and the "subscription" header under which the view service expects it (none when `subscription` is empty).
    static Bytes ComposeStompMessage(const Bytes& body, const String& subscription, int64_t universeTime,
                                     int64_t timeUpdateTimestamp, int64_t serverTime);
    /// Where every request that the first session declines ends: it asks nothing and answers nothing.
    static void OnUnhandledServiceMethod(std::string_view service, std::string_view method);
};

}  // namespace Brask
