/*
 * Settles a battle's single round in full when it starts and carries out the result when it ends.
 * `StartBattle` passes both sides' fleets to the round, which makes one summary per side, and each
 * side merges its fleets into a group and makes one summary per stack. Nothing is simulated: the
 * winner loses a given share of health and the loser all of it. `CheckForEnd` later applies the
 * same outcome to the fleets themselves, through the node. `CreateNew` must run before
 * `StartBattle`, and a restored battle needs `SetupUnsavedReferences` to find its node again.
 */
#include "world_rules/content/ftue_combat.h"

#include "components/definitions/faction.h"
#include "core/numbers.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/content/ftue_unit_stack.h"

namespace Brask {

namespace {

// The loops below run over this list and not over a map's keys, so a damage type missing here
// would drop out of every copy and sum.
constexpr DamageType DAMAGE_TYPES[] = {DamageType::Blaster, DamageType::Torpedo, DamageType::HeavyBeam};

/// A share of hull in 0 to 1; anything else, an unset value among them, is none.
double HullLossShare(double share) {
    // The cap at 1 keeps a winner from losing more health than it has: 1.5 gives 1, 0.25 stays
    // 0.25, and -0.2 gives 0.
    return IsSet(share) && share > 0 ? std::min(share, 1.0) : 0.0;
}

// `Make` alone leaves the map without keys; the call to `CreateNew` puts the three zeros in.
Ref<FTUEDamageAmounts> NewDamageAmounts() {
    auto amounts = Make<FTUEDamageAmounts>();
    amounts->CreateNew();
    return amounts;
}

}  // namespace

void FTUEDamageAmounts::Describe(Fields<FTUEDamageAmounts>& fields) {
    fields.Add("DamageAmounts", &FTUEDamageAmounts::DamageAmounts);
}

// Clears first, so that a second call starts again from three zeros.
void FTUEDamageAmounts::CreateNew() {
    DamageAmounts.Clear();
    for (const auto type : DAMAGE_TYPES) DamageAmounts.Add(type, 0.0);
}

// Reads each type with `At`, without the fallback to 0 that `Get` has, so the source must hold all
// three. The new map is built aside and moved in at the end, so a lookup that throws leaves the
// old amounts whole.
void FTUEDamageAmounts::CalculateFromFleetStrength(const Map<DamageType, double>& damageAmount) {
    Map<DamageType, double> amounts;
    for (const auto type : DAMAGE_TYPES) amounts.Add(type, damageAmount.At(type));
    DamageAmounts = std::move(amounts);
}

// A type missing on either side counts as 0, so an object whose map lacks keys can still take part
// in a sum.
void FTUEDamageAmounts::Add(const FTUEDamageAmounts& other) {
    for (const auto type : DAMAGE_TYPES) DamageAmounts.GetOrAdd(type) += other.Get(type);
}

double FTUEDamageAmounts::Get(DamageType type) const {
    return DamageAmounts.GetOrDefault(type, 0.0);
}

void FTUEUnitTypeCombatRoundSummary::Describe(Fields<FTUEUnitTypeCombatRoundSummary>& fields) {
    fields.Add("ArrivedCount", &FTUEUnitTypeCombatRoundSummary::ArrivedCount)
        .Add("DepartedCount", &FTUEUnitTypeCombatRoundSummary::DepartedCount)
        .Add("FightingCount", &FTUEUnitTypeCombatRoundSummary::FightingCount)
        .Add("FightingStrength", &FTUEUnitTypeCombatRoundSummary::FightingStrength)
        .Add("FinalCount", &FTUEUnitTypeCombatRoundSummary::FinalCount)
        .Add("FinalHealth", &FTUEUnitTypeCombatRoundSummary::FinalHealth)
        .Add("FinalStrength", &FTUEUnitTypeCombatRoundSummary::FinalStrength)
        .Add("HullDamageReceived", &FTUEUnitTypeCombatRoundSummary::HullDamageReceived)
        .Add("InitialHealth", &FTUEUnitTypeCombatRoundSummary::InitialHealth)
        .Add("MaxHealth", &FTUEUnitTypeCombatRoundSummary::MaxHealth)
        .Add("PresentCount", &FTUEUnitTypeCombatRoundSummary::PresentCount)
        .Add("RawDamageOutput", &FTUEUnitTypeCombatRoundSummary::RawDamageOutput)
        .Add("ScaledDamageReceived", &FTUEUnitTypeCombatRoundSummary::ScaledDamageReceived)
        .Add("Type", &FTUEUnitTypeCombatRoundSummary::Type);
}

// Writes the stack's state before and after the round in one go. The stack itself is only read;
// its real losses come in `FTUECombat::CheckForEnd`.
void FTUEUnitTypeCombatRoundSummary::CreateNew(const FTUEUnitStack& unitStack, bool winner, double hullLoss,
                                               const IFTUEWorldHost* host) {
    Type = unitStack.Type;
    DepartedCount = 0;
    // Nobody joins or leaves during the round, so the three counts are the same number.
    ArrivedCount = FightingCount = PresentCount = unitStack.ActiveCount;
    FightingStrength = FTUEFleetStrength::CreateNew();
    // Either way the strength is written into the object made just above, which must therefore
    // exist first.
    host ? host->UnitStrength(unitStack, FightingStrength.Get())
         : unitStack.CalculateUnitStrength(FightingStrength.Get());
    InitialHealth = unitStack.CurrentHealth;
    MaxHealth = unitStack.MaxHealth;
    HullDamageReceived = NewDamageAmounts();
    ScaledDamageReceived = NewDamageAmounts();
    RawDamageOutput = NewDamageAmounts();
    if (winner) {
        // With a health of 200 and a loss of 0.25, `lost` is 50 and the final health 150. The
        // final count stays at the active count, whatever the loss.
        const double lost = unitStack.CurrentHealth * HullLossShare(hullLoss);
        FinalCount = unitStack.ActiveCount;
        FinalHealth = unitStack.CurrentHealth - lost;
        // The strength is not worked out again for the lost hull. Both fields share one object, so
        // a change through one shows in the other.
        FinalStrength = FightingStrength;
        RawDamageOutput->CalculateFromFleetStrength(unitStack.Damage->DamageStrengths);
        // The whole loss is booked under one damage type, so that the types still add up to
        // `lost`.
        HullDamageReceived->DamageAmounts.Set(DamageType::Blaster, lost);
        ScaledDamageReceived->DamageAmounts.Set(DamageType::Blaster, lost);
    } else {
        // A loser's full current health is booked as damage received, and its `RawDamageOutput`
        // keeps the zeros it was made with.
        FinalCount = 0;
        FinalHealth = 0;
        FinalStrength = FTUEFleetStrength::CreateNew();
        HullDamageReceived->DamageAmounts.Set(DamageType::Blaster, unitStack.CurrentHealth);
        ScaledDamageReceived->DamageAmounts.Set(DamageType::Blaster, unitStack.CurrentHealth);
    }
}

void FTUEFactionCombatRoundSummary::Describe(Fields<FTUEFactionCombatRoundSummary>& fields) {
    fields.Add("Faction", &FTUEFactionCombatRoundSummary::Faction)
        .Add("AverageVulnerability", &FTUEFactionCombatRoundSummary::AverageVulnerability)
        .Add("TotalHullDamageOutput", &FTUEFactionCombatRoundSummary::TotalHullDamageOutput)
        .Add("TotalHullDamageReceived", &FTUEFactionCombatRoundSummary::TotalHullDamageReceived)
        .Add("TotalScaledDamageOutput", &FTUEFactionCombatRoundSummary::TotalScaledDamageOutput)
        .Add("TotalScaledDamageReceived", &FTUEFactionCombatRoundSummary::TotalScaledDamageReceived)
        .Add("UnitSummaries", &FTUEFactionCombatRoundSummary::UnitSummaries);
}

void FTUEFactionCombatRoundSummary::CreateNew(const String& faction, const FTUEFleetList& fleets, bool winner,
                                              double hullLoss) {
    Faction = faction;
    UnitSummaries.clear();
    TotalHullDamageOutput = NewDamageAmounts();
    TotalHullDamageReceived = NewDamageAmounts();
    TotalScaledDamageOutput = NewDamageAmounts();
    TotalScaledDamageReceived = NewDamageAmounts();
    // The fleets are merged first, so the summaries follow the stacks of the whole side and not
    // those of each fleet.
    const auto group = FTUEUnitGroup::CreateNew();
    for (const auto& fleet : fleets) group->AddUnits(fleet->Units);
    // The first fleet's host rates the stacks of the whole side. A side without fleets has no
    // first fleet to ask, and the host stays null.
    const auto host = fleets.empty() ? nullptr : fleets.front()->FtueService();
    for (const auto& stack : group->GetStackList()) {
        auto summary = Make<FTUEUnitTypeCombatRoundSummary>();
        summary->CreateNew(*stack, winner, hullLoss, host.Get());
        UnitSummaries.push_back(summary);
        TotalHullDamageOutput->Add(*summary->RawDamageOutput);
        // Raw output feeds both output totals, as no scaling is worked out for the damage dealt.
        TotalScaledDamageOutput->Add(*summary->RawDamageOutput);
        TotalHullDamageReceived->Add(*summary->HullDamageReceived);
        TotalScaledDamageReceived->Add(*summary->ScaledDamageReceived);
    }
    AverageVulnerability = NewDamageAmounts();
}

void FTUECombatRound::Describe(Fields<FTUECombatRound>& fields) {
    fields.Add("StartTime", &FTUECombatRound::StartTime)
        .Add("EndTime", &FTUECombatRound::EndTime)
        .Add("FactionSummaries", &FTUECombatRound::FactionSummaries);
}

// `playerIsDominion` serves as "Dominion wins": `StartBattle` passes the winner's side in it.
// Exactly one of the two summaries is thus made as the winner's.
void FTUECombatRound::CreateNew(int64_t currentTime, int64_t roundLength, const FTUEFleetList& dominionFleets,
                                const FTUEFleetList& commonwealthFleets, bool playerIsDominion, double winnerHullLoss) {
    StartTime = currentTime;
    EndTime = currentTime + roundLength;
    auto dominion = Make<FTUEFactionCombatRoundSummary>();
    dominion->CreateNew(Brask::Faction::Dominion, dominionFleets, playerIsDominion, winnerHullLoss);
    auto commonwealth = Make<FTUEFactionCombatRoundSummary>();
    commonwealth->CreateNew(Brask::Faction::Commonwealth, commonwealthFleets, !playerIsDominion, winnerHullLoss);
    FactionSummaries = {dominion, commonwealth};
}

void FTUECombat::Describe(Fields<FTUECombat>& fields) {
    fields.Add("DominionFleets", &FTUECombat::DominionFleets)
        .Add("CommonwealthFleets", &FTUECombat::CommonwealthFleets)
        .Add("CurrentRound", &FTUECombat::CurrentRound)
        .Add("WinningFaction", &FTUECombat::WinningFaction)
        .Add("WinnerHullLoss", &FTUECombat::WinnerHullLoss)
        .Add("ShouldEnd", &FTUECombat::ShouldEnd);
}

// The round made here has an `EndTime` of 0 until `StartBattle` fills it, so `CheckForEnd` must
// not be asked before then: it would take the battle as over.
void FTUECombat::CreateNew(const FTUEFleetList& dominionFleets, const FTUEFleetList& commonwealthFleets,
                           const Ref<FTUESpaceNodeContent>& node) {
    DominionFleets = dominionFleets;
    CommonwealthFleets = commonwealthFleets;
    m_node = node;
    CurrentRound = Make<FTUECombatRound>();
}

void FTUECombat::StartBattle(const String& winningFaction, int64_t currentTime, int64_t roundLength,
                             double winnerHullLoss) {
    WinningFaction = winningFaction;
    WinnerHullLoss = HullLossShare(winnerHullLoss);
    // The fleets hear of the start before the summaries are taken, so what they change on hearing
    // it is already in the numbers.
    for (const auto& fleet : DominionFleets) fleet->OnCombatStart();
    for (const auto& fleet : CommonwealthFleets) fleet->OnCombatStart();
    CurrentRound->CreateNew(currentTime, roundLength, DominionFleets, CommonwealthFleets,
                            winningFaction == Brask::Faction::Dominion, WinnerHullLoss);
}

bool FTUECombat::CheckForEnd(int64_t currentTime) {
    // The end time itself counts as over: a round started at 10000 with a length of 5000 ends at
    // 15000. Nothing here records that the battle has ended, so the caller must drop it after
    // true, or the next call would defeat and charge the fleets again.
    if (!ShouldEnd && currentTime < CurrentRound->EndTime) return false;
    const auto node = m_node.Lock();
    if (node) node->DefeatAllOpposingFactionFleets(WinningFaction);
    // Limited again, because a restored battle brings its saved value without passing through
    // `StartBattle`.
    const double share = HullLossShare(WinnerHullLoss);
    if (share > 0) {
        // The winners are the fleets that their side's entry holds as the round ends: a fleet that left during it pays
        // nothing, and a restored battle, whose own lists were read back as copies, still costs the galaxy's fleets.
        const auto entry = node ? node->GetFactionFleets(WinningFaction) : nullptr;
        // Held as a list of its own, so the loop does not depend on the entry's list staying
        // unchanged while hull is lost.
        const FTUEFleetList winners = entry                                        ? entry->StationedFleets
                                      : WinningFaction == Brask::Faction::Dominion ? DominionFleets
                                                                                   : CommonwealthFleets;
        for (const auto& fleet : winners) fleet->LoseHull(share);
    }
    return true;
}

void FTUECombat::SetupUnsavedReferences(const Ref<FTUESpaceNodeContent>& node) {
    m_node = node;
    // A saved request to end is dropped on restoring; the battle then ends by its round's time, or
    // when asked again.
    ShouldEnd = false;
}

}  // namespace Brask
