#include "devserver/platform/event_log.h"

namespace Brask::DevServer::Platform {
namespace {

// A client asks again as soon as it has its answer, so a feed needs to hold what comes between two polls; one that
// holds less has its recipient take its feed up again from the newest position.
constexpr size_t MAX_EVENTS_PER_FEED = 200;
constexpr size_t MAX_BYTES_PER_FEED = 64 * 1024;
/// The recipients and topics that have events kept; the events of others are not kept.
constexpr size_t MAX_FEEDS = 5000;

}  // namespace

void EventLog::Add(std::string topic, Personas recipients, Json event) {
    const Entry entry{m_next++, std::make_shared<const Json>(std::move(event)), 0};
    const size_t bytes = PrintJson(*entry.Event).Size();
    for (const std::string& recipient : recipients) {
        if (Keeps && !Keeps(recipient)) continue;
        auto found = m_feeds.find(std::pair(recipient, topic));
        if (found == m_feeds.end()) {
            if (m_feeds.size() >= MAX_FEEDS) {
                m_newestUnkept = entry.Number;
                continue;
            }
            found = m_feeds.emplace(std::pair(recipient, topic), Feed()).first;
        }
        Feed& feed = found->second;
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

Json EventLog::Position() const {
    return {{"run", m_run}, {"next", m_next}};
}

Json EventLog::Since(const Json& position, std::string_view topic, const std::string& personaId) const {
    const int64_t next = ToLong(position.at("next").get<double>());
    const auto feed = m_feeds.find(std::pair(personaId, std::string(topic)));
    const int64_t wholeFrom = feed != m_feeds.end() ? feed->second.WholeFrom : m_newestUnkept + 1;
    if (position.at("run") != m_run || next < 0 || next > m_next || next < wholeFrom) {
        throw Refusal(410, "The events since that position are gone.");
    }
    Json events = Json::array();
    if (feed != m_feeds.end()) {
        for (const Entry& entry : feed->second.Entries) {
            if (entry.Number >= next) events.push_back(*entry.Event);
        }
    }
    return {{"position", Position()}, {"events", std::move(events)}};
}

}  // namespace Brask::DevServer::Platform
