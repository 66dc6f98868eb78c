/*
 * Generates a narrative when a new round is set up, then on each update compares the clock with
 * the round's start and raises what has become due. Major and minor events have separate
 * positions, where -1 means that nothing has been raised yet. A forced description waits here
 * until a round has a major event to put it on.
 */
#include "cinematics/combat/combat_round_narrator_service.h"

#include "components/messages/combat.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"

namespace Brask {

CombatRoundNarratorService::CombatRoundNarratorService(const Ref<IServiceContext>& services)
    : m_services(services), m_timeProvider(services->GetProvider<ITimeProvider>()) {}

void CombatRoundNarratorService::SetupNarrativeForRound(const Ref<CombatRoundSummaryData>& roundSummary,
                                                        const BattleNarratorSettingsData& settings) {
    if (!roundSummary) {
        m_isNarrationActive = false;
        Narrative = nullptr;
        return;
    }
    // A repeated summary of the same round must not restart it, as that would raise its events
    // again. It does not resume a stopped narration either.
    if (Narrative && Narrative->RoundNumber == roundSummary->RoundNumber) return;
    const auto services = m_services.Lock();
    if (!services) return;
    Narrative = Make<CombatRoundNarrativeCreator>(*services, settings)->GenerateRoundNarrative(*roundSummary);
    // Both positions must be reset before the forced description is placed, because
    // ReplaceNextMajorEvent counts from the major one.
    m_currentMinorIndex = -1;
    m_currentMajorIndex = -1;
    if (const auto forced = std::exchange(m_forcedNextCombatRoundEventDescription, nullptr)) {
        ReplaceNextMajorEvent(forced);
    }
    m_isNarrationActive = true;
}

void CombatRoundNarratorService::ReplaceMajorEvents(const CombatRoundNarrative& roundNarrative) {
    if (!Narrative) return;
    Narrative->MajorEvents = roundNarrative.MajorEvents;
}

void CombatRoundNarratorService::ReplaceNextMajorEvent(const Ref<CombatRoundEventDescription>& newDescription) {
    const size_t next = static_cast<size_t>(m_currentMajorIndex + 1);
    if (Narrative && next < Narrative->MajorEvents.size()) {
        Narrative->MajorEvents[next]->Description = {newDescription};
        m_forcedNextCombatRoundEventDescription = nullptr;
    } else {
        m_forcedNextCombatRoundEventDescription = newDescription;
    }
}

Ref<CombatState> CombatRoundNarratorService::GetCurrentCombatState() const {
    if (!Narrative || Narrative->MinorEvents.empty()) return nullptr;
    // Before the first minor event the index is -1; clamping it to 0 gives the state at the
    // opening of the round.
    return Narrative->MinorEvents[static_cast<size_t>(std::max(m_currentMinorIndex, 0))]->PreviousState;
}

void CombatRoundNarratorService::Update() {
    if (!m_isNarrationActive || !Narrative) return;
    // Held, so that a handler that sets up another round does not free the events being walked.
    const Ref<CombatRoundNarrative> narrative = Narrative;
    const int64_t elapsed = m_timeProvider->NowMillis() - narrative->StartTime;
    Advance(narrative->MajorEvents, m_currentMajorIndex, MajorEventTriggered, elapsed);
    // If a major handler set up another round, m_currentMinorIndex now belongs to that round and
    // must not be moved by the old events.
    if (Narrative != narrative) return;
    if (Advance(narrative->MinorEvents, m_currentMinorIndex, MinorEventTriggered, elapsed)) m_isNarrationActive = false;
}

bool CombatRoundNarratorService::Advance(const std::vector<Ref<CombatRoundEvent>>& events, int& currentIndex,
                                         RoundEvent& triggered, int64_t elapsed) {
    // Searches from the end, so events missed during a long frame are skipped. With events at 0,
    // 5,000 and 10,000 ms, an elapsed 12,000 raises only the third.
    int index = static_cast<int>(events.size()) - 1;
    while (index >= 0 && events[static_cast<size_t>(index)]->Time > elapsed) --index;
    if (index == -1 || index == currentIndex) return false;
    // Set before raising, so that handlers see the new position. A handler that sets up another
    // round resets it to -1, and the comparison below then does not report the old list's end.
    currentIndex = index;
    triggered.Raise(events[static_cast<size_t>(index)]);
    return currentIndex == static_cast<int>(events.size()) - 1;
}

}  // namespace Brask
