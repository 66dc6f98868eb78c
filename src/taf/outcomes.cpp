/*
 * Converts a game log record, rendering its stack trace to text if present.
 */
#include "taf/outcomes.h"

namespace Brask::Taf {

LogEvent::LogEvent(const Brask::LogEvent& record)
    : m_level(static_cast<int>(record.LogLevel)), m_message(record.Message) {
    if (record.StackTrace) m_stackTrace = record.StackTrace->ToString();
}

}  // namespace Brask::Taf
