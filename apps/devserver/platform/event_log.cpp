#include "devserver/platform/event_log.h"

namespace Brask::DevServer::Platform {
namespace {

constexpr size_t MAX_EVENTS = 2000;

}  // namespace

void EventLog::Add(std::string topic, Personas recipients, Json event) {
    m_entries.push_back({std::move(topic), std::move(recipients), std::move(event)});
    if (m_entries.size() > MAX_EVENTS) {
        m_entries.pop_front();
        ++m_forgotten;
    }
}

Json EventLog::Position() const {
    return {{"run", m_run}, {"next", m_forgotten + std::ssize(m_entries)}};
}

Json EventLog::Since(const Json& position, std::string_view topic, const std::string& personaId) const {
    const int64_t next = ToLong(position.at("next").get<double>());
    if (position.at("run") != m_run || next < m_forgotten || next > m_forgotten + std::ssize(m_entries)) {
        throw Refusal(410, "The events since that position are gone.");
    }
    Json events = Json::array();
    for (auto entry = m_entries.begin() + (next - m_forgotten); entry != m_entries.end(); ++entry) {
        if (entry->Topic == topic && entry->Recipients.contains(personaId)) events.push_back(entry->Event);
    }
    return {{"position", Position()}, {"events", std::move(events)}};
}

}  // namespace Brask::DevServer::Platform
