/*
 * Turns two snapshots of a battle into events that tell how the first became the second.
 * Difference subtracts the snapshots, and a fixed list of extractors then reads the result in
 * order. For a major event they share one cloned start state and one difference, and several of
 * them use up what they describe, so later ones find only the rest; their descriptions are
 * gathered into a single event. Minor events come from a separate extractor that takes random
 * partial steps, each from the state the last one left, until a closing event lands on the end
 * state.
 */
#include "cinematics/combat/combat_round_event_sequencer.h"

#include <algorithm>
#include <cmath>

#include "components/definitions/faction.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/items.h"
#include "components/definitions/presentation.h"
#include "foundation/service_context.h"

namespace Brask {

namespace {

using Descriptions = CombatRoundEvent::Descriptions;

// Null when the database has no definition under that name, so callers must choose their own
// fallback.
Ref<UnitData> FindUnit(const IDefinitionDatabase& database, const String& unitType) {
    const auto definition = database.FindData<UnitDefinitionData>(unitType);
    return definition ? definition->Unit : nullptr;
}

// A name without a unit counts as Starfighter, so the weight lookup always has a class to work
// with.
ShipClass CinematicClassOf(const IDefinitionDatabase& database, const String& unitType) {
    const auto unit = FindUnit(database, unitType);
    return unit ? unit->CinematicClass : ShipClass::Starfighter;
}

// A missing type means zero. Decrease relies on this when it removes used-up entries instead of
// storing zeros.
double ValueOf(const FleetStrength::Strengths& map, DamageType type) {
    return map.GetOrDefault(type, 0.0);
}

/// Lowers a value, and forgets it once it is used up.
void Decrease(FleetStrength::Strengths& map, DamageType type, double amount) {
    // Taking 30 from 50 stores 20; taking 80 from 50 removes the entry, so the surplus is dropped
    // and no negative value is stored.
    const double left = ValueOf(map, type) - amount;
    if (left <= 0) {
        map.Remove(type);
    } else {
        map.Set(type, left);
    }
}

// The state is const but the unit states behind its references are not: visitors receive them
// mutable, and the extractors use that to mark parts of a shared difference as told.
template <class Visit>
void ForEachUnit(const CombatState& state, Visit&& visit) {
    for (const auto& [faction, factionState] : state.FactionCombatStates) {
        for (const auto& [unitType, unitState] : factionState->Units()) visit(faction, unitType, *unitState);
    }
}

/// Arrivals or departures, which the difference carries as levels.
Ref<CombatRoundEvent> ExtractMovements(const IDefinitionDatabase& database,
                                       const BattleNarratorDefinitionData* narratorData, const Ref<CombatState>& start,
                                       const CombatState& change, CombatEventVerb verb) {
    Descriptions descriptions;
    ForEachUnit(change, [&](const String& faction, const String& unitType, UnitTypeCombatState& diff) {
        // A reference into the difference, so that clearing it below changes what later readers of
        // the same difference see.
        int& count = verb == CombatEventVerb::Arrived ? diff.ToArrive : diff.ToDepart;
        if (count < 1) return;
        auto description = Make<CombatRoundEventDescription>();
        description->SubjectTemplate = unitType;
        description->SubjectFaction = faction;
        description->SubjectAmount = count;
        description->Verb = verb;
        description->OtherTemplate = "";
        descriptions.push_back(description);
        // The movement is now told. The amount was copied into the description first, so clearing
        // the level does not affect it.
        count = 0;
    });
    BaseEventExtractor::UpdateWeights(database, narratorData, descriptions);
    return BaseEventExtractor::MakeEvent(start, std::move(descriptions));
}

}  // namespace

// The most specific weight wins. With a default of 2 for the verb and 5 for the pair of ship
// classes the result is 5; without an entry for the pair it stays 2, and without narrator data it
// is 1. Any weight already on a description is overwritten.
void BaseEventExtractor::UpdateWeights(const IDefinitionDatabase& definitionDatabase,
                                       const BattleNarratorDefinitionData* narratorData,
                                       const Descriptions& descriptions) {
    for (const auto& description : descriptions) {
        float weight = 1;
        if (narratorData) {
            if (const float* found = narratorData->DefaultEventWeights.Find(description->Verb)) weight = *found;
            // The entry may exist and still hold a null reference, hence the second test; the
            // lookup by subject class below does the same.
            if (const auto* bySubject = narratorData->SubjectSpecificEventWeights.Find(description->Verb);
                bySubject && *bySubject) {
                const ShipClass subject = CinematicClassOf(definitionDatabase, description->SubjectTemplate);
                const ShipClass other = CinematicClassOf(definitionDatabase, description->OtherTemplate);
                if (const auto* byOther = (*bySubject)->ShipClassWeight.Find(subject); byOther && *byOther) {
                    if (const float* found = (*byOther)->ClassWeight.Find(other)) weight = *found;
                }
            }
        }
        description->Weight = weight;
    }
}

// The resulting state is a copy of the start with no change applied to it. The major event takes
// only the descriptions from here and sets its own states.
Ref<CombatRoundEvent> BaseEventExtractor::MakeEvent(const Ref<CombatState>& start, Descriptions descriptions) {
    if (descriptions.empty()) return nullptr;
    auto event = Make<CombatRoundEvent>();
    event->PreviousState = start;
    event->ResultingState = start->Clone();
    event->Description = std::move(descriptions);
    return event;
}

Ref<CombatRoundEvent> ArriveRoundEventExtractor::ExtractEventForStateChange(
    const IDefinitionDatabase& definitionDatabase, const BattleNarratorDefinitionData* narratorData, NarrativeRandom&,
    const Ref<CombatState>& start, const Ref<CombatState>& change) {
    return ExtractMovements(definitionDatabase, narratorData, start, *change, CombatEventVerb::Arrived);
}

Ref<CombatRoundEvent> DepartRoundEventExtractor::ExtractEventForStateChange(
    const IDefinitionDatabase& definitionDatabase, const BattleNarratorDefinitionData* narratorData, NarrativeRandom&,
    const Ref<CombatState>& start, const Ref<CombatState>& change) {
    return ExtractMovements(definitionDatabase, narratorData, start, *change, CombatEventVerb::Departed);
}

// Reads only who is active in the start state and ignores the change, so nothing is consumed. Two
// active types on one side and three on the other give six descriptions in each direction, twelve
// in all.
Ref<CombatRoundEvent> DogfightRoundEventExtractor::ExtractEventForStateChange(
    const IDefinitionDatabase& definitionDatabase, const BattleNarratorDefinitionData* narratorData, NarrativeRandom&,
    const Ref<CombatState>& start, const Ref<CombatState>&) {
    Descriptions descriptions;
    const auto* dominion = start->FactionCombatStates.Find(Faction::Dominion);
    const auto* insurgency = start->FactionCombatStates.Find(Faction::Commonwealth);
    // Without both sides present there is no chase, and the event is returned with no
    // descriptions.
    if (dominion && insurgency) {
        const auto chase = [&](const FactionCombatState& chasing, const FactionCombatState& chased,
                               const char* chasedFaction) {
            for (const auto& [chaser, chaserState] : chasing.Units()) {
                // Types with no active units neither chase nor, by the same test below, get
                // chased.
                if (chaserState->ActiveCount <= 0) continue;
                for (const auto& [subject, subjectState] : chased.Units()) {
                    if (subjectState->ActiveCount <= 0) continue;
                    auto description = Make<CombatRoundEventDescription>();
                    description->SubjectTemplate = subject;
                    description->SubjectFaction = chasedFaction;
                    description->SubjectAmount = static_cast<double>(subjectState->ActiveCount);
                    description->Verb = CombatEventVerb::ChasedBy;
                    description->OtherTemplate = chaser;
                    descriptions.push_back(description);
                }
            }
        };
        chase(**insurgency, **dominion, Faction::Dominion);
        chase(**dominion, **insurgency, Faction::Commonwealth);
    }
    UpdateWeights(definitionDatabase, narratorData, descriptions);
    // Built by hand because MakeEvent would return null for an empty list, while this extractor
    // gives an event regardless.
    auto event = Make<CombatRoundEvent>();
    event->PreviousState = start;
    event->ResultingState = start->Clone();
    event->Description = std::move(descriptions);
    return event;
}

// The order of the priorities decides, not the amounts: with Torpedo, HeavyBeam, Blaster and a
// difference of 5 HeavyBeam and 40 Blaster, the answer is HeavyBeam. Falling or unchanged damage
// does not count, since the difference must be above zero.
std::optional<DamageType> UnitDamagedEventExtractor::GetDamageToReceive(const String& unitType,
                                                                        const UnitTypeCombatState& unitStateDiff,
                                                                        const IDefinitionDatabase& definitionDb) const {
    const auto unit = FindUnit(definitionDb, unitType);
    if (!unit || std::ranges::find(unit->Classes, UnitClass) == unit->Classes.end()) return std::nullopt;
    for (const DamageType type : DamageTypePriorities) {
        if (ValueOf(unitStateDiff.DamageToReceive, type) > 0) return type;
    }
    return std::nullopt;
}

std::optional<DamageType> UnitDestroyedEventExtractor::GetDamageToReceive(
    const String& unitType, const UnitTypeCombatState& unitStateDiff, const IDefinitionDatabase& definitionDb) const {
    // The count here is a difference, so only a negative one means losses. Zero also covers a unit
    // type whose losses an earlier extractor has already told.
    if (unitStateDiff.ActiveCount >= 0) return std::nullopt;
    return UnitDamagedEventExtractor::GetDamageToReceive(unitType, unitStateDiff, definitionDb);
}

namespace {

// The subject's faction comes from its unit definition, not from the combat state. The other
// faction is then derived from it: Dominion faces Commonwealth, and anything else, including None
// for an unknown unit, faces Dominion.
Ref<CombatRoundEventDescription> DescribeAttack(const IDefinitionDatabase& database, const String& attacked,
                                                const String& inflictor, CombatEventVerb verb, double amount) {
    const auto unit = FindUnit(database, attacked);
    auto description = Make<CombatRoundEventDescription>();
    description->SubjectTemplate = attacked;
    description->SubjectFaction = unit ? unit->Faction : String(Faction::None);
    description->OtherTemplate = inflictor;
    description->OtherFaction =
        description->SubjectFaction == Faction::Dominion ? Faction::Commonwealth : Faction::Dominion;
    description->Verb = verb;
    description->SubjectAmount = amount;
    return description;
}

}  // namespace

Ref<CombatRoundEventDescription> UnitDamagedEventExtractor::ApplyDamageAndGenerateDescription(
    const IDefinitionDatabase& definitionDatabase, const String& inflictor, UnitTypeCombatState& inflictorState,
    const String& attacked, UnitTypeCombatState& attackedUnitStateDiff, DamageType damageToReceive) const {
    // The dealer's whole output of this type is spent on this one target, so it is no longer
    // available to explain damage to another.
    const double amount = ValueOf(inflictorState.DamageToOutput, damageToReceive);
    Decrease(inflictorState.DamageToOutput, damageToReceive, amount);
    // If the dealer put out 30 and the target took 50, 20 stay in the difference, and a later
    // extractor may tell them with another dealer.
    Decrease(attackedUnitStateDiff.DamageToReceive, damageToReceive, amount);
    double left = 0;
    for (const auto& [type, value] : attackedUnitStateDiff.DamageToReceive) left += value;
    return DescribeAttack(definitionDatabase, attacked, inflictor, CombatEventVerb::DamagedBy, left);
}

Ref<CombatRoundEventDescription> UnitDestroyedEventExtractor::ApplyDamageAndGenerateDescription(
    const IDefinitionDatabase& definitionDatabase, const String& inflictor, UnitTypeCombatState& inflictorState,
    const String& attacked, UnitTypeCombatState& attackedUnitStateDiff, DamageType damageToReceive) const {
    // Uses up the damage behind the loss as well, so that the damage extractors, which run later,
    // do not tell that part again.
    const double amount = ValueOf(inflictorState.DamageToOutput, damageToReceive);
    Decrease(inflictorState.DamageToOutput, damageToReceive, amount);
    Decrease(attackedUnitStateDiff.DamageToReceive, damageToReceive, amount);
    // Read before it is cleared. The value is negative, so -3 is reported as 3 through the
    // absolute value below.
    const int64_t lost = attackedUnitStateDiff.ActiveCount;
    // Makes GetDamageToReceive refuse this unit type from now on, so its losses are told once,
    // whichever damage type led to them.
    attackedUnitStateDiff.ActiveCount = 0;
    return DescribeAttack(definitionDatabase, attacked, inflictor, CombatEventVerb::DestroyedBy,
                          std::abs(static_cast<float>(lost)));
}

// Shared by damaged and destroyed units: the two virtual calls decide which units qualify and what
// is consumed. It lowers the dealers' output in the start state as well as the difference, so
// callers must pass states they can afford to have changed.
Ref<CombatRoundEvent> UnitDamagedEventExtractor::ExtractEventForStateChange(
    const IDefinitionDatabase& definitionDatabase, const BattleNarratorDefinitionData* narratorData, NarrativeRandom&,
    const Ref<CombatState>& start, const Ref<CombatState>& change) {
    if (DamageTypePriorities.empty()) return nullptr;
    Descriptions descriptions;
    ForEachUnit(*change, [&](const String& faction, const String& unitType, UnitTypeCombatState& diff) {
        const auto damageType = GetDamageToReceive(unitType, diff, definitionDatabase);
        if (!damageType) return;
        // Dealers are looked up in the start state, because the difference carries no output of
        // its own.
        const auto* opposition = start->FactionCombatStates.Find(Faction::GetOpposingFaction(faction));
        if (!opposition) return;
        // The strongest active dealer of that damage; on a tie the later one, and with none dealing it the last.
        const String* inflictor = nullptr;
        UnitTypeCombatState* inflictorState = nullptr;
        double best = 0;
        for (auto& [candidate, candidateState] : (*opposition)->Units()) {
            if (candidateState->ActiveCount <= 0) continue;
            const double output = ValueOf(candidateState->DamageToOutput, *damageType);
            // Only a smaller output is passed over: with 10, 40 and 40 the third is chosen. As the
            // best starts at zero, the first active candidate is accepted even when it deals none
            // of this type.
            if (output < best) continue;
            inflictor = &candidate;
            inflictorState = candidateState.Get();
            best = output;
        }
        // Nobody on the other side fights any more, so nobody can be named.
        if (!inflictor) return;
        descriptions.push_back(ApplyDamageAndGenerateDescription(definitionDatabase, *inflictor, *inflictorState,
                                                                 unitType, diff, *damageType));
    });
    UpdateWeights(definitionDatabase, narratorData, descriptions);
    return MakeEvent(start, std::move(descriptions));
}

// Changes a clone of the start by random parts of the difference and leaves both inputs as they
// were. It always returns an event, without descriptions, and its caller uses the result without a
// null check.
Ref<CombatRoundEvent> NonDescriptCombatRoundEventExtractor::ExtractEventForStateChange(
    const IDefinitionDatabase&, const BattleNarratorDefinitionData*, NarrativeRandom& rand,
    const Ref<CombatState>& start, const Ref<CombatState>& change) {
    auto result = start->Clone();
    enum class Inventer { Arrive, Depart, Damage };
    // Kept across unit types, so each shuffle starts from the order the previous one left.
    std::vector<Inventer> inventers{Inventer::Arrive, Inventer::Depart, Inventer::Damage};
    ForEachUnit(*change, [&](const String& faction, const String& unitType, const UnitTypeCombatState& d) {
        // Shuffles from the back: with three entries, one is swapped into the last place, then one
        // of the remaining two into the middle. Next(n) has to stay below n to be a valid index.
        // As the changes are capped, the order decides which kind is left out.
        for (int n = static_cast<int>(inventers.size()); n >= 2; --n)
            std::swap(inventers[rand.Next(n)], inventers[n - 1]);
        // Needs every faction and unit type of the difference in the start as well. This holds
        // when the difference was made from that same start, as its keys are taken from there.
        UnitTypeCombatState& r = *result->FactionCombatStates.At(faction)->Units().At(unitType);
        int changes = 0;
        for (const Inventer inventer : inventers) {
            if (changes >= MAX_CHANGES_PER_UNIT_TYPE) break;
            switch (inventer) {
                case Inventer::Arrive:
                case Inventer::Depart: {
                    int& level = inventer == Inventer::Arrive ? r.ToArrive : r.ToDepart;
                    // The clamp keeps a negative level from becoming the bound of the draw. A draw
                    // of zero changes nothing and does not count toward the limit, so another kind
                    // can still use the slot.
                    const int amount = rand.Next(std::max(0, inventer == Inventer::Arrive ? d.ToArrive : d.ToDepart));
                    if (amount >= 1) {
                        level -= amount;
                        ++changes;
                    }
                    break;
                }
                case Inventer::Damage: {
                    // One share drives both health and count, so they move together. With a share
                    // of 0.5, a health difference of -100 and a count difference of -3, health
                    // falls by 50 and the count by 2.
                    const double share = rand.NextDouble();
                    const double health = share * d.CurrentHealth;
                    // Too small a step is dropped whole: a share of 0.5 of -10 is 5, below the
                    // tolerance, so no units are lost either.
                    if (std::abs(health) >= HEALTH_CHANGE_TOLERANCE) {
                        r.CurrentHealth += health;
                        // Floor rounds downward for both signs: -1.5 becomes -2, so losses round
                        // up, while 1.5 becomes 1, so gains round down.
                        r.ActiveCount += static_cast<int32_t>(std::floor(share * static_cast<double>(d.ActiveCount)));
                        ++changes;
                    }
                    break;
                }
            }
        }
    });
    auto event = Make<CombatRoundEvent>();
    event->PreviousState = start;
    event->ResultingState = result;
    return event;
}

// The definition database service must be available from the context by the time this is
// constructed.
CombatRoundEventSequencer::CombatRoundEventSequencer(IServiceContext& services)
    : CombatRoundEventSequencer(services.GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase()) {}

CombatRoundEventSequencer::CombatRoundEventSequencer(Ref<IDefinitionDatabase> definitionDb)
    : m_definitionDb(std::move(definitionDb)) {
    using enum DamageType;
    // Each class appears three times with its damage types rotated, so that every type leads once.
    // A unit type can thus be examined in three passes, each able to pick another damage type and
    // dealer.
    const std::pair<ShipClass, std::vector<DamageType>> classes[] = {
        {ShipClass::CapitalShip, {Torpedo, HeavyBeam, Blaster}},
        {ShipClass::CapitalShip, {HeavyBeam, Blaster, Torpedo}},
        {ShipClass::CapitalShip, {Blaster, Torpedo, HeavyBeam}},
        {ShipClass::Bomber, {Blaster, Torpedo, HeavyBeam}},
        {ShipClass::Bomber, {Torpedo, HeavyBeam, Blaster}},
        {ShipClass::Bomber, {HeavyBeam, Blaster, Torpedo}},
        {ShipClass::Starfighter, {HeavyBeam, Blaster, Torpedo}},
        {ShipClass::Starfighter, {Blaster, Torpedo, HeavyBeam}},
        {ShipClass::Starfighter, {Torpedo, HeavyBeam, Blaster}},
    };
    m_majorExtractors = {Make<ArriveRoundEventExtractor>(), Make<DepartRoundEventExtractor>(),
                         Make<DogfightRoundEventExtractor>()};
    // Losses go before plain damage because both draw on the same output and received damage.
    // Reversing the two loops would let damage descriptions use up what is needed to explain a
    // loss.
    for (const auto& [unitClass, priorities] : classes) {
        m_majorExtractors.push_back(Make<UnitDestroyedEventExtractor>(unitClass, priorities));
    }
    for (const auto& [unitClass, priorities] : classes) {
        m_majorExtractors.push_back(Make<UnitDamagedEventExtractor>(unitClass, priorities));
    }
}

// The keys come from the earlier state and are looked up in the later one. DamageToOutput is not
// filled in.
Ref<CombatState> CombatRoundEventSequencer::Difference(const CombatState& prev, const CombatState& next) {
    auto difference = Make<CombatState>();
    for (const auto& [faction, prevFaction] : prev.FactionCombatStates) {
        const auto& nextFaction = next.FactionCombatStates.At(faction);
        auto factionDiff = Make<FactionCombatState>();
        for (const auto& [unitType, p] : prevFaction->Units()) {
            const auto& n = nextFaction->Units().At(unitType);
            auto diff = Make<UnitTypeCombatState>();
            // Arrivals are read from the earlier state and departures from the later one, without
            // subtraction. Twelve units waiting before and none after give 12, not -12, which is
            // why the movement extractor can test for at least one.
            diff->ToArrive = p->ToArrive;
            diff->ToDepart = n->ToDepart;
            diff->ActiveCount = n->ActiveCount - p->ActiveCount;
            diff->CurrentHealth = n->CurrentHealth - p->CurrentHealth;
            // Going from 10 to 35 gives 25. A type that is gone from the later state counts as
            // zero there and gives -10, which the extractors do not treat as damage received.
            for (const auto& [type, value] : p->DamageToReceive) {
                diff->DamageToReceive.Add(type, ValueOf(n->DamageToReceive, type) - value);
            }
            diff->ActiveStrength = Make<FleetStrength>();
            factionDiff->Units().Add(unitType, diff);
        }
        difference->FactionCombatStates.Add(faction, factionDiff);
    }
    return difference;
}

Ref<CombatRoundEvent> CombatRoundEventSequencer::GetMajorEventForStateChange(
    const CombatStateMilestone& start, const CombatStateMilestone& end, NarrativeRandom& random,
    const BattleNarratorDefinitionData* narratorData) {
    auto event = Make<CombatRoundEvent>();
    event->Time = start.Time;
    event->PreviousState = start.State;
    event->ResultingState = end.State;
    // The extractors draw down output in the state they are given, so they work on a clone while
    // the event keeps the milestone's own state as its previous one.
    const auto working = start.State->Clone();
    // Made once and passed to every extractor. Making it anew for each would bring back losses and
    // damage that were already told.
    const auto diff = Difference(*start.State, *end.State);
    for (const auto& extractor : m_majorExtractors) {
        const auto extracted =
            extractor->ExtractEventForStateChange(*m_definitionDb, narratorData, random, working, diff);
        if (!extracted) continue;
        for (const auto& description : extracted->Description) {
            // Compares references and not contents through CompareTo. The order of the extractors
            // is kept in the list.
            if (std::ranges::find(event->Description, description) == event->Description.end()) {
                event->Description.push_back(description);
            }
        }
    }
    return event;
}

std::vector<Ref<CombatRoundEvent>> CombatRoundEventSequencer::GetMinorEventsForStateChange(
    const CombatStateMilestone& start, const CombatStateMilestone& end, NarrativeRandom& random,
    const BattleNarratorDefinitionData* narratorData) {
    std::vector<Ref<CombatRoundEvent>> events;
    int64_t time = start.Time;
    Ref<CombatState> state = start.State;
    // A step is taken only if even the longest wait after it would still fall before the end. From
    // 0 to 3000, with waits of 1000 and 900, steps come at 0 and 1000 and the closing event at
    // 1900. A span of 1400 or less has only the closing event, at the start time.
    while (time + MINOR_EVENT_MAXIMUM_TIME < end.Time) {
        // Measured again from the current state in each round, so every step takes its share of
        // what is still missing.
        const auto diff = Difference(*state, *end.State);
        auto step =
            m_nondescriptExtractor->ExtractEventForStateChange(*m_definitionDb, narratorData, random, state, diff);
        // The extractor leaves the time at zero, so it is set here.
        step->Time = time;
        events.push_back(step);
        // Links the chain: each event begins with the very state the one before it ended in.
        state = step->ResultingState;
        time += random.Next(MINOR_EVENT_MINIMUM_TIME, MINOR_EVENT_MAXIMUM_TIME);
    }
    // Random steps need not add up to the whole change, so this last event makes up the remainder
    // by pointing straight at the end state.
    auto closing = Make<CombatRoundEvent>();
    closing->Time = time;
    closing->PreviousState = state;
    closing->ResultingState = end.State;
    events.push_back(closing);
    return events;
}

}  // namespace Brask
