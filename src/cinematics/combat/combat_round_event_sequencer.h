#pragma once

#include "cinematics/combat/combat_round_event.h"
#include "cinematics/combat/narrative_random.h"
#include "components/forward.h"

namespace Brask {

class IDefinitionDatabase;
class IServiceContext;

/// Turns the change between two snapshots into an event, or null when it finds nothing to tell. `start` is a state and
/// `change` its difference to a later one; extractors may consume what they describe from both.
class ICombatRoundEventExtractor : public virtual Object {
public:
    virtual Ref<CombatRoundEvent> ExtractEventForStateChange(const IDefinitionDatabase& definitionDatabase,
                                                             const BattleNarratorDefinitionData* narratorData,
                                                             NarrativeRandom& rand, const Ref<CombatState>& start,
                                                             const Ref<CombatState>& change) = 0;
};

/// What the extractors share: weights and building the event.
class BaseEventExtractor : public virtual Object {
public:
    /// The narrator definition's weight for each description's verb and ship classes, else 1.
    static void UpdateWeights(const IDefinitionDatabase& definitionDatabase,
                              const BattleNarratorDefinitionData* narratorData,
                              const CombatRoundEvent::Descriptions& descriptions);
    /// Null for no descriptions; otherwise an event from `start` to a clone of it.
    static Ref<CombatRoundEvent> MakeEvent(const Ref<CombatState>& start, CombatRoundEvent::Descriptions descriptions);
};

class ArriveRoundEventExtractor final : public BaseEventExtractor, public ICombatRoundEventExtractor {
public:
    Ref<CombatRoundEvent> ExtractEventForStateChange(const IDefinitionDatabase& definitionDatabase,
                                                     const BattleNarratorDefinitionData* narratorData,
                                                     NarrativeRandom& rand, const Ref<CombatState>& start,
                                                     const Ref<CombatState>& change) override;
};

class DepartRoundEventExtractor final : public BaseEventExtractor, public ICombatRoundEventExtractor {
public:
    Ref<CombatRoundEvent> ExtractEventForStateChange(const IDefinitionDatabase& definitionDatabase,
                                                     const BattleNarratorDefinitionData* narratorData,
                                                     NarrativeRandom& rand, const Ref<CombatState>& start,
                                                     const Ref<CombatState>& change) override;
};

/// Every fighting unit type of each side chasing every one of the other; always gives an event.
class DogfightRoundEventExtractor final : public BaseEventExtractor, public ICombatRoundEventExtractor {
public:
    Ref<CombatRoundEvent> ExtractEventForStateChange(const IDefinitionDatabase& definitionDatabase,
                                                     const BattleNarratorDefinitionData* narratorData,
                                                     NarrativeRandom& rand, const Ref<CombatState>& start,
                                                     const Ref<CombatState>& change) override;
};

/// Unit types of one class that took damage of one of the given types, each with the opposing unit type that dealt the
/// most of it.
class UnitDamagedEventExtractor : public BaseEventExtractor, public ICombatRoundEventExtractor {
public:
    UnitDamagedEventExtractor(ShipClass unitClass, std::vector<DamageType> damageTypePriorities)
        : UnitClass(unitClass), DamageTypePriorities(std::move(damageTypePriorities)) {}

    Ref<CombatRoundEvent> ExtractEventForStateChange(const IDefinitionDatabase& definitionDatabase,
                                                     const BattleNarratorDefinitionData* narratorData,
                                                     NarrativeRandom& rand, const Ref<CombatState>& start,
                                                     const Ref<CombatState>& change) override;

    const ShipClass UnitClass;
    const std::vector<DamageType> DamageTypePriorities;

protected:
    /// Whether the unit type is one to describe, and by which damage type; null to skip it.
    virtual std::optional<DamageType> GetDamageToReceive(const String& unitType, const UnitTypeCombatState& unitStateDiff,
                                                         const IDefinitionDatabase& definitionDb) const;
    /// Consumes what the description tells and makes it.
    virtual Ref<CombatRoundEventDescription> ApplyDamageAndGenerateDescription(
        const IDefinitionDatabase& definitionDatabase, const String& inflictor, UnitTypeCombatState& inflictorState,
        const String& attacked, UnitTypeCombatState& attackedUnitStateDiff, DamageType damageToReceive) const;
};

/// Unit types of one class that lost ships, each with the opposing unit type that dealt the most damage of a type.
class UnitDestroyedEventExtractor final : public UnitDamagedEventExtractor {
public:
    using UnitDamagedEventExtractor::UnitDamagedEventExtractor;

protected:
    std::optional<DamageType> GetDamageToReceive(const String& unitType, const UnitTypeCombatState& unitStateDiff,
                                                 const IDefinitionDatabase& definitionDb) const override;
    Ref<CombatRoundEventDescription> ApplyDamageAndGenerateDescription(
        const IDefinitionDatabase& definitionDatabase, const String& inflictor, UnitTypeCombatState& inflictorState,
        const String& attacked, UnitTypeCombatState& attackedUnitStateDiff,
        DamageType damageToReceive) const override;
};

/// Small random steps that carry a state toward the next one: arrivals, departures and damage, at most two a unit type.
class NonDescriptCombatRoundEventExtractor final : public BaseEventExtractor, public ICombatRoundEventExtractor {
public:
    static constexpr double HEALTH_CHANGE_TOLERANCE = 8.0;
    static constexpr int MAX_CHANGES_PER_UNIT_TYPE = 2;

    Ref<CombatRoundEvent> ExtractEventForStateChange(const IDefinitionDatabase& definitionDatabase,
                                                     const BattleNarratorDefinitionData* narratorData,
                                                     NarrativeRandom& rand, const Ref<CombatState>& start,
                                                     const Ref<CombatState>& change) override;
};

/// Tells what happened between two milestones of a round: one major event, and minor steps in between.
class ICombatRoundEventSequencer : public virtual Object {
public:
    /// At the start's time; its descriptions may be empty.
    virtual Ref<CombatRoundEvent> GetMajorEventForStateChange(const CombatStateMilestone& start,
                                                              const CombatStateMilestone& end, NarrativeRandom& random,
                                                              const BattleNarratorDefinitionData* narratorData) = 0;
    /// Steps from 700 to 1400 ms apart, closed by one that reaches the end's state.
    virtual std::vector<Ref<CombatRoundEvent>> GetMinorEventsForStateChange(
        const CombatStateMilestone& start, const CombatStateMilestone& end, NarrativeRandom& random,
        const BattleNarratorDefinitionData* narratorData) = 0;
};

class CombatRoundEventSequencer final : public ICombatRoundEventSequencer {
public:
    static constexpr int32_t MINOR_EVENT_MINIMUM_TIME = 700;
    static constexpr int32_t MINOR_EVENT_MAXIMUM_TIME = 1400;

    explicit CombatRoundEventSequencer(IServiceContext& services);
    explicit CombatRoundEventSequencer(Ref<IDefinitionDatabase> definitionDb);

    Ref<CombatRoundEvent> GetMajorEventForStateChange(const CombatStateMilestone& start,
                                                      const CombatStateMilestone& end, NarrativeRandom& random,
                                                      const BattleNarratorDefinitionData* narratorData) override;
    std::vector<Ref<CombatRoundEvent>> GetMinorEventsForStateChange(
        const CombatStateMilestone& start, const CombatStateMilestone& end, NarrativeRandom& random,
        const BattleNarratorDefinitionData* narratorData) override;

    /// `next` minus `prev`, unit by unit; `ToArrive` and `ToDepart` stay levels. Both must hold the same keys.
    static Ref<CombatState> Difference(const CombatState& prev, const CombatState& next);

private:
    Ref<IDefinitionDatabase> m_definitionDb;
    std::vector<Ref<ICombatRoundEventExtractor>> m_majorExtractors;
    Ref<NonDescriptCombatRoundEventExtractor> m_nondescriptExtractor = Make<NonDescriptCombatRoundEventExtractor>();
};

}  // namespace Brask
