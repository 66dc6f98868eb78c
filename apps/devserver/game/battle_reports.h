#pragma once

#include <map>
#include <string>

#include "devserver/game/live_world.h"
#include "devserver/game/mailboxes.h"
#include "world_rules/content/ftue_faction_fleets.h"

namespace Brask {
class FTUECommander;
}

namespace Brask::DevServer {

/// Writes the mail that a battle leaves: a report for every player who had a fleet in it, and the loot of a computer
/// fleet, to be claimed from the report, for the winners. The winners' commanders gain the loot table's experience.
class BattleReports {
public:
    /// The mail types of a report on a battle against computer fleets, and against other players.
    static constexpr const char* ComputerBattleMailType = "pveBattleResult";
    static constexpr const char* PlayerBattleMailType = "battleResult";

    BattleReports(LiveWorld& world, Mailboxes& mailboxes) : m_world(world), m_mailboxes(mailboxes) {}

    /// What the battle credited each player with in the events that it counts for, which its report tells.
    using Contributions = std::map<std::string, int64_t>;

    void Write(const FTUESpaceNodeContent& node, const FTUECombat& combat, const LiveWorld::FleetUnits& unitsBefore,
               const Contributions& contributions = {});
    /// The report of a priority target that the `victors` beat as they arrived: a battle against computer fleets
    /// that the victors won, with the guards' loot and experience.
    void WriteGuardDefeat(const FTUESpaceNodeContent& node, const FTUEFleetList& victors, const FTUEFleetList& guards,
                          const LiveWorld::FleetUnits& unitsBefore, const Contributions& contributions = {});

    /// A report's part on a commander whom the battle paid, as the commander stands after the pay: with the pay that
    /// the report names, the client sees from it whether the pay took the commander up a level.
    static Json CommanderReport(const FTUECommander& commander);
    /// A report's strength, per damage type, as the `FleetStrength` record carries it.
    static Json StrengthReport(const FTUEFleetStrength& strength);

private:
    /// One report for each player of the two sides; `winner` is the faction of the side that won.
    void WriteSides(const FTUESpaceNodeContent& node, const std::pair<String, const FTUEFleetList*> (&sides)[2],
                    const String& winner, const LiveWorld::FleetUnits& unitsBefore, const Contributions& contributions);

    LiveWorld& m_world;
    Mailboxes& m_mailboxes;
};

}  // namespace Brask::DevServer
