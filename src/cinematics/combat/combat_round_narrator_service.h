#pragma once

#include "cinematics/combat/combat_round_narrative.h"
#include "core/delegate.h"

namespace Brask {

class ITimeProvider;

/// Plays the current round's narrative against the clock: each frame it raises the latest major and minor events that
/// are due, and tells the combat state now. The activity view registers one while it is open.
class ICombatRoundNarratorService : public virtual Object {
public:
    using RoundEvent = Event<const Ref<CombatRoundEvent>&>;

    /// A null summary ends the narration; the round that is already told is kept.
    virtual void SetupNarrativeForRound(const Ref<CombatRoundSummaryData>& roundSummary,
                                        const BattleNarratorSettingsData& settings) = 0;
    /// Keeps the minor events and the position.
    virtual void ReplaceMajorEvents(const CombatRoundNarrative& roundNarrative) = 0;
    /// The next major event shows only this; without one, the first of the next round does.
    virtual void ReplaceNextMajorEvent(const Ref<CombatRoundEventDescription>& newDescription) = 0;
    /// The state before the current minor step; null without a narrative or minor events.
    virtual Ref<CombatState> GetCurrentCombatState() const = 0;
    virtual bool IsNarrationActive() const = 0;
    virtual void ResumeNarrative() = 0;
    virtual void StopNarrative() = 0;
    /// Once a frame.
    virtual void Update() = 0;

    RoundEvent MajorEventTriggered;
    RoundEvent MinorEventTriggered;
};

class CombatRoundNarratorService final : public ICombatRoundNarratorService {
public:
    explicit CombatRoundNarratorService(const Ref<IServiceContext>& services);

    void SetupNarrativeForRound(const Ref<CombatRoundSummaryData>& roundSummary,
                                const BattleNarratorSettingsData& settings) override;
    void ReplaceMajorEvents(const CombatRoundNarrative& roundNarrative) override;
    void ReplaceNextMajorEvent(const Ref<CombatRoundEventDescription>& newDescription) override;
    Ref<CombatState> GetCurrentCombatState() const override;
    bool IsNarrationActive() const override { return m_isNarrationActive; }
    void ResumeNarrative() override { m_isNarrationActive = true; }
    void StopNarrative() override { m_isNarrationActive = false; }
    void Update() override;

    Ref<CombatRoundNarrative> Narrative;

private:
    /// Raises the latest due event of the list if it is not the current one; true when the list has reached its end.
    bool Advance(const std::vector<Ref<CombatRoundEvent>>& events, int& currentIndex, RoundEvent& triggered,
                 int64_t elapsed);

    /// The service context may hold this service, so it is held weakly.
    WeakRef<IServiceContext> m_services;
    Ref<ITimeProvider> m_timeProvider;
    int m_currentMinorIndex = -1;
    int m_currentMajorIndex = -1;
    Ref<CombatRoundEventDescription> m_forcedNextCombatRoundEventDescription;
    bool m_isNarrationActive = false;
};

}  // namespace Brask
