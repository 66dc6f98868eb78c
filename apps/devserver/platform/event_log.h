#pragma once

#include <deque>
#include <memory>

#include "devserver/platform/call.h"

namespace Brask::DevServer::Platform {

/// The latest live events, which clients poll for. A position names one run of the server and a place in its log.
///
/// Each recipient's events of each topic are kept apart, and bounded apart, so that nobody's traffic pushes out the
/// events of another, nor a persona's chat lines its friends' news.
class EventLog {
public:
    /// Whether a persona's events are kept: serving a game, only those of its players and of the platform's accounts.
    /// Unset (a platform on its own), anybody's are, for as many personas as the log keeps feeds.
    std::function<bool(const std::string& personaId)> Keeps;

    void Add(std::string topic, Personas recipients, Json event);

    /// The position after the newest event.
    Json Position() const;
    /// A persona's events since `position`, and the position to go on from. Refuses a position that is from another
    /// run, or so old that some of the persona's events of the topic are no longer kept.
    Json Since(const Json& position, std::string_view topic, const std::string& personaId) const;

private:
    struct Entry {
        int64_t Number;
        /// Shared by all of its recipients.
        std::shared_ptr<const Json> Event;
        size_t Bytes;
    };
    /// One recipient's events of one topic, the oldest first.
    struct Feed {
        std::deque<Entry> Entries;
        size_t Bytes = 0;
        /// The number of the oldest event from which the feed holds all of the recipient's: one past the newest
        /// that it no longer keeps.
        int64_t WholeFrom = 0;
    };

    std::string m_run = NewGuid().Str();
    /// By recipient and topic.
    std::map<std::pair<std::string, std::string>, Feed> m_feeds;
    int64_t m_next = 0;
    /// The newest event that a recipient had no feed for, when there was no room for another: those who have none may
    /// have missed it.
    int64_t m_newestUnkept = -1;
};

}  // namespace Brask::DevServer::Platform
