#pragma once

#include "components/messages/session.h"

namespace Brask {

/// The longest session id that the client takes. Every request and frame carries it in a header, so a server's
/// answer with a longer one, or with characters that a header cannot hold, is refused at login.
inline constexpr size_t MaxSessionIdBytes = 1024;

inline bool IsUsableSession(const Ref<SessionData>& session) {
    if (!session) return false;
    const std::string_view id = session->Id.View();
    return !id.empty() && id.size() <= MaxSessionIdBytes &&
           std::ranges::all_of(id, [](unsigned char each) { return each > ' ' && each < 0x7F; });
}

}  // namespace Brask
