#include "devserver/platform/event_log.h"

namespace Brask::DevServer::Platform {
namespace {

// A client asks again as soon as it has its answer, so a feed needs to hold what comes between two polls; one that
// holds less has its recipient take its feed up again from the newest position.
constexpr size_t MAX_EVENTS_PER_FEED = 200;
constexpr size_t MAX_BYTES_PER_FEED = 64 * 1024;
/// The recipients and topics that have events kept at once.
constexpr size_t MAX_FEEDS = 5000;

}  // namespace

void EventLog::Add(std::string topic, Personas recipients, Json event) {
    const Entry entry{m_next++, std::make_shared<const Json>(std::move(event)), 0};
    const size_t bytes = PrintJson(*entry.Event).Size();
    for (const std::string& recipient : recipients) {
        if (Keeps && !Keeps(recipient)) continue;
        const Key key(recipient, topic);
        Feed& feed = m_feeds[key];
        if (!feed.Place) Place(key, feed, entry.Number);
        feed.Entries.push_back({entry.Number, entry.Event, bytes});
        feed.Bytes += bytes;
        // The newest stays, whatever its size.
        while (feed.Entries.size() > 1 &&
               (feed.Entries.size() > MAX_EVENTS_PER_FEED || feed.Bytes > MAX_BYTES_PER_FEED)) {
            feed.Bytes -= feed.Entries.front().Bytes;
            feed.WholeFrom = feed.Entries.front().Number + 1;
            feed.Entries.pop_front();
        }
    }
}

void EventLog::Place(const Key& key, Feed& feed, int64_t adding) {
    if (m_placed.size() >= MAX_FEEDS) {
        // What the feed held is gone: its recipient's events are whole again only from the one being added on.
        Feed& oldest = m_feeds.at(m_placed.front());
        oldest.WholeFrom = adding;
        oldest.Entries = {};
        oldest.Bytes = 0;
        oldest.Place.reset();
        m_placed.pop_front();
    }
    feed.Place = m_placed.insert(m_placed.end(), key);
}

Json EventLog::Position() const {
    return {{"run", m_run}, {"next", m_next}};
}

Json EventLog::Since(const Json& position, std::string_view topic, const std::string& personaId) {
    const int64_t next = ToLong(position.at("next").get<double>());
    const auto feed = m_feeds.find(Key(personaId, topic));
    const int64_t wholeFrom = feed != m_feeds.end() ? feed->second.WholeFrom : 0;
    if (position.at("run") != m_run || next < 0 || next > m_next || next < wholeFrom) {
        throw Refusal(410, "The events since that position are gone.");
    }
    Json events = Json::array();
    if (feed != m_feeds.end()) {
        if (const auto place = feed->second.Place) m_placed.splice(m_placed.end(), m_placed, *place);
        for (const Entry& entry : feed->second.Entries) {
            if (entry.Number >= next) events.push_back(*entry.Event);
        }
    }
    return {{"position", Position()}, {"events", std::move(events)}};
}

}  // namespace Brask::DevServer::Platform
