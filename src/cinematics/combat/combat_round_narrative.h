#pragma once

#include "cinematics/combat/combat_round_event_sequencer.h"
#include "engine/scene/engine_object.h"
#include "foundation/math/bezier_2d.h"

namespace Brask {

/// The invented course of one combat round: events in ascending time, minor ones for the counters and major ones for
/// the cinematics.
class CombatRoundNarrative final : public Object {
public:
    static void Describe(Fields<CombatRoundNarrative>& fields);

    int32_t RoundNumber = 0;
    // Epoch milliseconds.
    int64_t StartTime = 0;
    int64_t EndTime = 0;
    std::vector<Ref<CombatRoundEvent>> MinorEvents;
    std::vector<Ref<CombatRoundEvent>> MajorEvents;
};

/// An authored narrative, whose major events can stand in for those of a round.
class CombatNarrativeAsset final : public Engine::Asset {
public:
    static void Describe(Fields<CombatNarrativeAsset>& fields);

    Ref<CombatRoundNarrative> RoundNarrative;
};

class ICombatRoundNarrativeCreator : public virtual Object {
public:
    virtual Ref<CombatRoundNarrative> GenerateRoundNarrative(const CombatRoundSummaryData& roundSummary) = 0;
};

/// Invents a round's course from its summary: snapshots at its start and end, milestones between them along each ship
/// class's damage curve, a major event for each step between milestones and minor ones within it. The only random
/// source is seeded by the round's start time, so one summary gives one narrative everywhere.
class CombatRoundNarrativeCreator final : public ICombatRoundNarrativeCreator {
public:
    static constexpr const char* INSURGENCY = "Insurgency";
    static constexpr const char* DOMINION = "Dominion";

    CombatRoundNarrativeCreator(IServiceContext& services, const BattleNarratorSettingsData& settings);

    Ref<CombatRoundNarrative> GenerateRoundNarrative(const CombatRoundSummaryData& roundSummary) override;

    /// At 0 and at the round's length.
    static std::pair<Ref<CombatStateMilestone>, Ref<CombatStateMilestone>> ComputeStartAndEndMilestones(
        const CombatRoundSummaryData& roundSummary);
    /// One milestone per interval, both ends included; none when the round is shorter than an interval.
    std::vector<Ref<CombatStateMilestone>> CalculateMilestones(const CombatStateMilestone& start,
                                                               const CombatStateMilestone& end) const;
    /// The two factions at `t` of the round (0 to 1), each unit type along its class's curve.
    Ref<CombatStateMilestone> InterpolateMilestone(const CombatStateMilestone& start, const CombatStateMilestone& end,
                                                   float t) const;

private:
    void UpdateShipCurves(const BattleNarratorSettingsData& settings);
    const Bezier2D& CurveFor(const String& unitType) const;

    int64_t m_maxRoundMilestoneInterval = 0;
    Ref<IDefinitionDatabase> m_definitionDb;
    Ref<ICombatRoundEventSequencer> m_sequencer;
    Map<ShipClass, Bezier2D> m_classCurves;
    Ref<BattleNarratorDefinitionData> m_narratorDefData;
};

}  // namespace Brask
