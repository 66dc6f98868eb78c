#pragma once

#include <deque>

#include "devserver/platform/call.h"

namespace Brask::DevServer::Platform {

/// The latest live events, which clients poll for. A position names one run of the server and a place in its log.
class EventLog {
public:
    void Add(std::string topic, Personas recipients, Json event);

    /// The position after the newest event.
    Json Position() const;
    /// A persona's events since `position`, and the position to go on from. Refuses a position that is from another
    /// run, or so old that events are missing.
    Json Since(const Json& position, std::string_view topic, const std::string& personaId) const;

private:
    struct Entry {
        std::string Topic;
        Personas Recipients;
        Json Event;
    };

    std::string m_run = NewGuid().Str();
    std::deque<Entry> m_entries;
    int64_t m_forgotten = 0;
};

}  // namespace Brask::DevServer::Platform
