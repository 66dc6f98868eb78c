/*
 * Turns the totals of a combat round into a timed sequence of events. The summary becomes two
 * snapshots, one before and one after the fighting. Evenly spaced milestones are interpolated
 * between them, and each neighbouring pair goes to the sequencer, first for a major event and
 * later for the minor ones. Milestone times count from the start of the round, while the narrative
 * keeps the start and end times of the summary. The curves are filled on construction, so each
 * ship class has one before the first milestone is computed.
 */
#include "cinematics/combat/combat_round_narrative.h"

#include <cmath>

#include "components/definitions/constants.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/items.h"
#include "components/definitions/presentation.h"
#include "components/messages/combat.h"
#include "core/numbers.h"
#include "foundation/service_context.h"

namespace Brask {

namespace {

// Turns an unset number of the summary into 0, so that the differences and scalings of the
// interpolation work on plain amounts.
template <class T>
T Level(T value) {
    return IsSet(value) ? value : T(0);
}

// Gives an empty strength for missing data instead of null, because InterpolateMilestone
// dereferences the strengths of both snapshots without a check.
Ref<FleetStrength> StrengthOf(const Ref<FleetStrengthData>& data) {
    return data ? Make<FleetStrength>(*data) : Make<FleetStrength>();
}

FleetStrength::Strengths AmountsOf(const Ref<DamageAmountsData>& data) {
    return data ? data->Amounts : FleetStrength::Strengths();
}

}  // namespace

void CombatRoundNarrative::Describe(Fields<CombatRoundNarrative>& fields) {
    fields.Add("RoundNumber", &CombatRoundNarrative::RoundNumber)
        .Add("StartTime", &CombatRoundNarrative::StartTime)
        .Add("EndTime", &CombatRoundNarrative::EndTime)
        .Add("MinorEvents", &CombatRoundNarrative::MinorEvents)
        .Add("MajorEvents", &CombatRoundNarrative::MajorEvents);
}

void CombatNarrativeAsset::Describe(Fields<CombatNarrativeAsset>& fields) {
    fields.Base<Engine::Asset>().Add("RoundNarrative", &CombatNarrativeAsset::RoundNarrative);
}

// Members are initialized in the order in which the class declares them, so m_definitionDb must
// stay declared ahead of m_sequencer and m_narratorDefData, which both use it.
CombatRoundNarrativeCreator::CombatRoundNarrativeCreator(IServiceContext& services,
                                                         const BattleNarratorSettingsData& settings)
    : m_maxRoundMilestoneInterval(Level(settings.MaxRoundMilestoneInterval)),
      m_definitionDb(services.GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase()),
      m_sequencer(Make<CombatRoundEventSequencer>(m_definitionDb)),
      m_narratorDefData(m_definitionDb->FindData<BattleNarratorDefinitionData>(settings.BattleNarratorDefinition)) {
    UpdateShipCurves(settings);
}

// Sets a curve for each ship class, a default one where the settings have none or a null one.
// CurveFor dereferences its lookup and relies on no class being left out.
void CombatRoundNarrativeCreator::UpdateShipCurves(const BattleNarratorSettingsData& settings) {
    for (const ShipClass shipClass : EnumValues<ShipClass>()) {
        Bezier2D curve;
        if (const auto* data = settings.RoundDamageCurves.Find(shipClass); data && *data) {
            curve.Knot1 = {.Position = (*data)->Point1, .Handle = (*data)->Handle1};
            curve.Knot2 = {.Position = (*data)->Point2, .Handle = (*data)->Handle2};
        }
        m_classCurves.Set(shipClass, curve);
    }
}

// Only the first class of a unit counts. A unit with no definition or no class moves along the
// Starfighter curve, so unknown types are still told. The reference points into m_classCurves and
// lasts until that entry is changed.
const Bezier2D& CombatRoundNarrativeCreator::CurveFor(const String& unitType) const {
    const auto definition = m_definitionDb->FindData<UnitDefinitionData>(unitType);
    const auto& unit = definition ? definition->Unit : nullptr;
    const ShipClass shipClass = unit && !unit->Classes.empty() ? unit->Classes.front() : ShipClass::Starfighter;
    return *m_classCurves.Find(shipClass);
}

Ref<CombatRoundNarrative> CombatRoundNarrativeCreator::GenerateRoundNarrative(
    const CombatRoundSummaryData& roundSummary) {
    // The remainder keeps the sign of the start time, as the seed may.
    NarrativeRandom random(static_cast<int32_t>(roundSummary.StartTime % NarrativeRandom::MBIG));
    const auto [start, end] = ComputeStartAndEndMilestones(roundSummary);
    const auto milestones = CalculateMilestones(*start, *end);

    auto narrative = Make<CombatRoundNarrative>();
    narrative->RoundNumber = roundSummary.RoundNumber;
    narrative->StartTime = roundSummary.StartTime;
    narrative->EndTime = roundSummary.EndTime;
    // Writing the bound as i + 1 keeps the unsigned size of an empty list from underflowing, so a
    // round without milestones yields a narrative with no events. Three milestones give two major
    // events.
    for (size_t i = 0; i + 1 < milestones.size(); ++i) {
        narrative->MajorEvents.push_back(m_sequencer->GetMajorEventForStateChange(*milestones[i], *milestones[i + 1],
                                                                                  random, m_narratorDefData.Get()));
    }
    // A second loop rather than part of the first: both pass the same generator, so the order of
    // the calls is part of what a start time yields. Merging the loops would tell the same round
    // differently.
    for (size_t i = 0; i + 1 < milestones.size(); ++i) {
        auto minor = m_sequencer->GetMinorEventsForStateChange(*milestones[i], *milestones[i + 1], random,
                                                               m_narratorDefData.Get());
        std::ranges::move(minor, std::back_inserter(narrative->MinorEvents));
    }
    return narrative;
}

// Enters each unit type in both snapshots under the same faction, even when no ship of it is left
// at the end. InterpolateMilestone walks the types of the start and looks each one up in the end,
// so the two must keep the same keys.
std::pair<Ref<CombatStateMilestone>, Ref<CombatStateMilestone>>
CombatRoundNarrativeCreator::ComputeStartAndEndMilestones(const CombatRoundSummaryData& roundSummary) {
    auto startState = Make<CombatState>();
    auto endState = Make<CombatState>();
    for (const auto& faction : roundSummary.FactionSummaries) {
        if (!faction) continue;
        auto startFaction = Make<FactionCombatState>();
        auto endFaction = Make<FactionCombatState>();
        for (const auto& unit : faction->UnitTypeSummaries) {
            if (!unit) continue;
            auto first = Make<UnitTypeCombatState>();
            first->ToArrive = Level(unit->ArrivedCount);
            first->OriginalCount = Level(unit->PresentCount);
            first->ActiveCount = Level(unit->FightingCount);
            first->ActiveStrength = StrengthOf(unit->FightingStrength);
            first->MaxHealth = Level(unit->MaxHealth);
            first->CurrentHealth = Level(unit->InitialHealth);
            // Damage is recorded in the start snapshot only. The interpolation adds the amounts of
            // both ends, so entering it in the end snapshot as well would count it twice.
            first->DamageToOutput = AmountsOf(unit->RawDamageOutput);
            first->DamageToReceive = AmountsOf(unit->HullDamageReceived);
            startFaction->Units().Set(unit->Type, first);

            auto last = Make<UnitTypeCombatState>();
            last->ToDepart = Level(unit->DepartedCount);
            last->OriginalCount = Level(unit->PresentCount);
            last->ActiveCount = Level(unit->FinalCount);
            last->ActiveStrength = StrengthOf(unit->FinalStrength);
            last->MaxHealth = Level(unit->MaxHealth);
            last->CurrentHealth = Level(unit->FinalHealth);
            endFaction->Units().Set(unit->Type, last);
        }
        startState->FactionCombatStates.Set(faction->Faction, startFaction);
        endState->FactionCombatStates.Set(faction->Faction, endFaction);
    }
    auto start = Make<CombatStateMilestone>();
    start->State = startState;
    auto end = Make<CombatStateMilestone>();
    // The end is stored as a length, not as a moment. The interpolation computes in float, which
    // is exact for whole numbers up to 16,777,216, about 4.6 hours in milliseconds, but far too
    // coarse for epoch times.
    end->Time = WrappingSubtract(roundSummary.EndTime, roundSummary.StartTime);
    end->State = endState;
    return {start, end};
}

std::vector<Ref<CombatStateMilestone>> CombatRoundNarrativeCreator::CalculateMilestones(
    const CombatStateMilestone& start, const CombatStateMilestone& end) const {
    // A round shorter than one interval, or an interval that is not positive, has no steps to tell.
    if (m_maxRoundMilestoneInterval <= 0) return {};
    // Rounding down makes the steps at least one interval long, and the remainder is spread over
    // them. A round of 25,000 ms with an interval of 10,000 has 2.5 intervals, thus 2 steps of
    // 12,500 ms each.
    const float steps =
        std::floor(static_cast<float>(end.Time - start.Time) / static_cast<float>(m_maxRoundMilestoneInterval));
    if (!(steps >= 1)) return {};
    const int n = ToInt(steps);
    std::vector<Ref<CombatStateMilestone>> milestones;
    // The bound is inclusive, as n steps have n + 1 ends. The first milestone gets exactly t = 0
    // and the last exactly t = 1, which is what marks arrivals and departures.
    for (int i = 0; i <= n; ++i) {
        milestones.push_back(InterpolateMilestone(start, end, static_cast<float>(i) / static_cast<float>(n)));
    }
    return milestones;
}

Ref<CombatStateMilestone> CombatRoundNarrativeCreator::InterpolateMilestone(const CombatStateMilestone& start,
                                                                            const CombatStateMilestone& end,
                                                                            float t) const {
    auto milestone = Make<CombatStateMilestone>();
    milestone->Time = ToLong(static_cast<float>(start.Time) + static_cast<float>(end.Time - start.Time) * t);
    milestone->State = Make<CombatState>();
    const bool atStart = Approximately(t, 0);
    const bool atEnd = Approximately(t, 1);
    // Only these two factions are carried over; a summary entry under another name is left out of
    // the milestones. A faction that the summary lacks still gets an entry, with no units.
    for (const char* faction : {INSURGENCY, DOMINION}) {
        const auto empty = Make<FactionCombatState>();
        const auto* first = start.State->FactionCombatStates.Find(faction);
        const auto* last = end.State->FactionCombatStates.Find(faction);
        const FactionCombatState& s = first ? **first : *empty;
        const FactionCombatState& e = last ? **last : *empty;
        auto interpolated = Make<FactionCombatState>();
        for (const auto& [unitType, from] : s.Units()) {
            const auto& to = e.Units().At(unitType);
            // Time runs along the X axis of the curve and progress along Y, so classes can take
            // their losses early or late in the same round.
            const float scalar = CurveFor(unitType).GetYatX(t);
            // Rounding up delays losses and hastens gains. Going from 10 ships to 7 at a scalar of
            // 0.5 gives ceil(-1.5) = -1, so 9 remain; going from 7 to 10 gives ceil(1.5) = 2, also
            // 9. A loss shows only once the curve has covered a whole ship.
            const auto step = [scalar](auto a, auto b) { return std::ceil(scalar * static_cast<float>(b - a)); };
            auto unit = Make<UnitTypeCombatState>();
            // Arrivals belong to the first milestone alone and departures to the last; repeating
            // them in between would announce the same ships at several steps.
            unit->ToArrive = atStart ? from->ToArrive : 0;
            unit->ToDepart = atEnd ? to->ToDepart : 0;
            unit->MaxHealth = from->MaxHealth + scalar * (to->MaxHealth - from->MaxHealth);
            unit->CurrentHealth = from->CurrentHealth + scalar * (to->CurrentHealth - from->CurrentHealth);
            unit->OriginalCount = from->OriginalCount + ToInt(step(from->OriginalCount, to->OriginalCount));
            unit->ActiveCount = from->ActiveCount + ToLong(step(from->ActiveCount, to->ActiveCount));
            unit->ActiveStrength =
                *from->ActiveStrength + *(*to->ActiveStrength - *from->ActiveStrength)->Scale(scalar);
            for (const auto& [type, value] : from->DamageToOutput) {
                // Scaled by t and not by the curve, so damage grows evenly with time and is
                // cumulative from the start of the round. Of a total of 400, the milestone at t =
                // 0.25 holds 100 and the one at 0.75 holds 300.
                unit->DamageToOutput.Add(type, t * (value + to->DamageToOutput.GetOrDefault(type, 0.0)));
            }
            for (const auto& [type, value] : from->DamageToReceive) {
                unit->DamageToReceive.Add(type, t * (value + to->DamageToReceive.GetOrDefault(type, 0.0)));
            }
            interpolated->Units().Add(unitType, unit);
        }
        milestone->State->FactionCombatStates.Add(faction, interpolated);
    }
    return milestone;
}

}  // namespace Brask
