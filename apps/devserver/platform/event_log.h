#pragma once

#include <deque>
#include <list>
#include <memory>

#include "devserver/platform/call.h"

namespace Brask::DevServer::Platform {

/// The latest live events, which clients poll for. A position names one run of the server and a place in its log.
///
/// Each recipient's events of each topic are kept apart, and bounded apart, so that nobody's traffic pushes out the
/// events of another, nor a persona's chat lines its friends' news. The feeds that hold events are bounded too: a
/// newcomer's takes the place of the one polled least recently, whose recipient finds its events since then gone.
class EventLog {
public:
    /// Whether a persona's events are kept: serving a game, only those of its players and of the platform's accounts.
    /// Unset (a platform on its own), anybody's are.
    std::function<bool(const std::string& personaId)> Keeps;

    void Add(std::string topic, Personas recipients, Json event);

    /// The position after the newest event.
    Json Position() const;
    /// A persona's events since `position`, and the position to go on from. Refuses a position that is from another
    /// run, or so old that some of the persona's events of the topic are no longer kept.
    Json Since(const Json& position, std::string_view topic, const std::string& personaId);

private:
    struct Entry {
        int64_t Number;
        /// Shared by all of its recipients.
        std::shared_ptr<const Json> Event;
        size_t Bytes;
    };
    using Key = std::pair<std::string, std::string>;  ///< A recipient and a topic.
    /// One recipient's events of one topic, the oldest first. A feed that gave its place up holds none, and only
    /// tells from where the recipient's events are whole again.
    struct Feed {
        std::deque<Entry> Entries;
        size_t Bytes = 0;
        /// The number of the oldest event from which the feed holds all of the recipient's: one past the newest
        /// that it no longer keeps.
        int64_t WholeFrom = 0;
        /// Its place among the feeds that hold events, the one polled least recently first; none for one that gave
        /// its place up.
        std::optional<std::list<Key>::iterator> Place;
    };

    /// Makes room for the feed of `key`, which holds no events yet, and gives it the newest place, as the event
    /// numbered `adding` is added.
    void Place(const Key& key, Feed& feed, int64_t adding);

    std::string m_run = NewGuid().Str();
    std::map<Key, Feed> m_feeds;
    /// The feeds that hold events, the one polled (or made) least recently first.
    std::list<Key> m_placed;
    int64_t m_next = 0;
};

}  // namespace Brask::DevServer::Platform
