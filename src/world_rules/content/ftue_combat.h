#pragma once

#include "components/enums.h"
#include "core/fields.h"
#include "world_rules/content/ftue_faction_fleets.h"

namespace Brask {

class FTUEUnitStack;
class IFTUEWorldHost;

/// An amount per damage type; always holds all three types.
class FTUEDamageAmounts final : public Object {
public:
    static void Describe(Fields<FTUEDamageAmounts>& fields);

    void CreateNew();
    void CalculateFromFleetStrength(const Map<DamageType, double>& damageAmount);
    void Add(const FTUEDamageAmounts& other);
    double Get(DamageType type) const;

    Map<DamageType, double> DamageAmounts;
};

/// How one unit type of one side came out of the round.
class FTUEUnitTypeCombatRoundSummary final : public Object {
public:
    static void Describe(Fields<FTUEUnitTypeCombatRoundSummary>& fields);

    /// A winner's units lose `hullLoss` of their health (0 to 1); a loser's are all destroyed.
    /// `host` rates the units' strength; without one they are rated by the first session's formula.
    void CreateNew(const FTUEUnitStack& unitStack, bool winner, double hullLoss = 0,
                   const IFTUEWorldHost* host = nullptr);

    int32_t ArrivedCount = 0;
    int32_t DepartedCount = 0;
    int32_t FightingCount = 0;
    Ref<FTUEFleetStrength> FightingStrength;
    int32_t FinalCount = 0;
    double FinalHealth = 0;
    /// The winner's is the same object as `FightingStrength`.
    Ref<FTUEFleetStrength> FinalStrength;
    Ref<FTUEDamageAmounts> HullDamageReceived;
    double InitialHealth = 0;
    double MaxHealth = 0;
    int32_t PresentCount = 0;
    Ref<FTUEDamageAmounts> RawDamageOutput;
    Ref<FTUEDamageAmounts> ScaledDamageReceived;
    String Type;
};

/// One side of the round.
class FTUEFactionCombatRoundSummary final : public Object {
public:
    static void Describe(Fields<FTUEFactionCombatRoundSummary>& fields);

    void CreateNew(const String& faction, const FTUEFleetList& fleets, bool winner, double hullLoss = 0);

    String Faction;
    Ref<FTUEDamageAmounts> AverageVulnerability;
    Ref<FTUEDamageAmounts> TotalHullDamageOutput;
    Ref<FTUEDamageAmounts> TotalHullDamageReceived;
    Ref<FTUEDamageAmounts> TotalScaledDamageOutput;
    Ref<FTUEDamageAmounts> TotalScaledDamageReceived;
    std::vector<Ref<FTUEUnitTypeCombatRoundSummary>> UnitSummaries;
};

/// The one round of a local battle, whose result is fixed when it starts.
class FTUECombatRound final : public Object {
public:
    static void Describe(Fields<FTUECombatRound>& fields);

    void CreateNew(int64_t currentTime, int64_t roundLength, const FTUEFleetList& dominionFleets,
                   const FTUEFleetList& commonwealthFleets, bool playerIsDominion, double winnerHullLoss = 0);

    int64_t StartTime = 0;
    int64_t EndTime = 0;
    /// "Dominion" first, then "Insurgency".
    std::vector<Ref<FTUEFactionCombatRoundSummary>> FactionSummaries;
};

/// A battle at a node: one round, whose winner the world's host decides when it starts (in the first session, the
/// player's side). When the round is over, the losing side's fleets are destroyed, and the winners' ships lose the
/// share of their hull that the host decided (none in the first session).
class FTUECombat final : public Object {
public:
    static void Describe(Fields<FTUECombat>& fields);

    void CreateNew(const FTUEFleetList& dominionFleets, const FTUEFleetList& commonwealthFleets,
                   const Ref<FTUESpaceNodeContent>& node);
    void StartBattle(const String& winningFaction, int64_t currentTime, int64_t roundLength, double winnerHullLoss = 0);
    /// True once the round is over or the script asked for the end; the side opposing the winner is then defeated.
    bool CheckForEnd(int64_t currentTime);
    void SetupUnsavedReferences(const Ref<FTUESpaceNodeContent>& node);

    FTUEFleetList DominionFleets;
    FTUEFleetList CommonwealthFleets;
    Ref<FTUECombatRound> CurrentRound;
    /// Empty in a battle saved before its winner was kept: the local player's side wins it.
    String WinningFaction;
    /// The share of their hull that the winners' ships lose when the round is over; unset in older saves, as 0.
    double WinnerHullLoss = 0;
    bool ShouldEnd = false;

private:
    WeakRef<FTUESpaceNodeContent> m_node;
};

}  // namespace Brask
