#pragma once

#include "cinematics/combat/combat_state.h"
#include "components/enums.h"
#include "core/fields.h"

namespace Brask {

/// One thing that happened in a combat round, such as "12 frigates of the Dominion arrived" or "a bomber was
/// destroyed by a starfighter". `SubjectAmount` counts units, or for `DamagedBy` the damage taken. Two descriptions
/// are the same only when they are the same object.
class CombatRoundEventDescription final : public Object {
public:
    static void Describe(Fields<CombatRoundEventDescription>& fields);

    /// By amount, verb, then the four texts; the weight is not compared. Null sorts first.
    int CompareTo(const CombatRoundEventDescription* other) const;

    double SubjectAmount = 0;
    String SubjectTemplate;
    /// The inflictor or the chaser; empty for arrivals and departures.
    String OtherTemplate;
    CombatEventVerb Verb = CombatEventVerb::Arrived;
    String SubjectFaction = "None";
    String OtherFaction = "None";
    /// The chance of this description among those of its event.
    float Weight = 1;
};

/// A step of a combat round: when it happens, the snapshots before and after it, and what it shows (possibly nothing).
class CombatRoundEvent final : public Object {
public:
    using Descriptions = std::vector<Ref<CombatRoundEventDescription>>;

    static void Describe(Fields<CombatRoundEvent>& fields);

    /// Milliseconds from the start of the round.
    int64_t Time = 0;
    Ref<CombatState> PreviousState;
    Ref<CombatState> ResultingState;
    Descriptions Description;
};

}  // namespace Brask
